// The record behind a solve condition: its code and details.
#pragma once

#include "qt_api/solve_condition.h"

namespace Gavlin {

class Solve_condition_impl : public Object_impl {
  Q_OBJECT
public:
  Solve_condition_impl(SolveCode code, QObject* parent) : Object_impl(parent), code(code) {}
  ~Solve_condition_impl() override = default;

  const SolveCode code;
  QList<int> details;
};

} // namespace Gavlin
