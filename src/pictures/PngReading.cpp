#include "pictures/PngReading.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace pictures {

namespace {

constexpr int kBytesPerPixel = 4; // RGBA, 8 bits each, as the rows are read

// What libpng's callbacks reach: plain data only, so that its jumps out of them leave nothing
// undone.
struct Reading {
    // The bytes still to read, and whether the read is still wanted.
    const unsigned char* at = nullptr;
    std::size_t left = 0;
    const std::function<bool()>* stopped = nullptr;
    bool wasStopped = false;
    std::uint64_t bytesRead = 0;
    // Rows with pixels of their own still to come, over every pass; once none is left, the
    // picture is whole and what follows its rows is not read.
    std::uint64_t rowsToCome = 0;
    // What libpng holds: counted, and bounded.
    std::uint64_t used = 0;
    std::uint64_t peak = 0;
    std::uint64_t bound = 0;
    // What libpng found wrong.
    char fault[160] = {};
};

Reading& ReadingOf(png_voidp pointer) { return *static_cast<Reading*>(pointer); }

// Each block carries its size in front, kept aligned for anything libpng puts behind it.
constexpr std::size_t kBlockHead = alignof(std::max_align_t);

png_voidp Allocate(png_structp png, png_alloc_size_t size)
{
    Reading& reading = ReadingOf(png_get_mem_ptr(png));
    if (size > reading.bound || reading.used > reading.bound - size)
        return nullptr;
    void* block = std::malloc(size + kBlockHead);
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    reading.used += size;
    reading.peak = std::max(reading.peak, reading.used);
    return static_cast<char*>(block) + kBlockHead;
}

void Free(png_structp png, png_voidp pointer)
{
    if (!pointer)
        return;
    char* block = static_cast<char*>(pointer) - kBlockHead;
    png_alloc_size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    ReadingOf(png_get_mem_ptr(png)).used -= size;
    std::free(block);
}

[[noreturn]] void Fail(png_structp png, png_const_charp message)
{
    Reading& reading = ReadingOf(png_get_error_ptr(png));
    std::strncpy(reading.fault, message, sizeof reading.fault - 1);
    png_longjmp(png, 1);
}

void Warn(png_structp, png_const_charp) {}

constexpr char kRowsAllIn[] = "its rows are all in";

void ReadBytes(png_structp png, png_bytep data, std::size_t length)
{
    Reading& reading = ReadingOf(png_get_io_ptr(png));
    if (*reading.stopped && (*reading.stopped)()) {
        reading.wasStopped = true;
        png_error(png, "stopped");
    }
    // libpng would inflate the rest of the image data after the last row, however long.
    if (reading.rowsToCome == 0)
        png_error(png, kRowsAllIn);
    if (length > reading.left)
        png_error(png, "the picture ends early");
    std::memcpy(data, reading.at, length);
    reading.at += length;
    reading.left -= length;
    reading.bytesRead += length;
}

// Called for each row libpng makes from the image data, after the reads that brought it.
void CountRow(png_structp png, png_row_infop, png_bytep)
{
    Reading& reading = ReadingOf(png_get_io_ptr(png));
    if (reading.rowsToCome > 0)
        --reading.rowsToCome;
}

// The rows that carry pixels of their own, over the seven passes of an interlaced picture: a pass
// of no columns brings none.
std::uint64_t RowsWithPixels(PictureSize size, bool interlaced)
{
    if (!interlaced)
        return static_cast<std::uint64_t>(size.height);
    std::uint64_t rows = 0;
    for (int pass = 0; pass < 7; ++pass)
        if (PNG_PASS_COLS(static_cast<png_uint_32>(size.width), pass) > 0)
            rows += PNG_PASS_ROWS(static_cast<png_uint_32>(size.height), pass);
    return rows;
}

// Chunks of what a picture tells besides its pixels: skipped unread.
constexpr png_byte kSkippedChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0"
                                      "sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int kSkippedChunkCount = 17;

// Every picture's rows as 8-bit RGBA: a palette and greys as colours, a transparent colour as
// alpha, 16 bits a channel scaled to 8, an opaque picture given its alpha.
void AskForRgba(png_structp png)
{
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_read_user_transform_fn(png, CountRow);
}

// The rows read, premultiplied, into the target: scaled into it, or its top-left corner as it is.
// Lives outside the frames libpng may jump out of.
class RowSink {
public:
    enum class Fit { Scaled, Corner };

    RowSink(PictureSize whole, PixelRows target, Fit fit)
        : target_(target), premultiplied_(fit == Fit::Scaled ? static_cast<std::size_t>(whole.width) : 0),
          rowsWanted_(fit == Fit::Scaled ? whole.height : target.size.height)
    {
        if (fit == Fit::Scaled)
            scaler_.emplace(whole, target);
    }

    // The rows of the picture it takes, from the top.
    int RowsWanted() const { return rowsWanted_; }

    void Take(const png_byte* rgba)
    {
        if (!scaler_) {
            TakeCornerRow(rgba);
            return;
        }
        for (std::uint32_t& pixel : premultiplied_) {
            pixel = Premultiplied(rgba);
            rgba += kBytesPerPixel;
        }
        scaler_->AddRow(premultiplied_.data());
    }
    bool IsDone() const { return scaler_ ? scaler_->IsDone() : cornerRows_ == rowsWanted_; }
    bool IsOpaque() const { return scaler_ ? scaler_->IsOpaque() : cornerOpaque_; }

private:
    static std::uint32_t Premultiplied(const png_byte* rgba)
    {
        const unsigned alpha = rgba[3];
        const auto times = [alpha](unsigned channel) {
            const unsigned product = channel * alpha + 128;
            return (product + (product >> 8)) >> 8;
        };
        return alpha << 24 | times(rgba[0]) << 16 | times(rgba[1]) << 8 | times(rgba[2]);
    }

    void TakeCornerRow(const png_byte* rgba)
    {
        if (cornerRows_ == rowsWanted_)
            return;
        std::uint32_t* row = target_.Row(cornerRows_++);
        for (int x = 0; x < target_.size.width; ++x, rgba += kBytesPerPixel) {
            row[x] = Premultiplied(rgba);
            cornerOpaque_ = cornerOpaque_ && rgba[3] == 0xFF;
        }
    }

    std::optional<AreaScaler> scaler_; // of a scaled read
    PixelRows target_;
    std::vector<std::uint32_t> premultiplied_;
    int rowsWanted_;
    int cornerRows_ = 0;
    bool cornerOpaque_ = true;
};

// Where the rows go as libpng reads them: one row at a time, or every row of an interlaced
// picture, whose passes each bring part of every row.
struct Rows {
    png_bytep row = nullptr;
    png_bytepp whole = nullptr;
};

// The reading itself; libpng jumps out of it when it fails, past nothing that owns anything.
void ReadRows(png_structp png, png_infop info, PictureSize size, const Rows& rows, RowSink& sink)
{
    png_read_info(png, info);
    if (png_get_image_width(png, info) != static_cast<png_uint_32>(size.width) ||
        png_get_image_height(png, info) != static_cast<png_uint_32>(size.height))
        png_error(png, "its size is not the one its head tells");
    AskForRgba(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(size.width) * kBytesPerPixel)
        png_error(png, "its rows are not read as RGBA");
    if ((passes > 1) != (rows.whole != nullptr))
        png_error(png, "its interlacing is not the one its head tells");
    if (rows.whole) {
        png_read_image(png, rows.whole);
        return;
    }
    for (int y = 0; y + 1 < sink.RowsWanted(); ++y) {
        png_read_row(png, rows.row, nullptr);
        sink.Take(rows.row);
    }
    png_read_row(png, rows.row, nullptr);
}

// Comes back here when libpng fails, or ends the read once the last row wanted is in; only
// unchanged arguments live across the jump. The last row (every row of an interlaced picture) is
// taken here.
bool ReadUnderJump(png_structp png, png_infop info, PictureSize size, const Rows& rows, RowSink& sink,
                   const Reading& reading)
{
    if (setjmp(png_jmpbuf(png)) && (reading.rowsToCome > 0 || reading.wasStopped))
        return false;
    if (reading.rowsToCome > 0)
        ReadRows(png, info, size, rows, sink);
    if (rows.whole) {
        for (int y = 0; y < sink.RowsWanted(); ++y)
            sink.Take(rows.whole[y]);
    } else {
        sink.Take(rows.row);
    }
    return true;
}

png_structp CreateReader(Reading& reading)
{
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &reading, Fail, Warn, &reading, Allocate, Free);
    if (!png)
        return nullptr;
    png_set_read_fn(png, &reading, ReadBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    return png;
}

// The buffers an interlaced picture is read into whole.
struct WholeRows {
    std::unique_ptr<png_byte[]> pixels;
    std::unique_ptr<png_bytep[]> rows;

    bool Make(PictureSize size)
    {
        const std::size_t stride = static_cast<std::size_t>(size.width) * kBytesPerPixel;
        pixels.reset(new (std::nothrow) png_byte[stride * static_cast<std::size_t>(size.height)]);
        rows.reset(new (std::nothrow) png_bytep[static_cast<std::size_t>(size.height)]);
        if (!pixels || !rows)
            return false;
        for (int y = 0; y < size.height; ++y)
            rows[static_cast<std::size_t>(y)] = pixels.get() + stride * static_cast<std::size_t>(y);
        return true;
    }
};

PngRead Damaged(std::string fault)
{
    PngRead read;
    read.fault = std::move(fault);
    return read;
}

PngRead Read(std::string_view bytes, const PictureCoding& coding, PixelRows target, const std::function<bool()>& stopped,
             RowSink::Fit fit)
{
    const bool interlaced = coding.kind == PictureCoding::Kind::PngInterlaced;
    if ((coding.kind != PictureCoding::Kind::PngRows && !interlaced) || !AreaScaler::Fits(coding.size, target.size))
        return Damaged("no PNG of a size the target holds");
    std::vector<png_byte> row(static_cast<std::size_t>(coding.size.width) * kBytesPerPixel);
    WholeRows whole;
    if (interlaced && !whole.Make(coding.size))
        return Damaged("not enough memory");
    Reading reading;
    const std::string_view encoded = bytes.substr(std::min(coding.from, bytes.size()), coding.length);
    reading.at = reinterpret_cast<const unsigned char*>(encoded.data());
    reading.left = encoded.size();
    reading.stopped = &stopped;
    reading.bound = PngDecoderBytes(coding.size.width);
    // A corner stored in rows is read down to its last row, and no further.
    reading.rowsToCome = fit == RowSink::Fit::Corner && !interlaced ? static_cast<std::uint64_t>(target.size.height)
                                                                    : RowsWithPixels(coding.size, interlaced);
    png_structp png = CreateReader(reading);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Damaged("not enough memory");
    }
    png_set_user_limits(png, static_cast<png_uint_32>(coding.size.width), static_cast<png_uint_32>(coding.size.height));
    RowSink sink(coding.size, target, fit);
    const bool read = ReadUnderJump(png, info, coding.size, Rows{row.data(), whole.rows.get()}, sink, reading);
    png_destroy_read_struct(&png, &info, nullptr);

    PngRead outcome;
    outcome.decoderBytes = reading.peak;
    outcome.bytesRead = reading.bytesRead;
    if (read && sink.IsDone()) {
        outcome.outcome = PngRead::Outcome::Read;
        outcome.opaque = sink.IsOpaque();
    } else if (reading.wasStopped) {
        outcome.outcome = PngRead::Outcome::Stopped;
    } else {
        outcome.fault = reading.fault;
    }
    return outcome;
}

} // namespace

PngRead ReadPng(std::string_view bytes, const PictureCoding& coding, PixelRows target,
                const std::function<bool()>& stopped)
{
    return Read(bytes, coding, target, stopped, RowSink::Fit::Scaled);
}

PngRead ReadPngCorner(std::string_view bytes, const PictureCoding& coding, PixelRows target,
                      const std::function<bool()>& stopped)
{
    return Read(bytes, coding, target, stopped, RowSink::Fit::Corner);
}

} // namespace pictures
