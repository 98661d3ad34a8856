/*
 * Stands in for the real drawing side so that particle code can be run and its calls compared as
 * plain strings. A test fills the picture table, lets a system create its images and draw, then
 * reads the call list in order. Creating an image copies the table entry into a fake image, whose
 * name later identifies it in the drawing lines. Recording can be switched off, which stops the
 * call list from growing but leaves image creation and its list working.
 */
#pragma once

// A ParticleSystemAPI that records every call as a line of text and serves images from a
// table of fake pictures by name (no files, no framework). Shared by the particle tests, the
// reader's fuzz harness and the particle benchmark.

#include "effects/particle_system_api.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace particle_test {

struct FakePicture {
    int width = 0;
    int height = 0;
    // Nothing ties the length to width times height, so whoever fills this in must keep them in
    // step.
    std::vector<std::uint32_t> pixels; // empty: copyPixels gives none
};

class FakeImage : public ParticleSystemAPI::Image {
public:
    FakeImage(std::string name, FakePicture picture) : mName(std::move(name)), mPicture(std::move(picture)) {}
    [[nodiscard]] int getWidth() const override { return mPicture.width; }
    [[nodiscard]] int getHeight() const override { return mPicture.height; }
    // Gives the caller a fresh array of pixels.size() entries. The array carries no length, so
    // readers depend on the reported width and height.
    [[nodiscard]] std::unique_ptr<std::uint32_t[]> copyPixels() const override {
        if (mPicture.pixels.empty()) return nullptr;
        auto copy = std::make_unique<std::uint32_t[]>(mPicture.pixels.size());
        for (std::size_t i = 0; i < mPicture.pixels.size(); ++i)
            copy[i] = mPicture.pixels[i];
        return copy;
    }
    [[nodiscard]] std::string getFileName() const override { return mName; }

private:
    std::string mName;
    FakePicture mPicture;
};

class RecordingParticleAPI : public ParticleSystemAPI {
public:
    // Names not in the table give no image.
    std::map<std::string, FakePicture> pictures;
    std::vector<std::string> calls;
    std::vector<std::string> createdImages;
    // Affects only calls; createdImages grows either way.
    bool recording = true;

    // The name is noted before the lookup, so requests for unknown pictures are listed too. The
    // image gets its own copy of the picture, so later changes to the table do not reach it.
    std::unique_ptr<Image> createImage(const std::string& name) override {
        createdImages.push_back(name);
        auto found = pictures.find(name);
        if (found == pictures.end()) return nullptr;
        return std::make_unique<FakeImage>(name, found->second);
    }
    void setBlendMode(int mode) override { log("blend " + std::to_string(mode)); }
    // Leaves early when not recording, to spare the formatting. Three fixed decimals keep lines
    // comparable: 0.5 is written as 0.500.
    void setColor(float r, float g, float b, float a) override {
        if (!recording) return;
        char text[96];
        std::snprintf(text, sizeof text, "color %.3f %.3f %.3f %.3f", r, g, b, a);
        log(text);
    }
    void fillRect(int x, int y, int w, int h) override { log("fill " + rect(x, y, w, h)); }
    // The destination comes first and the source after "from", each as x,y,width,height.
    void drawImageRect(Image* image, const ParticleRect& d, const ParticleRect& s) override {
        log("rect " + name(image) + " " + rect(d.x, d.y, d.width, d.height) + " from " +
            rect(s.x, s.y, s.width, s.height));
    }
    void drawImageStretched(Image* image, int x, int y, int w, int h) override {
        log("stretch " + name(image) + " " + rect(x, y, w, h));
    }
    void drawImageRotatedRect(Image* image, int x, int y, float angle, float scale,
                              const ParticleRect& s) override {
        if (!recording) return;
        char text[96];
        std::snprintf(text, sizeof text, " %d %d %.4f %.4f", x, y, angle, scale);
        log("rotated " + name(image) + text + " from " + rect(s.x, s.y, s.width, s.height));
    }
    // Uses its own word, "rotatedwhole", so a line shows which of the two rotated calls was made.
    void drawImageRotated(Image* image, int x, int y, float angle, float scale) override {
        if (!recording) return;
        char text[96];
        std::snprintf(text, sizeof text, " %d %d %.4f %.4f", x, y, angle, scale);
        log("rotatedwhole " + name(image) + text);
    }

private:
    void log(const std::string& line) {
        if (recording) calls.push_back(line);
    }
    // A null image is accepted and written as "none".
    static std::string name(const Image* image) { return image ? image->getFileName() : "none"; }
    static std::string rect(int x, int y, int w, int h) {
        return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
               std::to_string(h);
    }
};

} // namespace particle_test
