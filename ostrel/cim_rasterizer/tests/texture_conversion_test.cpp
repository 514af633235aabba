// Tiled forms of layers: tile frames, periods, identifiers, the effects
// left on the result and the marker positions inside a tile. Positions and
// periods worked out by hand from the templates (sums and fmod).
#include "cim_rasterizer/texture_conversion.h"

#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/geometric_effect.h"
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"

#include "geometry/point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using Geometry::Envelope_2D;

namespace {

std::shared_ptr<Geometric_effect> dashes(std::vector<double> pattern, int ending = 0)
{
  auto e = std::make_shared<Geometric_effect>();
  e->set_type(effect_dashes);
  e->set_as_double_array(0, std::move(pattern));
  e->set_as_integer(1, ending);
  return e;
}

std::shared_ptr<Geometric_effect> offset(double d)
{
  auto e = std::make_shared<Geometric_effect>();
  e->set_type(effect_offset);
  e->set_as_double(0, d);
  return e;
}

std::shared_ptr<Geometric_effect> wave(int waveform)
{
  auto e = std::make_shared<Geometric_effect>();
  e->set_type(effect_wave);
  e->set_as_double(0, 5);
  e->set_as_double(1, 2);
  e->set_as_integer(2, waveform);
  return e;
}

std::shared_ptr<Stroke_layer> stroke(double width, std::initializer_list<std::shared_ptr<Geometric_effect>> effects)
{
  auto layer = std::make_shared<Stroke_layer>();
  layer->m_stroke = std::make_shared<Stroke>(width, Color_RGBA{0, 0, 0, 255}, Cap_type::Butt, Join_type::Round);
  for (const auto& e : effects)
    layer->add_effect(e);
  return layer;
}

std::shared_ptr<Simple_marker> square_marker(double size)
{
  auto m = std::make_shared<Simple_marker>();
  m->m_type = Simple_marker::square;
  m->m_size = size;
  m->m_fill_color = {0, 0, 0, 255};
  return m;
}

const Vector_marker& tile_of(const Stroke_layer& layer)
{
  return static_cast<const Vector_marker&>(*layer.m_stroke->m_marker);
}

std::vector<double> marker_xs(const Vector_marker& tile)
{
  std::vector<double> xs;
  for (std::size_t i = 0; i < tile.get_graphic_count(); ++i)
    xs.push_back(static_cast<const Geometry::Point&>(*tile.get_graphic_geometry(i)).get_x());
  return xs;
}

} // namespace

TEST(Texture_conversion, dashed_strokes_become_one_period_tiles)
{
  const auto layer = stroke(2, {dashes({6, 3})});
  const auto converted = convert_stroke_layer(layer.get(), 3);
  ASSERT_TRUE(converted);
  const Vector_marker& tile = tile_of(*converted);
  EXPECT_EQ(tile.m_identifier, "3_0");
  EXPECT_EQ(tile.m_frame.xmin, 0);
  EXPECT_EQ(tile.m_frame.xmax, 9);
  EXPECT_EQ(tile.m_frame.ymin, -1);
  EXPECT_EQ(tile.m_frame.ymax, 1);
  EXPECT_EQ(converted->get_effect_count(), 0u);
  EXPECT_EQ(layer->get_effect_count(), 1u); // the input is left alone

  const auto odd = convert_stroke_layer(stroke(2, {dashes({4, 2, 1})}).get(), 0);
  ASSERT_TRUE(odd);
  EXPECT_EQ(tile_of(*odd).m_frame.xmax, 14);

  // A dash last keeps the effects before it on the result.
  const auto off = offset(2);
  const auto after_offset = convert_stroke_layer(stroke(2, {off, dashes({5, 5})}).get(), 1);
  ASSERT_TRUE(after_offset);
  ASSERT_EQ(after_offset->get_effect_count(), 1u);
  EXPECT_EQ(after_offset->get_effect(0), off);
  const auto& inner = static_cast<const Stroke_layer&>(*tile_of(*after_offset).get_graphic_symbol(0)->get_layer(0));
  ASSERT_EQ(inner.get_effect_count(), 1u);
  EXPECT_EQ(inner.get_effect(0)->get_type(), effect_dashes);

  // A dash followed by an offset draws both in the tile, which moves up.
  const auto before_offset = convert_stroke_layer(stroke(2, {dashes({5, 5}), offset(2)}).get(), 1);
  ASSERT_TRUE(before_offset);
  EXPECT_EQ(before_offset->get_effect_count(), 0u);
  EXPECT_DOUBLE_EQ(tile_of(*before_offset).m_frame.ymin, 1);
  EXPECT_DOUBLE_EQ(tile_of(*before_offset).m_frame.ymax, 3);

  // Full-gap endings turn into an offset by the first dash, on a copy.
  const auto full_gap = dashes({4, 2}, 4);
  const auto gap = convert_stroke_layer(stroke(2, {full_gap}).get(), 0);
  ASSERT_TRUE(gap);
  const auto& gap_inner = static_cast<const Stroke_layer&>(*tile_of(*gap).get_graphic_symbol(0)->get_layer(0));
  EXPECT_EQ(gap_inner.get_effect(0)->get_as_integer(1), 0);
  EXPECT_EQ(gap_inner.get_effect(0)->get_as_double(2), -4);
  EXPECT_EQ(full_gap->get_as_integer(1), 4);
}

TEST(Texture_conversion, waves_tile_unless_random_and_empty_templates_do_not)
{
  const auto sinus = convert_stroke_layer(stroke(2, {wave(0)}).get(), 0);
  ASSERT_TRUE(sinus);
  const Vector_marker& tile = tile_of(*sinus);
  EXPECT_EQ(tile.m_frame.xmax, 10);  // two periods
  EXPECT_EQ(tile.m_frame.ymax, 2);   // half of a round-joined width plus half the amplitude
  EXPECT_FALSE(convert_stroke_layer(stroke(2, {wave(3)}).get(), 0));
  EXPECT_FALSE(convert_stroke_layer(stroke(2, {dashes({})}).get(), 0));
  EXPECT_FALSE(convert_stroke_layer(stroke(2, {dashes({0, 0})}).get(), 0));
  EXPECT_FALSE(convert_stroke_layer(stroke(2, {}).get(), 0));
}

TEST(Texture_conversion, markers_along_lines_and_inside_polygons)
{
  auto along = std::make_shared<Marker_placement>();
  along->set_type(marker_placement_along_line);
  along->set_as_double_array(Along_line_key::placement_template, {10});
  along->set_as_double(Along_line_key::offset_along_line, 13);
  auto layer = std::make_shared<Marker_layer>();
  layer->m_marker = square_marker(4);
  layer->m_marker_placement = along;
  const auto line = std::dynamic_pointer_cast<Stroke_layer>(convert_marker_layer(layer.get(), 2));
  ASSERT_TRUE(line);
  EXPECT_EQ(tile_of(*line).m_frame.xmax, 10);
  EXPECT_EQ(marker_xs(tile_of(*line)), (std::vector<double>{3, -7}));
  EXPECT_EQ(tile_of(*line).m_identifier, "2_0");

  auto inside = std::make_shared<Marker_placement>();
  inside->set_type(marker_placement_inside_polygon);
  inside->set_as_double(Inside_polygon_key::step_x, 10);
  inside->set_as_double(Inside_polygon_key::step_y, 8);
  inside->set_as_boolean(Inside_polygon_key::shift_odd_rows, true);
  inside->set_as_double(Inside_polygon_key::offset_x, 13); // brought to 3
  inside->set_as_double(Inside_polygon_key::grid_angle, 30);
  layer->m_marker_placement = inside;
  const auto fill = std::dynamic_pointer_cast<Fill_layer>(convert_marker_layer(layer.get(), 0));
  ASSERT_TRUE(fill);
  const auto& texture = static_cast<const Texture_pattern&>(*fill->m_pattern);
  EXPECT_EQ(texture.m_angle, 30);
  const auto& tile = static_cast<const Vector_marker&>(*texture.m_marker);
  EXPECT_DOUBLE_EQ(tile.m_frame.xmax - tile.m_frame.xmin, 10);
  EXPECT_DOUBLE_EQ(tile.m_frame.ymax - tile.m_frame.ymin, 16);
  ASSERT_EQ(tile.get_graphic_count(), 2u);
  const auto& first = static_cast<const Geometry::Point&>(*tile.get_graphic_geometry(0));
  const auto& second = static_cast<const Geometry::Point&>(*tile.get_graphic_geometry(1));
  EXPECT_DOUBLE_EQ(first.get_x(), 3);
  EXPECT_DOUBLE_EQ(first.get_y(), 0);
  EXPECT_DOUBLE_EQ(second.get_x(), -2);
  EXPECT_DOUBLE_EQ(second.get_y(), 8);

  // Steps that make no grid give no tile, however large the offsets.
  for (double step : {0.0, std::nan(""), HUGE_VAL}) {
    inside->set_as_double(Inside_polygon_key::step_x, step);
    inside->set_as_double(Inside_polygon_key::offset_x, 1e300);
    EXPECT_FALSE(convert_marker_layer(layer.get(), 0)) << step;
  }
}

TEST(Texture_conversion, hatch_fills_tile_one_separation)
{
  auto hatch = std::make_shared<Hatch_pattern>(Color_RGBA{0, 0, 0, 255}, 1.0, -6.0, 45.0);
  Fill_layer layer(hatch);
  const auto fill = convert_fill_layer(&layer, 4);
  ASSERT_TRUE(fill);
  const auto& texture = static_cast<const Texture_pattern&>(*fill->m_pattern);
  EXPECT_EQ(texture.m_angle, 45);
  const auto& tile = static_cast<const Vector_marker&>(*texture.m_marker);
  EXPECT_EQ(tile.m_identifier, "4_0");
  EXPECT_EQ(tile.m_frame.xmax, 6);
  EXPECT_EQ(tile.m_frame.ymin, -3);
  hatch->m_separation = 0;
  EXPECT_FALSE(convert_fill_layer(&layer, 4));
  const Fill_layer solid(std::make_shared<Solid_pattern>());
  EXPECT_FALSE(convert_fill_layer(&solid, 0));
}
