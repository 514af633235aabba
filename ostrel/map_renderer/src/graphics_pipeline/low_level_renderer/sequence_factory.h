// Turns one symbol on one geometry into the GPU drawing sequences of a
// graphic buffer, as a group. Every texture image a symbol needs is cached
// in the textures manager under a 128-bit glyph id whose first two bytes are
// the symbol's type, so symbols that draw the same image share one glyph;
// images are rasterized only when the manager lacks them.
//
// Threads: a factory never changes after creation and may be used from any
// thread; the textures manager and the graphic buffer lock themselves.
#pragma once

#include "graphics_pipeline/low_level_renderer/multi_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence.h"

#include "cim_rasterizer/text_layer.h"
#include "common/fixed_128.h"
#include "geometry/point_2d.h"
#include "map_renderer/symbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
}
namespace Map_renderer {

class Composite_symbol;
class CIM_symbol;
class Graphic_buffer;
class Line_sequence;
class Picture_fill_symbol;
class Picture_marker_symbol;
class Symbol_image;
class Text_symbol;
class Texture_font_symbol;
class Vector_pipeline;
class Texture_glyph;
class Textures_manager;

// 0 builds line sequences only (simple lines and the outlines of fills),
// for refreshing what depends on the scale; 1 builds everything.
enum class Sequence_factory_mode : int { lines_only = 0, all = 1 };
// 1 asks for join connectors on every line of more than one segment and a
// default outline on fills without a visible one (a selected graphic).
enum class Line_connector_mode : int { as_symbol = 0, always = 1 };

// Once for a point; at the envelope centre of anything else but a
// multipoint when `at_centre`; otherwise once per vertex of a multipoint,
// polyline or polygon; never for anything else.
void for_each_position_(const std::shared_ptr<Geometry::Geometry>& geometry, bool at_centre,
                        const std::function<void(const Geometry::Point_2D&)>& function);

class Sequence_factory {
  struct Private_key {};

public:
  using Group = std::shared_ptr<Multi_sequence>;
  using Geometry_ptr = std::shared_ptr<Geometry::Geometry>;

  static std::shared_ptr<Sequence_factory> create(const std::shared_ptr<Graphic_buffer>& buffer,
                                                  double world_width, double resolution,
                                                  Sequence_factory_mode mode);
  Sequence_factory(Private_key, std::shared_ptr<Graphic_buffer> buffer, double world_width,
                   double resolution, Sequence_factory_mode mode);

  // The group of the symbol on the geometry; an empty group or a null one
  // means nothing to draw. `angle` (degrees) is added to marker and text
  // angles, `id` is every vertex's pick id and `anchor` (points, relative
  // to each position) is the rotation centre of markers and texts. Throws
  // Internal_error_exception "Uknown symbol type" for kinds it cannot build.
  // Below 255, `alpha` leaves the group as its apply_alpha would; texture
  // font texts write it with their vertices, so a fading label is built in
  // one pass over its glyphs.
  Group create(const std::shared_ptr<Symbol>& symbol, const Geometry_ptr& geometry,
               const Sequence_z_order& z_order, float angle, int id,
               const Geometry::Point_2D& anchor, Line_connector_mode connectors,
               std::uint8_t alpha = 255) const;
  Group create(const std::shared_ptr<Simple_marker_symbol>& symbol, const Geometry_ptr& geometry,
               const Sequence_z_order& z_order, float angle, int id,
               const Geometry::Point_2D& anchor) const;
  Group create(const std::shared_ptr<Picture_marker_symbol>& symbol, const Geometry_ptr& geometry,
               const Sequence_z_order& z_order, float angle, int id,
               const Geometry::Point_2D& anchor) const;
  Group create(const std::shared_ptr<Text_symbol>& symbol, const Geometry_ptr& geometry,
               const Sequence_z_order& z_order, float angle, int id,
               const Geometry::Point_2D& anchor) const;
  Group create(const std::shared_ptr<Simple_line_symbol>& symbol, const Geometry_ptr& geometry,
               const Sequence_z_order& z_order, int id, Line_connector_mode connectors) const;
  Group create(const std::shared_ptr<Simple_fill_symbol>& symbol, const Geometry_ptr& geometry,
               const Sequence_z_order& z_order, int id, Line_connector_mode connectors) const;
  Group create(const std::shared_ptr<Picture_fill_symbol>& symbol, const Geometry_ptr& geometry,
               const Sequence_z_order& z_order, int id, Line_connector_mode connectors) const;
  Group create(const std::shared_ptr<Composite_symbol>& symbol, const Geometry_ptr& geometry,
               const Sequence_z_order& z_order, float angle, int id,
               const Geometry::Point_2D& anchor, Line_connector_mode connectors) const;

  // The line alone, in the symbol's colour; null when nothing is drawn.
  std::shared_ptr<Line_sequence>
  create_line_sequence(const std::shared_ptr<Simple_line_symbol>& symbol,
                       const Geometry_ptr& geometry, const Sequence_z_order& z_order, int id,
                       Line_connector_mode connectors) const;
  // The same for one open line of `count` finite points, which needs no
  // geometry unless it is stroked with joins; `glyph` is the symbol's
  // line_glyph, for callers that hold it already.
  std::shared_ptr<Line_sequence>
  create_line_sequence(const std::shared_ptr<Simple_line_symbol>& symbol,
                       const std::shared_ptr<Texture_glyph>& glyph,
                       const Geometry::Point_2D* points, int count, const Sequence_z_order& z_order,
                       int id, Line_connector_mode connectors) const;
  // The pattern texture a line sequence of the symbol draws with, so that
  // more lines can join that sequence; null when the line draws nothing.
  std::shared_ptr<Texture_glyph> line_glyph(const Simple_line_symbol& symbol) const;
  // A text or texture-font symbol drawn with another text and text settings.
  Group create_with_overrides(const std::shared_ptr<Text_symbol>& symbol,
                              const Geometry_ptr& geometry, const std::string& text,
                              const Cim_rasterizer::Text_info& info,
                              const Sequence_z_order& z_order, float angle, int id,
                              const Geometry::Point_2D& anchor) const;

  // Glyph ids.
  static Common::Fixed_128 glyph_id(const Simple_marker_symbol& symbol);
  static Common::Fixed_128 glyph_id(const Simple_line_symbol& symbol);
  static Common::Fixed_128 glyph_id(const Simple_fill_symbol& symbol);
  static Common::Fixed_128 glyph_id(const Picture_marker_symbol& symbol);
  static Common::Fixed_128 glyph_id(const Picture_fill_symbol& symbol);
  static Common::Fixed_128 glyph_id(const Text_symbol& symbol);
  // A picture marker's or picture fill's id; Internal_error_exception
  // "Uknown symbol type" for anything else.
  static Common::Fixed_128 glyph_id(const Symbol_image* image);
  // One glyph of a texture-font text: the pass's type (262 text, 263 halo)
  // and the glyph index.
  static Common::Fixed_128 glyph_id(const Texture_font_symbol& symbol, std::int32_t type,
                                    std::uint16_t glyph);
  // The same id from its parts, for a build that has them at hand: the
  // symbol's font descriptor hash and its outline width in whole pixels
  // (truncated, as the symbol's own id takes it).
  static Common::Fixed_128 texture_font_glyph_id(std::uint64_t font_hash, std::int32_t type,
                                                 std::uint16_t glyph, std::int32_t outline_pixels)
  {
    // Little-endian 16-bit fields: the symbol type, the hash's four
    // halves, the pass type, the glyph and the outline.
    const auto lo = static_cast<std::uint32_t>(font_hash);
    const auto hi = static_cast<std::uint32_t>(font_hash >> 32);
    Common::Fixed_128 id;
    id.words[0] = (static_cast<std::uint32_t>(Symbol_type::texture_font) & 0xffffu) | lo << 16;
    id.words[1] = lo >> 16 | hi << 16;
    id.words[2] = hi >> 16 | static_cast<std::uint32_t>(type) << 16;
    id.words[3] = glyph | static_cast<std::uint32_t>(outline_pixels) << 16;
    return id;
  }
  // The id another glyph of the same symbol and pass has: `id` with its
  // glyph index replaced, so a text works out the symbol's part once.
  static Common::Fixed_128 with_glyph_index(Common::Fixed_128 id, std::uint16_t glyph);
  // The built-in line and fill patterns, the same bytes as the symbol forms.
  static Common::Fixed_128 glyph_id(Simple_line_symbol::Style style, float width_pixels);
  static Common::Fixed_128 glyph_id(Simple_fill_symbol::Style style);
  static Common::Fixed_128 cim_part_glyph_id(const std::string& part_name);

  const std::shared_ptr<Graphic_buffer>& graphic_buffer() const { return buffer_; }
  double world_width() const { return world_width_; }
  double resolution() const { return resolution_; }
  Sequence_factory_mode mode() const { return mode_; }

private:
  // Whether lines of the symbol get joins where they are more than one
  // segment.
  static bool joins_asked_(const Simple_line_symbol& symbol, Line_connector_mode connectors);
  std::shared_ptr<Line_sequence>
  create_line_sequence_(const std::shared_ptr<const Simple_line_symbol>& symbol,
                        const Geometry_ptr& geometry, const Cim_rasterizer::Color_RGBA& color,
                        const Sequence_z_order& z_order, int id,
                        Line_connector_mode connectors) const;
  // The group of any kind at the colours' own alphas.
  Group create_opaque_(const std::shared_ptr<Symbol>& symbol, const Geometry_ptr& geometry,
                       const Sequence_z_order& z_order, float angle, int id,
                       const Geometry::Point_2D& anchor, Line_connector_mode connectors) const;
  Group create_with_overrides_(const std::shared_ptr<Text_symbol>& symbol,
                               const Geometry_ptr& geometry, const std::string& text,
                               const Cim_rasterizer::Text_info& info,
                               const Sequence_z_order& z_order, float angle, int id,
                               const Geometry::Point_2D& anchor) const;
  // Its vertices take the colours at `alpha` as apply_alpha puts it; the
  // sequences keep the colours' own alphas as their base.
  Group create_texture_font_(const Text_symbol& symbol, const Geometry_ptr& geometry,
                             const std::string& text, const Cim_rasterizer::Text_info& info,
                             const Sequence_z_order& z_order, float angle, int id,
                             const Geometry::Point_2D& anchor, std::uint8_t alpha = 255) const;
  // The fill's outline (or, with connectors asked for, the default one in
  // the fill colour), one sub-order above the fill.
  void add_fill_outline_(const Group& group, const std::shared_ptr<Line_symbol>& outline,
                         const Geometry_ptr& geometry, const Cim_rasterizer::Color_RGBA& fill_color,
                         Sequence_z_order z_order, int id, Line_connector_mode connectors) const;
  std::shared_ptr<Textures_manager> textures_() const;
  // The buffer's pipeline, which holds its textures manager for life;
  // the same exception as textures_() when there is none.
  std::shared_ptr<Vector_pipeline> pipeline_() const;

  std::shared_ptr<Graphic_buffer> buffer_;
  double world_width_;
  double resolution_;
  Sequence_factory_mode mode_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
