// What a demo window needs before Qt starts: whether there is a display to
// draw on, and OpenGL ES 2 through EGL as the map draws with. Shared by the
// map viewer and the world map.
#pragma once

namespace demo {

// A platform or display is named in the environment.
bool has_display();

// Sets OpenGL ES 2 (through EGL on X11) as the default surface format. Call
// before the application object is made.
void choose_opengl();

}  // namespace demo
