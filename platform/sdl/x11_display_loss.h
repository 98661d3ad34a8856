#pragma once

// The X server going away (it ended, or the connection to it broke) is an I/O error on every
// connection to it, and Xlib's answer to one is to end the process (status 1) from inside the
// call that met it: the game would end without its end save. Here the error is reported to the
// window system instead (WindowSystem::ReportDisplayLost), and the connections given survive
// it: Xlib marks them broken and their calls return at once from then on. Kept apart from the
// window code because the X headers' macros (None, Cursor, Window) clash with its names.

struct SDL_Window;

namespace platform {

class WindowSystem;

// From now on an I/O error on any X connection of the process is reported to `windows` (null:
// to nobody) and written once on standard error. Any thread.
void ReportX11DisplayLossTo(WindowSystem* windows);

// The connection `display` (a Display*) survives its I/O error. A connection not given still
// ends the process on one, as Xlib does by default.
void SurviveX11DisplayLoss(void* display);
// The same for the connection SDL shows `window` on, when it is an X11 one.
void SurviveX11DisplayLossOf(SDL_Window* window);

} // namespace platform
