// Fuzz target: coordinate-system texts as .prj files, services and
// GeoPackage registries hand them over. The first byte picks the kind the
// reader is asked for (0: any, chosen by the leading keyword or XML) and
// the authority; the rest is the text. An object read is written as WKT under several options
// and as XML, and each text written is read back and written again.
#include "pe/pe.h"
#include "pe/pe_factory.h"
#include "pe/pe_text.h"
#include "pe/pe_xml.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kinds[] = {0,       0x1,     0x2,     0x3,      0x4,      0x8,       0x10,
                     0x20,    0x40,    0x60,    0x80,     0x100,    0x200,     0x300,
                     0x400,   0x800,   0x1000,  0x2000,   0x4000,   0x8000,    0x10000,
                     0x20000, 0x40000, 0x80000, 0x100000, 0x800000, 0x1000000, 0x4000000};

const int wkt_flags[] = {0, PE_STR_AUTH_ALL, PE_STR_AUTH_NONE | PE_STR_DISP_NONE,
                         PE_STR_UNIT_TEXTS | PE_STR_LAYOUT_BLANKS, PE_STR_LAYOUT_TABS};

// Writes obj as WKT under flags: the text, or "" when it did not fit.
std::string wkt_of(void *obj, int flags) {
  std::vector<char> buffer(1 << 16);
  const int n = pe_object_to_string_auth_len(obj, nullptr, flags, int(buffer.size()), buffer.data());
  // 0 when the text fitted, else the length it needs.
  return n == 0 ? std::string(buffer.data()) : std::string();
}

void check_round_trip(void *obj, int kind) {
  // The default buffer of the plain writer.
  char fixed[PE_BUFFER_MAX];
  pe_object_to_string(obj, fixed);
  for (int flags : wkt_flags) {
    const std::string text = wkt_of(obj, flags);
    if (text.empty()) continue;
    pe_errext_t err;
    if (void *again = pe_object_from_string_by_type_errext(kind, text.c_str(), &err)) {
      wkt_of(again, flags);
      pe_object_del(again);
    }
  }
  std::vector<char> xml(1 << 17);
  pe_xml_object_to_buf(obj, nullptr, 0, int(xml.size()), xml.data());
  xml.back() = '\0';
  if (xml[0] != '\0') {
    pe_errext_t err;
    if (void *back = pe_xml_buf_to_object(kind, xml.data(), nullptr, &err)) pe_object_del(back);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1) return 0;
  const int kind = kinds[(data[0] & 0x7F) % (sizeof kinds / sizeof kinds[0])];
  // GeoPackage definitions are read with EPSG as the authority.
  const char *auth = (data[0] & 0x80) ? "EPSG" : nullptr;
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  pe_errext_t err;
  void *obj = pe_object_from_string_auth_by_type_errext(kind, text.c_str(), auth, &err);
  if (obj != nullptr) {
    check_round_trip(obj, kind);
    pe_object_del(obj);
  }
  if (void *made = pe_factory_object_from_string_by_type_errext(kind, text.c_str(), &err))
    pe_object_del(made);
  return 0;
}
