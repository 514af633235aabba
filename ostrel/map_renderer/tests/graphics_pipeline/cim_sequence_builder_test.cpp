// Layered symbols built into GPU sequences through the factory: the order
// and sub-orders of fills and strokes, marker glyphs named by part, marker
// and scale (and shared between graphics), markers sized by their line,
// the parts' angle alignment, texts marked as symbol text, dashed lines
// drawn as one line on a tile of their dash, and what a lines-only
// factory keeps.
#include "graphics_pipeline/cim_sequence_builder.h"

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/marker_placement.h"
#include "common/exception.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/cim_symbol.h"
#include "map_renderer/graphics_pipeline/symbol_conversion.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/layout_engine_font.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/vector_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using Geometry::Point_2D;

namespace {

// GoogleTest makes a fresh fixture for each test, so each test starts with its own pipeline and
// buffer. Within one test all builds go through that pipeline's textures manager, which lets a
// test count stored glyphs or compare mosaics across several builds.
class Cim_builder : public ::testing::Test {
protected:
  // Asks the buffer for a factory on each call and keeps none, so a test can build the same symbol
  // in two modes in turn. A symbol that leaves nothing to draw gives an empty group and not null,
  // as the lines-only check of the point marker relies on.
  std::shared_ptr<Multi_sequence> build(const std::shared_ptr<CIM_symbol>& symbol,
                                        const std::shared_ptr<Geometry::Geometry>& geometry,
                                        Sequence_factory_mode mode = Sequence_factory_mode::all)
  {
    return buffer->create_sequence_factory(mode, -1.0, 1.0)
        ->create(std::static_pointer_cast<Symbol>(symbol), geometry, z, 0, 5, {},
                 Line_connector_mode::as_symbol);
  }
  // Sums over every mosaic, because a glyph may land in a mosaic of its own or share one. Tests
  // compare the sum before and after a build and do not depend on its absolute value.
  std::size_t stored_glyphs() const
  {
    const auto& m = *pipeline->textures_manager();
    std::size_t n = 0;
    for (std::size_t i = 0; i < m.mosaic_count(); ++i)
      n += m.mosaic(i)->glyph_count();
    return n;
  }
  // Whether the manager holds the glyph (a miss asks the rasterizer, which
  // makes nothing, and the manager throws).
  bool holds(const std::string& name) const
  {
    // Only this exception type counts as a miss; any other leaves the function and fails the test.
    // The name goes through cim_part_glyph_id, so this probe suits marker glyphs of parts, not
    // glyphs of a font.
    try {
      return bool(pipeline->textures_manager()->get_marker_glyph(
          Sequence_factory::cim_part_glyph_id(name), false,
          [](std::shared_ptr<Texture_glyph>&) -> std::shared_ptr<HAL::Image_ARGB_32> {
            return nullptr;
          },
          Textures_manager::storage_atlas));
    } catch (const Common::Internal_error_exception&) {
      return false;
    }
  }

  // Must stay declared before the buffer: members are initialized in declaration order, and the
  // buffer is created from the pipeline.
  std::shared_ptr<Vector_pipeline> pipeline = Vector_pipeline::create();
  std::shared_ptr<Graphic_buffer> buffer =
      Graphic_buffer::create(pipeline, Graphic_buffer::buffer_no_index);
  // The last value is the tertiary order the layers count up from: in the test of a fill and a
  // stroke the first layer gets 10 and the second 11.
  const Sequence_z_order z{1, 2, 10};
};

// The path stops at (0, 100) with no line back to (0, 0); the closing edge is left to the polygon.
std::shared_ptr<Geometry::Polygon> square()
{
  auto p = std::make_shared<Geometry::Polygon>();
  p->start_path(0, 0);
  p->line_to(100, 0);
  p->line_to(100, 100);
  p->line_to(0, 100);
  return p;
}

// Wraps a symbol as the only part of a multi-part symbol; a standard one refuses appended parts.
// The name becomes the part's id and so the start of its glyph names, as "pin" does in "pin_...",
// and a scale other than 1 shows at their end.
std::shared_ptr<CIM_symbol> one_part(const std::string& name,
                                     std::shared_ptr<Cim_rasterizer::Symbol> symbol,
                                     float scale = 1.0f)
{
  auto cim = CIM_symbol::create(CIM_symbol::multi_part);
  CIM_symbol::Symbol_part part;
  part.id = name;
  part.symbol = std::move(symbol);
  part.scale_factor = scale;
  cim->append_symbol_part(part);
  return cim;
}

// A new symbol on each call, so callers may change its layer without touching another test case,
// and two calls can show that sharing goes by name and not by object.
std::shared_ptr<Cim_rasterizer::Symbol> square_marker()
{
  return create_symbol_sms(Simple_marker_symbol::Style::square, 10, {255, 0, 0, 255},
                           Simple_line_symbol::Style::null, 0, {0, 0, 0, 0}, 0, 0, 0);
}

// For symbols whose layer 0 is a marker layer, since the result of the cast is used at once. The
// identifier is the middle piece of the glyph's name.
std::string marker_name(const Cim_rasterizer::Symbol& symbol)
{
  return std::dynamic_pointer_cast<Cim_rasterizer::Marker_layer>(symbol.get_layer(0))
      ->m_marker->m_identifier;
}

} // namespace

// Types and tertiary orders are gathered in the order the group visits its members and compared as
// whole lists, so a missing, extra or swapped sequence fails as well as a wrong order value.
TEST_F(Cim_builder, a_fill_and_a_stroke_give_an_area_then_a_line_one_sub_order_up)
{
  auto symbol = std::make_shared<Cim_rasterizer::Symbol>();
  // The layer added first is the lower one: the fill takes order 10 and the stroke added after it
  // takes 11, so the outline lies over the area.
  add_fill_layer(symbol, {0, 200, 0, 255}, Simple_fill_symbol::Style::solid);
  add_stroke_layer(symbol, {0, 0, 0, 255}, 2, Simple_line_symbol::Style::solid,
                   Cim_rasterizer::Cap_type::Round);
  auto group = build(one_part("area", symbol), square());
  ASSERT_TRUE(group);
  std::vector<int> types, keys;
  group->for_each([&](const Multi_sequence::Member& m) {
    types.push_back(m->type());
    keys.push_back(m->z_order().tertiary);
  });
  EXPECT_EQ((std::vector<int>{sequence_type_area, sequence_type_line}), types);
  EXPECT_EQ((std::vector<int>{10, 11}), keys);

  // Lines only: the stroke stays.
  auto lines = build(one_part("area", symbol), square(), Sequence_factory_mode::lines_only);
  ASSERT_EQ(1u, lines->size());
  EXPECT_TRUE(lines->find(sequence_type_line));
}

// The names expected here are "pin_", the marker's identifier and, for a scale of 1.5, the ending
// "_15"; at scale 1 nothing is added. The order of the builds matters, because glyphs stay in the
// store once made.
TEST_F(Cim_builder, marker_glyphs_are_named_by_part_marker_and_scale_and_shared)
{
  auto marker = square_marker();
  const std::string base = "pin_" + marker_name(*marker);
  auto point = std::make_shared<Geometry::Point>(5.0, 5.0);

  auto scaled = build(one_part("pin", marker, 1.5f), point);
  ASSERT_TRUE(scaled && scaled->find(sequence_type_point));
  EXPECT_TRUE(holds(base + "_15"));
  // Has to run before the marker is built at scale 1 below, which stores a glyph under exactly
  // this name.
  EXPECT_FALSE(holds(base));

  // Counted after the scaled build, so the one glyph added next is the unscaled one alone.
  const std::size_t before = stored_glyphs();
  auto first = build(one_part("pin", marker), point);
  const std::size_t after_first = stored_glyphs();
  // A separately made but equal marker at another place: the glyph can be shared only if the key
  // comes from the part's id, the marker's identifier and the scale, not from the symbol object or
  // the point.
  auto second =
      build(one_part("pin", square_marker()), std::make_shared<Geometry::Point>(50.0, 50.0));
  ASSERT_TRUE(first->find(sequence_type_point) && second->find(sequence_type_point));
  EXPECT_EQ(before + 1, after_first);
  EXPECT_EQ(after_first, stored_glyphs()) << "the same part and marker share a glyph";
  EXPECT_EQ(first->find(sequence_type_point)->texture_mosaic(),
            second->find(sequence_type_point)->texture_mosaic());

  // A point marker is no line: a lines-only factory skips it.
  EXPECT_TRUE(build(one_part("pin", marker), point, Sequence_factory_mode::lines_only)->empty());
}

// Two checks: each sequence of a text layer carries the symbol text mark, and a part's scale
// changes the font size its glyphs are drawn at.
TEST_F(Cim_builder, texts_are_marked_as_symbol_text_and_scaled_with_their_part_on_points)
{
  const auto symbol = std::dynamic_pointer_cast<CIM_symbol>(Symbol_2D::create_from_JSON(
      R"({"type":"CIMSymbolReference","symbol":{"type":"CIMPointSymbol","symbolLayers":[)"
      R"({"type":"CIMTextLayer","text":"Ab","height":12,"fontFamilyName":"DejaVu Sans"}]}})"));
  ASSERT_TRUE(symbol);
  auto group = build(symbol, std::make_shared<Geometry::Point>(0.0, 0.0));
  ASSERT_TRUE(group);
  // Without this the loop below would pass on an empty group, having checked nothing.
  ASSERT_FALSE(group->empty());
  group->for_each([](const Multi_sequence::Member& m) {
    EXPECT_EQ(sequence_type_text, m->type());
    EXPECT_TRUE(m->symbol_text());
  });

  // A part of scale 1.5 on a point draws its glyphs from the font at 1.5
  // times the size: the glyph of "A" at 18 points is in the store after.
  auto scaled = one_part("label", symbol->parts().at(0).symbol, 1.5f);
  // Reuses the layer read from the JSON under a new part, so the text and font are the same and
  // only the scale differs. The build is what fills the store searched below.
  ASSERT_FALSE(build(scaled, std::make_shared<Geometry::Point>(0.0, 0.0))->empty());
  // 12 points times 1.5 is 18. This symbol is not drawn; it serves to work out the key the build
  // should have stored the glyph under.
  auto at_18 = Texture_font_symbol::create(
      "A", {"DejaVu Sans", 18, Cim_rasterizer::Font_info{}.style}, Cim_rasterizer::Text_info{});
  const auto font = at_18->layout_font();
  ASSERT_TRUE(font);
  // The key joins the font symbol with the glyph's index in that font, so the index has to come
  // from the font at 18 points just laid out.
  const auto key =
      Sequence_factory::glyph_id(*at_18, 262, std::uint16_t(font->mapCharToGlyph('A')));
  // The helper holds() does not fit here, as it makes its key from a part name. The method is the
  // same: a rasterizer that returns nothing, so only a glyph already stored is found and a miss
  // throws.
  try {
    EXPECT_TRUE(pipeline->textures_manager()->get_marker_glyph(
        key, false,
        [](std::shared_ptr<Texture_glyph>&) -> std::shared_ptr<HAL::Image_ARGB_32> {
          return nullptr;
        },
        Textures_manager::storage_atlas));
  } catch (const Common::Internal_error_exception&) {
    ADD_FAILURE() << "no glyph of the font at 18 points";
  }
}

namespace {

// A line from (0, 0) to (100, 0) whose second vertex carries the marker
// size of its placements (0: none).
std::shared_ptr<Geometry::Polyline> line_with_marker_size(double size)
{
  auto line = std::make_shared<Geometry::Polyline>();
  line->start_path(0, 0);
  line->line_to(100, 0);
  // For size 0 the attribute is not added at all, rather than added with a zero, so the line is a
  // plain one. Otherwise only vertex 1, the line's end, is given the size.
  if (size != 0) {
    line->add_attribute(Geometry::Vertex_description::enum_texture_1d);
    line->set_attribute(Geometry::Vertex_description::enum_texture_1d, 1, 0, size);
  }
  return line;
}

// The square marker placed once at the start of a line.
std::shared_ptr<Cim_rasterizer::Symbol> marker_on_line()
{
  auto symbol = square_marker();
  auto layer = std::dynamic_pointer_cast<Cim_rasterizer::Marker_layer>(symbol->get_layer(0));
  auto placement = std::make_shared<Cim_rasterizer::Marker_placement>();
  placement->set_type(Cim_rasterizer::marker_placement_on_line);
  layer->m_marker_placement = placement;
  return symbol;
}

// The extent in x over all vertices, which is the width of one quad only when the sequence holds a
// single marker, as the lines here give with their one placement.
float quad_width(const Sequence& s)
{
  // The bounds start crossed, so the first vertex sets both. The function is meant for sequences
  // that have vertices.
  float lo = std::numeric_limits<float>::max(), hi = -lo;
  for (int i = 0; i < s.vertices().vertex_count(); ++i) {
    lo = std::min(lo, float(s.vertices().get_vertex_xy(i).x));
    hi = std::max(hi, float(s.vertices().get_vertex_xy(i).x));
  }
  return hi - lo;
}

} // namespace

// The same symbol and part id are built on a plain line and on lines with a marker size. The plain
// one uses the glyph under the usual name, the sized ones share a large glyph whose name ends in
// "_sized" and shrink it when stamping.
TEST_F(Cim_builder, markers_sized_by_their_line_are_rasterized_large_and_scaled_down)
{
  auto symbol = marker_on_line();
  const std::string name = "pin_" + marker_name(*symbol);
  auto plain = build(one_part("pin", symbol), line_with_marker_size(0));
  auto sized = build(one_part("pin", symbol), line_with_marker_size(2));
  ASSERT_TRUE(plain && sized);
  const auto plain_points = plain->find(sequence_type_point);
  const auto sized_points = sized->find(sequence_type_point);
  ASSERT_TRUE(plain_points && sized_points);

  // Uses the same kind of key as holds() but gives back the glyph itself, whose width and bounds
  // are measured below. Both builds must have run by then.
  auto glyph_of = [&](const std::string& n) {
    return pipeline->textures_manager()->get_symbol_glyph(Sequence_factory::cim_part_glyph_id(n),
                                                          nullptr, Textures_manager::storage_atlas);
  };
  const auto small = glyph_of(name), large = glyph_of(name + "_sized");
  ASSERT_TRUE(small && large) << "a glyph each: the large one is not stamped on the plain line";

  // A glyph is the marker's envelope in pixels (give or take the
  // rounding) plus 4, the selection outline's margins, and 4 in an atlas.
  const auto layer = std::dynamic_pointer_cast<Cim_rasterizer::Marker_layer>(symbol->get_layer(0));
  const double points = layer->m_marker->get_envelope().get_width();
  // Pixels in a point. With 96 pixels and 72 points to the inch, for example, it is 4/3, and an
  // envelope 10 points wide at scale 10 would take about 133 pixels.
  const double ppp = double(pixels_per_inch()) / double(points_conversion_factor());
  // Takes the margins off again: for a selection size s they add up to 2s + 8 pixels, or 2s + 12
  // in a mosaic that accepts further glyphs.
  const auto envelope_pixels = [](const Texture_glyph& g) {
    return double(g.width()) - 4 - 2 * (Vector_pipeline::selection_size_in_pixels() + 2) -
           (g.mosaic()->accepts_glyphs() ? 4 : 0);
  };
  EXPECT_NEAR(10 * ppp * points, envelope_pixels(*large), 3.0) << "rasterized at scale 10";

  // The plain line stamps its glyph as it is; the sized ones scale the
  // large glyph by their placement's scale over 10, in proportion to the
  // marker size.
  const float small_quad = small->bounds().right - small->bounds().left;
  const float large_quad = large->bounds().right - large->bounds().left;
  EXPECT_NEAR(small_quad, quad_width(*plain_points), 1e-3);
  auto four = build(one_part("pin", symbol), line_with_marker_size(4));
  ASSERT_TRUE(four->find(sequence_type_point));
  // Both widths come from the one large glyph, so their ratio shows the scaling alone: marker size
  // 4 over 2 must give 2.
  const double at_two = quad_width(*sized_points),
               at_four = quad_width(*four->find(sequence_type_point));
  EXPECT_NEAR(2.0, at_four / at_two, 1e-4);
  EXPECT_LT(at_two, large_quad);

  // The marker size whose placement scale is 10 stamps the large glyph
  // as it is.
  const double scale_per_size = at_two / large_quad * 10 / 2;
  // If the quad at size 2 were a fifth of the large one, its placement scale would be 2, or 1 for
  // each unit of size, and size 10 would reach scale 10. Computing the size this way spares the
  // test from knowing the marker's own proportions.
  auto ten = build(one_part("pin", symbol), line_with_marker_size(10 / scale_per_size));
  ASSERT_TRUE(ten->find(sequence_type_point));
  EXPECT_NEAR(large_quad, quad_width(*ten->find(sequence_type_point)), 1e-2);
}

// Map alignment is expected as orientation mode 1 and screen alignment as 0, except for a marker
// on a point, which stays at 0 even when the part asks for the map. Texts on points do follow the
// part.
TEST_F(Cim_builder, the_parts_angle_alignment_turns_line_markers_and_texts_with_the_map)
{
  const auto text = std::dynamic_pointer_cast<CIM_symbol>(Symbol_2D::create_from_JSON(
      R"({"type":"CIMSymbolReference","symbol":{"type":"CIMPointSymbol","symbolLayers":[)"
      R"({"type":"CIMTextLayer","text":"Ab","height":12,"fontFamilyName":"DejaVu Sans"}]}})"));
  ASSERT_TRUE(text);
  struct Case {
    const char* what;
    std::shared_ptr<Cim_rasterizer::Symbol> symbol;
    std::shared_ptr<Geometry::Geometry> geometry;
    Marker_symbol::Marker_angle_alignment alignment;
    int type;
    int mode;
  };
  using A = Marker_symbol::Marker_angle_alignment;
  const auto point = std::make_shared<Geometry::Point>(5.0, 5.0);
  const Case cases[] = {
      {"marker on a line, map", marker_on_line(), line_with_marker_size(0), A::map,
       sequence_type_point, 1},
      {"marker on a line, screen", marker_on_line(), line_with_marker_size(0), A::screen,
       sequence_type_point, 0},
      // Points and multipoints always stand upright on the screen.
      {"marker on a point, map", square_marker(), point, A::map, sequence_type_point, 0},
      {"text on a point, map", text->parts().at(0).symbol, point, A::map, sequence_type_text, 1},
      {"text on a point, screen", text->parts().at(0).symbol, point, A::screen, sequence_type_text,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cim = CIM_symbol::create(CIM_symbol::multi_part);
    CIM_symbol::Symbol_part part;
    // The description doubles as the part's id, so marker cases get glyph names of their own
    // although their markers are equal.
    part.id = c.what;
    part.symbol = c.symbol;
    part.angle_alignment = c.alignment;
    cim->append_symbol_part(part);
    auto group = build(cim, c.geometry);
    ASSERT_TRUE(group);
    ASSERT_FALSE(group->empty());
    group->for_each([&](const Multi_sequence::Member& m) {
      EXPECT_EQ(c.type, m->type());
      EXPECT_EQ(c.mode, m->orientation_mode());
    });
  }
}

TEST_F(Cim_builder, dashed_lines_are_one_line_on_a_mosaic_of_their_own_tile)
{
  auto line = std::make_shared<Geometry::Polyline>();
  line->start_path(0, 0);
  line->line_to(100, 0);
  // Makes a new symbol each time under the same part name, so a differing mosaic comes from the
  // style, and an equal one from what the pipeline kept. A lambda that returns a value cannot use
  // ASSERT macros, so a missing line is passed back as null for the caller to catch.
  const auto mosaic_of = [&](Simple_line_symbol::Style style) {
    auto symbol = std::make_shared<Cim_rasterizer::Symbol>();
    add_stroke_layer(symbol, {0, 0, 0, 255}, 2, style, Cim_rasterizer::Cap_type::Butt);
    auto group = build(one_part("road", symbol), line);
    EXPECT_EQ(1u, group->size());
    const auto sequence = group->find(sequence_type_line);
    return sequence ? sequence->texture_mosaic() : nullptr;
  };
  const auto solid = mosaic_of(Simple_line_symbol::Style::solid);
  const auto dashed = mosaic_of(Simple_line_symbol::Style::dash);
  // Checked first because a null on one side only would satisfy the inequality below.
  ASSERT_TRUE(solid && dashed);
  EXPECT_NE(solid, dashed);
  // The tile is kept: a second dashed line takes the same one.
  EXPECT_EQ(dashed, mosaic_of(Simple_line_symbol::Style::dash));
}
