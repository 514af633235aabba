// The GL steps vertex and index buffers share. Each works on the buffer that
// `target` has bound; the caller binds its own first (through the bind
// helper, or directly and then tells the helper).
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace Wexo_ostrel {
namespace HAL {
namespace gl_buffer {

// Whether bytes [offset, offset + size) lie inside `capacity` bytes.
bool fits(int offset, int size, std::int64_t capacity);
// A new buffer name, 0 when GL gave none or reported an error.
GLuint generate();
// Storage of `size` bytes without contents (also orphans the old storage);
// false when GL refused it.
bool allocate(GLenum target, GLsizeiptr size, int usage);
bool upload(GLenum target, int offset, int size, const void* data);
// Maps the storage for writing, after orphaning it when `discard` is set;
// the mapped address plus `offset`, or null (also without OES_mapbuffer).
void* map(GLenum target, GLsizeiptr size, int usage, bool discard, bool write_only, int offset);
// False when GL keeps the mapping (GL_FALSE) or cannot unmap at all.
bool unmap(GLenum target);
// Unmaps a locked buffer (binding it to `target` for that) and deletes it.
// True when it bound the buffer itself: `target` is then at 0. Deleting a
// buffer that another binding holds leaves that binding alone.
bool release(GLenum target, GLuint& name, bool& locked);
// Unbinds `target` and deletes the buffer bound there (name becomes 0): what
// a buffer does when its storage could not be had.
void drop(GLenum target, GLuint& name);

} // namespace gl_buffer
} // namespace HAL
} // namespace Wexo_ostrel
