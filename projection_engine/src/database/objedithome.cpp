// The object-edit home directory: set by the application or taken from the
// environment variable PEOBJEDITHOME on first use.
#include "pe/pe_factory.h"
#include "pe/pe_strings.h"

namespace {

char g_dir[256] = "";
bool g_set = false;

}  // namespace

extern "C" {

int pe_objedithome_setdir(const char *dir) {
  g_set = true;
  return pe_strncpy(g_dir, dir ? dir : "", sizeof g_dir);
}

void pe_objedithome_setfunc(const char *(*func)(void)) { pe_objedithome_setdir(func ? func() : nullptr); }

const char *pe_objedithome_getdir(void) {
  if (!g_set) pe_objedithome_setdir(pe_getenv("PEOBJEDITHOME"));
  return g_dir;
}

}  // extern "C"
