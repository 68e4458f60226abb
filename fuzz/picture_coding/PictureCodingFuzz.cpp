// Reads arbitrary bytes as the head of a picture: its coding is one the decoders know or "decoded
// whole", and what a decode takes is never less for the picture than for nothing, for any size up
// to the largest side a picture may have.
#include "rack/PictureCoding.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const rack::PictureCoding coding = rack::CodingOf(bytes);
    const bool jpeg = coding.kind == rack::PictureCoding::Kind::JpegSequential ||
                      coding.kind == rack::PictureCoding::Kind::JpegProgressive;
    if (jpeg != (coding.components >= 1 && coding.components <= 4))
        std::abort();
    for (int c = 0; c < coding.components; ++c) {
        const auto& sampling = coding.sampling[static_cast<std::size_t>(c)];
        if (sampling.horizontal < 1 || sampling.horizontal > 4 || sampling.vertical < 1 || sampling.vertical > 4)
            std::abort();
    }
    const int side = size == 0 ? 1 : 1 + data[0] * 32;
    for (const rack::PictureSize held : {rack::PictureSize{1, 1}, rack::PictureSize{side, side / 2 + 1}}) {
        const rack::DecodeCost cost = rack::CostToDecode(coding, {8192, 8192}, held);
        if (cost.picture > cost.total || cost.total < rack::HeldBytes(held))
            std::abort();
    }
    return 0;
}
