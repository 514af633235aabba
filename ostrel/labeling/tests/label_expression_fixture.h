// Fixtures shared by label_expression_test.cpp and label_expression_concurrency_test.cpp.
#pragma once

#include "labeling/label_expression.h"
#include "tsv_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace L = Wexo_ostrel::Labeling;

using Wexo_ostrel::Map_renderer::Variant;

namespace {

// Parses the text anew on each call, so no state passes between cases, and returns the result as a
// string whatever its type.
inline std::string eval(const std::string& text, const L::Attribute_map& attributes = {})
{
  L::Label_expression_ e(text);
  return e.eval(attributes).value_as_string();
}

// Takes milliseconds, not seconds: 951782400000.0 falls in the year 2000.
inline Variant date_ms(double ms)
{
  return Variant(Variant::Date_wrapper{ms});
}

} // namespace
