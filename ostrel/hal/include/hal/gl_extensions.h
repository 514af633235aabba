// Loads the OpenGL ES extension entry points into the native GL table once
// per process. An entry point counts only when the context lists its
// extension: Mesa hands out a non-null stub for any name.
#pragma once

namespace Wexo_ostrel {
namespace HAL {

// Needs a current context for the extension test. Slots that are already
// set (a platform that links the functions directly) are left as they are.
void load_GL_functions();
void load_GL_extension_functions();

} // namespace HAL
} // namespace Wexo_ostrel
