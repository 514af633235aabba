// Helpers the map core and the layers share: spatial-reference equivalence
// for drawing, empty-geometry tests, splitting envelopes and copying
// geometries across the wrap-around boundary of a horizontally repeating
// world (one world spans -W/2 to W/2), and moving a JSON parser to a field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/json_parser.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "map_renderer/spatial_reference.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Same object, equal, same well-known ID (all web Mercator IDs count as one),
// or, for two references without an ID, texts equal but for case.
bool are_spatial_references_equivalent(const std::shared_ptr<Spatial_reference>& a,
                                       const std::shared_ptr<Spatial_reference>& b);

bool is_null_or_empty(const std::shared_ptr<Geometry::Geometry>& geometry);

// Every bound finite: no side at an infinity or NaN.
bool has_finite_bounds(const Geometry::Envelope_2D& envelope);

// x moved by whole worlds into the central world (-W/2 to W/2; a point on
// either bound stays where it is). A world width of 0 or less, or NaN, gives
// x unchanged.
double to_central_world(double x, double world_width);

// The envelope moved into the central world: one envelope, or two when it
// crosses the right edge (the wrapped part first). A world width of 0 or
// less, or an empty envelope, gives the envelope unchanged.
std::vector<Geometry::Envelope_2D> normalize_envelope(const Geometry::Envelope_2D& envelope,
                                                      double world_width);

// A view extent split at the wrap-around seam: one part, or two when the
// view crosses it (part one the strip at the western edge of the central
// world, part two the strip at its eastern edge); no parts when empty.
struct Normalized_extent_2D {
  Geometry::Envelope_2D part_one;
  Geometry::Envelope_2D part_two;
  std::int32_t number_of_parts = 0;
};

// Appends to out the geometry itself when visible in the view extent and a
// translated clone for every other world copy of it that is; the symbol
// margin's four numbers are added to the geometry's envelope when it is
// proper. A geometry spanning more worlds than any real data does (a
// coordinate like 1e300 or an infinity) gets its first 1,024 copies, fewer
// for one of many points (about 16 M points copied in all, at least 16
// copies). True when out is non-empty afterwards.
bool normalize_geometry(std::vector<std::shared_ptr<Geometry::Geometry>>& out,
                        const std::shared_ptr<Geometry::Geometry>& geometry, double world_width,
                        const Geometry::Envelope_2D& view_extent,
                        const Geometry::Envelope_2D& symbol_margin);

// Moves the parser, standing inside an object, to the field of that exact
// name; false when the object ends first.
bool skip_json(Common::JSON_parser& parser, const std::string& field_name);

} // namespace Map_renderer
} // namespace Wexo_ostrel
