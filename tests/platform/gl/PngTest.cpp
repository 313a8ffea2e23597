#include "platform/render/Png.h"
#include "platform/gl/SdlPngEncoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

namespace quorvale {
namespace {

// A PNG encoded from an image decodes to the same pixels, top row first.
TEST(SdlPngEncoder, EncodesTheImageSoItDecodesToTheSamePixels) {
    RgbImage image;
    image.width = 5;
    image.height = 3;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(x * 50), static_cast<std::uint8_t>(y * 100),
                                                     static_cast<std::uint8_t>(7)});
    const auto png = SdlPngEncoder::Encode(image);
    ASSERT_TRUE(png);
    ASSERT_GT(png->size(), 8u);
    EXPECT_EQ((*png)[1], 'P');

    SDL_RWops* stream = SDL_RWFromConstMem(png->data(), static_cast<int>(png->size()));
    SDL_Surface* decoded = IMG_Load_RW(stream, 1);
    ASSERT_NE(decoded, nullptr) << IMG_GetError();
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(decoded);
    ASSERT_NE(rgb, nullptr);
    ASSERT_EQ(rgb->w, 5);
    ASSERT_EQ(rgb->h, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const auto* p = static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
            EXPECT_EQ(p[0], x * 50);
            EXPECT_EQ(p[1], y * 100);
            EXPECT_EQ(p[2], 7);
        }
    SDL_FreeSurface(rgb);
}

TEST(Png, WithoutAnEncoderOrAnImageNothingIsEncoded) {
    Png::SetEncoder(nullptr);
    RgbImage image{1, 1, {1, 2, 3}};
    EXPECT_FALSE(Png::Encode(image));
    SdlPngEncoder::Register();
    EXPECT_TRUE(Png::Encode(image));
    EXPECT_FALSE(Png::Encode(RgbImage{}));
}

}  // namespace
}  // namespace quorvale
