// The page's pictures come as lossless WebP: libwebp's lossless decoder, linked into the program
// (its lossy decoder is left out of the build).
#include <webp/decode.h>

#include <algorithm>

#include "platform/WebpDecode.h"

namespace tolvex {

namespace {

// WebPBitstreamFeatures::format of a picture in the lossy coding.
constexpr int kLossyFormat = 1;
// The compressed bytes given to the decoder at a time: about a millisecond of decoding here, so
// that whoever calls between the pieces can keep the browser answering.
constexpr size_t kPieceBytes = 4096;

// The decoder's verdict in the words of a picture that will not load.
const char* Why(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OK:
            return nullptr;
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "truncated: the WebP data ends early";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "a WebP picture of a kind not read here (animated, or of a newer format)";
        case VP8_STATUS_OUT_OF_MEMORY:
            return "too large to hold";
        default:
            return "broken: the WebP data is damaged";
    }
}

}  // namespace

const char* WebpPictureSize(const unsigned char* bytes, size_t size, int& width, int& height) {
    WebPBitstreamFeatures features{};
    if (const char* why = Why(WebPGetFeatures(bytes, size, &features))) {
        return why;
    }
    if (features.has_animation) {
        return Why(VP8_STATUS_UNSUPPORTED_FEATURE);
    }
    if (features.format == kLossyFormat) {
        return "a lossy WebP picture, which the page does not read (its pictures are lossless)";
    }
    width = features.width;
    height = features.height;
    return nullptr;
}

const char* DecodeWebpRgba(const unsigned char* bytes, size_t size, unsigned char* pixels,
                           int pitch, int height, void (*betweenPieces)()) {
    // The incremental decoder, given the bytes a piece more at a time (all of them from the
    // start each time: it keeps what it has decoded), writes straight into `pixels`.
    WebPIDecoder* decoder = WebPINewRGB(
        MODE_RGBA, pixels, static_cast<size_t>(pitch) * static_cast<size_t>(height), pitch);
    if (decoder == nullptr) {
        return Why(VP8_STATUS_OUT_OF_MEMORY);
    }
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    for (size_t given = 0; status == VP8_STATUS_SUSPENDED && given < size;) {
        given = std::min(size, given + kPieceBytes);
        status = WebPIUpdate(decoder, bytes, given);
        if (status == VP8_STATUS_SUSPENDED && betweenPieces != nullptr) {
            betweenPieces();
        }
    }
    WebPIDelete(decoder);
    // Still waiting for more once it had every byte: the picture ends early.
    return Why(status == VP8_STATUS_SUSPENDED ? VP8_STATUS_NOT_ENOUGH_DATA : status);
}

}  // namespace tolvex
