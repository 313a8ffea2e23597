/*
 * Encodes tightly packed RGB pixels as PNG by letting SDL_image save a surface into a hand-built
 * stream whose callbacks append to a byte vector. The vector is a local of Encode, so the stream
 * must not be used once Encode returns.
 */
#include "platform/gl/SdlPngEncoder.h"

#include "platform/log/Log.h"

#include <SDL.h>
#include <SDL_image.h>

namespace quorvale {

namespace {

// An SDL stream that appends everything written to a byte vector held in hidden.unknown.data1.
Png::Bytes& Sink(SDL_RWops* stream) { return *static_cast<Png::Bytes*>(stream->hidden.unknown.data1); }

size_t SinkWrite(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    Sink(stream).insert(Sink(stream).end(), bytes, bytes + size * count);
    // SDL counts whole objects here, not bytes; a smaller number would read as a failed write.
    return count;
}
Sint64 SinkSize(SDL_RWops* stream) { return static_cast<Sint64>(Sink(stream).size()); }
// Only asking where the stream is makes sense; it is always at its end.
Sint64 SinkSeek(SDL_RWops* stream, Sint64 offset, int whence) {
    return offset == 0 && whence != RW_SEEK_SET ? SinkSize(stream) : -1;
}
size_t SinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
// Frees only the stream object; the bytes stay with Encode.
int SinkClose(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

}  // namespace

std::optional<Png::Bytes> SdlPngEncoder::Encode(const RgbImage& image) {
    if (image.IsEmpty() || image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 3)
        return std::nullopt;
    // The surface borrows the image's pixels rather than copying them, so it must not outlive the
    // image; the pitch of width * 3 means rows without padding.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()),
                                                              image.width, image.height, 24, image.width * 3,
                                                              SDL_PIXELFORMAT_RGB24);
    if (!surface) {
        Log::Error("PNG encoding: {}", SDL_GetError());
        return std::nullopt;
    }
    Png::Bytes bytes;
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) {
        SDL_FreeSurface(surface);
        return std::nullopt;
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &bytes;
    stream->write = SinkWrite;
    stream->read = SinkRead;
    stream->seek = SinkSeek;
    stream->size = SinkSize;
    stream->close = SinkClose;
    // The final 1 hands the closing of the stream to SDL_image, which frees it through SinkClose,
    // so it must not be touched afterwards.
    const int status = IMG_SavePNG_RW(surface, stream, 1);
    SDL_FreeSurface(surface);
    if (status != 0 || bytes.empty()) {
        Log::Error("PNG encoding: {}", IMG_GetError());
        return std::nullopt;
    }
    return bytes;
}

}  // namespace quorvale
