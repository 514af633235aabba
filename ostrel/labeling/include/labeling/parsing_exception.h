// Thrown inside the where clause and label expression parsers, and caught
// by them: a syntax error ends as a status on the parsed object, never as an
// exception to its caller. Carries the parser's error code.
#pragma once

#include <exception>

namespace Wexo_ostrel {
namespace Labeling {

class Parsing_exception : public std::exception {
public:
  explicit Parsing_exception(int status) : status(status) {}
  int status;
};

} // namespace Labeling
} // namespace Wexo_ostrel
