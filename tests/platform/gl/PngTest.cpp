/*
 * Round-trips an image through the encoder and a test decoder, then checks that Png::Encode gives
 * nothing without a registered encoder or for an empty image.
 */
#include "platform/render/Png.h"
#include "platform/gl/PngEncoder.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

// A PNG encoded from an image decodes to the same pixels, top row first.
TEST(PngEncoder, EncodesTheImageSoItDecodesToTheSamePixels) {
    RgbImage image;
    image.width = 5;
    image.height = 3;
    // Each of the 15 pixels gets its own colour, so a flipped or shifted row would show; the
    // largest values, 4 * 50 and 2 * 100, still fit a byte.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(x * 50), static_cast<std::uint8_t>(y * 100),
                                                     static_cast<std::uint8_t>(7)});
    const auto png = PngEncoder::Encode(image);
    ASSERT_TRUE(png);
    ASSERT_GT(png->size(), 8u);
    EXPECT_EQ((*png)[1], 'P');

    const auto decoded = test::DecodePng(png->data(), png->size());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 5);
    ASSERT_EQ(decoded->height, 3);
    EXPECT_EQ(decoded->pixels, image.pixels);
}

TEST(Png, WithoutAnEncoderOrAnImageNothingIsEncoded) {
    // The encoder is shared static state, so it is cleared first in case something registered one
    // earlier.
    Png::SetEncoder(nullptr);
    RgbImage image{1, 1, {1, 2, 3}};
    EXPECT_FALSE(Png::Encode(image));
    PngEncoder::Register();
    EXPECT_TRUE(Png::Encode(image));
    EXPECT_FALSE(Png::Encode(RgbImage{}));
}

}  // namespace
}  // namespace quorvale
