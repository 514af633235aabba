// Counts how deeply a recursive descent parser has gone into its text, so
// that nesting brought in from outside (label classes come from services)
// ends in the parser's own error code instead of exhausting the stack of
// the thread that parses it. Every recursion of a parser passes one guard.
#pragma once

#include "labeling/parsing_exception.h"

namespace Wexo_ostrel {
namespace Labeling {

class Parse_depth_guard {
public:
  // Throws Parsing_exception(error) when this level would pass limit.
  Parse_depth_guard(int& depth, int limit, int error) : depth_(depth)
  {
    if (depth_ >= limit)
      throw Parsing_exception(error);
    ++depth_;
  }
  ~Parse_depth_guard() { --depth_; }
  Parse_depth_guard(const Parse_depth_guard&) = delete;
  Parse_depth_guard& operator=(const Parse_depth_guard&) = delete;

private:
  int& depth_;
};

} // namespace Labeling
} // namespace Wexo_ostrel
