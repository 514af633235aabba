// The spatial relations a query can ask for between a row's geometry and a
// search geometry; 1 comes with a nine-character DE-9IM matrix. 10 tests
// envelopes only, and 11 leaves the choice of rows to the spatial index
// alone (no row test at all). Codes are stored by callers: fixed.
#pragma once

namespace Wexo_ostrel {
namespace Geodatabase {

enum class Spatial_operator {
  relate = 1,
  equals = 2,
  disjoint = 3,
  intersects = 4,
  touches = 5,
  crosses = 6,
  within = 7,
  contains = 8,
  overlaps = 9,
  envelope_intersects = 10,
  index_intersects = 11
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
