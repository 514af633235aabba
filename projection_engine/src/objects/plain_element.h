// The end that the WKT readers of the simple kinds share.
#ifndef PE_SRC_OBJECTS_PLAIN_ELEMENT_H
#define PE_SRC_OBJECTS_PLAIN_ELEMENT_H

#include "objects/object_impl.h"
#include "pe/pe_synonyms.h"
#include "text/wkt_walk.h"

namespace pe_impl {

// Reads the AUTHORITY and DISPNAME elements from token `from` to the end of
// the element, takes the element's name through the kind's synonyms, makes
// the object with `make` (name) -> object or null, and gives it what was
// read (adopt_read_parts). Null, with nothing left allocated, on failure.
template <typename Make>
void *read_plain_element(Wkt_walk &w, int from, int type, const char *auth, Make make) {
  void *a = nullptr, *d = nullptr;
  Wkt_sub subs[] = {
      PE_WKT_SUB(403, pe_authority_from_tokens, a, "authority"),
      PE_WKT_SUB(470, pe_dispname_from_tokens, d, "dispname"),
  };
  scan_subs(w, from, subs, 2, auth);
  if (!w.failed()) {
    char orig[PE_NAME_LEN], fb[PE_NAME_LEN];
    const char *name = pe_synonym_lookup_by_syn(type, w.name(), auth, fb, orig);
    if (void *obj = make(name)) {
      adopt_read_parts(obj, orig, a, d);
      return obj;
    }
  }
  pe_authority_del(static_cast<pe_authority_t *>(a));
  pe_dispname_del(static_cast<pe_dispname_t *>(d));
  return nullptr;
}

}  // namespace pe_impl

#endif
