// The extension loader. eglGetProcAddress answers for any name under Mesa,
// so a pointer is kept only when the context lists its extension; callers
// then test the pointer to know whether the feature exists.
#include "hal/gl_extensions.h"

#include "hal/gl_dispatch.h"
#include "hal/gl_support.h"

#include <EGL/egl.h>

namespace Wexo_ostrel {
namespace HAL {

namespace {

bool gl_functions_loaded = false;
bool gl_extension_functions_loaded = false;

template <typename Pointer>
void load(Pointer& slot, const char* name, bool listed)
{
  if (slot || !listed)
    return;
  slot = reinterpret_cast<Pointer>(eglGetProcAddress(name));
}

} // namespace

void load_GL_functions()
{
  if (gl_functions_loaded)
    return;
  const bool vao = check_if_gl_extension_is_supported("GL_OES_vertex_array_object");
  const bool map = check_if_gl_extension_is_supported("GL_OES_mapbuffer");
  const bool discard = check_if_gl_extension_is_supported("GL_EXT_discard_framebuffer");
  Gl_dispatch& table = native_gl();
  load(table.glBindVertexArrayOES, "glBindVertexArrayOES", vao);
  load(table.glDeleteVertexArraysOES, "glDeleteVertexArraysOES", vao);
  load(table.glGenVertexArraysOES, "glGenVertexArraysOES", vao);
  load(table.glIsVertexArrayOES, "glIsVertexArrayOES", vao);
  load(table.glMapBufferOES, "glMapBufferOES", map);
  load(table.glUnmapBufferOES, "glUnmapBufferOES", map);
  load(table.glDiscardFramebufferEXT, "glDiscardFramebufferEXT", discard);
  gl_functions_loaded = true;
}

void load_GL_extension_functions()
{
  gl_extension_functions_loaded = true;
}

} // namespace HAL
} // namespace Wexo_ostrel
