// The definition records of all 76 projection modules, made from the rows of
// internal/projection_table.h so that code, name and functions are stated once.
//
// A built module's record points at the functions its source file defines
// under the standard names (pe_prj_<key>_fwd and so on). The record of a module
// this build does not provide keeps its place, code and name in the projection
// list, so definitions that use it can be read, compared and written; its
// forward, inverse and constants functions are null, which the drivers answer
// with 0, and its valid function accepts the definition and records warning
// 516 "Operation not supported" with the projection's name.
#include "pe/pe_messages.h"
#include "internal/projections.h"

namespace {

[[maybe_unused]] int report_unavailable(const char *projection, const char *pcs_name, pe_errext_t *err) {
  pe_err_arg(err, PE_ERR_LEVEL_WARNING, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_OPERATION_NOT_SUPPORTED, pcs_name,
             's', projection);
  return 1;
}

#define PE_PROJECTION(code, name, key, built, constants, comp, parm)                                         \
  PE_PRJ_UNLESS(                                                                                             \
      built, int key##_unavailable_valid(pe_parameter_t *[PE_PARM_MAX], const char *pcs, pe_errext_t *err) { \
        return report_unavailable(name, pcs, err);                                                           \
      })
#include "internal/projection_table.h"
#undef PE_PROJECTION

}  // namespace

extern "C" {

#define PE_PROJECTION(code, name, key, built, constants, comp, parm)                              \
  const pe_prj_vector_t pe_prj_##key##_vector = {                                                 \
      code,                                                                                       \
      "WEXO",                                                                                     \
      "10.2.1",                                                                                   \
      name,                                                                                       \
      PE_PRJ_EITHER(built, pe_prj_##key##_fwd, nullptr),                                          \
      PE_PRJ_EITHER(built, pe_prj_##key##_inv, nullptr),                                          \
      PE_PRJ_EITHER(built, PE_PRJ_EITHER(constants, pe_prj_##key##_constants, nullptr), nullptr), \
      PE_PRJ_EITHER(built, pe_prj_##key##_valid, key##_unavailable_valid),                        \
      PE_PRJ_EITHER(built, PE_PRJ_EITHER(comp, pe_prj_##key##_comp, nullptr), nullptr),           \
      PE_PRJ_EITHER(built, PE_PRJ_EITHER(parm, pe_prj_##key##_parm, nullptr), nullptr),           \
  };
#include "internal/projection_table.h"
#undef PE_PROJECTION

}  // extern "C"
