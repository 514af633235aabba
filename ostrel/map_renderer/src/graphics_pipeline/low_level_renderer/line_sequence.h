// Stroked lines as triangles. Every vertex sits on a point of the line and
// carries a pixel offset across it (or along it, at joins), so the stroke
// keeps its width in pixels at every scale; the line glyph gives the cross
// profile (its edges lo and hi in pixels, their v) and the dash length.
// Joins are closed with connector triangles sized once, at build time, for
// the resolution the builder works at.
//
// Built by one thread before the sequence goes into a buffer.
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Multi_path;
}

namespace Map_renderer {

class Texture_glyph;

// Alpha 1 is reserved (the shaders read it as "not drawn"); lines draw it
// as 2.
Cim_rasterizer::Color_RGBA tweak_alpha(const Cim_rasterizer::Color_RGBA& color);

class Line_sequence final : public Sequence {
  struct Private_key {};

public:
  static std::shared_ptr<Line_sequence> create(std::shared_ptr<Texture_mosaic> mosaic,
                                               const Geometry::Point_2D& local_origin,
                                               double world_width, const Sequence_z_order& z_order,
                                               const Cim_rasterizer::Color_RGBA& color,
                                               std::uint32_t id, unsigned reserve);
  Line_sequence(Private_key, std::shared_ptr<Texture_mosaic> mosaic,
                const Geometry::Point_2D& local_origin, double world_width,
                const Sequence_z_order& z_order, const Cim_rasterizer::Color_RGBA& color,
                std::uint32_t id, unsigned reserve);
  ~Line_sequence() override;

  int type() const override { return sequence_type_line; }
  int vertex_attributes_format() const override { return 2; }
  bool nearest_optimizable() const override { return false; }

  // Each part of two distinct points or more, segment by segment, with
  // connectors at every joint (in a closed part also at the first point).
  // Repeated points are skipped. `resolution` is map units per pixel.
  void add_lines_with_connectors(const std::shared_ptr<Texture_glyph>& glyph,
                                 const Geometry::Multi_path& lines,
                                 const Cim_rasterizer::Color_RGBA& color, double resolution);
  // Every segment on its own, without joins.
  void add_lines_without_connectors(const std::shared_ptr<Texture_glyph>& glyph,
                                    const Geometry::Multi_path& lines,
                                    const Cim_rasterizer::Color_RGBA& color, double resolution);
  // The same for open lines in one array: line k is points[starts[k]] up to
  // (not including) points[starts[k + 1]], so `starts` holds count + 1
  // entries. Callers that gather many short lines need no geometry for them.
  void add_lines_without_connectors(const std::shared_ptr<Texture_glyph>& glyph,
                                    const Geometry::Point_2D* points, const int* starts, int count,
                                    const Cim_rasterizer::Color_RGBA& color, double resolution);

private:
  struct Segment_ends {
    Geometry::Point_2D previous, start, end, next;
    bool has_previous = false, has_next = false;
  };
  // What the last segment stroked worked out about its far end, for the
  // next segment of the same call to take over.
  struct Joint_memo;

  // One part's distinct points, segment by segment.
  void add_part_without_connectors_(const std::vector<Geometry::Point_2D>& points, bool closed,
                                    const Texture_glyph& glyph, std::uint32_t word,
                                    double resolution);
  void add_relative_line_(const Geometry::Point_2D& start, const Geometry::Point_2D& end,
                          const Texture_glyph& glyph, double& distance, std::uint32_t color,
                          double resolution, Joint_memo& memo);
  // Absolute map points in; relative, per world frame, out.
  void add_relative_line_with_connectors_(const Segment_ends& ends, const Texture_glyph& glyph,
                                          double& distance, std::uint32_t color, double resolution,
                                          Joint_memo& memo);
  // The world copy an absolute x lies in (0 on a map that does not wrap).
  double world_frame_(double x) const
  {
    const double W = world_width();
    return wraps() && W > 0 ? std::floor((x + W / 2) / W) : 0.0;
  }
  // Relative points; a segment without joins at either end.
  void add_lone_segment_(const Geometry::Point_2D& start, const Geometry::Point_2D& end,
                         const Texture_glyph& glyph, double& distance, std::uint32_t color);
  // Relative points.
  void add_ib_line_and_fixed_connectors_(const Segment_ends& ends, const Texture_glyph& glyph,
                                         double& distance, std::uint32_t color, double resolution,
                                         Joint_memo& memo);
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
