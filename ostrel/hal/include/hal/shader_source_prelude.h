// The rendering device's shaders are written in GLSL ES 1.00. Qt Quick may
// hand the map a desktop OpenGL context instead (its default on X11), whose
// compiler reads a source without #version as GLSL 1.10 and refuses the
// precision statements. The source is therefore fitted to the context at
// run time: unchanged for OpenGL ES, and for desktop OpenGL 2.1 or later
// given "#version 120" with the precision qualifiers defined away and the
// standard-derivatives extension line dropped (derivatives are core there).
// Older desktop contexts are refused with one message naming what is needed.
#pragma once

#include <string>

namespace Wexo_ostrel {
namespace HAL {

enum class Shader_context { es, desktop, unsupported };

// From the context's GL_VERSION text (null: taken as OpenGL ES).
Shader_context shader_context_of(const char* version);
// The context GL currently has current.
Shader_context current_shader_context();

// The source as the context's compiler takes it; unchanged for es and for
// unsupported.
std::string shader_source_for(Shader_context context, const char* es_source);

} // namespace HAL
} // namespace Wexo_ostrel
