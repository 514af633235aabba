// Fitting the GLSL ES 1.00 sources to the current context: a line-by-line
// rewrite, since the sources keep their precision statements and extension
// lines on lines of their own.
#include "hal/shader_source_prelude.h"

#include "hal/gl_dispatch.h"
#include "platform/system_log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>

namespace Wexo_ostrel {
namespace HAL {

namespace {

bool starts_with(const std::string& text, const char* prefix)
{
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string trimmed_start(const std::string& line)
{
  const auto first = line.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : line.substr(first);
}

} // namespace

Shader_context shader_context_of(const char* version)
{
  if (!version || std::strncmp(version, "OpenGL ES", 9) == 0)
    return Shader_context::es;
  int major = 0;
  int minor = 0;
  if (std::sscanf(version, "%d.%d", &major, &minor) != 2)
    return Shader_context::unsupported;
  if (major > 2 || (major == 2 && minor >= 1))
    return Shader_context::desktop;
  return Shader_context::unsupported;
}

Shader_context current_shader_context()
{
  const char* version = reinterpret_cast<const char*>(gl().glGetString(GL_VERSION));
  const Shader_context context = shader_context_of(version);
  if (context == Shader_context::unsupported) {
    static std::once_flag told;
    std::call_once(told, [version] {
      Platform::log_print(
          Platform::log_error, "Ostrel",
          "The map needs OpenGL ES 2.0 or desktop OpenGL 2.1 or later; this context is \"%s\"",
          version ? version : "unknown");
    });
  }
  return context;
}

std::string shader_source_for(Shader_context context, const char* es_source)
{
  if (!es_source)
    return std::string();
  if (context != Shader_context::desktop)
    return es_source;
  std::string out = "#version 120\n#define lowp\n#define mediump\n#define highp\n";
  std::istringstream lines{std::string(es_source)};
  std::string line;
  while (std::getline(lines, line)) {
    const std::string start = trimmed_start(line);
    if (starts_with(start, "precision ") || starts_with(start, "#version") ||
        starts_with(start, "#extension GL_OES_standard_derivatives")) {
      // Kept as an empty line, so that the compiler's line numbers still
      // match the source (less the prelude).
      out += '\n';
      continue;
    }
    out += line;
    out += '\n';
  }
  return out;
}

} // namespace HAL
} // namespace Wexo_ostrel
