#pragma once

// Pixel-exact comparison with a reviewed reference picture tests/data/render/<name>.png, or,
// when QUENDAL_UPDATE_REFERENCES is set, writing it (the new picture is then reviewed before
// it is committed).

#include "render/images/image_lib.h"
#include "render/images/memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace render_test {

inline void CompareWithReference(Kit::MemoryImage& image, const std::string& name) {
    const std::string path = std::string(TEST_DATA_DIR) + "/render/" + name + ".png";
    ImageLib::Image out(image.mWidth, image.mHeight);
    std::copy(image.GetBits(), image.GetBits() + out.mBits.size(), out.mBits.begin());
    if (std::getenv("QUENDAL_UPDATE_REFERENCES") != nullptr) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(ImageLib::WritePNGImage(path, out));
        GTEST_SKIP() << "wrote " << path;
    }
    const auto reference = ImageLib::ReadPNG(path);
    ASSERT_NE(reference, nullptr) << path;
    ASSERT_EQ(reference->GetWidth(), image.mWidth);
    ASSERT_EQ(reference->GetHeight(), image.mHeight);
    int differences = 0;
    for (std::size_t i = 0; i < out.mBits.size(); ++i) {
        if (out.mBits[i] != reference->GetBits()[i] && ++differences <= 5)
            ADD_FAILURE() << name << " pixel " << i % image.mWidth << "," << i / image.mWidth << ": " << std::hex
                          << out.mBits[i] << " expected " << reference->GetBits()[i];
    }
    EXPECT_EQ(differences, 0);
}

} // namespace render_test
