// Helpers between the geometry engine and the projection engine. This part:
// coordinate systems as text, for callers, for value hashes and for the
// case-blind keys of the coordinate-system caches.
#pragma once

#include <string>

namespace WEXO_Torvik_PE {
class PeCoordsys;
class PeVertcs;
}  // namespace WEXO_Torvik_PE

namespace Wexo_ostrel {
namespace Geometry {

class Projection_utils {
public:
  // Written under every element's stored name, then upper-cased.
  static std::string get_WKT_for_caching(const WEXO_Torvik_PE::PeCoordsys* cs);
  static std::string get_WKT_for_caching(const WEXO_Torvik_PE::PeVertcs* vcs);
  // verbosity -1, 0, 1 (authorities: none, outermost, all); else
  // Invalid_argument_exception "verbosity".
  static std::string get_WKT(const WEXO_Torvik_PE::PeCoordsys* cs, int verbosity);
  static std::string get_WKT(const WEXO_Torvik_PE::PeVertcs* vcs, int verbosity);
  // The combined horizontal-and-vertical text.
  static std::string get_WKT(const char* name, const WEXO_Torvik_PE::PeCoordsys* cs,
                             const WEXO_Torvik_PE::PeVertcs* vcs, int verbosity);
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
