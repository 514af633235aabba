// Internal layout of the method objects.
#ifndef PE_SRC_METHODS_METHODS_IMPL_H
#define PE_SRC_METHODS_METHODS_IMPL_H

#include "objects/object_impl.h"
#include "pe/pe_methods.h"
#include "text/wkt_sink.h"

// Lays out the three kinds of method object, which begin with the same header, authority and
// display name and then carry their own function pointers, and declares the writers that turn them
// into text.
struct pe_method_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  pe_mth_ext_func forward_ext;
  pe_mth_ext_func inverse_ext;
  pe_mth_constants_func constfunc;
  pe_mth_unload_func unloadfunc;
  pe_mth_func forward;
  pe_mth_func inverse;
};

struct pe_htmethod_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  pe_htm_func forward;
  pe_htm_func inverse;
};

// A null function pointer is allowed here: the accessors then take the function from the list
// record that belongs to the code in the header.
struct pe_vtmethod_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  pe_vtm_func forward;
  pe_vtm_func inverse;
  pe_vtm_constants_func constfunc;
  pe_mth_unload_func unloadfunc;
};

namespace pe_impl {
// METHOD, HTMETHOD and VTMETHOD elements.
void write_method(const void *obj, Wkt_sink &s, const char *auth, int flags);
void write_htmethod(const void *obj, Wkt_sink &s, const char *auth, int flags);
void write_vtmethod(const void *obj, Wkt_sink &s, const char *auth, int flags);
}  // namespace pe_impl

#endif
