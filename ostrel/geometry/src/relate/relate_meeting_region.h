// Two areas of very different sizes meet in a small region. The tolerance
// of their whole extent can be far wider than a sliver of one lying inside
// the other there, and cracking and clustering at it would close the
// sliver: the pair would touch where its interiors overlap. Cut to the
// region where they can meet, the pair is related at the tolerance of that
// region's magnitude; what is cut away lies in the other's exterior, so it
// adds only its own interior and boundary there.
#pragma once

namespace Wexo_ostrel {
namespace Geometry {

class Envelope_2D;
class Geometry;
class Progress_tracker;
class Spatial_reference;

// Whether a and b are both polygons whose meeting region has a tolerance
// much finer than the given one (that of their merged extent); region
// and region_tolerance then receive it. Only envelopes are read.
bool find_meeting_region(const Geometry& a, const Geometry& b, const Spatial_reference* sr,
                         double tolerance, Envelope_2D& region, double& region_tolerance);

// All nine cells of a and b (-1 empty, else the dimension, interior of a
// against interior of b first) from their parts in the region. False,
// with nothing to go by, when a part is empty or closes up whole at the
// region's tolerance (a thread of a polygon reaching into the region only
// as a sliver): the pair is then related as given.
bool meeting_region_cells(const Geometry& a, const Geometry& b, const Envelope_2D& region,
                          double region_tolerance, Progress_tracker* progress, int cells[9]);

} // namespace Geometry
} // namespace Wexo_ostrel
