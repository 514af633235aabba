// Prints the well-known text of the coordinate system of an EPSG code:
// epsg_wkt <code> [...]
#include "pe/pe_factory.h"
#include "pe/pe_object.h"
#include "pe/pe_text.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <code> [<code> ...]\n", argv[0]);
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const int code = std::atoi(argv[i]);
    pe_errext_t err;
    // A geographic or projected system first, then whatever kind the code
    // belongs to (vertical and compound systems, transformations, units).
    void* obj = pe_factory_coordsys_errext(code, &err);
    if (!obj)
      obj = pe_factory_errext(code, &err);
    if (!obj) {
      std::fprintf(stderr, "%d: %s\n", code, err.message[0] ? err.message : "not found");
      status = 1;
      continue;
    }
    char wkt[PE_BUFFER_MAX * 2];
    if (pe_object_to_string_len(obj, PE_STR_AUTH_TOP, sizeof wkt, wkt) != 0) {
      std::fprintf(stderr, "%d: text does not fit\n", code);
      status = 1;
    } else {
      std::printf("%d: %s\n", code, wkt);
    }
    pe_object_del(obj);
  }
  pe_factory_uninit();
  return status;
}
