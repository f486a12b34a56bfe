#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

TEST (BinaryData, HoldsTheLogoAsA360PixelSquarePng)
{
    ASSERT_EQ (BinaryData::namedResourceListSize, 1);
    EXPECT_STREQ (BinaryData::namedResourceList[0], "logo_png");
    EXPECT_STREQ (BinaryData::originalFilenames[0], "logo.png");

    int size = -1;
    const char* data = BinaryData::getNamedResource ("logo_png", size);
    EXPECT_EQ (data, BinaryData::logo_png);
    EXPECT_EQ (size, BinaryData::logo_pngSize);
    EXPECT_GT (size, 1000);

    const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    EXPECT_EQ (image.getWidth(), 360);
    EXPECT_EQ (image.getHeight(), 360);
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("logo_png"), "logo.png");
}

TEST (BinaryData, AnyOtherNameFindsNothing)
{
    // "logo.png" is the file's name, not the resource's; "logo_poH" has the same 31-based
    // string hash as "logo_png", which a hash-only lookup would mistake for it.
    const char* const others[] = { nullptr, "", "logo.png", "logo", "logo_png ", "LOGO_PNG", "logo_poH" };
    for (const char* name : others)
    {
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
    }
}
