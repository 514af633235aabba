// Runtime_environment: one process-wide instance, made on first use under a
// mutex, that the map, the symbol dictionaries and the shaders ask where
// their files live.
#include "common/runtime_environment.h"

#include "common/exception.h"
#include "common/file_stream.h"

#include <atomic>

namespace Wexo_ostrel {
namespace Common {

// Keeps the process-wide settings for file locations and for the graphics API. Both start unset
// and settle on first use: the instance is built by the first query, and the API by whichever of
// the setter or getter comes first. All resource locations derive from one resource path.
std::shared_ptr<Runtime_environment> Runtime_environment::m_instance;
std::mutex Runtime_environment::m_mutex;

std::shared_ptr<Runtime_environment> Runtime_environment::query_instance()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_instance)
    m_instance = std::make_shared<Runtime_environment>(Private_key{});
  return m_instance;
}

Runtime_environment::Runtime_environment(Private_key) {}

void Runtime_environment::set_install_path(const std::string& path)
{
  install_path_ = path;
  // A resource path that is already set wins over the install path, so a second call with another
  // install path changes install_path_ alone and leaves the derived paths where they were.
  if (resource_path_.empty())
    set_resource_path(File_stream::combine_path(path, "resources"));
}

void Runtime_environment::set_resource_path(const std::string& path)
{
  resource_path_ = path;
  shader_path_ = File_stream::combine_path(path, "shaders");
  symbol_dictionary_path_ = File_stream::combine_path(path, "symbols");
  hydrographic_s57_path_ = File_stream::combine_path(
      File_stream::combine_path(symbol_dictionary_path_, "hydrographic_s57"),
      "hydrographic_s57.dat");
}

namespace {

std::atomic<int> chosen_graphics_API{static_cast<int>(Graphics_API::none)};
std::atomic<bool> force_OpenGL_ARB{false};

Graphics_API supported(Graphics_API api)
{
#if defined(_WIN32)
  if (api == Graphics_API::Direct3D_9 || api == Graphics_API::Direct3D_11)
    return api;
#else
  (void)api;
#endif
  // Off Windows each request ends here, even Direct3D_11; on Windows so does none. The stored
  // choice therefore never goes back to none.
  return Graphics_API::OpenGL;
}

} // namespace

void set_graphics_API(Graphics_API api)
{
  int expected = static_cast<int>(Graphics_API::none);
  // The exchange succeeds only from none, so a second call throws even with the same value, and so
  // does a first call made after get_graphics_API has settled on OpenGL.
  if (!chosen_graphics_API.compare_exchange_strong(expected, static_cast<int>(supported(api))))
    throw Internal_error_exception("Graphics API has already been set!", component_common);
}

Graphics_API get_graphics_API()
{
  // Asked on every draw: once chosen, a plain load answers without the
  // locked exchange.
  const int chosen = chosen_graphics_API.load();
  if (chosen != static_cast<int>(Graphics_API::none))
    return static_cast<Graphics_API>(chosen);
  int expected = static_cast<int>(Graphics_API::none);
  // The result is ignored on purpose: if another thread chose in between, the exchange fails and
  // the load below returns that thread's choice.
  chosen_graphics_API.compare_exchange_strong(expected, static_cast<int>(Graphics_API::OpenGL));
  return static_cast<Graphics_API>(chosen_graphics_API.load());
}

void set_force_OpenGL_ARB(bool force)
{
  force_OpenGL_ARB = force;
}

bool is_OpenGL_ARB()
{
  return force_OpenGL_ARB;
}

} // namespace Common
} // namespace Wexo_ostrel
