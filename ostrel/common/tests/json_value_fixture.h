// Fixtures shared by json_value_test.cpp and json_value_concurrency_test.cpp.
#pragma once

#include "common/json_exception.h"
#include "common/json_parser.h"
#include "common/json_value.h"
#include "common/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>
#include <vector>
#include <string>

using namespace Wexo_ostrel::Common;

namespace {

// Returns the value as JSON text, so a string value keeps its quotes and escapes and an empty
// array gives [].
inline std::string text_of(const JSON_value& value)
{
  // Must start empty, since append_as_string adds to what the string already holds.
  std::string text;
  value.append_as_string(text);
  return text;
}

} // namespace
