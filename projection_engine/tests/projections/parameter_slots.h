// Parameter objects by slot for calling a module's valid function directly.
#ifndef PE_TESTS_PROJECTIONS_PARAMETER_SLOTS_H
#define PE_TESTS_PROJECTIONS_PARAMETER_SLOTS_H

#include <initializer_list>
#include <string>
#include <utility>

#include "pe/pe_errors.h"
#include "pe/pe_object.h"
#include "pe/pe_projection.h"
#include "pe/projection_module.h"

namespace pe_test {

class Parameter_slots {
 public:
  Parameter_slots(std::initializer_list<std::pair<int, const char *>> list) {
    for (const auto &s : list) p[s.first] = pe_parameter_new(s.second, 0.0);
  }
  ~Parameter_slots() {
    for (pe_parameter_t *x : p) pe_parameter_del(x);
  }
  Parameter_slots(const Parameter_slots &) = delete;
  Parameter_slots &operator=(const Parameter_slots &) = delete;

  pe_parameter_t *p[PE_PARM_MAX] = {nullptr};
};

// The result of a valid function and the report its error record kept: the
// first of the highest severity (empty when none).
struct Valid_outcome {
  int result;
  std::string message;
  int severity;
};

inline Valid_outcome run_valid(pe_prj_valid_func valid, const Parameter_slots &slots) {
  pe_errext_t err;
  pe_err_clear(&err);
  int r = valid(const_cast<pe_parameter_t **>(slots.p), "Mine", &err);
  return {r, err.message, err.severity};
}

}  // namespace pe_test

#endif
