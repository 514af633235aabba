// The one conversion between the directions enumerations and the names
// that style documents and rules give their values. Name to value for
// every enumeration, value to name for those that are written back.
//
// A conversion answers whether it found the name or value and leaves the
// target untouched when it did not; it never throws. Names match exactly
// (case-sensitive, whole text). Each table is built on its conversion's
// first call (any thread) and only read afterwards.
#pragma once

namespace Wexo_ostrel {
namespace Trevan {

class Enums_converter {
public:
  // Source std::string and an enumeration target, or the reverse; only
  // the pairs the directions name are defined.
  template <class Source, class Target>
  static bool convert(const Source& source, Target& target);
};

} // namespace Trevan
} // namespace Wexo_ostrel
