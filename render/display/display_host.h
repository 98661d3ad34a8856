#pragma once

// What the display needs of the application that owns it: the logical screen, the user's
// display switches, the desktop, the software cursor's position, the product log and the
// letterbox. The application object implements this; render/ never sees the application
// class. The defaults are those of a fresh application.

#include "base/geometry.h"

#include <string>

namespace Kit {

class DDInterface;

class DisplayHost {
public:
    virtual ~DisplayHost() = default;

    // The logical screen size (the draw buffer).
    [[nodiscard]] virtual int GetWidth() const = 0;
    [[nodiscard]] virtual int GetHeight() const = 0;
    // The desktop's size in pixels (never 0 × 0).
    [[nodiscard]] virtual int GetDesktopWidth() const = 0;
    [[nodiscard]] virtual int GetDesktopHeight() const = 0;
    // The aspect printed in the "Hack aspect is" log line.
    [[nodiscard]] virtual AspectRatio GetAspect() const { return AspectRatio(4, 3); }
    // The application's own 3D switches (the "Is3D" setting reaches the display directly).
    [[nodiscard]] virtual bool Wants3D() const { return false; }
    // Fit the logical screen onto a wider desktop in full screen with 3D.
    [[nodiscard]] virtual bool WideScreenMode() const { return true; }
    // Width and height of the software cursor's area; the display uses 96 when not above 0.
    [[nodiscard]] virtual int GetCursorAreaSize() const { return 16; }
    [[nodiscard]] virtual int GetBitsPerPixel() const { return 32; }
    [[nodiscard]] virtual bool WaitForVSync() const { return false; }
    [[nodiscard]] virtual bool SoftVSync() const { return true; }
    // A system message box is up (full-screen presents go through the primary then).
    [[nodiscard]] virtual bool PopupActive() const { return false; }
    // The window was minimised through a size message: no frame can begin.
    [[nodiscard]] virtual bool IsMinimizedBySize() const { return false; }
    // The system cursor in the main window's client pixels; false when it is not known.
    [[nodiscard]] virtual bool GetCursorClientPos(int& x, int& y) const { return false; }

    // The refresh rate could not be read or lay outside 60..100 Hz.
    virtual void SetTooFast() {}
    // Where the logical screen is shown (the display sets the full draw buffer at each
    // initialisation; the application replaces it afterwards).
    virtual void SetPresentationRect(const Rect& rect) {}
    // One line of the product log.
    virtual void LogToFile(const std::string& line) {}
    // Black bars beside the presented picture, in display pixels; called at the end of a
    // fitted 3D frame and inside the widescreen pass. The base draws the display's own bars.
    virtual void DrawLetterbox(DDInterface& display);
};

} // namespace Kit
