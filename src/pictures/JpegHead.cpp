#include "pictures/JpegHead.h"

#include "pictures/JpegSegments.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pictures {

namespace {

unsigned Byte(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

bool IsFrameMarker(unsigned marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressive(unsigned marker) { return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE; }

// The frames of 0xC9 and above (0xC8 starts none) code their scans arithmetically.
bool IsArithmetic(unsigned marker) { return marker > 0xC8; }

// The frame header: its size, its components and their sampling (1 to 4 each way). A height of 0
// (told later, which the decoder does not read) is no picture.
PictureCoding JpegFrame(std::string_view frame, unsigned marker)
{
    PictureCoding coding;
    if (frame.size() < 6)
        return coding;
    const int height = static_cast<int>(Byte(frame, 1) << 8 | Byte(frame, 2));
    const int width = static_cast<int>(Byte(frame, 3) << 8 | Byte(frame, 4));
    const int components = static_cast<int>(Byte(frame, 5));
    if (width == 0 || height == 0 || components < 1 || components > 4 ||
        frame.size() < 6 + 3 * static_cast<std::size_t>(components))
        return coding;
    for (int c = 0; c < components; ++c) {
        const unsigned factors = Byte(frame, 6 + 3 * static_cast<std::size_t>(c) + 1);
        PictureCoding::Sampling& sampling = coding.sampling[static_cast<std::size_t>(c)];
        sampling.horizontal = static_cast<int>(factors >> 4);
        sampling.vertical = static_cast<int>(factors & 0x0F);
        if (sampling.horizontal < 1 || sampling.horizontal > 4 || sampling.vertical < 1 || sampling.vertical > 4)
            return PictureCoding{};
    }
    coding.size = {width, height};
    coding.components = components;
    coding.kind = IsProgressive(marker) ? PictureCoding::Kind::JpegProgressive : PictureCoding::Kind::JpegSequential;
    coding.arithmetic = IsArithmetic(marker);
    return coding;
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// The blocks of 8 x 8 of the picture's components: each at its sampling, alone (a scan of one
// component visits its own blocks) and over the picture's MCUs (an interleaved scan visits its
// components' blocks in every MCU, those past the picture's edges too).
class JpegBlocks {
public:
    explicit JpegBlocks(const PictureCoding& coding) : coding_(coding)
    {
        for (int c = 0; c < coding.components; ++c) {
            widest_ = std::max(widest_, Sampling(c).horizontal);
            tallest_ = std::max(tallest_, Sampling(c).vertical);
        }
        mcus_ = CeilDiv(Side(coding.size.width), 8u * widest_) * CeilDiv(Side(coding.size.height), 8u * tallest_);
    }

    // Of the components in the picture's MCUs: what the coefficients are kept for.
    std::uint64_t InMcus() const
    {
        std::uint64_t blocks = 0;
        for (int c = 0; c < coding_.components; ++c)
            blocks += InMcus(c);
        return blocks;
    }

    // What a scan of the components given (their indexes) visits.
    std::uint64_t Visited(const std::array<int, 4>& components, int count) const
    {
        if (count == 1) {
            const PictureCoding::Sampling& sampling = Sampling(components[0]);
            return CeilDiv(CeilDiv(Side(coding_.size.width) * sampling.horizontal, widest_), 8) *
                   CeilDiv(CeilDiv(Side(coding_.size.height) * sampling.vertical, tallest_), 8);
        }
        std::uint64_t blocks = 0;
        for (int i = 0; i < count; ++i)
            blocks += InMcus(components[static_cast<std::size_t>(i)]);
        return blocks;
    }

private:
    static std::uint64_t Side(int pixels) { return static_cast<std::uint64_t>(pixels); }
    const PictureCoding::Sampling& Sampling(int c) const { return coding_.sampling[static_cast<std::size_t>(c)]; }
    std::uint64_t InMcus(int c) const
    {
        return mcus_ * static_cast<std::uint64_t>(Sampling(c).horizontal) * static_cast<std::uint64_t>(Sampling(c).vertical);
    }

    const PictureCoding& coding_;
    int widest_ = 1;
    int tallest_ = 1;
    std::uint64_t mcus_ = 0;
};

// The ids of the frame's components, in its order.
std::array<unsigned, 4> ComponentIds(std::string_view frame, int components)
{
    std::array<unsigned, 4> ids{};
    for (int c = 0; c < components; ++c)
        ids[static_cast<std::size_t>(c)] = Byte(frame, 6 + 3 * static_cast<std::size_t>(c));
    return ids;
}

// What a scan works through, by its header: the number of its components, each one's id and tables,
// then its band (first and last coefficient) and its bits. A header that does not read, names a
// component the frame does not hold or one twice visits the blocks of every component; a band
// that does not read (the decoder ends there) takes all 64 coefficients: the most it can, whatever
// the decoder makes of it.
class ScanHeader {
public:
    ScanHeader(std::string_view scan, const PictureCoding& coding, const std::array<unsigned, 4>& ids)
        : scan_(scan), coding_(coding), count_(scan.empty() ? 0 : static_cast<int>(Byte(scan, 0)))
    {
        reads_ = count_ >= 1 && count_ <= 4 && scan.size() >= 1 + 2 * static_cast<std::size_t>(count_);
        for (int i = 0; reads_ && i < count_; ++i) {
            const unsigned id = Byte(scan, 1 + 2 * static_cast<std::size_t>(i));
            const auto* found = std::find(ids.begin(), ids.begin() + coding.components, id);
            const int component = static_cast<int>(found - ids.begin());
            reads_ = component != coding.components &&
                     std::find(inScan_.begin(), inScan_.begin() + i, component) == inScan_.begin() + i;
            inScan_[static_cast<std::size_t>(i)] = component;
        }
    }

    std::uint64_t Visits(const JpegBlocks& blocks) const
    {
        return reads_ ? blocks.Visited(inScan_, count_) : blocks.InMcus();
    }

    // The coefficients its band holds in each block.
    std::uint64_t Band() const
    {
        constexpr std::uint64_t kWhole = 64;
        const std::size_t bandAt = 1 + 2 * static_cast<std::size_t>(count_);
        if (coding_.kind != PictureCoding::Kind::JpegProgressive || !reads_ || scan_.size() < bandAt + 2)
            return kWhole;
        const unsigned first = Byte(scan_, bandAt);
        const unsigned last = Byte(scan_, bandAt + 1);
        return first <= last && last < kWhole ? last - first + 1 : kWhole;
    }

    int Components() const { return count_; }

private:
    std::string_view scan_;
    const PictureCoding& coding_;
    int count_;
    bool reads_ = false;
    std::array<int, 4> inScan_{};
};

// The scans after the frame header, to the end of the image, what they work through together and
// the bytes of their coded data (what stands between a scan's header or a restart and the next
// marker); a sequential picture whose first scan holds fewer than all its components is read in
// several passes.
void CountScans(JpegSegments& segments, PictureCoding& coding, const std::array<unsigned, 4>& ids)
{
    const JpegBlocks blocks(coding);
    coding.blocks = blocks.InMcus();
    unsigned marker = 0;
    std::string_view segment;
    bool inCodedData = false;
    while (segments.Next(marker, segment)) {
        if (inCodedData)
            coding.codedBytes += segments.Skipped();
        if (marker == kJpegEndOfImage)
            return;
        inCodedData = IsRestart(marker) ? inCodedData : marker == kJpegStartOfScan;
        if (marker != kJpegStartOfScan)
            continue;
        const ScanHeader scan(segment, coding, ids);
        if (coding.scans == 0 && scan.Components() < coding.components)
            coding.keepsCoefficients = true;
        ++coding.scans;
        const std::uint64_t visits = scan.Visits(blocks);
        coding.blockVisits += visits;
        coding.coefficients += visits * scan.Band();
    }
    if (inCodedData) // up to the end of the bytes
        coding.codedBytes += segments.Skipped();
}

} // namespace

PictureCoding JpegHeadOf(std::string_view bytes)
{
    JpegSegments segments(bytes, 2);
    unsigned marker = 0;
    std::string_view segment;
    while (segments.Next(marker, segment)) {
        const bool beforeAnyFrame =
            marker == kJpegStartOfImage || marker == kJpegEndOfImage || marker == kJpegStartOfScan;
        if (beforeAnyFrame)
            return {};
        if (!IsFrameMarker(marker))
            continue;
        PictureCoding coding = JpegFrame(segment, marker);
        coding.keepsCoefficients = coding.kind == PictureCoding::Kind::JpegProgressive;
        if (coding.IsTold())
            CountScans(segments, coding, ComponentIds(segment, coding.components));
        return coding;
    }
    return {};
}

} // namespace pictures
