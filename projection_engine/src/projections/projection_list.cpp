// The projection list: the 76 module records in ascending order of name, found
// by name or position with linear walks. Lookup by code runs on every
// projection call (the drivers find a system's functions through it), so it
// reads a table indexed by code, made once.
#include "pe/pe_strings.h"
#include "pe/projection_list.h"
#include "internal/projections.h"

#include <array>
#include <cstddef>

extern "C" {

const pe_prj_vector_t *const pe_projlist_tbl[] = {
#define PE_PROJECTION(code, name, key, built, constants, comp, parm) &pe_prj_##key##_vector,
#include "internal/projection_table.h"
#undef PE_PROJECTION
    nullptr,
};

const int pe_projlist_tbl_cnt = static_cast<int>(sizeof(pe_projlist_tbl) / sizeof(pe_projlist_tbl[0])) - 1;

}  // extern "C"

namespace {

constexpr int record_codes[] = {
#define PE_PROJECTION(code, name, key, built, constants, comp, parm) code,
#include "internal/projection_table.h"
#undef PE_PROJECTION
};

constexpr int code_bound(bool largest) {
  int b = record_codes[0];
  for (int c : record_codes)
    if (largest ? c > b : c < b) b = c;
  return b;
}

constexpr int first_code = code_bound(false);
constexpr std::size_t code_slots = static_cast<std::size_t>(code_bound(true) - first_code) + 1;
using Code_index = std::array<const pe_prj_vector_t *, code_slots>;

// One slot per code between the smallest and the largest (the codes form
// one short run). Filled from the end of the list, so that among records
// sharing a code the first in name order is kept, as a walk of the list
// finds it.
Code_index make_code_index() {
  Code_index index{};
  for (int i = pe_projlist_tbl_cnt; i-- > 0;)
    index[static_cast<std::size_t>(pe_projlist_tbl[i]->code - first_code)] = pe_projlist_tbl[i];
  return index;
}

}  // namespace

extern "C" {

const pe_prj_vector_t *pe_projlist_from_code(int code) {
  static const Code_index index = make_code_index();
  // Unsigned, so that codes below the first wrap past the end.
  const auto slot = static_cast<std::size_t>(static_cast<unsigned>(code) - static_cast<unsigned>(first_code));
  return slot < code_slots ? index[slot] : nullptr;
}

const pe_prj_vector_t *pe_projlist_from_name(const char *name) {
  if (name == nullptr) return nullptr;
  for (const pe_prj_vector_t *const *p = pe_projlist_tbl; *p != nullptr; ++p)
    if (pe_strcmp_ci((*p)->name, name) == 0) return *p;
  return nullptr;
}

const pe_prj_vector_t *pe_projlist_from_indx(int index) {
  if (index < 0 || index >= pe_projlist_tbl_cnt) return nullptr;
  return pe_projlist_tbl[index];
}

int pe_projlist_count(void) { return pe_projlist_tbl_cnt; }

}  // extern "C"
