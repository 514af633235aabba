// Helpers shared by the projection modules.
#include "projections/module_support.h"

#include <cstring>

#include "pe/pe_memory.h"
#include "pe/pe_messages.h"

#include "pe/pe_projection.h"

namespace pe_prj {

// Both arrays are obtained before either is installed, so a failure leaves the container
// untouched. For n of 0 or less one double is still allocated, so null means only that memory ran
// out, while ivals[1] keeps the n that was asked for.
double *allocate_constants(pe_constants_t *constants, int n) {
  auto *ivals = static_cast<int32_t *>(pe_allocate_rtn(2 * sizeof(int32_t), 0, 0));
  auto *dvals = static_cast<double *>(pe_allocate_rtn((n > 0 ? n : 1) * sizeof(double), 0, 0));
  if (ivals == nullptr || dvals == nullptr) {
    pe_deallocate_rtn(ivals, 0, 0);
    pe_deallocate_rtn(dvals, 0, 0);
    return nullptr;
  }
  pe_constants_ivals_set(constants, ivals);
  pe_constants_dvals_set(constants, dvals);
  ivals[0] = 2;
  ivals[1] = n;
  std::memset(dvals, 0, (n > 0 ? n : 1) * sizeof(double));
  return dvals;
}

// dvals alone decides: if it is given, or there is no make function, the caller's pointers are
// used as they are. Otherwise both pointers are replaced by those of a new block. After a failure
// ok() is false and dvals() is still null, so callers test ok() before reading a layout.
Call_constants::Call_constants(pe_prj_constants_func make, const double sphere[2],
                               const double parm[PE_PARM_MAX], const int32_t *ivals, const double *dvals)
    : ivals_(ivals), dvals_(dvals) {
  if (dvals != nullptr || make == nullptr) return;
  own_ = pe_constants_new();
  if (own_ == nullptr || make(own_, sphere, parm) < 0) {
    ok_ = false;
    return;
  }
  ivals_ = pe_constants_ivals(own_);
  dvals_ = pe_constants_dvals(own_);
}

// Only the block built here is released; arrays passed by the caller are never owned.
Call_constants::~Call_constants() { pe_constants_del(own_); }

int check_parameters(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err,
                     std::initializer_list<Required_parameter> list) {
  int valid = 1;
  for (const Required_parameter &p : list) {
    // A null array counts as every parameter missing, and the loop continues so that each one is
    // reported.
    if (parms != nullptr && parms[p.parameter.slot] != nullptr) continue;
    const char *parameter_name = "";
    if (const pe_parmlist_row_t *row = pe_parmlist_from_code(p.parameter.code)) parameter_name = row->name;
    pe_err_arg(err, p.level, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_MISSING_PARAMETER, name, 's', parameter_name);
    if (p.level == PE_ERR_LEVEL_ERROR) valid = 0;
  }
  return valid;
}

int same_values(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX],
                std::initializer_list<Parameter> list) {
  for (const Parameter &p : list)
    if (a[p.slot] != b[p.slot]) return 0;
  return 1;
}

}  // namespace pe_prj

extern "C" {

int pe_auxiliary_sphere_name_to_code(const char *) { return -1; }

const char *pe_auxiliary_sphere_code_to_name(int) { return ""; }

}  // extern "C"
