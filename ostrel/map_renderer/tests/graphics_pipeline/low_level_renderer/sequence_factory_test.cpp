// The sequence factory: glyph ids (byte layouts, and digests checked
// against Python's MD5 in tests/data/glyph_ids), dispatch by symbol type with
// composites and modes, and what each builder writes into a graphic buffer.
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/line_sequence.h"
#include "graphics_pipeline/low_level_renderer/point_sequence.h"
#include "graphics_pipeline/low_level_renderer/shared_room.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "common/exception.h"
#include "common/shared_block_pool.h"
#include "geometry/envelope.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/composite_symbol.h"
#include "map_renderer/graphics_pipeline/picture_fill_symbol.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/layout_engine_font.h"
#include "map_renderer/vector_pipeline.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using Common::Fixed_128;
using Geometry::Point_2D;

namespace {

std::string hex(const Fixed_128& id)
{
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::uint32_t w : id.words)
    for (int b = 0; b < 4; ++b) {
      const unsigned byte = (w >> (8 * b)) & 0xFF;
      out += digits[byte >> 4];
      out += digits[byte & 15];
    }
  return out;
}

std::map<std::string, std::string> fixture_ids()
{
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/glyph_ids/ids.txt");
  std::map<std::string, std::string> ids;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    std::string name, value;
    fields >> name >> value;
    ids[name] = value;
  }
  return ids;
}

std::shared_ptr<Geometry::Polygon> square(double x0, double y0, double side)
{
  auto p = std::make_shared<Geometry::Polygon>();
  p->start_path(x0, y0);
  p->line_to(x0 + side, y0);
  p->line_to(x0 + side, y0 + side);
  p->line_to(x0, y0 + side);
  return p;
}

std::shared_ptr<Geometry::Polyline> polyline(std::initializer_list<Point_2D> points)
{
  auto p = std::make_shared<Geometry::Polyline>();
  bool first = true;
  for (const auto& q : points) {
    if (first)
      p->start_path(q);
    else
      p->line_to(q);
    first = false;
  }
  return p;
}

class Factory : public ::testing::Test {
protected:
  std::shared_ptr<Sequence_factory> factory(Sequence_factory_mode mode = Sequence_factory_mode::all)
  {
    return buffer->create_sequence_factory(mode, -1.0, 1.0);
  }
  std::shared_ptr<Vector_pipeline> pipeline = Vector_pipeline::create();
  std::shared_ptr<Graphic_buffer> buffer =
      Graphic_buffer::create(pipeline, Graphic_buffer::buffer_no_index);
  const Sequence_z_order z{3, 4, 5};
};

constexpr int vertices_per_glyph = 6; // two triangles without an index buffer

} // namespace

TEST(Glyph_ids, simple_markers_lines_and_fills_write_their_settings)
{
  auto marker =
      Simple_marker_symbol::create(Simple_marker_symbol::Style::circle, 0, {1, 2, 3, 255});
  marker->set_width(0);
  EXPECT_EQ(Fixed_128(0x0102u, 0, 0, 0), Sequence_factory::glyph_id(*marker))
      << "size 0: the type alone";
  marker->set_color({9, 9, 9, 9});
  EXPECT_EQ(Fixed_128(0x0102u, 0, 0, 0), Sequence_factory::glyph_id(*marker));

  marker->set_width(12); // 16 px: 160 tenths
  marker->set_style(Simple_marker_symbol::Style::square);
  EXPECT_EQ("0201"
            "03"
            "a000"
            "09090909"
            "00"
            "0000"
            "00000000",
            hex(Sequence_factory::glyph_id(*marker)));
  marker->set_outline(
      Simple_line_symbol::create({1, 2, 3, 4}, 1.5f, Simple_line_symbol::Style::dash));
  const Fixed_128 outlined = Sequence_factory::glyph_id(*marker);
  EXPECT_EQ("0201"
            "03"
            "a000"
            "09090909"
            "00"
            "1400"
            "01020304",
            hex(outlined));
  marker->outline()->set_color({1, 2, 3, 5});
  EXPECT_NE(outlined, Sequence_factory::glyph_id(*marker)) << "outline colour alone";
  marker->outline()->set_color({1, 2, 3, 4});
  marker->outline()->set_width_points(3);
  EXPECT_NE(outlined, Sequence_factory::glyph_id(*marker)) << "outline width alone";

  // Symbol and style forms of the built-in patterns agree.
  auto line = Simple_line_symbol::create({0, 0, 0, 255}, 1.5f, Simple_line_symbol::Style::dot);
  EXPECT_EQ(Sequence_factory::glyph_id(Simple_line_symbol::Style::dot, 2.0f),
            Sequence_factory::glyph_id(*line));
  EXPECT_EQ("0102"
            "03"
            "1400",
            hex(Sequence_factory::glyph_id(*line)).substr(0, 10));
  auto fill = Simple_fill_symbol::create();
  fill->set_style(Simple_fill_symbol::Style::cross);
  EXPECT_EQ(Sequence_factory::glyph_id(Simple_fill_symbol::Style::cross),
            Sequence_factory::glyph_id(*fill));
  EXPECT_EQ("010401" + std::string(26, '0'), hex(Sequence_factory::glyph_id(*fill)));
}

TEST(Glyph_ids, pictures_and_parts_hash_what_identifies_their_image)
{
  const auto ids = fixture_ids();
  ASSERT_EQ(4u, ids.size());
  Picture_marker_symbol nothing;
  EXPECT_EQ(ids.at("picture_marker_nil"), hex(Sequence_factory::glyph_id(nothing)));
  nothing.set_width(16);
  EXPECT_EQ(ids.at("picture_marker_nil"), hex(Sequence_factory::glyph_id(nothing)))
      << "no sizes without a picture";

  Picture_marker_symbol pin;
  pin.set_url("http://127.0.0.1/pin.png");
  pin.set_width(16);
  pin.set_height(8);
  EXPECT_EQ(ids.at("picture_marker_url_16x8pt"), hex(Sequence_factory::glyph_id(pin)));

  Picture_fill_symbol fill;
  fill.set_url("http://127.0.0.1/pin.png");
  fill.set_width(16);
  fill.set_height(8);
  EXPECT_EQ(ids.at("picture_fill_url_16x8pt"), hex(Sequence_factory::glyph_id(fill)));
  EXPECT_EQ(Sequence_factory::glyph_id(fill),
            Sequence_factory::glyph_id(static_cast<Symbol_image*>(&fill)));
  Picture_fill_symbol other = fill;
  other.set_url("http://127.0.0.1/other.png");
  EXPECT_NE(Sequence_factory::glyph_id(fill), Sequence_factory::glyph_id(other));

  EXPECT_EQ(ids.at("cim_part_road_arrow"), hex(Sequence_factory::cim_part_glyph_id("road_arrow")));

  try {
    Sequence_factory::glyph_id(static_cast<const Symbol_image*>(nullptr));
    FAIL();
  } catch (const Common::Internal_error_exception& e) {
    EXPECT_STREQ("Uknown symbol type", e.message());
  }
}

TEST(Glyph_ids, every_text_symbol_has_glyphs_of_its_own)
{
  auto a = std::make_shared<Text_symbol>();
  auto b = std::make_shared<Text_symbol>();
  a->set_text("label");
  b->set_text("label");
  EXPECT_NE(Sequence_factory::glyph_id(*a), Sequence_factory::glyph_id(*b));
  EXPECT_EQ(0x0104u, Sequence_factory::glyph_id(*a).words[0] & 0xFFFFu);
}

TEST(Glyph_ids, a_texts_glyphs_take_the_ids_of_the_pass_with_their_own_index)
{
  struct Case {
    const char* family;
    float size;
    float outline;
  };
  // The last outline is wider than 16 bits of pixels.
  const Case cases[] = {{"DejaVu Sans", 12, 0},
                        {"DejaVu Serif", 9.5f, 2.5f},
                        {"Noto", 40, 300},
                        {"DejaVu Sans Mono", 7, 60000}};
  for (const Case& c : cases) {
    Cim_rasterizer::Text_info info;
    info.outline_width = c.outline;
    const auto symbol = Texture_font_symbol::create("a", {c.family, c.size, 17}, info);
    // A build that has the font and the outline in pixels at hand makes
    // the same ids from them.
    const auto& font = symbol->layout_font();
    ASSERT_TRUE(font) << c.family;
    const std::uint64_t font_hash = font->descriptor().hash;
    const auto outline_pixels = std::int32_t(Symbol::device_points_to_pixels(c.outline));
    for (const std::int32_t type : {262, 263}) {
      const Fixed_128 pass = Sequence_factory::glyph_id(*symbol, type, 0);
      for (const std::uint16_t glyph : {0, 1, 0x7f, 0x80, 0xff, 0x100, 0x1234, 0xffff}) {
        EXPECT_EQ(Sequence_factory::glyph_id(*symbol, type, glyph),
                  Sequence_factory::with_glyph_index(pass, glyph))
            << c.family << " " << type << " " << glyph;
        EXPECT_EQ(Sequence_factory::glyph_id(*symbol, type, glyph),
                  Sequence_factory::texture_font_glyph_id(font_hash, type, glyph, outline_pixels))
            << c.family << " " << type << " " << glyph;
        // From another glyph's id, not only from glyph 0's.
        EXPECT_EQ(pass, Sequence_factory::with_glyph_index(
                            Sequence_factory::with_glyph_index(pass, glyph), 0));
      }
    }
  }
}

TEST_F(Factory, markers_stamp_one_glyph_per_vertex_and_texts_one_at_the_centre)
{
  auto marker =
      Simple_marker_symbol::create(Simple_marker_symbol::Style::circle, 8, {255, 0, 0, 255});
  auto on_polygon = factory()->create(std::static_pointer_cast<Symbol>(marker), square(0, 0, 10), z,
                                      0, 7, {}, Line_connector_mode::as_symbol);
  ASSERT_TRUE(on_polygon);
  ASSERT_EQ(1u, on_polygon->size());
  auto points = on_polygon->find(sequence_type_point);
  ASSERT_TRUE(points);
  EXPECT_EQ(4 * vertices_per_glyph, points->vertices().vertex_count());
  EXPECT_EQ(7u, points->id());
  EXPECT_EQ(z, points->z_order());
  EXPECT_FALSE(points->scale_dependent());

  // A whole-text glyph (texture-font texts are one glyph a character).
  auto text = std::make_shared<Text_symbol>();
  text->set_text("Hi");
  text->set_font_info({"DejaVu Sans", 10, 16});
  auto label = factory()->create(std::static_pointer_cast<Symbol>(text), square(0, 0, 10), z, 0, 7,
                                 {}, Line_connector_mode::as_symbol);
  ASSERT_TRUE(label);
  auto texts = label->find(sequence_type_text);
  ASSERT_TRUE(texts);
  EXPECT_EQ(vertices_per_glyph, texts->vertices().vertex_count());

  // Envelopes carry no marker positions: nothing, not an empty group.
  auto envelope = std::make_shared<Geometry::Envelope>(0, 0, 10, 10);
  EXPECT_FALSE(factory()->create(std::static_pointer_cast<Symbol>(marker), envelope, z, 0, 7, {},
                                 Line_connector_mode::as_symbol));
  auto points_of = std::make_shared<Geometry::Multi_point>();
  points_of->add(1, 1);
  points_of->add(2, 2);
  auto on_points = factory()->create(std::static_pointer_cast<Symbol>(text), points_of, z, 0, 7, {},
                                     Line_connector_mode::as_symbol);
  ASSERT_TRUE(on_points);
  EXPECT_EQ(2 * vertices_per_glyph, on_points->find(sequence_type_text)->vertices().vertex_count());
}

TEST_F(Factory, lines_get_connectors_as_their_style_width_and_parts_say)
{
  using Style = Simple_line_symbol::Style;
  const auto path = polyline({{0, 0}, {10, 0}, {10, 10}});
  const auto segments = polyline({{0, 0}, {10, 0}});
  struct Case {
    const char* name;
    Style style;
    float width;
    std::shared_ptr<Geometry::Geometry> geometry;
    Line_connector_mode mode;
    bool connectors;
  } cases[] = {
      {"thin dash", Style::dash, 1.5f, path, Line_connector_mode::as_symbol, false},
      {"thin dash, selected", Style::dash, 1.5f, path, Line_connector_mode::always, true},
      {"wide dash", Style::dash, 2.0f, path, Line_connector_mode::as_symbol, true},
      {"thin solid", Style::solid, 0.5f, path, Line_connector_mode::as_symbol, true},
      {"single segment, selected", Style::solid, 3.0f, segments, Line_connector_mode::always,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto line = factory()->create_line_sequence(
        Simple_line_symbol::create({0, 0, 255, 255}, c.width, c.style), c.geometry, z, 1, c.mode);
    ASSERT_TRUE(line);
    EXPECT_EQ(c.connectors, line->scale_dependent()) << "connectors make a line scale dependent";
    EXPECT_FALSE(line->vertices().empty());
  }
  // A thin dashed line changes with the selection: it is marked for rebuilds.
  EXPECT_TRUE(factory()
                  ->create_line_sequence(Simple_line_symbol::create({0, 0, 0, 255}, 1, Style::dash),
                                         path, z, 1, Line_connector_mode::as_symbol)
                  ->selection_dependent());
  // Nothing to draw: a single point, a zero width.
  EXPECT_FALSE(
      factory()->create_line_sequence(Simple_line_symbol::create({0, 0, 0, 255}, 1, Style::solid),
                                      polyline({{1, 1}}), z, 1, Line_connector_mode::as_symbol));
  EXPECT_FALSE(
      factory()->create_line_sequence(Simple_line_symbol::create({0, 0, 0, 255}, 0, Style::solid),
                                      path, z, 1, Line_connector_mode::as_symbol));
}

TEST_F(Factory, a_line_from_points_is_the_line_its_polyline_makes)
{
  using Style = Simple_line_symbol::Style;
  // Lines with and without joins, one crossing the world's edge on a
  // wrapping map (its origin is wrapped into the world), and one with a
  // repeated point.
  const std::vector<Point_2D> segment{{0, 0}, {10, 5}}, bent{{0, 0}, {10, 0}, {10, 10}},
      across{{170, 1}, {190, 2}}, repeated{{0, 0}, {0, 0}, {10, 0}};
  struct Case {
    const char* name;
    Style style;
    float width;
    const std::vector<Point_2D>* points;
    Line_connector_mode mode;
    double world_width;
  } cases[] = {
      {"thin dash segment", Style::dash, 1.5f, &segment, Line_connector_mode::as_symbol, -1},
      {"thin dash path", Style::dash, 1.5f, &bent, Line_connector_mode::as_symbol, -1},
      {"thin dash path, selected", Style::dash, 1.5f, &bent, Line_connector_mode::always, -1},
      {"wide solid path", Style::solid, 3.0f, &bent, Line_connector_mode::as_symbol, -1},
      {"solid segment, selected", Style::solid, 3.0f, &segment, Line_connector_mode::always, -1},
      {"segment across the world's edge", Style::solid, 1.0f, &across,
       Line_connector_mode::as_symbol, 360},
      {"thin dash with a repeat", Style::dash, 1.0f, &repeated, Line_connector_mode::as_symbol, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto symbol = Simple_line_symbol::create({0, 0, 255, 255}, c.width, c.style);
    const auto made = buffer->create_sequence_factory(Sequence_factory_mode::all, c.world_width, 2);
    auto line = std::make_shared<Geometry::Polyline>();
    line->add_path(c.points->data(), int(c.points->size()), true);
    const auto want = made->create_line_sequence(symbol, line, z, 1, c.mode);
    const auto got = made->create_line_sequence(symbol, made->line_glyph(*symbol), c.points->data(),
                                                int(c.points->size()), z, 1, c.mode);
    ASSERT_TRUE(want);
    ASSERT_TRUE(got);
    EXPECT_EQ(want->vertices().words(), got->vertices().words());
    EXPECT_EQ(want->vertices().origin(), got->vertices().origin());
    EXPECT_EQ(want->scale_dependent(), got->scale_dependent());
    EXPECT_EQ(want->selection_dependent(), got->selection_dependent());
    EXPECT_EQ(want->z_order(), got->z_order());
  }
  // Nothing to draw: a single point, a zero width (which has no glyph).
  const Point_2D one(1, 1);
  const auto solid = Simple_line_symbol::create({0, 0, 0, 255}, 1, Style::solid);
  EXPECT_FALSE(factory()->create_line_sequence(solid, factory()->line_glyph(*solid), &one, 1, z, 1,
                                               Line_connector_mode::as_symbol));
  const auto none = Simple_line_symbol::create({0, 0, 0, 255}, 0, Style::solid);
  EXPECT_FALSE(factory()->line_glyph(*none));
  EXPECT_FALSE(factory()->create_line_sequence(none, nullptr, segment.data(), 2, z, 1,
                                               Line_connector_mode::as_symbol));
}

TEST_F(Factory, fills_draw_their_outline_one_sub_order_up_and_collapsed_ones_the_default_outline)
{
  auto fill = Simple_fill_symbol::create();
  fill->set_color({0, 128, 0, 255});
  fill->set_outline(
      Simple_line_symbol::create({0, 0, 0, 255}, 1, Simple_line_symbol::Style::solid));
  auto group = factory()->create(std::static_pointer_cast<Symbol>(fill), square(0, 0, 10), z, 0, 2,
                                 {}, Line_connector_mode::as_symbol);
  ASSERT_TRUE(group);
  ASSERT_EQ(2u, group->size());
  EXPECT_EQ(z, group->find(sequence_type_area)->z_order());
  EXPECT_EQ(z.tertiary + 1, group->find(sequence_type_line)->z_order().tertiary);

  // Lines only: the outline alone.
  auto lines = factory(Sequence_factory_mode::lines_only)
                   ->create(std::static_pointer_cast<Symbol>(fill), square(0, 0, 10), z, 0, 2, {},
                            Line_connector_mode::as_symbol);
  ASSERT_EQ(1u, lines->size());
  EXPECT_TRUE(lines->find(sequence_type_line));

  // A polygon without area and a null outline: the default outline.
  auto flat = std::make_shared<Geometry::Polygon>();
  flat->start_path(0, 0);
  flat->line_to(10, 0);
  flat->line_to(20, 0);
  fill->set_outline(Simple_line_symbol::create({0, 0, 0, 255}, 1, Simple_line_symbol::Style::null));
  auto collapsed = factory()->create(std::static_pointer_cast<Symbol>(fill), flat, z, 0, 2, {},
                                     Line_connector_mode::as_symbol);
  ASSERT_TRUE(collapsed);
  ASSERT_EQ(1u, collapsed->size());
  auto outline = collapsed->find(sequence_type_line);
  ASSERT_TRUE(outline);
  EXPECT_TRUE(outline->scale_dependent()) << "drawn with connectors";
  EXPECT_EQ(255, outline->base_alpha());
}

TEST_F(Factory, composites_band_their_members_and_mode_0_skips_markers)
{
  auto fill = Simple_fill_symbol::create();
  auto marker =
      Simple_marker_symbol::create(Simple_marker_symbol::Style::square, 6, {0, 0, 255, 255});
  auto composite = Composite_symbol::create();
  composite->add_symbol(fill);
  composite->add_symbol(marker);
  auto group = factory()->create(std::static_pointer_cast<Symbol>(composite), square(0, 0, 10), z,
                                 0, 9, {}, Line_connector_mode::as_symbol);
  ASSERT_TRUE(group);
  EXPECT_EQ(z.tertiary, group->find(sequence_type_area)->z_order().tertiary);
  EXPECT_EQ(z.tertiary + 64, group->find(sequence_type_point)->z_order().tertiary);

  auto none = factory(Sequence_factory_mode::lines_only)
                  ->create(std::static_pointer_cast<Symbol>(marker), square(0, 0, 10), z, 0, 9, {},
                           Line_connector_mode::as_symbol);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  try {
    factory()->create(std::shared_ptr<Symbol>(), square(0, 0, 1), z, 0, 9, {},
                      Line_connector_mode::as_symbol);
    FAIL();
  } catch (const Common::Internal_error_exception& e) {
    EXPECT_STREQ("Uknown symbol type", e.message());
  }
}

TEST_F(Factory, pictures_wait_behind_a_placeholder_and_tiny_ones_draw_an_empty_padded_image)
{
  auto waiting = std::make_shared<Picture_marker_symbol>();
  waiting->set_url("http://127.0.0.1:1/pin.png");
  auto point = std::make_shared<Geometry::Point>(1.0, 2.0);
  auto group = factory()->create(std::static_pointer_cast<Symbol>(waiting), point, z, 0, 1, {},
                                 Line_connector_mode::as_symbol);
  ASSERT_TRUE(group);
  ASSERT_EQ(1u, group->size());
  auto placeholder =
      std::dynamic_pointer_cast<Placeholder_sequence>(group->find(sequence_type_placeholder));
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(int(sequence_type_point), placeholder->represented_type());
  EXPECT_EQ(Sequence_factory::glyph_id(*waiting), placeholder->identifier());

  auto image = HAL::Image_ARGB_32::create(4, 4);
  image->fill(255, 0, 0, 255);
  auto tiny = std::make_shared<Picture_marker_symbol>(image);
  tiny->set_width(0.3f); // 0.4 px
  tiny->set_height(0.3f);
  auto drawn = factory()->create(std::static_pointer_cast<Symbol>(tiny), point, z, 0, 1, {},
                                 Line_connector_mode::as_symbol);
  ASSERT_TRUE(drawn && drawn->find(sequence_type_point));
  auto glyph = pipeline->textures_manager()->get_marker_glyph(
      Sequence_factory::glyph_id(*tiny), false,
      [](std::shared_ptr<Texture_glyph>&) -> std::shared_ptr<HAL::Image_ARGB_32> {
        return nullptr;
      },
      Textures_manager::storage_atlas);
  ASSERT_TRUE(glyph);
  // The picture adds nothing to the selection's padding: the same image at
  // its own 4 x 4 pixels gives a glyph 4 pixels wider and higher.
  auto natural = std::make_shared<Picture_marker_symbol>(image);
  natural->set_width(3); // 4 px
  natural->set_height(3);
  ASSERT_TRUE(factory()->create(std::static_pointer_cast<Symbol>(natural), point, z, 0, 1, {},
                                Line_connector_mode::as_symbol));
  auto full = pipeline->textures_manager()->get_marker_glyph(
      Sequence_factory::glyph_id(*natural), false,
      [](std::shared_ptr<Texture_glyph>&) -> std::shared_ptr<HAL::Image_ARGB_32> {
        return nullptr;
      },
      Textures_manager::storage_atlas);
  ASSERT_TRUE(full);
  EXPECT_EQ(4.0f, (full->bounds().right - full->bounds().left) -
                      (glyph->bounds().right - glyph->bounds().left));
  EXPECT_EQ(4.0f, (full->bounds().top - full->bounds().bottom) -
                      (glyph->bounds().top - glyph->bounds().bottom));
}

namespace {

std::size_t opaque_pixels(const HAL::Image_ARGB_32& image)
{
  std::vector<std::uint32_t> pixels(std::size_t(image.width()) * std::size_t(image.height()));
  if (!image.copy_pixel_data(pixels.data(), int(pixels.size() * 4)))
    return 0;
  return std::size_t(
      std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; }));
}

std::vector<Multi_sequence::Member> members(const Multi_sequence& group)
{
  std::vector<Multi_sequence::Member> all;
  group.for_each([&](const Multi_sequence::Member& m) { all.push_back(m); });
  return all;
}

} // namespace

// A composite nested in another draws its layers in the order they draw in
// on their own, all of them under the members after it: it takes a band for
// each of its layers. The buffer orders sequences of equal keys by their
// addresses, so a key shared by a nested layer and the next member would
// leave which of the two overlapping fills shows to chance.
TEST_F(Factory, a_nested_composite_keeps_its_layers_order_under_the_members_after_it)
{
  // Fills told apart by their alpha, one area sequence each.
  const auto fill = [](std::uint8_t alpha) -> std::shared_ptr<Symbol> {
    auto f = Simple_fill_symbol::create();
    f->set_color({0, 0, 255, alpha});
    f->set_outline(nullptr);
    return f;
  };
  using Symbols = std::vector<std::shared_ptr<Symbol>>;
  const auto composite = [](const Symbols& symbols) -> std::shared_ptr<Symbol> {
    auto c = Composite_symbol::create();
    for (const auto& s : symbols)
      c->add_symbol(s);
    return c;
  };
  // Each nested symbol beside the same layers in one composite (an empty
  // composite takes a band of its own either way).
  const struct {
    const char* what;
    std::shared_ptr<Symbol> nested;
    Symbols side_by_side;
  } cases[] = {
      {"[[1 2] 3]",
       composite({composite({fill(1), fill(2)}), fill(3)}),
       {fill(1), fill(2), fill(3)}},
      {"[[1 [2 3]] 4]",
       composite({composite({fill(1), composite({fill(2), fill(3)})}), fill(4)}),
       {fill(1), fill(2), fill(3), fill(4)}},
      {"[[1 2] [3 4]]",
       composite({composite({fill(1), fill(2)}), composite({fill(3), fill(4)})}),
       {fill(1), fill(2), fill(3), fill(4)}},
      {"[1 [] [2 3] 4]",
       composite({fill(1), composite({}), composite({fill(2), fill(3)}), fill(4)}),
       {fill(1), composite({}), fill(2), fill(3), fill(4)}},
  };
  const auto drawing_order = [&](const std::shared_ptr<Symbol>& symbol) {
    auto drawn = members(
        *factory()->create(symbol, square(0, 0, 10), z, 0, 9, {}, Line_connector_mode::as_symbol));
    std::sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) {
      return Draw_order_list::less(a->z_order(), a.get(), b->z_order(), b.get());
    });
    return drawn;
  };
  for (const auto& c : cases) {
    const auto drawn = drawing_order(c.nested);
    std::vector<int> alphas;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      alphas.push_back(drawn[i]->base_alpha());
      if (i > 0) {
        EXPECT_TRUE(drawn[i - 1]->z_order() < drawn[i]->z_order())
            << c.what << ": layer " << i << " is placed by its key, not its address";
      }
    }
    const std::vector<int> in_order = {1, 2, 3, 4};
    EXPECT_EQ(std::vector<int>(in_order.begin(), in_order.begin() + long(alphas.size())), alphas)
        << c.what;
    ASSERT_GE(alphas.size(), 3u) << c.what;
    const auto flat = drawing_order(composite(c.side_by_side));
    ASSERT_EQ(flat.size(), drawn.size()) << c.what;
    for (std::size_t i = 0; i < drawn.size(); ++i)
      EXPECT_EQ(flat[i]->z_order(), drawn[i]->z_order()) << c.what << " layer " << i;
  }
}

TEST_F(Factory, texture_font_texts_draw_every_halo_glyph_before_any_text_glyph)
{
  Cim_rasterizer::Text_info info;
  info.outline_width = 1;
  info.outline_color = {255, 255, 255, 200};
  info.color = {0, 0, 0, 255};
  auto text = Texture_font_symbol::create("Map", {"DejaVu Sans", 12, 16}, info);
  auto group = factory()->create(std::static_pointer_cast<Symbol>(text),
                                 std::make_shared<Geometry::Point>(0.0, 0.0), z, 0, 1, {},
                                 Line_connector_mode::as_symbol);
  ASSERT_TRUE(group);
  ASSERT_GE(group->size(), 2u);
  std::vector<int> alphas;
  int vertices = 0;
  group->for_each([&](const Multi_sequence::Member& m) {
    EXPECT_EQ(sequence_type_text, m->type());
    alphas.push_back(m->base_alpha());
    vertices += m->vertices().vertex_count();
  });
  EXPECT_EQ(200, alphas.front());
  EXPECT_EQ(255, alphas.back());
  EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end())) << "no halo after text";
  EXPECT_EQ(2 * 3 * vertices_per_glyph, vertices) << "three glyphs, two passes";
  // The buffer draws by z-order and, among equal keys, by address: the
  // halo must sit below the text by its key, or a text drawn first is
  // covered by its own halo.
  const auto drawn = members(*group);
  for (const auto& halo : drawn)
    for (const auto& glyphs : drawn)
      if (halo->base_alpha() == 200 && glyphs->base_alpha() == 255) {
        EXPECT_TRUE(halo->z_order() < glyphs->z_order()) << "the halo's key is below the text's";
        EXPECT_TRUE(
            Draw_order_list::less(halo->z_order(), halo.get(), glyphs->z_order(), glyphs.get()));
        EXPECT_FALSE(
            Draw_order_list::less(glyphs->z_order(), glyphs.get(), halo->z_order(), halo.get()));
        EXPECT_EQ(z.primary, glyphs->z_order().primary) << "the graphic's draw order stays";
        EXPECT_EQ(z.secondary, glyphs->z_order().secondary);
      }

  // Without a visible halo colour there is one pass.
  info.outline_color.a = 0;
  auto plain = Texture_font_symbol::create("Map", {"DejaVu Sans", 12, 16}, info);
  auto single = factory()->create(std::static_pointer_cast<Symbol>(plain),
                                  std::make_shared<Geometry::Point>(0.0, 0.0), z, 0, 1, {},
                                  Line_connector_mode::as_symbol);
  int plain_vertices = 0;
  single->for_each(
      [&](const Multi_sequence::Member& m) { plain_vertices += m->vertices().vertex_count(); });
  EXPECT_EQ(3 * vertices_per_glyph, plain_vertices);
}

TEST(Factory_halo_images, markers_and_texts_store_a_halo_image_only_when_they_ask_for_one)
{
  auto picture = HAL::Image_ARGB_32::create(6, 6);
  picture->fill(0, 0, 255, 255);
  struct Case {
    const char* what;
    std::function<std::shared_ptr<Marker_symbol>()> make;
  };
  const Case cases[] = {
      {"simple marker",
       [] {
         return Simple_marker_symbol::create(Simple_marker_symbol::Style::square, 8,
                                             {255, 0, 0, 255});
       }},
      {"picture marker", [&] { return std::make_shared<Picture_marker_symbol>(picture); }},
      {"text",
       [] {
         auto t = std::make_shared<Text_symbol>();
         t->set_text("Halo");
         return std::static_pointer_cast<Marker_symbol>(t);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t pixels[2] = {0, 0};
    for (bool halo : {false, true}) {
      // A store of its own, so the glyph's mosaic holds only this glyph.
      auto pipeline = Vector_pipeline::create();
      auto buffer = Graphic_buffer::create(pipeline, Graphic_buffer::buffer_no_index);
      auto symbol = c.make();
      EXPECT_TRUE(symbol->halo_image()) << "on by default";
      symbol->set_halo_image(halo);
      const auto copy = std::dynamic_pointer_cast<Marker_symbol>(symbol->clone());
      ASSERT_TRUE(copy);
      EXPECT_EQ(halo, copy->halo_image()) << "copies keep the flag";
      auto group = buffer->create_sequence_factory(Sequence_factory_mode::all, -1.0, 1.0)
                       ->create(std::static_pointer_cast<Symbol>(symbol),
                                std::make_shared<Geometry::Point>(0.0, 0.0), {}, 0, 1, {},
                                Line_connector_mode::as_symbol);
      ASSERT_TRUE(group && !group->empty());
      const auto mosaic = members(*group).front()->texture_mosaic();
      ASSERT_TRUE(mosaic);
      ASSERT_EQ(1u, mosaic->glyph_count());
      pixels[halo] = opaque_pixels(*mosaic->image());
      if (mosaic->halo_area()) {
        EXPECT_EQ(halo ? 2u : 1u, mosaic->pending_updates().size())
            << "the glyph, and its halo when asked";
      }
    }
    EXPECT_GT(pixels[0], 0u);
    EXPECT_GT(pixels[1], pixels[0]) << "the halo image is drawn only when asked for";
  }
}

TEST_F(Factory,
       texture_font_texts_give_every_position_the_same_glyph_quads_whether_glyphs_are_new_or_stored)
{
  // A repeated letter, a halo pass and two positions: the glyphs are made
  // during the first build and found in the second.
  Cim_rasterizer::Text_info info;
  info.outline_width = 1;
  info.outline_color = {255, 255, 255, 200};
  info.color = {0, 0, 0, 255};
  auto text = Texture_font_symbol::create("Mama", {"DejaVu Sans", 12, 16}, info);
  auto two_places = std::make_shared<Geometry::Multi_point>();
  two_places->add(0.0, 0.0);
  two_places->add(50.0, 20.0);
  const auto build = [&] {
    auto group = factory()->create(std::static_pointer_cast<Symbol>(text), two_places, z, 0, 1, {},
                                   Line_connector_mode::as_symbol);
    return group ? members(*group) : std::vector<Multi_sequence::Member>{};
  };
  const auto made = build(), stored = build();
  // Halo and text at the first position, then at the second.
  ASSERT_EQ(4u, made.size());
  ASSERT_EQ(made.size(), stored.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(made[i]->vertices().words(), stored[i]->vertices().words());
    EXPECT_EQ(made[i]->texture_mosaic(), stored[i]->texture_mosaic());
    EXPECT_EQ(4 * vertices_per_glyph, made[i]->vertices().vertex_count()) << "four glyphs a pass";
  }
  EXPECT_EQ(200, made[0]->base_alpha());
  EXPECT_EQ(255, made[1]->base_alpha());
  // The second position repeats the first's quads (screen offsets and
  // texture corners: words 2 to 5 of each vertex) at its own map point.
  for (std::size_t pass = 0; pass < 2; ++pass) {
    const auto& first = made[pass]->vertices().words();
    const auto& second = made[pass + 2]->vertices().words();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t v = 0; v < first.size(); v += Sequence_vertex_list::vertex_size_in_uints)
      for (std::size_t w = 2; w < 6; ++w)
        ASSERT_EQ(first[v + w], second[v + w])
            << "pass " << pass << " vertex " << v / 8 << " word " << w;
  }
  // The repeated letter's quads cut the same glyph from the texture.
  const auto& words = made[1]->vertices().words();
  const std::size_t quad = 6 * Sequence_vertex_list::vertex_size_in_uints;
  for (std::size_t w = 4; w < 6; ++w)
    EXPECT_EQ(words[1 * quad + w], words[3 * quad + w]);
}

// Texts shorter and longer than the glyphs a build keeps in place, with and
// without a halo, at two positions: every quad cuts from the texture the
// glyph its letter cuts when it is a text of its own.
TEST_F(Factory, texture_font_texts_of_any_length_cut_each_letters_own_glyph)
{
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  struct Case {
    std::size_t length;
    bool halo;
  };
  const Case cases[] = {{1, false}, {23, false}, {24, false}, {25, false}, {12, true},
                        {13, true}, {24, true},  {40, true},  {62, false}};
  const std::size_t vertex = Sequence_vertex_list::vertex_size_in_uints;
  const std::size_t quad = vertices_per_glyph * vertex;
  auto two_places = std::make_shared<Geometry::Multi_point>();
  two_places->add(0.0, 0.0);
  two_places->add(50.0, 20.0);
  for (const Case& c : cases) {
    Cim_rasterizer::Text_info info;
    info.color = {0, 0, 0, 255};
    if (c.halo) {
      info.outline_width = 1;
      info.outline_color = {255, 255, 255, 200};
    }
    const std::size_t passes = c.halo ? 2 : 1;
    const auto build = [&](const std::string& text,
                           const std::shared_ptr<Geometry::Geometry>& where) {
      auto symbol = Texture_font_symbol::create(text, {"DejaVu Sans", 12, 16}, info);
      auto group = factory()->create(std::static_pointer_cast<Symbol>(symbol), where, z, 0, 1, {},
                                     Line_connector_mode::as_symbol);
      return group ? members(*group) : std::vector<Multi_sequence::Member>{};
    };
    const std::string text = letters.substr(0, c.length);
    // Every quad in drawing order: each position's passes, each pass's letters.
    std::vector<std::uint32_t> drawn;
    for (const auto& member : build(text, two_places))
      drawn.insert(drawn.end(), member->vertices().words().begin(),
                   member->vertices().words().end());
    ASSERT_EQ(2 * passes * c.length * quad, drawn.size()) << c.length << " " << c.halo;
    std::vector<std::vector<std::uint32_t>> own; // each letter's halo, then text quad
    for (std::size_t i = 0; i < c.length; ++i) {
      std::vector<std::uint32_t> words;
      for (const auto& member :
           build(text.substr(i, 1), std::make_shared<Geometry::Point>(0.0, 0.0)))
        words.insert(words.end(), member->vertices().words().begin(),
                     member->vertices().words().end());
      ASSERT_EQ(passes * quad, words.size());
      own.push_back(words);
    }
    std::size_t at = 0;
    for (int position = 0; position < 2; ++position)
      for (std::size_t pass = 0; pass < passes; ++pass)
        for (std::size_t i = 0; i < c.length; ++i, at += quad)
          for (std::size_t w = 0; w < quad; w += vertex)
            for (std::size_t uv = 4; uv < 6; ++uv)
              EXPECT_EQ(own[i][pass * quad + w + uv], drawn[at + w + uv])
                  << "length " << c.length << " halo " << c.halo << " position " << position
                  << " pass " << pass << " letter " << i;
  }
}

// Short one-line texts are laid out in place, others into runs: a text
// whose trimming drops only empty lines at its ends takes the runs with
// the very same line, so the two must agree on every vertex and extent.
TEST_F(Factory, texture_font_texts_laid_out_in_place_draw_what_their_runs_draw)
{
  using T = Cim_rasterizer::Text_info;
  auto two_places = std::make_shared<Geometry::Multi_point>();
  two_places->add(0.0, 0.0);
  two_places->add(50.5, -20.25);
  const struct {
    std::string text;
    T::Horizontal_alignment horizontal;
    T::Vertical_alignment vertical;
    float halo, angle, offset_x;
    bool box;
  } cases[] = {
      {"N0", T::left, T::baseline, 0, 0, 0, false},
      {"N9999", T::center, T::middle, 0, 0, 0, false},
      {"N4711", T::right, T::top, 1.5f, 0, 3.25f, false},
      {"Quay 7", T::center, T::bottom, 1, 12, 0, true},
      {"  spaced  ", T::justify, T::middle, 0.5f, 0, -2, false},
      {"\x01x\x02y", T::left, T::top, 0, 90, 0, true},
      {std::string(32, 'W'), T::right, T::baseline, 2, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const auto build = [&](int trim) {
      Cim_rasterizer::Text_info info;
      info.color = {10, 20, 30, 255};
      info.horizontal_alignment = c.horizontal;
      info.vertical_alignment = c.vertical;
      if (c.halo > 0) {
        info.outline_width = c.halo;
        info.outline_color = {250, 250, 250, 200};
      }
      auto symbol = Texture_font_symbol::create(c.text, {"DejaVu Sans", 11, 16}, info);
      symbol->set_trim_flags(trim);
      symbol->set_angle(c.angle);
      symbol->set_offset(c.offset_x, 1.5f);
      if (c.box)
        symbol->set_background_color({255, 255, 0, 180});
      const auto group = factory()->create(std::static_pointer_cast<Symbol>(symbol), two_places, z,
                                           7.5f, 3, {1.0, 2.0}, Line_connector_mode::as_symbol);
      return std::make_pair(symbol,
                            group ? members(*group) : std::vector<Multi_sequence::Member>{});
    };
    const auto in_place = build(0);
    // 1 | 2: empty lines at the start and end go, which a one-line text has none of.
    const auto by_runs = build(3);
    ASSERT_EQ(by_runs.second.size(), in_place.second.size());
    ASSERT_FALSE(in_place.second.empty());
    for (std::size_t i = 0; i < in_place.second.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& got = in_place.second[i];
      const auto& want = by_runs.second[i];
      EXPECT_EQ(want->type(), got->type());
      EXPECT_EQ(want->vertices().words(), got->vertices().words());
      EXPECT_EQ(want->vertices().indices(), got->vertices().indices());
      EXPECT_TRUE(want->z_order() == got->z_order());
      EXPECT_EQ(want->texture_mosaic(), got->texture_mosaic());
    }
    // The extent the layout handed over is the one measuring gives.
    const auto got = in_place.first->get_inflate_envelope();
    const auto want = by_runs.first->get_inflate_envelope();
    EXPECT_EQ(want.xmin, got.xmin);
    EXPECT_EQ(want.ymin, got.ymin);
    EXPECT_EQ(want.xmax, got.xmax);
    EXPECT_EQ(want.ymax, got.ymax);
  }
}

// A text of several lines goes into runs, and each line sits where the
// text's own alignment puts it. Moving the whole block by its width cannot
// stand in for that: between left and right (or centre) alignment the lines
// of unequal width must move by different amounts.
TEST_F(Factory, texture_font_texts_of_unequal_lines_take_their_own_alignment)
{
  using T = Cim_rasterizer::Text_info;
  auto place = std::make_shared<Geometry::Multi_point>();
  place->add(0.0, 0.0);
  // Each vertex's x on screen, in build order: its place plus its offset.
  const auto xs_of = [&](T::Horizontal_alignment horizontal, int trim) {
    Cim_rasterizer::Text_info info;
    info.color = {10, 20, 30, 255};
    info.horizontal_alignment = horizontal;
    info.vertical_alignment = T::middle;
    auto symbol = Texture_font_symbol::create("WWWWWW\ni\nMM", {"DejaVu Sans", 11, 16}, info);
    symbol->set_trim_flags(trim);
    const auto group = factory()->create(std::static_pointer_cast<Symbol>(symbol), place, z, 7.5f,
                                         3, {1.0, 2.0}, Line_connector_mode::as_symbol);
    std::vector<float> xs;
    if (group)
      for (const auto& member : members(*group)) {
        const auto& words = member->vertices().words();
        for (std::size_t w = 0; w + 8 <= words.size(); w += 8) {
          float place_x = 0, offset_x = 0;
          std::memcpy(&place_x, &words[w], 4);
          std::memcpy(&offset_x, &words[w + 2], 4);
          xs.push_back(place_x + offset_x);
        }
      }
    return xs;
  };
  for (int trim : {0, 3}) {
    SCOPED_TRACE(trim);
    const std::vector<float> left = xs_of(T::left, trim);
    ASSERT_FALSE(left.empty());
    for (T::Horizontal_alignment other : {T::center, T::right}) {
      SCOPED_TRACE(int(other));
      const std::vector<float> moved = xs_of(other, trim);
      ASSERT_EQ(moved.size(), left.size());
      float least = moved[0] - left[0], most = least;
      for (std::size_t i = 1; i < left.size(); ++i) {
        least = std::min(least, moved[i] - left[i]);
        most = std::max(most, moved[i] - left[i]);
      }
      // "i" against "WWWWWW" at 11 points: several pixels apart, where a
      // block moved whole keeps every difference within a rounding.
      EXPECT_GT(most - least, 4.0f);
    }
  }
}

// The build measures a text once and its extent takes that box: the
// extent after any build is the one measuring gives, to the bit, whatever
// the text, font, offset, turn, alignment, halo, box or direction.
TEST_F(Factory, a_built_texts_extent_is_the_measured_one)
{
  using T = Cim_rasterizer::Text_info;
  const struct {
    std::string text;
    std::string family;
    float size;
    T::Horizontal_alignment horizontal;
    T::Vertical_alignment vertical;
    float halo;
    std::uint8_t halo_alpha;
    float angle, offset_x, offset_y;
    bool box, right_to_left;
  } cases[] = {
      {"N0", "DejaVu Sans", 10, T::center, T::middle, 0, 0, 0, 0, 0, false, false},
      {"N9999", "DejaVu Sans", 10, T::left, T::top, 1.5f, 255, 0, 3.5f, -2.25f, false, false},
      {"Quay 7", "DejaVu Serif", 14, T::right, T::baseline, 2, 0, -0.0f, -0.0f, 0, true, false},
      {"Harbour", "DejaVu Sans", 8, T::justify, T::bottom, 1, 120, 33, 1e5f, -4, false, false},
      {"  ", "DejaVu Sans", 12, T::center, T::middle, 0, 0, 90, 0, 0, true, false},
      {"", "DejaVu Sans", 12, T::center, T::middle, 1, 255, 0, 2, 2, true, false},
      {"Z\xc3\xbcrich", "DejaVu Sans", 11, T::left, T::middle, 1, 255, 0, 0, 1, false, false},
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 3", "DejaVu Sans", 11, T::right, T::top, 0, 0, 0, -1, 0,
       false, true},
      {"two\nlines", "DejaVu Sans", 9, T::center, T::middle, 0, 0, 0, 0, 0, false, false},
      {"ends a line\n", "DejaVu Sans", 9, T::left, T::bottom, 1, 255, 0, 0, 0, false, false},
      {std::string(40, 'W'), "DejaVu Sans", 6, T::left, T::baseline, 0, 0, 1e-30f, 0, 0, false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" at " + std::to_string(c.angle));
    Cim_rasterizer::Text_info info;
    info.color = {10, 20, 30, 255};
    info.horizontal_alignment = c.horizontal;
    info.vertical_alignment = c.vertical;
    info.outline_width = c.halo;
    info.outline_color = {250, 250, 250, c.halo_alpha};
    info.right_to_left = c.right_to_left;
    auto symbol = Texture_font_symbol::create(c.text, {c.family, c.size, 16}, info);
    symbol->set_angle(c.angle);
    symbol->set_offset(c.offset_x, c.offset_y);
    if (c.box)
      symbol->set_background_color({255, 255, 0, 180});
    // Measured before anything is built.
    const auto want = symbol->clone()->get_inflate_envelope();
    for (int build = 0; build < 2; ++build) {
      SCOPED_TRACE(build == 0 ? "first build" : "built again");
      const auto group = factory()->create(std::static_pointer_cast<Symbol>(symbol),
                                           std::make_shared<Geometry::Point>(4.0, -6.0), z, 0, 2,
                                           {}, Line_connector_mode::as_symbol);
      ASSERT_TRUE(group);
      const auto got = symbol->get_inflate_envelope();
      const double a[4] = {want.xmin, want.ymin, want.xmax, want.ymax};
      const double b[4] = {got.xmin, got.ymin, got.xmax, got.ymax};
      EXPECT_EQ(0, std::memcmp(a, b, sizeof a))
          << got.xmin << " " << got.ymin << " " << got.xmax << " " << got.ymax << " against "
          << want.xmin << " " << want.ymin << " " << want.xmax << " " << want.ymax;
    }
  }
}

TEST_F(Factory, texture_font_texts_move_by_their_offset_along_each_axis)
{
  // Offsets of whole pixels, so that the rounded runs move by them exactly:
  // every glyph's screen corner moves by the offset, x by x and y by y, and
  // nothing else of a vertex changes, in every pass.
  const struct {
    float x_pixels, y_pixels;
    bool halo;
  } cases[] = {
      {4, 0, false}, {0, -8, false}, {4, -8, false}, {-6, 2, true}, {3, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x_pixels) + ", " + std::to_string(c.y_pixels) +
                 (c.halo ? " with a halo" : ""));
    const auto build = [&](float x_points, float y_points) {
      Cim_rasterizer::Text_info info;
      info.color = {10, 20, 30, 255};
      info.horizontal_alignment = Cim_rasterizer::Text_info::center;
      info.vertical_alignment = Cim_rasterizer::Text_info::middle;
      if (c.halo) {
        info.outline_width = 1;
        info.outline_color = {250, 250, 250, 200};
      }
      auto symbol = Texture_font_symbol::create("Oslo", {"DejaVu Sans", 11, 16}, info);
      symbol->set_offset(x_points, y_points);
      const auto group = factory()->create(std::static_pointer_cast<Symbol>(symbol),
                                           std::make_shared<Geometry::Point>(12.0, -3.0), z, 0, 5,
                                           {}, Line_connector_mode::as_symbol);
      return group ? members(*group) : std::vector<Multi_sequence::Member>{};
    };
    const auto still = build(0, 0);
    const auto moved = build(Symbol::pixels_to_device_points(c.x_pixels),
                             Symbol::pixels_to_device_points(c.y_pixels));
    ASSERT_FALSE(still.empty());
    ASSERT_EQ(still.size(), moved.size());
    for (std::size_t m = 0; m < still.size(); ++m) {
      const Sequence_vertex_list& a = still[m]->vertices();
      const Sequence_vertex_list& b = moved[m]->vertices();
      ASSERT_EQ(a.vertex_count(), b.vertex_count());
      ASSERT_GT(a.vertex_count(), 0);
      EXPECT_EQ(a.indices(), b.indices());
      for (int v = 0; v < a.vertex_count(); ++v) {
        SCOPED_TRACE("sequence " + std::to_string(m) + ", vertex " + std::to_string(v));
        EXPECT_NEAR(a.get_float(v, 2) + c.x_pixels, b.get_float(v, 2), 1e-3);
        EXPECT_NEAR(a.get_float(v, 3) + c.y_pixels, b.get_float(v, 3), 1e-3);
        for (const int word : {0, 1, 4, 5, 6, 7})
          EXPECT_EQ(a.words()[std::size_t(v) * 8 + std::size_t(word)],
                    b.words()[std::size_t(v) * 8 + std::size_t(word)])
              << "word " << word;
      }
    }
  }
}

TEST_F(Factory, texture_font_texts_lay_their_background_box_under_the_glyphs)
{
  Cim_rasterizer::Text_info info;
  info.color = {0, 0, 0, 255};
  auto text = Texture_font_symbol::create("Map", {"DejaVu Sans", 12, 16}, info);
  auto two_places = std::make_shared<Geometry::Multi_point>();
  two_places->add(0.0, 0.0);
  two_places->add(50.0, 20.0);
  auto bare = factory()->create(std::static_pointer_cast<Symbol>(text), two_places, z, 0, 1, {},
                                Line_connector_mode::as_symbol);
  ASSERT_TRUE(bare);
  const std::size_t glyph_sequences = bare->size();

  text->set_background_color({255, 255, 0, 180});
  auto boxed = factory()->create(std::static_pointer_cast<Symbol>(text), two_places, z, 0, 1, {},
                                 Line_connector_mode::as_symbol);
  ASSERT_TRUE(boxed);
  ASSERT_EQ(glyph_sequences + 1, boxed->size());
  const auto drawn = members(*boxed);
  const auto box = drawn.front();
  const auto solid =
      pipeline->textures_manager()->get_fill_glyph(int(Simple_fill_symbol::Style::solid));
  ASSERT_TRUE(solid);
  EXPECT_EQ(sequence_type_text, box->type());
  EXPECT_EQ(solid->mosaic(), box->texture_mosaic());
  EXPECT_EQ(180, box->base_alpha());
  for (std::size_t m = 1; m < drawn.size(); ++m)
    EXPECT_TRUE(box->z_order() < drawn[m]->z_order()) << "the box's key is below the glyphs'";
  ASSERT_EQ(2 * vertices_per_glyph, box->vertices().vertex_count()) << "one box per place";

  // Each box holds every glyph drawn at its place: the glyph quads less
  // the padding round each glyph image and the 2 pixels the atlas adds.
  const double padding = Vector_pipeline::selection_size_in_pixels() + 1 + 2;
  const auto& v = box->vertices();
  double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
  for (int i = 0; i < vertices_per_glyph; ++i) {
    left = std::min(left, v.get_vertex_xy(i).x);
    right = std::max(right, v.get_vertex_xy(i).x);
    bottom = std::min(bottom, v.get_vertex_xy(i).y);
    top = std::max(top, v.get_vertex_xy(i).y);
  }
  int checked = 0;
  for (std::size_t m = 1; m < drawn.size(); ++m) {
    const auto& g = drawn[m]->vertices();
    for (int first = 0; first + vertices_per_glyph <= g.vertex_count();
         first += vertices_per_glyph) {
      if (g.get_float(first, 0) != v.get_float(0, 0) || g.get_float(first, 1) != v.get_float(0, 1))
        continue; // a glyph of the other place
      double l = 1e9, r = -1e9, b = 1e9, t = -1e9;
      for (int i = first; i < first + vertices_per_glyph; ++i) {
        l = std::min(l, g.get_vertex_xy(i).x);
        r = std::max(r, g.get_vertex_xy(i).x);
        b = std::min(b, g.get_vertex_xy(i).y);
        t = std::max(t, g.get_vertex_xy(i).y);
      }
      EXPECT_LE(left, l + padding);
      EXPECT_GE(right, r - padding);
      EXPECT_LE(bottom, b + padding);
      EXPECT_GE(top, t - padding);
      ++checked;
    }
  }
  EXPECT_EQ(3, checked) << "the three glyphs of the first place";
}

// A text's group, its sequences (box, halo, glyphs) and their quads at the
// first place are made in one block of the shared pool, the room found
// through the sequences' vertex arrays; at further places the quads that
// no longer fit grow out of it, and every quad is still there.
TEST_F(Factory, a_texts_group_sequences_and_quads_share_one_block)
{
  const auto text = [](const std::string& letters, bool halo, bool box) {
    Cim_rasterizer::Text_info info;
    info.color = {20, 40, 60, 255};
    if (halo) {
      info.outline_width = 1.5f;
      info.outline_color = {250, 240, 230, 200};
    }
    auto symbol = Texture_font_symbol::create(letters, {"DejaVu Sans", 11, 16}, info);
    if (box)
      symbol->set_background_color({255, 255, 0, 180});
    return std::static_pointer_cast<Symbol>(symbol);
  };
  auto two_places = std::make_shared<Geometry::Multi_point>();
  two_places->add(0.0, 0.0);
  two_places->add(50.0, 20.0);
  const struct Case {
    const char* what;
    std::shared_ptr<Symbol> symbol;
    Graphic_buffer::Buffer_type indices;
    std::size_t sequences;
  } cases[] = {
      {"a short label", text("N12", false, false), Graphic_buffer::buffer_no_index, 1},
      {"indexed", text("N1234", false, false), Graphic_buffer::buffer_index_32, 1},
      {"with a halo", text("Quay 7", true, false), Graphic_buffer::buffer_index_32, 2},
      {"with a halo, unindexed", text("Quay 7", true, false), Graphic_buffer::buffer_no_index, 2},
      {"boxed, with a halo", text("Oslo", true, true), Graphic_buffer::buffer_index_16, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto own_buffer = Graphic_buffer::create(pipeline, c.indices);
    auto made = own_buffer->create_sequence_factory(Sequence_factory_mode::all, -1.0, 1.0);
    const auto group = made->create(c.symbol, std::make_shared<Geometry::Point>(3.0, 4.0), z, 0, 1,
                                    {}, Line_connector_mode::as_symbol);
    ASSERT_TRUE(group);
    ASSERT_EQ(c.sequences, group->size());
    const Shared_room* room = group->members().front()->vertices().words().get_allocator().room();
    ASSERT_TRUE(room);
    // Under AddressSanitizer each object has a heap block of its own.
    const bool cut = Common::Shared_block_pool::pooled();
    EXPECT_EQ(cut, room->holds(group.get()));
    for (const auto& m : group->members()) {
      EXPECT_EQ(cut, room->holds(m.get()));
      EXPECT_EQ(cut, room->holds(m->vertices().words().data()));
      if (own_buffer->use_index_buffer()) {
        EXPECT_EQ(cut, room->holds(m->vertices().indices().data()));
      }
    }

    // At two places: the quads of both, where the room had space or not.
    const auto twice =
        made->create(c.symbol, two_places, z, 0, 1, {}, Line_connector_mode::as_symbol);
    ASSERT_TRUE(twice);
    int once_vertices = 0, twice_vertices = 0;
    group->for_each(
        [&](const Multi_sequence::Member& m) { once_vertices += m->vertices().vertex_count(); });
    twice->for_each([&](const Multi_sequence::Member& m) {
      twice_vertices += m->vertices().vertex_count();
      EXPECT_EQ(m->vertices().index_count(),
                own_buffer->use_index_buffer() ? m->vertices().vertex_count() / 4 * 6 : 0);
    });
    EXPECT_EQ(2 * once_vertices, twice_vertices);
  }
}

// Every sequence of a text (box, halo, glyphs) turns with the map or stays
// upright on screen as its symbol's alignment says, uses indices as its
// buffer does and keeps the nearest sampling of its unturned quads; the
// glyphs of a pass at one place fill the room made for them exactly.
TEST_F(Factory, a_texts_sequences_take_their_alignment_and_index_use_from_the_start)
{
  auto place = std::make_shared<Geometry::Point>(3.0, 4.0);
  const struct Case {
    const char* what;
    Marker_symbol::Marker_angle_alignment alignment;
    Graphic_buffer::Buffer_type indices;
    float angle;
  } cases[] = {
      {"upright on screen", Marker_symbol::Marker_angle_alignment::screen,
       Graphic_buffer::buffer_no_index, 0},
      {"upright on screen, indexed", Marker_symbol::Marker_angle_alignment::screen,
       Graphic_buffer::buffer_index_32, 0},
      {"with the map", Marker_symbol::Marker_angle_alignment::map, Graphic_buffer::buffer_index_16,
       0},
      {"with the map, unindexed, turned", Marker_symbol::Marker_angle_alignment::map,
       Graphic_buffer::buffer_no_index, 30},
      {"upright on screen, turned", Marker_symbol::Marker_angle_alignment::screen,
       Graphic_buffer::buffer_index_32, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cim_rasterizer::Text_info info;
    info.color = {20, 40, 60, 255};
    info.outline_width = 1.5f;
    info.outline_color = {250, 240, 230, 200};
    auto symbol = Texture_font_symbol::create("Bergen", {"DejaVu Sans", 11, 16}, info);
    symbol->set_background_color({255, 255, 0, 180});
    symbol->set_alignment(c.alignment);
    symbol->set_angle(c.angle);
    auto own_buffer = Graphic_buffer::create(pipeline, c.indices);
    const auto group = own_buffer->create_sequence_factory(Sequence_factory_mode::all, -1.0, 1.0)
                           ->create(std::static_pointer_cast<Symbol>(symbol), place, z, 0, 1, {},
                                    Line_connector_mode::as_symbol);
    ASSERT_TRUE(group);
    ASSERT_EQ(3u, group->size()) << "box, halo and glyphs";
    const bool with_map = c.alignment == Marker_symbol::Marker_angle_alignment::map;
    for (std::size_t m = 0; m < group->size(); ++m) {
      SCOPED_TRACE(m);
      const auto& sequence = *group->members()[m];
      EXPECT_EQ(with_map ? 1 : 0, sequence.orientation_mode());
      EXPECT_EQ(0.0f, sequence.orientation());
      EXPECT_EQ(own_buffer->use_index_buffer(), sequence.use_index_buffer());
      EXPECT_EQ(!with_map && c.angle == 0, sequence.nearest_optimizable());
      const auto& words = sequence.vertices().words();
      if (m > 0) {
        EXPECT_EQ(std::size_t(6) * (own_buffer->use_index_buffer() ? 4 : 6) *
                      Sequence_vertex_list::vertex_size_in_uints,
                  words.size())
            << "six letters";
        EXPECT_EQ(words.size(), words.capacity());
      }
    }
  }
}

// A group asked for at an alpha holds, sequence by sequence, the vertex
// words, base alphas and keys of the opaque group after apply_alpha:
// texts of every layer (box, halo, glyphs), turned, at two places, in
// colours of their own alpha, and the other kinds beside them.
TEST_F(Factory, a_group_built_at_an_alpha_is_the_opaque_group_given_that_alpha)
{
  auto two_places = std::make_shared<Geometry::Multi_point>();
  two_places->add(0.0, 0.0);
  two_places->add(50.0, 20.0);
  const auto text = [](bool halo, bool box, std::uint8_t text_alpha) {
    Cim_rasterizer::Text_info info;
    info.color = {20, 40, 60, text_alpha};
    if (halo) {
      info.outline_width = 1.5f;
      info.outline_color = {250, 240, 230, 200};
    }
    auto symbol = Texture_font_symbol::create("Quay 7", {"DejaVu Sans", 11, 16}, info);
    if (box)
      symbol->set_background_color({255, 255, 0, 180});
    symbol->set_angle(12.0);
    return std::static_pointer_cast<Symbol>(symbol);
  };
  auto composite = Composite_symbol::create();
  composite->add_symbol(
      Simple_marker_symbol::create(Simple_marker_symbol::Style::circle, 5, {9, 8, 7, 230}));
  composite->add_symbol(text(true, false, 255));
  struct Case {
    const char* name;
    std::shared_ptr<Symbol> symbol;
    float angle;
  } cases[] = {
      {"bare text", text(false, false, 255), 0.0f},
      {"text with halo", text(true, false, 255), 0.0f},
      {"boxed text with halo, its own alpha, turned", text(true, true, 140), 33.0f},
      {"marker",
       Simple_marker_symbol::create(Simple_marker_symbol::Style::square, 6, {0, 0, 255, 210}),
       20.0f},
      {"composite of a marker and a text", composite, 0.0f},
  };
  for (const Case& c : cases)
    for (const int alpha : {0, 1, 77, 128, 254, 255}) {
      SCOPED_TRACE(std::string(c.name) + ", alpha " + std::to_string(alpha));
      const auto faded =
          factory()->create(c.symbol, two_places, z, c.angle, 7, {1.0, 2.0},
                            Line_connector_mode::as_symbol, static_cast<std::uint8_t>(alpha));
      const auto opaque = factory()->create(c.symbol, two_places, z, c.angle, 7, {1.0, 2.0},
                                            Line_connector_mode::as_symbol);
      ASSERT_TRUE(faded);
      ASSERT_TRUE(opaque);
      opaque->apply_alpha(static_cast<std::uint8_t>(alpha));
      const auto got = members(*faded), want = members(*opaque);
      ASSERT_EQ(want.size(), got.size());
      ASSERT_FALSE(want.empty());
      for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(want[i]->type(), got[i]->type());
        EXPECT_EQ(want[i]->vertices().words(), got[i]->vertices().words());
        EXPECT_EQ(want[i]->vertices().indices(), got[i]->vertices().indices());
        EXPECT_EQ(want[i]->base_alpha(), got[i]->base_alpha());
        EXPECT_TRUE(want[i]->z_order() == got[i]->z_order());
        EXPECT_EQ(want[i]->texture_mosaic(), got[i]->texture_mosaic());
        EXPECT_EQ(nullptr, got[i]->fade_group());
      }
    }
}

// A buffer whose pipeline has gone has no textures to build from: texts
// (with and without a halo) and markers are refused alike, and a text
// made before the pipeline went keeps what it was built with.
TEST_F(Factory, a_buffer_without_its_pipeline_refuses_texts_and_markers)
{
  Cim_rasterizer::Text_info info;
  info.color = {0, 0, 0, 255};
  auto plain = Texture_font_symbol::create("Map", {"DejaVu Sans", 12, 16}, info);
  info.outline_width = 1;
  info.outline_color = {255, 255, 255, 200};
  auto haloed = Texture_font_symbol::create("Map", {"DejaVu Sans", 12, 16}, info);
  auto marker =
      Simple_marker_symbol::create(Simple_marker_symbol::Style::circle, 4, {1, 2, 3, 255});
  const auto at = std::make_shared<Geometry::Point>(0.0, 0.0);
  const auto made = factory();
  const auto kept = made->create(std::static_pointer_cast<Symbol>(plain), at, z, 0, 1, {},
                                 Line_connector_mode::as_symbol);
  ASSERT_TRUE(kept);
  const auto words = kept->members().front()->vertices().words();
  pipeline.reset();
  const std::shared_ptr<Symbol> symbols[] = {plain, haloed, marker};
  for (const auto& symbol : symbols)
    EXPECT_THROW(made->create(symbol, at, z, 0, 1, {}, Line_connector_mode::as_symbol),
                 Common::Null_ptr_exception);
  EXPECT_EQ(words, kept->members().front()->vertices().words());
}
