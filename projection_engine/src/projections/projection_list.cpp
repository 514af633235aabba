// The projection list: the 76 module records in ascending order of name, found
// by code, name or position with linear walks (the list is short; nothing is
// cached).
#include "pe/pe_strings.h"
#include "pe/projection_list.h"
#include "pe/projections.h"

extern "C" {

const pe_prj_vector_t* const pe_projlist_tbl[] = {
#define PE_PROJECTION(code, name, key, built, constants, comp, parm) &pe_prj_##key##_vector,
#include "pe/projection_table.h"
#undef PE_PROJECTION
    nullptr,
};

const int pe_projlist_tbl_cnt = static_cast<int>(sizeof(pe_projlist_tbl) / sizeof(pe_projlist_tbl[0])) - 1;

const pe_prj_vector_t* pe_projlist_from_code(int code) {
  for (const pe_prj_vector_t* const* p = pe_projlist_tbl; *p != nullptr; ++p)
    if ((*p)->code == code) return *p;
  return nullptr;
}

const pe_prj_vector_t* pe_projlist_from_name(const char* name) {
  if (name == nullptr) return nullptr;
  for (const pe_prj_vector_t* const* p = pe_projlist_tbl; *p != nullptr; ++p)
    if (pe_strcmp_ci((*p)->name, name) == 0) return *p;
  return nullptr;
}

const pe_prj_vector_t* pe_projlist_from_indx(int index) {
  if (index < 0 || index >= pe_projlist_tbl_cnt) return nullptr;
  return pe_projlist_tbl[index];
}

int pe_projlist_count(void) { return pe_projlist_tbl_cnt; }

}  // extern "C"
