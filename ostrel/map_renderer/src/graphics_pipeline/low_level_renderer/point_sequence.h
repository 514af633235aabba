// Textured quads anchored at map points (markers, pictures, texts, text
// glyphs, text backgrounds): a quad's four vertices share the anchor's map
// position and differ only in their pixel offsets, so it keeps its pixel
// size at every scale. The sequence also knows whether all its quads are
// axis-aligned and unscaled, so that drawing may sample without filtering.
// A text sequence may own the glyph of a whole rasterised text, which it
// gives back to the textures manager when it is the last to hold it.
//
// Built by one thread before the sequence goes into a buffer; rotate, scale
// and transform from any thread (see Sequence).
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Texture_glyph;

class Point_sequence : public Sequence {
protected:
  struct Private_key {};

public:
  static std::shared_ptr<Point_sequence> create(std::shared_ptr<Texture_mosaic> mosaic,
                                                const Geometry::Point_2D& local_origin,
                                                double world_width, const Sequence_z_order& z_order,
                                                const Cim_rasterizer::Color_RGBA& color,
                                                std::uint32_t id, unsigned glyph_count);
  Point_sequence(Private_key, std::shared_ptr<Texture_mosaic> mosaic,
                 const Geometry::Point_2D& local_origin, double world_width,
                 const Sequence_z_order& z_order, const Cim_rasterizer::Color_RGBA& color,
                 std::uint32_t id, unsigned glyph_count, Shared_room* room = nullptr);
  ~Point_sequence() override;

  int type() const override { return sequence_type_point; }
  int vertex_attributes_format() const override { return 1; }
  bool nearest_optimizable() const override;
  void scale(double ratio, const Geometry::Point_2D& center) override;
  void rotate(double degrees, const Geometry::Point_2D& center) override;
  void transform(const Geometry::Point_2D& map_offset, double degrees, double ratio,
                 std::uint8_t alpha, bool move, bool rotate, bool scale, bool fade,
                 const Geometry::Point_2D& center) override;

  // One quad of the glyph's bounds plus `offset` (pixels), turned clockwise
  // on screen by `degrees` about `rotation_center` (pixels).
  void add_glyph(const std::shared_ptr<Texture_glyph>& glyph, const Geometry::Point_2D& position,
                 const Geometry::Point_2D& offset, const Cim_rasterizer::Color_RGBA& color,
                 double degrees, const Geometry::Point_2D& rotation_center);
  // One glyph's quad for add_glyphs: its glyph, offset and turn, the turn
  // about the offset itself (as a text's glyphs turn).
  struct Glyph_quad {
    const Texture_glyph* glyph;
    Geometry::Point_2D offset;
    double degrees;
  };
  // The quads add_glyph(glyph, position, offset, color, degrees, offset)
  // adds for each in turn, with one growth of the vertex list: a text's
  // glyphs at one position. Null glyphs are skipped.
  void add_glyphs(const Glyph_quad* quads, std::size_t count, const Geometry::Point_2D& position,
                  const Cim_rasterizer::Color_RGBA& color);
  // An axis-aligned quad between two pixel corners, cut from the glyph's
  // texture in proportion to its size.
  void add_quad(const std::shared_ptr<Texture_glyph>& glyph, const Geometry::Point_2D& position,
                const Geometry::Point_2D& lower, const Geometry::Point_2D& upper,
                const Cim_rasterizer::Color_RGBA& color);

protected:
  // Recomputes the nearest-optimizable bit from the quads (vertex mutex held).
  void check_nearest_optimizable_();

private:
  // The corners of one glyph's quad at `at` (relative to the origin), and
  // the bookkeeping a new quad makes: the nearest bit, and the glyph's
  // height when it is the sequence's first.
  void glyph_corners_(const Texture_glyph& glyph, bool first, const Geometry::Point_2D& at,
                      const Geometry::Point_2D& offset, double degrees,
                      const Geometry::Point_2D& rotation_center, float (&corners)[4][6]);
  // The bookkeeping a new quad makes (the nearest bit; the glyph's height
  // when it is the sequence's first) and the cosine and sine of its turn
  // (1 and 0 unturned), for glyph_corners_ and add_glyphs.
  void begin_quad_(const Texture_glyph& glyph, bool first, double degrees, double& c, double& s);
  void recheck_and_report_(bool was_nearest);
  float glyph_height_squared_ = 0.0f;
};

class Text_sequence final : public Point_sequence {
public:
  static std::shared_ptr<Text_sequence> create(std::shared_ptr<Texture_mosaic> mosaic,
                                               const Geometry::Point_2D& local_origin,
                                               double world_width, const Sequence_z_order& z_order,
                                               const Cim_rasterizer::Color_RGBA& color,
                                               std::uint32_t id, unsigned glyph_count);
  // The same made in `room`, with its first vertex arrays (see
  // shared_room.h): the sequence and its quads take no block of their own.
  static std::shared_ptr<Text_sequence> create(Shared_room& room,
                                               std::shared_ptr<Texture_mosaic> mosaic,
                                               const Geometry::Point_2D& local_origin,
                                               double world_width, const Sequence_z_order& z_order,
                                               const Cim_rasterizer::Color_RGBA& color,
                                               std::uint32_t id);
  // What a text's sequence is given before its first quad.
  struct Build {
    bool indexed = false;
    // As set_orientation(orientation_mode, 0) sets it.
    int orientation_mode = 0;
    // Room for this many quads, as reserve_quads makes it.
    std::size_t quads = 0;
  };
  // The same, with set_use_index_buffer, set_orientation and reserve_quads
  // as `build` asks, made in one step.
  static std::shared_ptr<Text_sequence> create(Shared_room& room,
                                               std::shared_ptr<Texture_mosaic> mosaic,
                                               const Geometry::Point_2D& local_origin,
                                               double world_width, const Sequence_z_order& z_order,
                                               const Cim_rasterizer::Color_RGBA& color,
                                               std::uint32_t id, const Build& build);
  // The bytes of a room a sequence made there takes, beside its arrays.
  static constexpr std::size_t room_bytes();
  Text_sequence(Private_key, std::shared_ptr<Texture_mosaic> mosaic,
                const Geometry::Point_2D& local_origin, double world_width,
                const Sequence_z_order& z_order, const Cim_rasterizer::Color_RGBA& color,
                std::uint32_t id, unsigned glyph_count, Shared_room* room = nullptr);
  // Gives the text's glyph back when no one else holds it.
  ~Text_sequence() override;

  int type() const override { return sequence_type_text; }
  void set_glyph(std::shared_ptr<Texture_glyph> glyph) { glyph_ = std::move(glyph); }
  const std::shared_ptr<Texture_glyph>& glyph() const { return glyph_; }

private:
  std::shared_ptr<Texture_glyph> glyph_;
};

constexpr std::size_t Text_sequence::room_bytes()
{
  return Shared_room::shared_object_bytes(sizeof(Text_sequence));
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
