// The layered symbols built from simple settings: marker shapes against
// vertex lists worked out independently (tests/data/symbols), hatch tiles,
// dash templates, and the drawn and hit-test forms of lines and fills.
#include "map_renderer/graphics_pipeline/symbol_conversion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/stroke_layer.h"
#include "geometry/polyline.h"
#include "test_data_dir.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cim = Wexo_ostrel::Cim_rasterizer;
namespace geo = Wexo_ostrel::Geometry;
using Marker_style = mr::Simple_marker_symbol::Style;
using Line_style = mr::Simple_line_symbol::Style;
using Fill_style = mr::Simple_fill_symbol::Style;

// Alpha is the last component, so this blue is opaque; {0, 0, 255, 0} is its fully transparent
// twin in the tests below.
const cim::Color_RGBA blue{0, 0, 255, 255};

// Gives null when the layer is of another kind, so the result doubles as a type check.
std::shared_ptr<cim::Stroke_layer> stroke_at(const cim::Symbol& symbol, std::size_t i)
{
  return std::dynamic_pointer_cast<cim::Stroke_layer>(symbol.get_layer(i));
}

std::shared_ptr<cim::Fill_layer> fill_at(const cim::Symbol& symbol, std::size_t i)
{
  return std::dynamic_pointer_cast<cim::Fill_layer>(symbol.get_layer(i));
}

// Looks at layer 0 only. Null means either that it is no marker layer or that its marker is of
// another class, such as the Simple_marker used for size 0.
std::shared_ptr<cim::Vector_marker> vector_marker_of(const cim::Symbol& symbol)
{
  auto layer = std::dynamic_pointer_cast<cim::Marker_layer>(symbol.get_layer(0));
  return layer ? std::dynamic_pointer_cast<cim::Vector_marker>(layer->m_marker) : nullptr;
}

TEST(Symbol_conversion, MarkerShapesMatchTheWorkedVertices)
{
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/symbols/marker_shapes.csv");
  // Stops here if the file cannot be opened; the loops below would otherwise have no shapes to
  // compare.
  ASSERT_TRUE(in);
  const std::map<std::string, Marker_style> styles{{"circle", Marker_style::circle},
                                                   {"cross", Marker_style::cross},
                                                   {"diamond", Marker_style::diamond},
                                                   {"square", Marker_style::square},
                                                   {"x", Marker_style::x},
                                                   {"triangle", Marker_style::triangle}};
  std::map<std::pair<std::string, int>, std::vector<geo::Point_2D>> expected;
  std::string line;
  // Drops the first line, which is not parsed as data.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string style, size, index, x, y;
    std::getline(fields, style, ',');
    std::getline(fields, size, ',');
    std::getline(fields, index, ',');
    std::getline(fields, x, ',');
    std::getline(fields, y, ',');
    // Rows are grouped by style and whole-number size. The index column is read only to get past
    // it, so the rows of one shape must stand in the file in vertex order.
    expected[{style, std::stoi(size)}].push_back({std::stod(x), std::stod(y)});
  }
  // Guards against a shortened file: eleven pairs of style and size must be present.
  ASSERT_EQ(expected.size(), 11u);
  for (const auto& [key, points] : expected) {
    SCOPED_TRACE(key.first + " " + std::to_string(key.second));
    // at() throws for a style name missing from the map above, so a new name in the data file
    // needs an entry there too.
    const auto shape = mr::simple_marker_shape(styles.at(key.first), key.second);
    ASSERT_TRUE(shape);
    // Must be an ASSERT, because the loop runs to the shape's own count and indexes points with
    // it.
    ASSERT_EQ(shape->get_point_count(), static_cast<int>(points.size()));
    const bool circle = key.first == "circle";
    for (int i = 0; i < shape->get_point_count(); ++i) {
      EXPECT_NEAR(shape->get_xy(i).x, points[i].x, 1e-12) << i;
      EXPECT_NEAR(shape->get_xy(i).y, points[i].y, 1e-12) << i;
      // Every corner after the first restarts patterns, except on circles.
      if (!circle) {
        EXPECT_EQ(shape->get_attribute_as_dbl(geo::Vertex_description::enum_id, i, 0),
                  i == 0 ? 0 : 1)
            << i;
      }
    }
  }
  // A value outside the enumeration gives a null shape and no exception.
  EXPECT_FALSE(mr::simple_marker_shape(static_cast<Marker_style>(9), 10));
}

TEST(Symbol_conversion, SimpleMarkerSymbolLayers)
{
  // A circle of size 8 without outline: one vector marker, one filled shape.
  const auto circle =
      mr::create_symbol_sms(Marker_style::circle, 8, blue, Line_style::null, 0, {}, 30, 1, 2);
  ASSERT_EQ(circle->get_layer_count(), 1u);
  const auto marker = vector_marker_of(*circle);
  ASSERT_TRUE(marker);
  EXPECT_DOUBLE_EQ(marker->m_size, 8);
  // Rotation 30 and offsets 1 and 2 are all different, so swapped arguments would show.
  EXPECT_DOUBLE_EQ(marker->m_rotation, 30);
  EXPECT_DOUBLE_EQ(marker->m_offset_x, 1);
  EXPECT_DOUBLE_EQ(marker->m_offset_y, 2);
  ASSERT_EQ(marker->get_graphic_count(), 1u);
  const auto shape = std::dynamic_pointer_cast<geo::Polygon>(marker->get_graphic_geometry(0));
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->get_point_count(), 9);
  const auto& fill_symbol = *marker->get_graphic_symbol(0);
  // The null outline style adds no stroke, which leaves the fill as the only layer.
  ASSERT_EQ(fill_symbol.get_layer_count(), 1u);
  ASSERT_TRUE(fill_at(fill_symbol, 0));

  // An outline wider than a third of the size is drawn a third wide.
  const auto lined = mr::create_symbol_sms(Marker_style::square, 6, blue, Line_style::solid, 5,
                                           {0, 0, 0, 255}, 0, 0, 0);
  const auto& lined_symbol = *vector_marker_of(*lined)->get_graphic_symbol(0);
  ASSERT_EQ(lined_symbol.get_layer_count(), 2u);
  ASSERT_TRUE(stroke_at(lined_symbol, 1));
  // Size 6 allows an outline of at most 6 / 3 = 2, so the requested 5 is cut to 2. The stroke is
  // layer 1, after the fill.
  EXPECT_DOUBLE_EQ(stroke_at(lined_symbol, 1)->m_stroke->m_width, 2);

  // Size 0 gives a default simple marker; an unknown style no graphics.
  const auto empty =
      mr::create_symbol_sms(Marker_style::circle, 0, blue, Line_style::null, 0, {}, 0, 0, 0);
  auto layer = std::dynamic_pointer_cast<cim::Marker_layer>(empty->get_layer(0));
  ASSERT_TRUE(layer);
  EXPECT_TRUE(std::dynamic_pointer_cast<cim::Simple_marker>(layer->m_marker));
  const auto unknown = mr::create_symbol_sms(static_cast<Marker_style>(9), 10, blue,
                                             Line_style::null, 0, {}, 0, 0, 0);
  // An unknown style still yields a vector marker, only an empty one, whereas size 0 changes the
  // class of the marker.
  EXPECT_EQ(vector_marker_of(*unknown)->get_graphic_count(), 0u);
}

// Comparisons with NaN are false and infinity is greater than zero, so a plain test for size <= 0
// would let both through to the shape code. Not throwing is half of what is checked; the other
// half is that the marker falls back to the simple class.
TEST(Symbol_conversion, MarkersOfNoFiniteSizeAreEmptySimpleMarkers)
{
  // No shape has such a size: each is drawn as size 0 is, in every style.
  for (const double size :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    for (const auto style : {Marker_style::circle, Marker_style::cross, Marker_style::diamond,
                             Marker_style::square, Marker_style::x, Marker_style::triangle}) {
      // Declared outside the macro because ASSERT_NO_THROW runs its statement in a scope of its
      // own, and the result is needed afterwards.
      std::shared_ptr<cim::Symbol> symbol;
      ASSERT_NO_THROW(symbol = mr::create_symbol_sms(style, size, blue, Line_style::solid, 1,
                                                     {0, 0, 0, 255}, 0, 0, 0))
          << size << " style " << static_cast<int>(style);
      auto layer = std::dynamic_pointer_cast<cim::Marker_layer>(symbol->get_layer(0));
      ASSERT_TRUE(layer);
      EXPECT_TRUE(std::dynamic_pointer_cast<cim::Simple_marker>(layer->m_marker))
          << size << " style " << static_cast<int>(style);
    }
}

TEST(Symbol_conversion, DashTemplatesScaleWithTheWidthExceptDots)
{
  // The lengths hold for the width of 2 used below and alternate dash and gap. dash_dot is one 4/4
  // pair followed by one 1.035/3.99 pair, and dash_dot_dot repeats the dot pair once more.
  struct Case {
    Line_style style;
    std::vector<double> dashes;
  } cases[] = {{Line_style::dash, {4, 4}},
               {Line_style::dash_dot, {4, 4, 1.035, 3.99}},
               {Line_style::dash_dot_dot, {4, 4, 1.035, 3.99, 1.035, 3.99}},
               {Line_style::dot, {1.035, 3.99}},
               {Line_style::solid, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    auto symbol = std::make_shared<cim::Symbol>();
    mr::add_stroke_layer(symbol, blue, 2, c.style, cim::Cap_type::Round);
    ASSERT_EQ(symbol->get_layer_count(), 1u);
    const auto stroke = stroke_at(*symbol, 0);
    EXPECT_DOUBLE_EQ(stroke->m_stroke->m_width, 2);
    EXPECT_EQ(stroke->m_stroke->m_cap, cim::Cap_type::Round);
    // A solid line carries no dash effect at all, rather than one with an empty list, so there is
    // no effect 0 to read.
    if (c.dashes.empty()) {
      EXPECT_EQ(stroke->get_effect_count(), 0u);
      continue;
    }
    ASSERT_EQ(stroke->get_effect_count(), 1u);
    const auto effect = stroke->get_effect(0);
    EXPECT_EQ(effect->get_type(), cim::effect_dashes);
    // Parameter 0 of the effect holds the dash lengths; parameter 1 is an integer, checked after
    // them.
    const auto dashes = effect->get_as_double_array(0);
    ASSERT_EQ(dashes.size(), c.dashes.size());
    for (std::size_t i = 0; i < dashes.size(); ++i)
      EXPECT_NEAR(dashes[i], c.dashes[i], 1e-12) << i;
    EXPECT_EQ(effect->get_as_integer(1), 1);
  }
  // Nothing for a null style, a transparent colour or no width.
  auto symbol = std::make_shared<cim::Symbol>();
  // Each of the three calls has exactly one reason to add nothing and is valid otherwise, so the
  // single count of 0 at the end covers all three conditions.
  mr::add_stroke_layer(symbol, blue, 2, Line_style::null, cim::Cap_type::Round);
  mr::add_stroke_layer(symbol, {0, 0, 255, 0}, 2, Line_style::solid, cim::Cap_type::Round);
  mr::add_stroke_layer(symbol, blue, 0, Line_style::solid, cim::Cap_type::Round);
  EXPECT_EQ(symbol->get_layer_count(), 0u);
}

TEST(Symbol_conversion, HatchTilesRepeatEverySevenAndAHalfPoints)
{
  // The one-way diagonals need three paths, the line across the tile and two corner pieces; the
  // other styles need one path for each direction of line.
  struct Case {
    Fill_style style;
    int paths;
  } cases[] = {{Fill_style::backward_diagonal, 3},
               {Fill_style::forward_diagonal, 3},
               {Fill_style::cross, 2},
               {Fill_style::diagonal_cross, 2},
               {Fill_style::horizontal, 1},
               {Fill_style::vertical, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    auto symbol = std::make_shared<cim::Symbol>();
    mr::add_fill_layer(symbol, blue, c.style);
    ASSERT_EQ(symbol->get_layer_count(), 1u);
    // A hatch is a fill whose pattern repeats a vector marker, so the tile is reached from the
    // fill layer through the texture pattern to its marker.
    const auto texture =
        std::dynamic_pointer_cast<cim::Texture_pattern>(fill_at(*symbol, 0)->m_pattern);
    ASSERT_TRUE(texture);
    const auto tile = std::dynamic_pointer_cast<cim::Vector_marker>(texture->m_marker);
    ASSERT_TRUE(tile);
    // The frame is a square centred on the origin: from -3.75 to 3.75 is 7.5, the distance at
    // which the hatch repeats.
    EXPECT_DOUBLE_EQ(tile->m_frame.xmin, -3.75);
    EXPECT_DOUBLE_EQ(tile->m_frame.ymax, 3.75);
    // Fills step tiles by their envelope: the frame, whatever the caps reach.
    const auto step = tile->get_envelope();
    EXPECT_DOUBLE_EQ(step.xmin, -3.75);
    EXPECT_DOUBLE_EQ(step.xmax, 3.75);
    EXPECT_DOUBLE_EQ(step.ymin, -3.75);
    EXPECT_DOUBLE_EQ(step.ymax, 3.75);
    ASSERT_EQ(tile->get_graphic_count(), 1u);
    const auto lines = std::dynamic_pointer_cast<geo::Polyline>(tile->get_graphic_geometry(0));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->get_path_count(), c.paths);
    const auto stroke = stroke_at(*tile->get_graphic_symbol(0), 0);
    ASSERT_TRUE(stroke);
    EXPECT_DOUBLE_EQ(stroke->m_stroke->m_width, 1.0);
    EXPECT_EQ(stroke->m_stroke->color().b, 255);
    if (c.paths == 3) {
      // The corner pieces continue the neighbouring tiles' diagonals.
      const double sign = c.style == Fill_style::backward_diagonal ? 1 : -1;
      // Path 0 is left out because the tile's own diagonal does not lie 7.5 away. The end index of
      // a path is exclusive.
      for (int p = 1; p < 3; ++p)
        for (int v = lines->get_path_start(p); v < lines->get_path_end(p); ++v) {
          const auto q = lines->get_xy(v);
          EXPECT_NEAR(std::abs(q.y - sign * q.x), 7.5, 1e-12);
        }
    }
  }
  // A horizontal tile is one 7.5-point line through the middle.
  auto horizontal = std::make_shared<cim::Symbol>();
  mr::add_fill_layer(horizontal, blue, Fill_style::horizontal);
  const auto tile = std::dynamic_pointer_cast<cim::Vector_marker>(
      std::dynamic_pointer_cast<cim::Texture_pattern>(fill_at(*horizontal, 0)->m_pattern)
          ->m_marker);
  const auto lines = std::dynamic_pointer_cast<geo::Polyline>(tile->get_graphic_geometry(0));
  EXPECT_DOUBLE_EQ(lines->get_xy(0).x, -3.75);
  EXPECT_DOUBLE_EQ(lines->get_xy(1).x, 3.75);
  EXPECT_DOUBLE_EQ(lines->get_xy(1).y, 0);

  // The same symbol is used again for the solid fill below, so a count of 1 there also depends on
  // these two calls having added nothing.
  auto none = std::make_shared<cim::Symbol>();
  mr::add_fill_layer(none, blue, Fill_style::null);
  mr::add_fill_layer(none, {0, 0, 255, 0}, Fill_style::solid);
  EXPECT_EQ(none->get_layer_count(), 0u);
  mr::add_fill_layer(none, blue, Fill_style::solid);
  ASSERT_EQ(none->get_layer_count(), 1u);
  // A solid fill gets a plain colour pattern, with no tile or marker.
  EXPECT_TRUE(std::dynamic_pointer_cast<cim::Solid_pattern>(fill_at(*none, 0)->m_pattern));
}

TEST(Symbol_conversion, NullLinesAreInvisibleButHitAndHighlighted)
{
  // Both reasons for drawing nothing are set here, a null style and an alpha of 0; the colour is
  // changed further down while the style stays.
  auto line = mr::Simple_line_symbol::create({10, 20, 30, 0}, 2, Line_style::null);
  const auto shown = line->get_internal_symbol(mr::Symbol::display);
  EXPECT_EQ(shown->m_name, "__slss_null__");
  // A fully transparent line draws nothing; its hit form is opaque.
  EXPECT_EQ(shown->get_layer_count(), 0u);
  // The pick form has a layer even though the display form has none, so a hit test still has a
  // stroke to find.
  const auto picked = line->get_internal_symbol(mr::Symbol::pick);
  ASSERT_EQ(picked->get_layer_count(), 1u);
  const auto stroke = stroke_at(*picked, 0);
  EXPECT_EQ(stroke->m_stroke->color().a, 255);
  // Butt caps end at the line's end points, while the display form further down has round ones
  // that reach beyond them.
  EXPECT_EQ(stroke->m_stroke->m_cap, cim::Cap_type::Butt);
  EXPECT_EQ(stroke->get_effect_count(), 0u);

  // The display symbol was already asked for once, so the new colour must replace that empty
  // result. The style is still null, yet an opaque colour gives a plain undashed stroke, although
  // add_stroke_layer called with a null style adds none.
  line->set_color(blue);
  const auto visible = line->get_internal_symbol(mr::Symbol::display);
  ASSERT_EQ(visible->get_layer_count(), 1u);
  EXPECT_EQ(stroke_at(*visible, 0)->get_effect_count(), 0u);
  EXPECT_EQ(stroke_at(*visible, 0)->m_stroke->m_cap, cim::Cap_type::Round);
}

TEST(Symbol_conversion, FillsPutTheirFillBeforeTheOutlineAndPickSolid)
{
  auto fill = mr::Simple_fill_symbol::create();
  // The outline is dashed on purpose: the last check of this test needs dashes that the pick form
  // then drops.
  fill->set_outline(mr::Simple_line_symbol::create({0, 0, 0, 255}, 1, Line_style::dash));
  // Transparent by default: only the outline's stroke.
  ASSERT_EQ(fill->get_internal_symbol(mr::Symbol::display)->get_layer_count(), 1u);
  // One layer alone could be either part; the cast shows that it is the outline and that the
  // transparent fill left no empty layer in front of it.
  EXPECT_TRUE(stroke_at(*fill->get_internal_symbol(mr::Symbol::display), 0));

  fill->set_color({255, 0, 0, 100});
  fill->set_style(Fill_style::vertical);
  // Colour and style were changed after the display symbol had been fetched, so this call must
  // reflect the new settings and not the earlier single layer.
  const auto shown = fill->get_internal_symbol(mr::Symbol::display);
  ASSERT_EQ(shown->get_layer_count(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<cim::Texture_pattern>(fill_at(*shown, 0)->m_pattern));
  // The outline's layer is shared with the outline's own symbol.
  EXPECT_EQ(shown->get_layer(1),
            fill->outline()->get_internal_symbol(mr::Symbol::display)->get_layer(0));

  const auto picked = fill->get_internal_symbol(mr::Symbol::pick);
  ASSERT_EQ(picked->get_layer_count(), 2u);
  // The vertical hatch turns into a solid pattern for picking, so a point between two hatch lines
  // still hits the fill.
  const auto solid = std::dynamic_pointer_cast<cim::Solid_pattern>(fill_at(*picked, 0)->m_pattern);
  ASSERT_TRUE(solid);
  cim::Color_RGBA c;
  // get_color reports success and fills c, which must be checked before c is read. The alpha of
  // 100 set above becomes 255 in the pick form.
  ASSERT_TRUE(solid->get_color(c));
  EXPECT_EQ(c.a, 255);
  // The dashed outline loses its dash effect too, so the gaps between dashes can be hit.
  EXPECT_EQ(stroke_at(*picked, 1)->get_effect_count(), 0u);
}

} // namespace
