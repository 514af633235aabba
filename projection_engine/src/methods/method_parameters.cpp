// Default and presence checks of a method's parameters, shared by the
// equation methods: each method states only its parameter codes.
#include "methods/datum_methods.h"

#include <cmath>

#include "pe/pe_errors.h"
#include "pe/pe_messages.h"
#include "pe/pe_projection.h"

namespace pe_impl {

namespace {
// Turns a list of parameter codes into slots of the parms array, either to fill them with default
// parameters or to report the empty ones, and counts the points whose results are finite. Both
// list functions skip a code that has no entry in the parameter list instead of reporting it.
constexpr int translation_codes[] = {100040, 100041, 100042};
}  // namespace
const Method_parameters translation_parameters = {translation_codes, 3};

int store_method_defaults(const Method_parameters &list, pe_parameter_t *parms[PE_PARM_MAX]) {
  int stored = 0;
  for (int i = 0; i < list.count; ++i) {
    int slot = pe_parmlist_index_from_code(list.codes[i]);
    if (slot < 0 || slot >= PE_PARM_MAX) continue;
    pe_parameter_t *p = pe_parmlist_parameter_from_code(list.codes[i], nullptr);
    if (!p) continue;
    // Whatever the slot held is replaced without being released, so the caller must not rely on
    // this array to keep an earlier object.
    parms[slot] = p;
    ++stored;
  }
  return stored;
}

int check_method_parameters(const Method_parameters &list, pe_parameter_t *parms[PE_PARM_MAX],
                            const char *name, pe_errext_t *err) {
  int ok = 1;
  for (int i = 0; i < list.count; ++i) {
    const pe_parmlist_row_t *row = pe_parmlist_from_code(list.codes[i]);
    if (!row) continue;
    if (parms[row->index] != nullptr) continue;
    // The loop goes on after a gap, so later codes are still checked, while ok stays 0.
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_MISSING_PARAMETER, name ? name : "",
               's', row->name);
    ok = 0;
  }
  return ok;
}

int count_finite(int n, const double coord[][2], const double *heights) {
  int good = 0;
  for (int i = 0; i < n; ++i)
    if (std::isfinite(coord[i][0]) && std::isfinite(coord[i][1]) && (!heights || std::isfinite(heights[i])))
      ++good;
  return good;
}

}  // namespace pe_impl
