// Shared GL steps of vertex and index buffers, with the GL error read after
// each one that can fail.
#include "gl_buffer_object.h"

#include "hal/gl_dispatch.h"
#include "hal/gl_support.h"
#include "hal/vertex_buffer_ogl.h"

namespace Wexo_ostrel {
namespace HAL {
namespace gl_buffer {

bool fits(int offset, int size, std::int64_t capacity)
{
  return offset >= 0 && size >= 0 && std::int64_t(offset) + size <= capacity;
}

GLuint generate()
{
  clear_gl_errors();
  GLuint name = 0;
  gl().glGenBuffers(1, &name);
  if (get_gl_error())
    return 0;
  return name;
}

bool allocate(GLenum target, GLsizeiptr size, int usage)
{
  clear_gl_errors();
  gl().glBufferData(target, size, nullptr, gl_buffer_usage(usage));
  return get_gl_error() == nullptr;
}

bool upload(GLenum target, int offset, int size, const void* data)
{
  clear_gl_errors();
  gl().glBufferSubData(target, offset, size, data);
  return get_gl_error() == nullptr;
}

void* map(GLenum target, GLsizeiptr size, int usage, bool discard, bool write_only, int offset)
{
  // Mesa hands out a stub for any name: only a listed extension counts.
  if (!gl().glMapBufferOES)
    return nullptr;
  if (discard && !allocate(target, size, usage))
    return nullptr;
  clear_gl_errors();
  const bool defined_usage = usage >= 1 && usage <= 6;
  void* mapped = gl().glMapBufferOES(target, (write_only || defined_usage) ? GL_WRITE_ONLY_OES : 0);
  if (!mapped || get_gl_error())
    return nullptr;
  return static_cast<unsigned char*>(mapped) + offset;
}

bool unmap(GLenum target)
{
  return gl().glUnmapBufferOES && gl().glUnmapBufferOES(target) != GL_FALSE;
}

bool release(GLenum target, GLuint& name, bool& locked)
{
  bool bound_here = false;
  if (locked) {
    gl().glBindBuffer(target, name);
    if (gl().glUnmapBufferOES)
      gl().glUnmapBufferOES(target);
    locked = false;
    bound_here = true;
  }
  if (name != 0)
    gl().glDeleteBuffers(1, &name);
  name = 0;
  return bound_here;
}

void drop(GLenum target, GLuint& name)
{
  gl().glBindBuffer(target, 0);
  gl().glDeleteBuffers(1, &name);
  name = 0;
}

} // namespace gl_buffer
} // namespace HAL
} // namespace Wexo_ostrel
