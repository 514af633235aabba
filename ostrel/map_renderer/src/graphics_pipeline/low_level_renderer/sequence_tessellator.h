// The graphic buffer's polygon tessellator: every triangle delivered is
// written straight into the area sequence being filled, positions relative
// to the sequence origin and texture coordinates from the fill pattern's
// tile. When the sequence wraps around the world, a triangle that straddles
// the edge between two copies of the world is cut at each edge it crosses
// and every piece is folded into the central world, so that a fill is
// drawn whole however far it reaches.
//
// The vertices of a polygon are built in a small buffer of the
// tessellator's own and moved into the sequence a few thousand at a time
// and when the polygon is delivered, rather than growing the
// sequence's arrays vertex by vertex.
//
// Not thread-safe: one fill at a time per graphic buffer.
#pragma once

#include "graphics_pipeline/low_level_renderer/tessellator.h"

#include "cim_rasterizer/color_rgba.h"
#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Sequence;

class Sequence_tessellator : public Tessellator {
public:
  struct Fill_vertex_info {
    double x = 0.0, y = 0.0;                 // as delivered, map units
    double wrapped_x = 0.0, wrapped_y = 0.0; // folded into the central world
    double offset_x = 0.0, offset_y = 0.0;   // wrapped minus origin
    std::int32_t world_index = 0;
    float u = 0.0f, v = 0.0f;
    std::int32_t vertex_index = -1; // in the sequence once emitted
  };

  explicit Sequence_tessellator(Winding_rule rule);

  void prepare(const Geometry::Point_2D& origin, double world_width, bool wrap_around);

  // The target of the next fill; empty computes triangles without emitting.
  void set_sequence(std::shared_ptr<Sequence> sequence) { sequence_ = std::move(sequence); }
  const std::shared_ptr<Sequence>& sequence() const { return sequence_; }
  void set_fill_color(const Cim_rasterizer::Color_RGBA& color);
  // One tile of the fill pattern; texture coordinates are in units of its
  // height. Empty (or of height 0) gives texture coordinates 0.
  void set_texture_envelope(const Geometry::Envelope_2D& envelope);
  const Geometry::Envelope_2D& texture_envelope() const { return texture_envelope_; }

  // Triangles emitted and dropped since prepare.
  int triangles_emitted() const { return emitted_; }

  // The polygon's vertices are in the sequence when this returns, thrown
  // or not.
  int end_polygon() override;

protected:
  void construct_triangle_vertex_(unsigned slot, const Geometry::Point_3D& point) override;
  void construct_polygon_vertex_(unsigned slot, std::uint32_t vertex,
                                 const Geometry::Point_3D& point) override;
  void move_triangle_vertex_(unsigned to, unsigned from) override;
  void triangle_ready_() override;

private:
  void make_vertex_(double x, double y, Fill_vertex_info& out) const;
  // A map point's texture coordinates: (0, 0) without a texture envelope.
  void texture_coordinates_(double x, double y, float& u, float& v) const
  {
    u = 0.0f;
    v = 0.0f;
    if (texture_height_ != 0.0) {
      u = static_cast<float>((x - texture_envelope_.xmin) / texture_height_);
      v = static_cast<float>((y - texture_envelope_.ymin) / texture_height_);
    }
  }
  // Staging: the vertices and indices not yet in the sequence, numbered
  // as they will be there.
  void open_staging_();
  void flush_staged_();
  void close_staging_();
  std::uint32_t stage_unique_(const Fill_vertex_info& vertex);
  std::uint32_t stage_vertex_(float mx, float my, float u, float v);
  void stage_shared_(std::uint32_t vertex);
  bool calculate_mid_vertices_(int i, int j, int k, int m);
  void add_tesselator_vertex_ib_(Fill_vertex_info& vertex);
  void emit_corners_();
  void emit_triangle_();
  Fill_vertex_info& corner_(int slot) { return corners_[corner_of_[slot]]; }
  void emit_(Fill_vertex_info& a, Fill_vertex_info& b, Fill_vertex_info& c);
  // Cuts the triangle of slots 0 to 2 at every world edge it crosses.
  void split_into_worlds_();

  Geometry::Point_2D origin_{0.0, 0.0};
  double world_width_ = 0.0;
  bool wrap_around_ = false;
  std::shared_ptr<Sequence> sequence_;
  Geometry::Envelope_2D texture_envelope_;
  // Its height when texture coordinates are made from it, else 0.
  double texture_height_ = 0.0;
  std::uint32_t color_word_ = 0;
  // The triangle's corners: slot i is corners_[corner_of_[i]], so that the
  // corners a strip or fan keeps are passed on without copying them.
  std::array<Fill_vertex_info, 4> corners_{};
  std::array<std::uint8_t, 3> corner_of_{{0, 1, 2}};
  // Corners and midpoints of a triangle cut at one world edge.
  std::array<Fill_vertex_info, 9> cut_{};
  std::vector<Fill_vertex_info> clip_a_, clip_b_;
  int emitted_ = 0;

  static constexpr std::size_t staged_vertices_max_ = 2048;
  static constexpr std::size_t staged_indices_max_ = 3 * staged_vertices_max_;
  std::vector<std::uint32_t> staged_words_, staged_indices_;
  std::size_t staged_word_count_ = 0, staged_index_count_ = 0;
  // The number the first staged vertex has in the sequence.
  std::uint32_t staged_first_vertex_ = 0;
  std::uint32_t staged_id_ = 0;
  bool staged_indexed_ = false;
  bool staging_open_ = false;
  // Inside end_polygon: staged vertices wait for the end of the polygon.
  bool delivering_ = false;
  // Inside end_polygon, into an indexed sequence and without wrapping:
  // every corner GLU delivers is a new vertex, written as it comes (GLU's
  // primitives have three corners or more, each in a triangle; an
  // ear-clipped point is made once), and a triangle is its three numbers.
  bool direct_ = false;
  std::array<std::uint32_t, 3> direct_corner_{};
  // In direct writing of an ear-clipped polygon: the vertex made for each
  // of its points so far, by point number.
  static constexpr std::uint32_t no_vertex_ = UINT32_MAX;
  std::vector<std::uint32_t> shared_vertex_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
