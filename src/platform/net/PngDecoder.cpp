/*
 * Turns the bytes of a PNG into 8-bit RGBA rows through libpng. DecodePng checks the signature and
 * peeks at the header, then creates the libpng structs and a Reader, which the callbacks reach
 * through the I/O pointer, and passes control to Decode. A failure raised inside libpng, OnRead or
 * OnRow ends in OnError, which jumps back to the setjmp in Decode. DecodePng then frees the
 * structs and chooses which message to report.
 */
#include "platform/net/PngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace quorvale {

namespace {

struct Reader {
    const std::string* bytes = nullptr;
    std::size_t at = 0;
    std::chrono::steady_clock::time_point deadline;
    const std::atomic<bool>* cancel = nullptr;
    std::string message;
};

Reader& ReaderOf(png_structp png) { return *static_cast<Reader*>(png_get_io_ptr(png)); }

// libpng requires that an error handler never returns, hence the jump. The message is stored
// first, as the jump carries only a number.
void OnError(png_structp png, png_const_charp message) {
    Reader& reader = ReaderOf(png);
    if (reader.message.empty()) reader.message = message ? message : "unknown error";
    png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing its warnings to stderr.
void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep data, png_size_t length) {
    Reader& reader = ReaderOf(png);
    // Compares with what is left instead of adding to the position, so a huge length cannot wrap.
    // At 90 of 100 bytes a request for 11 fails and nothing is copied, because png_error does not
    // return.
    if (length > reader.bytes->size() - reader.at) png_error(png, "the file ends early");
    std::memcpy(data, reader.bytes->data() + reader.at, length);
    reader.at += length;
}

// Called after every row of every pass: the time bound and the cancel flag end the decode.
void OnRow(png_structp png, png_uint_32, int) {
    Reader& reader = ReaderOf(png);
    if (reader.cancel && reader.cancel->load()) png_error(png, "cancelled");
    if (std::chrono::steady_clock::now() > reader.deadline) png_error(png, "it takes too long to decode");
}

std::string TooLarge(std::uint32_t width, std::uint32_t height, const PngLimits& limits) {
    return "PNG image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is larger than " +
           std::to_string(limits.maxWidth) + " x " + std::to_string(limits.maxHeight);
}

// The decode proper; kept apart from the objects with destructors, which longjmp would skip.
bool Decode(png_structp png, png_infop info, const PngLimits& limits, DecodedImage& decoded, std::string& error,
            std::vector<png_bytep>& rows) {
    // An error in any libpng call below comes back here as a nonzero setjmp, so this must stay
    // ahead of them.
    if (setjmp(png_jmpbuf(png))) return false;
    // Only the chunks that make the picture are read (a negative count means every ancillary
    // chunk but tRNS, and every unknown one); the rest are skipped unread.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_user_limits(png, static_cast<png_uint_32>(limits.maxWidth), static_cast<png_uint_32>(limits.maxHeight));
    png_set_chunk_malloc_max(png, 1024 * 1024);
    png_set_read_status_fn(png, OnRow);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > static_cast<png_uint_32>(limits.maxWidth) ||
        height > static_cast<png_uint_32>(limits.maxHeight)) {
        error = TooLarge(width, height, limits);
        return false;
    }
    const int colour = png_get_color_type(png, info);
    // These requests bring each colour type to four 8-bit channels. A 4-bit grey of 0xA widens to
    // 0xAA, is repeated as AA AA AA and gets FF as its alpha. The filler is added only where there
    // is no alpha channel already, so transparency from tRNS survives.
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Must be requested before png_read_update_info, which fixes the row layout checked next.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are spaced width * 4 bytes apart, so a longer row would run past its
    // place in the buffer.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        error = "PNG image has a pixel layout that cannot be read";
        return false;
    }
    decoded.width = static_cast<int>(width);
    decoded.height = static_cast<int>(height);
    // Widened before multiplying, so the product is computed in size_t; 4096 x 4096 takes
    // 67,108,864 bytes. The buffer gets its full size before row pointers are taken, since a later
    // resize could leave them dangling.
    decoded.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = decoded.rgba.data() + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, rows.data());
    return true;
}

}  // namespace

std::optional<DecodedImage> DecodePng(const std::string& bytes, std::string& error, PngLimits limits) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        error = "not a PNG image";
        return std::nullopt;
    }
    // The header chunk comes first: its size is checked before the library reads anything more.
    if (bytes.size() >= 24 && bytes.compare(12, 4, "IHDR") == 0) {
        // Big-endian, as PNG stores its numbers: 00 00 10 00 gives 4096. The cast to unsigned
        // stops bytes from 0x80 up from being sign-extended into the higher bits.
        auto read32 = [&bytes](std::size_t at) {
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
            return value;
        };
        const std::uint32_t width = read32(16), height = read32(20);
        if (width > static_cast<std::uint32_t>(limits.maxWidth) || height > static_cast<std::uint32_t>(limits.maxHeight)) {
            error = TooLarge(width, height, limits);
            return std::nullopt;
        }
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
        error = "PNG image cannot be read: out of memory";
        return std::nullopt;
    }
    // libpng keeps the address of this reader, so it has to outlive the Decode call.
    Reader reader;
    reader.bytes = &bytes;
    reader.deadline = std::chrono::steady_clock::now() + limits.maxTime;
    reader.cancel = limits.cancel;
    png_set_read_fn(png, &reader, OnRead);
    DecodedImage decoded;
    std::vector<png_bytep> rows;
    std::string why;
    const bool ok = Decode(png, info, limits, decoded, why, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (ok) return decoded;
    // Decode fills why for its own refusals; otherwise the text comes from OnError.
    error = !why.empty() ? why : "PNG image cannot be decoded: " + reader.message;
    return std::nullopt;
}

}  // namespace quorvale
