// Every OpenGL ES entry point the rendering device layer calls goes through
// one table of function pointers. The default table points at the GLES 2
// library (and, for the extension functions, at what HAL::load_GL_functions
// found); a test or a benchmark swaps in another table, such as the call
// recorder, to see exactly which GL calls the layer makes.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// X(return type, name, parameter list, argument list). The last seven are
// extension entry points: null until HAL::load_GL_functions finds them.
#define HAL_GL_CORE_ENTRY_POINTS(X)                                                                \
  X(void, glActiveTexture, (GLenum texture), (texture))                                            \
  X(void, glAttachShader, (GLuint program, GLuint shader), (program, shader))                      \
  X(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))                          \
  X(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))           \
  X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))                       \
  X(void, glBlendEquation, (GLenum mode), (mode))                                                  \
  X(void, glBlendFuncSeparate, (GLenum sc, GLenum dc, GLenum sa, GLenum da), (sc, dc, sa, da))     \
  X(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),          \
    (target, size, data, usage))                                                                   \
  X(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),    \
    (target, offset, size, data))                                                                  \
  X(GLenum, glCheckFramebufferStatus, (GLenum target), (target))                                   \
  X(void, glClear, (GLbitfield mask), (mask))                                                      \
  X(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                \
  X(void, glClearDepthf, (GLfloat d), (d))                                                         \
  X(void, glClearStencil, (GLint s), (s))                                                          \
  X(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))         \
  X(void, glCompileShader, (GLuint shader), (shader))                                              \
  X(void, glCompressedTexImage2D,                                                                  \
    (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height,             \
     GLint border, GLsizei image_size, const void* data),                                          \
    (target, level, internalformat, width, height, border, image_size, data))                      \
  X(void, glCopyTexImage2D,                                                                        \
    (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,           \
     GLsizei height, GLint border),                                                                \
    (target, level, internalformat, x, y, width, height, border))                                  \
  X(void, glCopyTexSubImage2D,                                                                     \
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,    \
     GLsizei height),                                                                              \
    (target, level, xoffset, yoffset, x, y, width, height))                                        \
  X(GLuint, glCreateProgram, (), ())                                                               \
  X(GLuint, glCreateShader, (GLenum type), (type))                                                 \
  X(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))                       \
  X(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))        \
  X(void, glDeleteProgram, (GLuint program), (program))                                            \
  X(void, glDeleteShader, (GLuint shader), (shader))                                               \
  X(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))                    \
  X(void, glDepthFunc, (GLenum func), (func))                                                      \
  X(void, glDepthMask, (GLboolean flag), (flag))                                                   \
  X(void, glDisable, (GLenum cap), (cap))                                                          \
  X(void, glDisableVertexAttribArray, (GLuint index), (index))                                     \
  X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))           \
  X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),          \
    (mode, count, type, indices))                                                                  \
  X(void, glEnable, (GLenum cap), (cap))                                                           \
  X(void, glEnableVertexAttribArray, (GLuint index), (index))                                      \
  X(void, glFinish, (), ())                                                                        \
  X(void, glFramebufferTexture2D,                                                                  \
    (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),             \
    (target, attachment, textarget, texture, level))                                               \
  X(void, glFrontFace, (GLenum mode), (mode))                                                      \
  X(void, glGenBuffers, (GLsizei n, GLuint * buffers), (n, buffers))                               \
  X(void, glGenerateMipmap, (GLenum target), (target))                                             \
  X(void, glGenFramebuffers, (GLsizei n, GLuint * framebuffers), (n, framebuffers))                \
  X(void, glGenTextures, (GLsizei n, GLuint * textures), (n, textures))                            \
  X(GLint, glGetAttribLocation, (GLuint program, const GLchar* name), (program, name))             \
  X(GLenum, glGetError, (), ())                                                                    \
  X(void, glGetIntegerv, (GLenum pname, GLint * data), (pname, data))                              \
  X(void, glGetProgramInfoLog, (GLuint program, GLsizei size, GLsizei * length, GLchar * log),     \
    (program, size, length, log))                                                                  \
  X(void, glGetProgramiv, (GLuint program, GLenum pname, GLint * params),                          \
    (program, pname, params))                                                                      \
  X(void, glGetShaderInfoLog, (GLuint shader, GLsizei size, GLsizei * length, GLchar * log),       \
    (shader, size, length, log))                                                                   \
  X(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint * params), (shader, pname, params))   \
  X(const GLubyte*, glGetString, (GLenum name), (name))                                            \
  X(GLint, glGetUniformLocation, (GLuint program, const GLchar* name), (program, name))            \
  X(void, glHint, (GLenum target, GLenum mode), (target, mode))                                    \
  X(GLboolean, glIsTexture, (GLuint texture), (texture))                                           \
  X(void, glLinkProgram, (GLuint program), (program))                                              \
  X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))                              \
  X(void, glReadPixels,                                                                            \
    (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels),   \
    (x, y, width, height, format, type, pixels))                                                   \
  X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))     \
  X(void, glShaderSource,                                                                          \
    (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length),              \
    (shader, count, string, length))                                                               \
  X(void, glStencilFuncSeparate, (GLenum face, GLenum func, GLint ref, GLuint mask),               \
    (face, func, ref, mask))                                                                       \
  X(void, glStencilMask, (GLuint mask), (mask))                                                    \
  X(void, glStencilOpSeparate, (GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass),          \
    (face, sfail, dpfail, dppass))                                                                 \
  X(void, glTexImage2D,                                                                            \
    (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,              \
     GLint border, GLenum format, GLenum type, const void* pixels),                                \
    (target, level, internalformat, width, height, border, format, type, pixels))                  \
  X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))     \
  X(void, glTexSubImage2D,                                                                         \
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,      \
     GLenum format, GLenum type, const void* pixels),                                              \
    (target, level, xoffset, yoffset, width, height, format, type, pixels))                        \
  X(void, glUniform1f, (GLint location, GLfloat x), (location, x))                                 \
  X(void, glUniform1fv, (GLint location, GLsizei count, const GLfloat* v), (location, count, v))   \
  X(void, glUniform1i, (GLint location, GLint x), (location, x))                                   \
  X(void, glUniform1iv, (GLint location, GLsizei count, const GLint* v), (location, count, v))     \
  X(void, glUniform2f, (GLint location, GLfloat x, GLfloat y), (location, x, y))                   \
  X(void, glUniform2fv, (GLint location, GLsizei count, const GLfloat* v), (location, count, v))   \
  X(void, glUniform2i, (GLint location, GLint x, GLint y), (location, x, y))                       \
  X(void, glUniform2iv, (GLint location, GLsizei count, const GLint* v), (location, count, v))     \
  X(void, glUniform3f, (GLint location, GLfloat x, GLfloat y, GLfloat z), (location, x, y, z))     \
  X(void, glUniform3fv, (GLint location, GLsizei count, const GLfloat* v), (location, count, v))   \
  X(void, glUniform3i, (GLint location, GLint x, GLint y, GLint z), (location, x, y, z))           \
  X(void, glUniform3iv, (GLint location, GLsizei count, const GLint* v), (location, count, v))     \
  X(void, glUniform4f, (GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w),               \
    (location, x, y, z, w))                                                                        \
  X(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat* v), (location, count, v))   \
  X(void, glUniform4i, (GLint location, GLint x, GLint y, GLint z, GLint w),                       \
    (location, x, y, z, w))                                                                        \
  X(void, glUniform4iv, (GLint location, GLsizei count, const GLint* v), (location, count, v))     \
  X(void, glUniformMatrix4fv,                                                                      \
    (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),                    \
    (location, count, transpose, value))                                                           \
  X(void, glUseProgram, (GLuint program), (program))                                               \
  X(void, glVertexAttribPointer,                                                                   \
    (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,                  \
     const void* pointer),                                                                         \
    (index, size, type, normalized, stride, pointer))                                              \
  X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

// These rows are kept apart from the core ones so that code can expand just this list, for
// instance to look up each function by name, while the rows keep the same four-part shape. A
// driver may lack some of them, so a caller has to test the member for null before calling through
// it. The parentheses around the third and fourth parts keep their commas from splitting one row
// into extra macro arguments. Every row but the last ends in a backslash; a line comment put
// inside the list would swallow the rows after it, because lines are joined before comments are
// removed.
#define HAL_GL_EXTENSION_ENTRY_POINTS(X)                                                           \
  X(void, glBindVertexArrayOES, (GLuint array), (array))                                           \
  X(void, glDeleteVertexArraysOES, (GLsizei n, const GLuint* arrays), (n, arrays))                 \
  X(void, glGenVertexArraysOES, (GLsizei n, GLuint * arrays), (n, arrays))                         \
  X(GLboolean, glIsVertexArrayOES, (GLuint array), (array))                                        \
  X(void*, glMapBufferOES, (GLenum target, GLenum access), (target, access))                       \
  X(GLboolean, glUnmapBufferOES, (GLenum target), (target))                                        \
  X(void, glDiscardFramebufferEXT, (GLenum target, GLsizei count, const GLenum* attachments),      \
    (target, count, attachments))

// Applies X to every core row and then to every extension row, so one expansion covers the whole
// table and a row added to either list reaches every user of this macro. Nothing separates the
// rows: X itself has to supply the semicolon, comma or braces its use needs. X is passed on as a
// bare macro name and is expanded only once it meets a row's opening parenthesis, so it must be a
// function-like macro that takes four arguments, even where it ignores some of them.
#define HAL_GL_ENTRY_POINTS(X) HAL_GL_CORE_ENTRY_POINTS(X) HAL_GL_EXTENSION_ENTRY_POINTS(X)

namespace Wexo_ostrel {
namespace HAL {

// Holds one function pointer for each row of the lists, under the same name as the GL function, so
// a call reads like plain GL with a table in front. A fresh table is all null, and calling through
// a null member is undefined behaviour, so a replacement table has to be filled before it is
// installed. Copying a table copies just the pointers; starting from a copy of a filled table and
// overwriting a few members is therefore enough to intercept a few calls. A row added to the lists
// stays null in any table that is filled member by member until that code sets it too.
struct Gl_dispatch {
// Turns a row into a pointer member. The glClear row, for example, becomes void(GL_APIENTRY*
// glClear)(GLbitfield mask) = nullptr; and a row with empty parameters, such as glFinish, ends in
// () = nullptr; instead. The parentheses around the star and the name are needed, since without
// them the line would declare a member function that returns a pointer. GL_APIENTRY carries the
// calling convention of the platform's GL headers, which has to match for the library's functions
// to be assignable. The args part is unused here; it serves expansions that pass a call on with
// the same parameter names.
#define HAL_GL_DISPATCH_MEMBER_(ret, name, params, args) ret(GL_APIENTRY* name) params = nullptr;
  // No semicolon follows because each expanded row brings its own. The members come out in list
  // order, core entries first and extension entries last, so inserting or moving a row shifts the
  // offsets of those after it, and everything that uses the table has to be rebuilt against the
  // same header. All the declarations land on this one source line, so a compiler message about a
  // faulty row may point here rather than at the row. The helper macro is dropped right afterwards
  // to keep it out of including files, whereas the lists stay defined for further expansions.
  HAL_GL_ENTRY_POINTS(HAL_GL_DISPATCH_MEMBER_)
#undef HAL_GL_DISPATCH_MEMBER_
};

namespace detail {
// The one pointer that decides where the layer's GL calls go, shared by all code that includes
// this header. It does not own the table: destroying a table that is still installed leaves the
// pointer dangling, so whoever installs one puts another back first. It must not be null, because
// gl() follows it unchecked; going through set_gl_dispatch keeps that rule, since null there
// selects the native table, while a direct assignment would not. It is a plain pointer and not an
// atomic one, so switching tables while another thread makes GL calls would be a data race.
extern Gl_dispatch* current_gl_dispatch;
}

// The table the layer calls through.
inline Gl_dispatch& gl()
{
  // Reads the pointer afresh on each call, so a newly installed table takes effect from the next
  // gl() on. A reference kept across set_gl_dispatch would go on using the old table and, for
  // example, slip past a call recorder. The price per GL call is two pointer loads and an indirect
  // call. The result is not const, so assigning to a member changes the installed table for
  // everyone. A function placed in a replacement table must forward through the table it replaced,
  // as the recorder's forward_() offers, because calling the same entry through gl() would lead
  // back to itself without end.
  return *detail::current_gl_dispatch;
}

// The table of the GLES 2 library itself (extension pointers as loaded).
Gl_dispatch& native_gl();

// Makes `table` the one the layer calls through; null restores the native
// table. The table must outlive its use. Render thread only.
void set_gl_dispatch(Gl_dispatch* table);

} // namespace HAL
} // namespace Wexo_ostrel
