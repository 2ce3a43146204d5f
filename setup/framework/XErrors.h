#pragma once

namespace Setup {

// Keeps the program going when the X server answers a request on a window that is already gone: Xlib's
// default answer to any error ends the program. Installed once SDL's video is up, over SDL's own handler,
// which every other error still reaches.
void KeepGoingOnGoneWindows();

} // namespace Setup
