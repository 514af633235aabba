// Loading of shared libraries: the file name a library name stands for, and
// the platform's loader.
#include "pe/pe_database.h"
#include "pe/pe_memory.h"
#include "pe/pe_strings.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstring>
#include <string>

// A library name becomes a file path, the file is loaded, and a heap record keeps the loader's
// handle for symbol lookups until close. A record is handed out only after dlopen succeeded; on
// failure it is released again and the caller gets null.
struct pe_loadlib_s {
  void *handle;
  char path[256];
  pe_uchar upath[256];
};

namespace {

// name → the library file: "mydb" is "libmydb.so", "/opt/pe/mydb"
// "/opt/pe/libmydb.so", "mydb.dll" stays, "libmydb" is "libmydb.so".
std::string library_file(const char *name) {
  const std::string n(name);
  const size_t sep = n.find_last_of("/\\");
  std::string dir = sep == std::string::npos || sep == 0 ? std::string() : n.substr(0, sep);
  if (sep == 0) dir.clear();
  std::string file = sep == std::string::npos ? n : n.substr(sep + 1);
  std::string ext;
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    // Only a name without a dot gets the prefix and the extension: "mydb.so" stays as it is,
    // without "lib".
    if (file.compare(0, 3, "lib") != 0) file = "lib" + file;
    ext = "so";
  } else {
    ext = file.substr(dot + 1);
  }
  std::string path = dir.empty() ? file : dir + "/" + file;
  const std::string tail = "." + ext;
  if (path.size() < tail.size() || strcasecmp(path.c_str() + path.size() - tail.size(), tail.c_str()) != 0)
    path += tail;
  return path;
}

}  // namespace

extern "C" {

pe_loadlib_t *pe_loadlib_open(const char *name) {
  if (!name || !*name) return nullptr;
  const std::string path = library_file(name);
  // 255 bytes is the longest path that fits with its terminator; a longer one is refused, not cut.
  if (path.size() >= sizeof(pe_loadlib_t::path)) return nullptr;
  auto *lib = static_cast<pe_loadlib_t *>(pe_allocate_rtn(sizeof(pe_loadlib_t)));
  if (!lib) return nullptr;
  std::memset(lib, 0, sizeof *lib);
  pe_strncpy(lib->path, path.c_str(), sizeof lib->path);
  pe_str_utf8_to_uni(lib->upath, lib->path, 256);
  // RTLD_NOW resolves undefined symbols here, so a missing dependency fails the open instead of a
  // later call.
  lib->handle = dlopen(lib->path, RTLD_NOW);
  if (!lib->handle) {
    pe_deallocate_rtn(lib);
    return nullptr;
  }
  return lib;
}

void *pe_loadlib_address(pe_loadlib_t *lib, const char *symbol) {
  if (!lib || !lib->handle || !symbol) return nullptr;
  return dlsym(lib->handle, symbol);
}

void pe_loadlib_close(pe_loadlib_t *lib, int unload) {
  if (!lib) return;
  // With unload 0 the library stays loaded, so addresses taken from it outlive the record.
  if (unload && lib->handle) dlclose(lib->handle);
  pe_deallocate_rtn(lib);
}

}  // extern "C"
