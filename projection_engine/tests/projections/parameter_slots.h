// Parameter objects by slot for calling a module's valid function directly.
#ifndef PE_TESTS_PROJECTIONS_PARAMETER_SLOTS_H
#define PE_TESTS_PROJECTIONS_PARAMETER_SLOTS_H

#include <gtest/gtest.h>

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

// One row of a table of parameter checks: a valid function, the parameters
// present, and the expected result and kept report.
struct Valid_case {
  pe_prj_valid_func valid;
  const Parameter_slots *slots;
  int result;
  const char *message;
};

inline void expect_valid_cases(std::initializer_list<Valid_case> cases) {
  for (const Valid_case &c : cases) {
    Valid_outcome v = run_valid(c.valid, *c.slots);
    EXPECT_EQ(v.result, c.result) << c.message;
    EXPECT_EQ(v.message, c.message);
  }
}

}  // namespace pe_test

#endif
