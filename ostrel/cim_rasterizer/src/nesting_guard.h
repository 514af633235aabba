// Counts how deep the walks over a symbol's nesting (groups in groups,
// symbols in markers and patterns) have gone on this thread, so that a
// walk stops at max_symbol_depth instead of exhausting the stack.
#pragma once

#include "cim_rasterizer/symbol.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Nesting_guard {
public:
  Nesting_guard() : within_(++depth_() <= max_symbol_depth) {}
  ~Nesting_guard() { --depth_(); }
  Nesting_guard(const Nesting_guard&) = delete;
  Nesting_guard& operator=(const Nesting_guard&) = delete;
  bool within_limit() const { return within_; }

private:
  static int& depth_()
  {
    thread_local int depth = 0;
    return depth;
  }
  bool within_;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
