// The installed library's data folder, found from where the dynamic loader
// put this library (<libdir>/GAVLIN_LIBDIR_TO_DATADIR, share/gavlin in an
// installation), so that an installed prefix may be moved without telling
// anyone. Its "pedata" folder becomes the projection engine's data home
// (grid files, "gtdefaults.json") when the library is loaded, unless the
// environment names one (PEDATAHOME); an application that sets a data
// folder later still wins. In a build tree no such folder exists and
// nothing changes.
#include "gavlin/gavlin_library.h"

#include "pe/pe_paths.h"

#include <climits>
#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

const char marker = 0;

bool is_directory(const std::string& path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string find_data_directory()
{
  Dl_info info;
  if (!dladdr(&marker, &info) || !info.dli_fname)
    return std::string();
  char library[PATH_MAX];
  if (!realpath(info.dli_fname, library))
    return std::string();
  std::string folder(library);
  folder.erase(folder.rfind('/') + 1);
  folder += GAVLIN_LIBDIR_TO_DATADIR;
  char data[PATH_MAX];
  if (!realpath(folder.c_str(), data) || !is_directory(data))
    return std::string();
  return data;
}

const std::string& data_directory()
{
  static const std::string directory = find_data_directory();
  return directory;
}

// Runs when the library is loaded, before the application can set a folder
// of its own; the engine's own state is constant-initialised, so the order
// among the library's initialisers does not matter.
struct Projection_data_home {
  Projection_data_home()
  {
    if (std::getenv("PEDATAHOME") || data_directory().empty())
      return;
    const std::string pedata = data_directory() + "/pedata";
    if (is_directory(pedata))
      pe_datahome_setdir(pedata.c_str());
  }
} projection_data_home;

} // namespace

namespace Gavlin {

const char* dataDirectory()
{
  return data_directory().c_str();
}

} // namespace Gavlin
