// The planar transformation method list (two records, ascending by name).
#include "pe/pe_strings.h"
#include "internal/planar_methods.h"

extern "C" {

const pe_htm_vector_t *const pe_htmethlist_tbl[] = {
    &pe_htm_2d_projective_parametric_vector,
    &pe_htm_affine_parametric_vector,
    nullptr,
};

const int pe_htmethlist_tbl_cnt = 2;

const pe_htm_vector_t *pe_htmethlist_from_code(int code) {
  for (const pe_htm_vector_t *const *p = pe_htmethlist_tbl; *p != nullptr; ++p)
    if ((*p)->code == code) return *p;
  return nullptr;
}

const pe_htm_vector_t *pe_htmethlist_from_name(const char *name) {
  if (name == nullptr) return nullptr;
  for (const pe_htm_vector_t *const *p = pe_htmethlist_tbl; *p != nullptr; ++p)
    if (pe_strcmp_ci((*p)->name, name) == 0) return *p;
  return nullptr;
}

const pe_htm_vector_t *pe_htmethlist_from_indx(int index) {
  if (index < 0 || index >= pe_htmethlist_tbl_cnt) return nullptr;
  return pe_htmethlist_tbl[index];
}

int pe_htmethlist_count(void) { return pe_htmethlist_tbl_cnt; }

}  // extern "C"
