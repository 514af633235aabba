// Helpers that the geometry operators share: working tolerances from a
// spatial reference and the data, ring orientation, turning envelopes and
// single segments into multipaths, combining multipaths, and building the
// quad trees and envelope intersectors the operators search with.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"

#include "common/string_utils.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Envelope_2D_intersector_impl;
class Multi_path;
class Multi_path_impl;
class Multi_point_impl;
class Multi_vertex_geometry;
class Quad_tree_impl;
class Spatial_reference;

class Internal_utils {
public:
  // Unions of loose envelopes; an empty operand adds nothing.
  static Envelope_2D get_merged_extent(const Geometry& a, const Geometry& b);
  static Envelope_2D get_merged_extent(const Geometry& a, const Envelope_2D& b);

  // The larger of the spatial reference's x-y tolerance (0 without one) and
  // the extent's own tolerance; conservative multiplies the first by 1.1 and
  // the second by 4. The geometry forms use its exact 2D envelope.
  static double calculate_tolerance_from_geometry(const Spatial_reference* sr, const Envelope_2D& extent,
                                                  bool conservative);
  static double calculate_tolerance_from_geometry(const Spatial_reference* sr, const Geometry& geometry,
                                                  bool conservative);
  static double calculate_tolerance_from_geometry(const std::shared_ptr<Spatial_reference>& sr,
                                                  const Geometry& geometry, bool conservative);
  // The same for z, from the geometry's z interval.
  static double calculate_z_tolerance_from_geometry(const Spatial_reference* sr, const Geometry& geometry,
                                                    bool conservative);

  // Whether the ring turns clockwise (y up), decided at its highest vertex
  // and by its area where that vertex is flat. False for an empty ring.
  static bool is_clockwise_ring(const Multi_path_impl& storage, int path);
  // Known (weakly or strongly) simple by a check made at a tolerance of at
  // least the given one; nothing is computed.
  static bool is_weak_simple(const Multi_vertex_geometry& geometry, double tolerance);

  // A copy of the first multipath with the paths of the others appended;
  // Invalid_argument_exception for an empty list.
  static std::shared_ptr<Geometry> combine_all_multi_paths_into_single_geometry(
      const std::vector<std::shared_ptr<Multi_path>>& multi_paths);
  // An envelope as a one-ring polygon, a segment as a one-path polyline,
  // anything else itself.
  static std::shared_ptr<Geometry> convert_geometry(const std::shared_ptr<Geometry>& geometry);

  // Quad trees of height 8, owned by the caller: over segments (element =
  // start vertex), over paths (element = path index), over points (element
  // = point index). The extent forms keep only what meets the extent.
  static Quad_tree_impl* build_quad_tree(const Multi_path_impl& storage);
  static Quad_tree_impl* build_quad_tree(const Multi_path_impl& storage, const Envelope_2D& extent);
  static Quad_tree_impl* build_quad_tree_for_paths(const Multi_path_impl& storage);
  static Quad_tree_impl* build_quad_tree(const Multi_point_impl& storage);
  static Quad_tree_impl* build_quad_tree(const Multi_point_impl& storage, const Envelope_2D& extent);

  // Red-blue intersectors over the segments (element = start vertex) or the
  // paths (element = path index) of two geometries that may meet within the
  // tolerance; null when either side offers nothing. Owned by the caller.
  static Envelope_2D_intersector_impl* get_envelope_2D_intersector(const Multi_path_impl& a,
                                                                   const Multi_path_impl& b, double tolerance);
  static Envelope_2D_intersector_impl* get_envelope_2D_intersector_for_parts(const Multi_path_impl& a,
                                                                             const Multi_path_impl& b,
                                                                             double tolerance,
                                                                             bool exterior_rings_only_a,
                                                                             bool exterior_rings_only_b);

  // The common string helpers, for code that reaches them through here.
  static std::size_t str_to_int32(const char* text, std::size_t length, std::int32_t& value)
  {
    return Common::String_utils::str_to_int32(text, length, value);
  }
  static std::size_t str_to_double(const char* text, std::size_t length, double& value)
  {
    return Common::String_utils::str_to_double(text, length, value);
  }
  static int append_double(double value, int digits, std::string& out)
  {
    return Common::String_utils::append_double(value, digits, out);
  }
  static bool UTF8_is_ASCII(const char* bytes, std::size_t length)
  {
    return Common::String_utils::UTF8_is_ASCII(bytes, length);
  }
  static const char* next_utf8(const char* text, std::uint32_t& code_point)
  {
    return Common::String_utils::next_utf8(text, code_point);
  }
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
