// Two areas of very different sizes meet in a small region. The tolerance
// of their whole extent can be far wider than a sliver of one lying inside
// the other there, and cracking and clustering at it would close the
// sliver: the pair would touch where its interiors overlap. Cut to the
// region where they can meet, the pair keeps every relation it has (what
// is cut away lies in the other's exterior, and the cut edges stay in it)
// and is related at the tolerance of that region's magnitude.
#pragma once

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Spatial_reference;

struct Relate_meeting_region {
  std::shared_ptr<Geometry> a, b;
  double tolerance = 0.0;
};

// Whether a and b are both polygons whose meeting region has a tolerance
// much finer than the given one (that of their merged extent); region
// then holds the two polygons cut to it and its tolerance. Never narrows
// to a region where one of them has no part.
bool narrow_to_meeting_region(const Geometry& a, const Geometry& b, const Spatial_reference* sr, double tolerance,
                              Relate_meeting_region& region);

}  // namespace Geometry
}  // namespace Wexo_ostrel
