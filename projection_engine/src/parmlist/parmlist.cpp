// The parameter definition list: code, name, default value, slot and the
// kinds each parameter is valid for.
#include "parmlist/parmlist_rows.h"

#include "pe/pe_strings.h"

#include <cstring>

extern "C" {

const pe_parmlist_row_t pe_parmlist_tbl[] = {
#define PE_PARAMETER(code, name, value, slot, kinds) {code, "WEXO", "10.2.1", #name, value, slot, kinds},
#include "parmlist/parameter_table.h"
#undef PE_PARAMETER
    {0, nullptr, nullptr, nullptr, 0, 0, 0},
};

const int pe_parmlist_tbl_cnt = 44;

int pe_parmlist_count(void) { return pe_parmlist_tbl_cnt; }

const pe_parmlist_row_t *pe_parmlist_from_code(int code) {
  for (const pe_parmlist_row_t *r = pe_parmlist_tbl; r->code; ++r)
    if (r->code == code) return r;
  return nullptr;
}

const pe_parmlist_row_t *pe_parmlist_from_name(const char *name) {
  if (!name) return nullptr;
  if (const pe_parmlist_row_t *r = pe_impl::parmlist_from_plain_name(name)) return r;
  if (std::strlen(name) > 8) {
    char head[9];
    std::memcpy(head, name, 8);
    head[8] = '\0';
    if (pe_strcmp_i(head, "dataset_") == 0) return pe_parmlist_from_code(100047);
  }
  return nullptr;
}

int pe_parmlist_index_from_code(int code) {
  const pe_parmlist_row_t *r = pe_parmlist_from_code(code);
  return r ? r->index : -1;
}

int pe_parmlist_index_from_name(const char *name) {
  const pe_parmlist_row_t *r = pe_parmlist_from_name(name);
  return r ? r->index : -1;
}

double pe_parmlist_default_from_code(int code) {
  const pe_parmlist_row_t *r = pe_parmlist_from_code(code);
  return r ? r->dflt : 0.0;
}

double pe_parmlist_default_from_name(const char *name) {
  const pe_parmlist_row_t *r = pe_impl::parmlist_from_plain_name(name);
  return r ? r->dflt : 0.0;
}

}  // extern "C"

namespace pe_impl {

const pe_parmlist_row_t *parmlist_from_plain_name(const char *name) {
  for (const pe_parmlist_row_t *r = pe_parmlist_tbl; r->code; ++r)
    if (pe_strcmp_ci(r->name, name) == 0) return r;
  return nullptr;
}

}  // namespace pe_impl
