#pragma once

// A board for tests of the zoom action: records every zoom request and runs the accepted one
// through the board's side of the protocol (ZoomRun), one 0.01 s step per board update, with
// the input lock of the framework's application.

#include "framework/app/kit_app_base.h"
#include "game/board_interface.h"
#include "game/zoom_handler.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace scene_test {

class ZoomRecordingBoard : public WidgetBoard {
public:
    void setLevelDescription(const LevelRecord&) override {}
    void startZoom(const Kit::Rect& source, const Kit::Rect& dest, float time, float delay,
                   ZoomHandler* handler) override {
        char line[160];
        std::snprintf(line, sizeof line, "startZoom %d,%d,%d,%d %d,%d,%d,%d %.2f %.2f%s%s", source.mX,
                      source.mY, source.mWidth, source.mHeight, dest.mX, dest.mY, dest.mWidth, dest.mHeight,
                      time, delay, handler != nullptr ? " handler" : "", mZoom ? " ignored" : "");
        mCalls.emplace_back(line);
        if (!mZoom) mZoom = std::make_unique<ZoomRun>(time, delay, handler);
    }

    // One board update: the zoom steps by 0.01 s and is dropped once over. True while a zoom
    // runs afterwards.
    bool update() {
        if (mZoom && mZoom->step(0.01f, Kit::gAppBase)) mZoom.reset();
        return mZoom != nullptr;
    }
    [[nodiscard]] int zoomState() const { return mZoom ? mZoom->state() : -1; }

    std::vector<std::string> mCalls;
    std::unique_ptr<ZoomRun> mZoom;
};

} // namespace scene_test
