// What a demo window needs before Qt starts: whether there is a display to
// draw on, OpenGL ES 2 through EGL as the map draws with, and the size
// given on the command line. Shared by the map viewer and the world map.
#pragma once

class QSize;

namespace demo {

// A platform or display is named in the environment.
bool has_display();

// Sets OpenGL ES 2 (through EGL on X11) as the default surface format. Call
// before the application object is made.
void choose_opengl();

// "WxH" with each side 64 to 4096 pixels; false (size untouched) otherwise.
bool parse_window_size(const char* text, QSize* size);

} // namespace demo
