#pragma once

// Pixel-exact comparison with a reviewed reference picture under tests/data, or, when
// QUENDAL_UPDATE_REFERENCES is set, writing it (the new picture is then reviewed before it is
// committed).

#include "render/images/image_lib.h"
#include "render/images/memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace render_test {

// The pixels are width × height ARGB words, row after row; the picture is
// tests/data/<relativePath>.
inline void CompareWithReferenceFile(const std::uint32_t* pixels, int width, int height,
                                     const std::string& relativePath) {
    const std::string path = std::string(TEST_DATA_DIR) + "/" + relativePath;
    ImageLib::Image out(width, height);
    std::copy(pixels, pixels + out.mBits.size(), out.mBits.begin());
    if (std::getenv("QUENDAL_UPDATE_REFERENCES") != nullptr) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(ImageLib::WritePNGImage(path, out));
        GTEST_SKIP() << "wrote " << path;
    }
    const auto reference = ImageLib::ReadPNG(path);
    ASSERT_NE(reference, nullptr) << path;
    ASSERT_EQ(reference->GetWidth(), width);
    ASSERT_EQ(reference->GetHeight(), height);
    int differences = 0;
    for (std::size_t i = 0; i < out.mBits.size(); ++i) {
        if (out.mBits[i] != reference->GetBits()[i] && ++differences <= 5)
            ADD_FAILURE() << relativePath << " pixel " << i % static_cast<std::size_t>(width) << ","
                          << i / static_cast<std::size_t>(width) << ": " << std::hex << out.mBits[i]
                          << " expected " << reference->GetBits()[i];
    }
    EXPECT_EQ(differences, 0) << relativePath;
}

// tests/data/render/<name>.png.
inline void CompareWithReference(const std::uint32_t* pixels, int width, int height,
                                 const std::string& name) {
    CompareWithReferenceFile(pixels, width, height, "render/" + name + ".png");
}

inline void CompareWithReference(Kit::MemoryImage& image, const std::string& name) {
    CompareWithReference(image.GetBits(), image.mWidth, image.mHeight, name);
}

} // namespace render_test
