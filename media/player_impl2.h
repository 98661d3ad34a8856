#pragma once

// movie::PlayerImpl2: the engine that keeps pictures. Decoded frames are converted to RGB24 into
// a small ring (the "frames" setting); the clock thread's refresh shows the first picture that is
// due, copies it as opaque ARGB into a free image of a small pool and makes that the front, where
// getFrame hands it to the game. An image is free when only the pool holds it: the front and
// every picture the game still holds (and may be drawing) are never written.

#include "media/player_impl.h"

#include <mutex>
#include <vector>

namespace movie {

// Converted pictures between the decode thread (writes) and the clock thread (reads).
class PictureRing {
public:
    struct Slot {
        AvBufferPtr buffer;
        std::uint8_t* planes[4] = {};
        int lineSizes[4] = {};
        double time = 0.0;
    };

    // N slots of width × height RGB24; false when a buffer cannot be had.
    [[nodiscard]] bool create(int slots, int width, int height);

    std::vector<Slot> slots;
    int count = 0;
    int readIndex = 0;
    int writeIndex = 0;
    std::uint64_t totalWritten = 0;
    std::mutex lock;
};

class PlayerImpl2 : public PlayerImpl {
public:
    // The largest ring the engine allocates, in bytes; a bigger video or "frames" setting fails
    // to open.
    static constexpr std::size_t kMaxRingBytes = std::size_t{512} << 20;
    // The widest and tallest video the engine opens.
    static constexpr int kMaxSide = 4096;
    // Images made at open: the front, the picture the player holds and one to write.
    static constexpr std::size_t kPoolImages = 3;
    // The pool grows by one image while every image is held, up to this; then a due picture
    // waits in the ring until an image is let go.
    static constexpr std::size_t kMaxPoolImages = 5;

    // reportFrontFromStart: the (blank) front image counts as a frame before the first picture
    // is shown.
    explicit PlayerImpl2(bool reportFrontFromStart = false);
    ~PlayerImpl2() override;

    [[nodiscard]] boost::intrusive_ptr<Kit::DDImage> getFrame() override;
    [[nodiscard]] bool createPictureResources() override;
    void freePictureResources() override;
    [[nodiscard]] bool refresh() override;
    void setTime(double seconds, double lastShownTime) override;
    void queuePicture(AVFrame* frame, double presentationTime) override;

    // Pictures converted so far.
    [[nodiscard]] std::uint64_t picturesWritten();
    [[nodiscard]] double lastShownTime();
    // The time of the picture in the front image (-1 before the first): what getFrame shows.
    [[nodiscard]] double frontTime();
    // Images of the pool (made at open, grown while every one was held).
    [[nodiscard]] std::size_t poolSize();
    // Times the ring and the scaler were made: once per open (a restart opens afresh), never per
    // picture or seek.
    [[nodiscard]] int pictureResourceBuilds();

private:
    // Ring lock held: stores the frame unless the ring is full.
    bool storePicture(AVFrame* frame, double presentationTime);
    // Main lock held: an image of the pool that only the pool holds, a new one while the pool
    // is below its cap, else none.
    [[nodiscard]] boost::intrusive_ptr<Kit::DDImage> freeImage();
    // Copies the ring's oldest picture into `target` and drops it from the ring.
    void showOldest(Kit::DDImage& target);

    std::unique_ptr<PictureRing> mRing;
    ScaleContextPtr mScale;
    boost::intrusive_ptr<Kit::DDImage> mFront;
    std::vector<boost::intrusive_ptr<Kit::DDImage>> mPool; // under mLock
    int mResourceBuilds = 0;                               // under mLock
    int mPixelFormat = -1;                                 // what the ring and scaler were made for
    double mLastShown = 0.0;                               // under mLock
    bool mHasFrame = false;                                // under mLock
    double mFrontTime = -1.0;                              // under mLock
};

} // namespace movie
