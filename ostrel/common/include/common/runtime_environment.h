// Where the runtime's files live (install, resource, shader and symbol
// dictionary paths), the grid display strings, and the process-wide choice
// of the rendering back end's graphics API.
#pragma once

#include "common/string_resources.h"

#include <memory>
#include <mutex>
#include <string>

namespace Wexo_ostrel {
namespace Common {

class Runtime_environment {
  struct Private_key {};

public:
  // The single instance, created on first use; safe from any thread.
  static std::shared_ptr<Runtime_environment> query_instance();

  explicit Runtime_environment(Private_key);
  virtual ~Runtime_environment() = default;

  // The path setters are meant to run once during start-up and are not
  // locked. An install path derives the resource path "<install>/resources"
  // unless a resource path was set before.
  void set_install_path(const std::string& path);
  void set_resource_path(const std::string& path);

  const std::string& install_path() const { return install_path_; }
  const std::string& resource_path() const { return resource_path_; }
  const std::string& shader_path() const { return shader_path_; }
  const std::string& default_symbol_dictionary_path() const { return symbol_dictionary_path_; }
  const std::string& hydrographic_s57_path() const { return hydrographic_s57_path_; }
  const String_resources& string_resources() const { return string_resources_; }

private:
  static std::shared_ptr<Runtime_environment> m_instance;
  static std::mutex m_mutex;

  std::string install_path_;
  std::string resource_path_;
  std::string shader_path_;
  std::string symbol_dictionary_path_;
  std::string hydrographic_s57_path_;
  String_resources string_resources_;
};

enum class Graphics_API {
  none = 0,        // not chosen yet
  OpenGL = 1,      // OpenGL ES 2 here
  Direct3D_9 = 2,  // Windows builds only
  Direct3D_11 = 3, // Windows builds only
};

// Chooses the graphics API once; raises Internal_error_exception when one has
// already been chosen (also by get_graphics_API). Builds without Direct3D
// choose OpenGL whatever is asked.
void set_graphics_API(Graphics_API api);
// The chosen API; OpenGL is chosen when nothing was.
Graphics_API get_graphics_API();
// Makes the OpenGL back end take its assembly-shader path.
void set_force_OpenGL_ARB(bool force);
bool is_OpenGL_ARB();

} // namespace Common
} // namespace Wexo_ostrel
