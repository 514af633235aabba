// Tiled forms of layers: tile frames, periods, identifiers, the effects
// left on the result and the marker positions inside a tile. Positions and
// periods worked out by hand from the templates (sums and fmod), and a
// table of cases against the reference numpy computes
// (tests/tools/make_texture_tiles.py, which states the rules). Then the
// form each layer keeps of itself: which kinds have one, that it is worked
// out once, what copies keep, and that a failed conversion is tried again.

#include <gtest/gtest.h>

#include "texture_conversion_fixture.h"
#include "test_data_dir.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using Geometry::Envelope_2D;

namespace {

// Converts strokes, fills and placed markers into layers that repeat a tile, and checks the tile's
// frame, identifier, contents and the effects left outside it. The first tests build layers by
// hand and call the convert functions; the table test builds its layers from rows of text and
// compares them with stored numbers. The Optimized_layer tests go through get_optimized_layer,
// which keeps its first successful result, so there the order of calls and the index of the first
// one matter. Helpers that open a result cast it unchecked, so tests assert that it exists first.
std::shared_ptr<Geometric_effect> wave(int waveform)
{
  auto e = std::make_shared<Geometric_effect>();
  e->set_type(effect_wave);
  // Key 0 is the period and key 1 the amplitude. With a stroke width of 2 this wave gives a tile 2
  // * 5 = 10 long that reaches 2 / 2 + 2 / 2 = 2 upwards.
  e->set_as_double(0, 5);
  e->set_as_double(1, 2);
  e->set_as_integer(2, waveform);
  return e;
}

std::shared_ptr<Simple_marker> square_marker(double size)
{
  auto m = std::make_shared<Simple_marker>();
  m->m_type = Simple_marker::square;
  // The size is the full side: a marker of size 4 at x covers x - 2 to x + 2, which the tests of
  // cut markers count on.
  m->m_size = size;
  m->m_fill_color = {0, 0, 0, 255};
  return m;
}

const Vector_marker& tile_of(const Stroke_layer& layer)
{
  // The tile hangs on the stroke as its marker. The cast is unchecked, so this is for converted
  // layers, and the reference points into the layer, which must stay alive while it is used.
  return static_cast<const Vector_marker&>(*layer.m_stroke->m_marker);
}

std::vector<double> marker_xs(const Vector_marker& tile)
{
  std::vector<double> xs;
  // Graphics are read in stored order and must be points. One test compares the list as a whole,
  // so the order in which the conversion adds markers is part of what is checked.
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
  // The identifier begins with the index passed to the conversion, here 3, so the same stroke
  // converted with another index gets another name.
  EXPECT_EQ(tile.m_identifier, "3_0");
  EXPECT_EQ(tile.m_frame.xmin, 0);
  // One dash and one gap, 6 + 3 = 9, make the period; across the line the frame is half the width
  // of 2 to each side.
  EXPECT_EQ(tile.m_frame.xmax, 9);
  EXPECT_EQ(tile.m_frame.ymin, -1);
  EXPECT_EQ(tile.m_frame.ymax, 1);
  EXPECT_EQ(converted->get_effect_count(), 0u);
  EXPECT_EQ(layer->get_effect_count(), 1u); // the input is left alone
  // Back ends repeat the tile by its envelope: the period, not the dash.
  EXPECT_EQ(tile.get_envelope(), tile.m_frame);

  const auto odd = convert_stroke_layer(stroke(2, {dashes({4, 2, 1})}).get(), 0);
  ASSERT_TRUE(odd);
  // Three entries cannot alternate dash and gap over a single run, so the template is run twice
  // before it repeats: 2 * (4 + 2 + 1) = 14.
  EXPECT_EQ(tile_of(*odd).m_frame.xmax, 14);

  // A dash last keeps the effects before it on the result.
  const auto off = offset(2);
  const auto after_offset = convert_stroke_layer(stroke(2, {off, dashes({5, 5})}).get(), 1);
  ASSERT_TRUE(after_offset);
  ASSERT_EQ(after_offset->get_effect_count(), 1u);
  // Pointers are compared: the result holds the very offset object of the input, not an equal
  // copy.
  EXPECT_EQ(after_offset->get_effect(0), off);
  const auto& inner =
      static_cast<const Stroke_layer&>(*tile_of(*after_offset).get_graphic_symbol(0)->get_layer(0));
  // The stroke drawn inside the tile has the dash alone. If it also had the offset, the line would
  // be moved twice, once in the tile and once by the effect left on the result.
  ASSERT_EQ(inner.get_effect_count(), 1u);
  EXPECT_EQ(inner.get_effect(0)->get_type(), effect_dashes);

  // A dash followed by an offset draws both in the tile, which moves up.
  const auto before_offset = convert_stroke_layer(stroke(2, {dashes({5, 5}), offset(2)}).get(), 1);
  ASSERT_TRUE(before_offset);
  EXPECT_EQ(before_offset->get_effect_count(), 0u);
  // The offset of 2 moves the band of half width 1 up to 2 - 1 = 1 and 2 + 1 = 3, and nothing is
  // left on the result to move it again.
  EXPECT_DOUBLE_EQ(tile_of(*before_offset).m_frame.ymin, 1);
  EXPECT_DOUBLE_EQ(tile_of(*before_offset).m_frame.ymax, 3);

  // Full-gap endings turn into an offset by the first dash, on a copy.
  const auto full_gap = dashes({4, 2}, 4);
  const auto gap = convert_stroke_layer(stroke(2, {full_gap}).get(), 0);
  ASSERT_TRUE(gap);
  const auto& gap_inner =
      static_cast<const Stroke_layer&>(*tile_of(*gap).get_graphic_symbol(0)->get_layer(0));
  // Ending 4 becomes 0 and key 2 receives minus the first dash, -4. The effect object is shared
  // with the input layer, so writing to it directly would change the source; the last check sees
  // that it still has ending 4.
  EXPECT_EQ(gap_inner.get_effect(0)->get_as_integer(1), 0);
  EXPECT_EQ(gap_inner.get_effect(0)->get_as_double(2), -4);
  EXPECT_EQ(full_gap->get_as_integer(1), 4);
}

TEST(Texture_conversion, waves_tile_unless_random_and_empty_templates_do_not)
{
  const auto sinus = convert_stroke_layer(stroke(2, {wave(0)}).get(), 0);
  ASSERT_TRUE(sinus);
  const Vector_marker& tile = tile_of(*sinus);
  EXPECT_EQ(tile.m_frame.xmax, 10); // two periods
  EXPECT_EQ(tile.m_frame.ymax, 2);  // half of a round-joined width plus half the amplitude
  // Waveform 3 is the random one and has no period to repeat. The templates below fail for a like
  // reason: empty or summing to 0, they would give a tile of no length.
  EXPECT_FALSE(convert_stroke_layer(stroke(2, {wave(3)}).get(), 0));
  EXPECT_FALSE(convert_stroke_layer(stroke(2, {dashes({})}).get(), 0));
  EXPECT_FALSE(convert_stroke_layer(stroke(2, {dashes({0, 0})}).get(), 0));
  EXPECT_FALSE(convert_stroke_layer(stroke(2, {}).get(), 0));
}

// The tile is cut out at its ends and repeated: every marker of the row
// that reaches into the tile must be in it, whichever end cuts it.
TEST(Texture_conversion, markers_along_lines_cut_by_either_end_of_the_tile_are_in_it)
{
  // The steps add up to the period, 10 or 9 here, and a marker reaches 2 each way. At offset 0.5
  // it covers -1.5 to 2.5, so the start cuts it and its repeat at 10.5 must be in the tile too.
  // Offset 25 comes down to 5, the next marker is at 5 + 4 = 9, and that one crosses the end at
  // 10.
  const struct {
    std::vector<double> steps;
    double offset;
  } cases[] = {
      {{10}, 0.5},     // the first marker cut by the start
      {{10}, 9.5},     // ... by the end
      {{4, 6}, 25},    // the last one cut by the end
      {{4, 6}, 0.5},   // the first one cut by the start
      {{3, 3, 3}, -1}, // a negative offset
      {{10}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", " << c.steps.size() << " steps");
    auto along = std::make_shared<Marker_placement>();
    along->set_type(marker_placement_along_line);
    along->set_as_double_array(Along_line_key::placement_template, c.steps);
    along->set_as_double(Along_line_key::offset_along_line, c.offset);
    auto layer = std::make_shared<Marker_layer>();
    layer->m_marker = square_marker(4); // reaches 2 each way
    layer->m_marker_placement = along;
    const auto line = std::dynamic_pointer_cast<Stroke_layer>(convert_marker_layer(layer.get(), 0));
    ASSERT_TRUE(line);
    // The period is taken from the tile itself, so this loop tests which markers are held and not
    // how long the tile is.
    const double p = tile_of(*line).m_frame.xmax;
    const std::vector<double> xs = marker_xs(tile_of(*line));
    // The row's markers from two periods before the tile to two after.
    double x = std::fmod(c.offset, p) - 2 * p;
    // Moving back by whole periods keeps the step pattern in phase, so k can start at the first
    // step. For offset -1 and period 9, fmod leaves -1 and the walk starts at -19.
    for (int k = 0; x < 3 * p; ++k) {
      // Both comparisons are strict: a marker that just touches an end of the tile draws nothing
      // inside it and is not demanded.
      if (x + 2 > 0 && x - 2 < p) {
        const bool held =
            std::any_of(xs.begin(), xs.end(), [&](double v) { return std::abs(v - x) < 1e-9; });
        EXPECT_TRUE(held) << "marker at " << x;
      }
      // The step after marker k is entry k of the template, taken round and round; with {4, 6} the
      // gaps go 4, 6, 4, 6.
      x += c.steps[std::size_t(k) % c.steps.size()];
    }
  }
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
  // The offset of 13 comes down to 13 - 10 = 3. One neighbour a period away on each side is held
  // as well, at 3 + 10 = 13 and 3 - 10 = -7.
  EXPECT_EQ(marker_xs(tile_of(*line)), (std::vector<double>{3, 13, -7}));
  EXPECT_EQ(tile_of(*line).m_identifier, "2_0");

  auto inside = std::make_shared<Marker_placement>();
  inside->set_type(marker_placement_inside_polygon);
  inside->set_as_double(Inside_polygon_key::step_x, 10);
  inside->set_as_double(Inside_polygon_key::step_y, 8);
  inside->set_as_boolean(Inside_polygon_key::shift_odd_rows, true);
  inside->set_as_double(Inside_polygon_key::offset_x, 13); // brought to 3
  inside->set_as_double(Inside_polygon_key::grid_angle, 30);
  // The same layer is converted again with a new placement. The convert functions work from the
  // layer as it is now, and markers inside a polygon come back as a fill instead of a stroke.
  layer->m_marker_placement = inside;
  const auto fill = std::dynamic_pointer_cast<Fill_layer>(convert_marker_layer(layer.get(), 0));
  ASSERT_TRUE(fill);
  const auto& texture = static_cast<const Texture_pattern&>(*fill->m_pattern);
  // The grid's angle goes to the texture pattern; the marker positions checked below are those of
  // the unturned grid.
  EXPECT_EQ(texture.m_angle, 30);
  const auto& tile = static_cast<const Vector_marker&>(*texture.m_marker);
  EXPECT_DOUBLE_EQ(tile.m_frame.xmax - tile.m_frame.xmin, 10);
  // With odd rows shifted the pattern repeats after two rows, so the tile is 2 * 8 = 16 high and
  // still one step of 10 wide.
  EXPECT_DOUBLE_EQ(tile.m_frame.ymax - tile.m_frame.ymin, 16);
  EXPECT_EQ(tile.get_envelope(), tile.m_frame); // one grid cell, not one marker
  // The shifted row's marker on both sides of the tile.
  ASSERT_EQ(tile.get_graphic_count(), 3u);
  const auto& first = static_cast<const Geometry::Point&>(*tile.get_graphic_geometry(0));
  const auto& second = static_cast<const Geometry::Point&>(*tile.get_graphic_geometry(1));
  const auto& third = static_cast<const Geometry::Point&>(*tile.get_graphic_geometry(2));
  // The plain row has its marker at the reduced offset, x = 3. The shifted row at y = 8 moves by
  // half a step to 3 + 5 = 8, and its repeat one step to the left is at 8 - 10 = -2.
  EXPECT_DOUBLE_EQ(first.get_x(), 3);
  EXPECT_DOUBLE_EQ(first.get_y(), 0);
  EXPECT_DOUBLE_EQ(second.get_x(), -2);
  EXPECT_DOUBLE_EQ(second.get_y(), 8);
  EXPECT_DOUBLE_EQ(third.get_x(), 8);
  EXPECT_DOUBLE_EQ(third.get_y(), 8);

  // Steps that make no grid give no tile, however large the offsets.
  for (double step : {0.0, std::nan(""), HUGE_VAL}) {
    // The placement is shared with the layer, so these writes reach the conversion. Zero, NaN and
    // infinity must be refused as steps even with an offset of 1e300 waiting to be reduced by
    // them.
    inside->set_as_double(Inside_polygon_key::step_x, step);
    inside->set_as_double(Inside_polygon_key::offset_x, 1e300);
    EXPECT_FALSE(convert_marker_layer(layer.get(), 0)) << step;
  }
}

namespace {

// Reading tests/data/texture_tiles.tsv (made by tests/tools/make_texture_tiles.py).

std::vector<std::string> split(const std::string& text, char by)
{
  std::vector<std::string> out;
  std::stringstream in(text);
  // Two separators in a row give an empty item, but one at the very end gives none. An empty last
  // column would thus make a row one field short, which the table test rejects.
  for (std::string item; std::getline(in, item, by);)
    out.push_back(item);
  return out;
}

std::vector<double> numbers(const std::string& text)
{
  std::vector<double> out;
  std::istringstream in(text);
  // Reading stops quietly at the first thing that is not a number, so a bad field gives a short
  // list. Callers notice through at(), which throws, or through their checks of the size.
  for (double v; in >> v;)
    out.push_back(v);
  return out;
}

std::shared_ptr<Geometric_effect> effect_from(const std::string& text)
{
  std::istringstream in(text);
  std::string kind;
  in >> kind;
  std::vector<double> v;
  for (double d; in >> d;)
    v.push_back(d);
  auto e = std::make_shared<Geometric_effect>();
  if (kind == "dashes") {
    e->set_type(effect_dashes);
    // The numbers are the ending, the offset along the line and then the template: "dashes 4 0 4
    // 2" is ending 4, offset 0 and template 4, 2. The at() calls come first and throw on a short
    // list, before begin() + 2 could step past its end.
    e->set_as_integer(1, static_cast<int>(v.at(0)));
    e->set_as_double(2, v.at(1));
    e->set_as_double_array(0, std::vector<double>(v.begin() + 2, v.end()));
  } else if (kind == "offset") {
    e->set_type(effect_offset);
    e->set_as_double(0, v.at(0));
  } else if (kind == "wave") {
    e->set_type(effect_wave);
    e->set_as_double(0, v.at(0));
    e->set_as_double(1, v.at(1));
    e->set_as_integer(2, static_cast<int>(v.at(2)));
  } else if (kind == "arrow") {
    e->set_type(effect_arrow);
    e->set_as_double(1, v.at(0));
  } else {
    // A misspelt or new kind must stop the test; otherwise an effect with no type would be
    // converted and compared.
    throw std::invalid_argument("unknown effect in the case table: " + kind);
  }
  return e;
}

std::shared_ptr<Simple_marker> marker_from(const std::string& text)
{
  const std::vector<double> v = numbers(text);
  // Six numbers in fixed order: size, outline width, rotation, clockwise flag, then the offsets in
  // x and y. Fewer than six throw.
  auto m = square_marker(v.at(0));
  m->m_outline_width = v.at(1);
  m->m_rotation = v.at(2);
  m->m_rotate_clockwise = v.at(3) != 0;
  m->m_offset_x = v.at(4);
  m->m_offset_y = v.at(5);
  return m;
}

// The layer a row describes, converted.
std::shared_ptr<Symbol_layer> convert_row(const std::vector<std::string>& f)
{
  const unsigned index = static_cast<unsigned>(std::stoul(f[2]));
  // What these numbers mean depends on the kind in column 1, so they are read once here and picked
  // apart in the branches below.
  const std::vector<double> p = numbers(f[3]);
  if (f[1] == "stroke") {
    auto layer = std::make_shared<Stroke_layer>();
    // The second number chooses the join, 0 for miter and anything else for round.
    layer->m_stroke = std::make_shared<Stroke>(p.at(0), Color_RGBA{0, 0, 0, 255}, Cap_type::Butt,
                                               p.at(1) == 0 ? Join_type::Miter : Join_type::Round);
    if (f[4] != "-")
      for (const std::string& e : split(f[4], ';'))
        layer->add_effect(effect_from(e));
    return convert_stroke_layer(layer.get(), index);
  }
  if (f[1] == "hatch") {
    // The source layer is local and gone when the row is checked, so the converted layer must keep
    // its own hold on what it needs.
    Fill_layer layer(
        std::make_shared<Hatch_pattern>(Color_RGBA{0, 0, 0, 255}, 1.0, p.at(0), p.at(1)));
    return convert_fill_layer(&layer, index);
  }
  auto placement = std::make_shared<Marker_placement>();
  if (f[1] == "along") {
    placement->set_type(marker_placement_along_line);
    placement->set_as_integer(Along_line_key::endings, static_cast<int>(p.at(0)));
    placement->set_as_double(Along_line_key::offset_along_line, p.at(1));
    placement->set_as_double_array(Along_line_key::placement_template,
                                   std::vector<double>(p.begin() + 2, p.end()));
  } else {
    // Whatever is not stroke, hatch or along ends up here, so a misspelt kind in the table is read
    // as a grid inside a polygon.
    placement->set_type(marker_placement_inside_polygon);
    placement->set_as_double(Inside_polygon_key::step_x, p.at(0));
    placement->set_as_double(Inside_polygon_key::step_y, p.at(1));
    placement->set_as_double(Inside_polygon_key::offset_x, p.at(2));
    placement->set_as_double(Inside_polygon_key::offset_y, p.at(3));
    placement->set_as_boolean(Inside_polygon_key::shift_odd_rows, p.at(4) != 0);
    placement->set_as_double(Inside_polygon_key::grid_angle, p.at(5));
  }
  auto layer = std::make_shared<Marker_layer>();
  layer->m_marker = marker_from(f[5]);
  layer->m_marker_placement = placement;
  return convert_marker_layer(layer.get(), index);
}

std::string effect_name(const Geometric_effect& e)
{
  switch (e.get_type()) {
  case effect_dashes:
    return "dashes";
  case effect_offset:
    return "offset";
  case effect_wave:
    return "wave";
  case effect_arrow:
    return "arrow";
  default:
    return "type " + std::to_string(e.get_type());
  }
}

// Effects listed as "kind" or "dashes ending offset_along", separated by ';'.
void expect_effects(const std::vector<std::shared_ptr<Geometric_effect>>& effects,
                    const std::string& listed, const char* what)
{
  // A dash stands for an empty list. It has to be caught before the split, which would return it
  // as one item.
  const std::vector<std::string> expected =
      listed == "-" ? std::vector<std::string>{} : split(listed, ';');
  // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on with
  // its later checks.
  ASSERT_EQ(effects.size(), expected.size()) << what;
  for (std::size_t i = 0; i < effects.size(); ++i) {
    std::istringstream in(expected[i]);
    std::string kind;
    in >> kind;
    ASSERT_EQ(effect_name(*effects[i]), kind) << what << " " << i;
    // Dashes are the kind whose settings are compared as well, because full-gap endings are
    // rewritten by the conversion; for the others the name and the order are enough here.
    if (kind != "dashes")
      continue;
    // An entry that lists no numbers leaves these starting values, so it is compared as ending -1
    // and offset 0.
    int ending = -1;
    double along = 0;
    in >> ending >> along;
    EXPECT_EQ(effects[i]->get_as_integer(1), ending) << what << " ending";
    EXPECT_NEAR(effects[i]->get_as_double(2), along, 1e-9) << what << " offset along the line";
  }
}

std::vector<double> graphic_coordinates(const Geometry::Geometry& g)
{
  if (g.get_geometry_type() == Geometry::Geometry::enum_point) {
    const auto& point = static_cast<const Geometry::Point&>(g);
    return {point.get_x(), point.get_y()};
  }
  // Anything but a point is taken for a polyline and flattened to x, y, x, y, the order in which
  // the table lists it.
  const auto& line = static_cast<const Geometry::Polyline&>(g);
  std::vector<double> out;
  for (int i = 0; i < line.get_point_count(); ++i) {
    out.push_back(line.get_xy(i).x);
    out.push_back(line.get_xy(i).y);
  }
  return out;
}

} // namespace

TEST(Texture_conversion, tiles_match_the_numpy_reference)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/texture_tiles.tsv");
  ASSERT_TRUE(in);
  int rows = 0;
  for (std::string row; std::getline(in, row);) {
    if (row.empty() || row[0] == '#')
      continue;
    const std::vector<std::string> f = split(row, '\t');
    // Columns 0 to 5 describe the case: name, kind, index, numbers, effects, marker. The rest is
    // expected: 6 identifier or "none", 7 frame, 8 angle, 9 effects left on the result, 10 effects
    // drawn in the tile, 11 graphics.
    ASSERT_EQ(f.size(), 12u) << row;
    SCOPED_TRACE(f[0]);
    ++rows;
    const std::shared_ptr<Symbol_layer> converted = convert_row(f);
    if (f[6] == "none") {
      EXPECT_FALSE(converted);
      continue;
    }
    ASSERT_TRUE(converted);
    std::shared_ptr<Marker> tile;
    // Kinds that follow a line become strokes with the tile as their marker and have no angle,
    // hence the "-" in column 8. The area kinds become fills, with tile and angle in a texture
    // pattern.
    if (f[1] == "stroke" || f[1] == "along") {
      ASSERT_EQ(converted->get_symbol_layer_type(), Symbol_layer::symbol_layer_stroke);
      tile = static_cast<const Stroke_layer&>(*converted).m_stroke->m_marker;
      EXPECT_EQ(f[8], "-");
    } else {
      ASSERT_EQ(converted->get_symbol_layer_type(), Symbol_layer::symbol_layer_fill);
      const auto& texture = static_cast<const Texture_pattern&>(
          *static_cast<const Fill_layer&>(*converted).m_pattern);
      tile = texture.m_marker;
      EXPECT_NEAR(texture.m_angle, std::stod(f[8]), 1e-9);
    }
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->get_marker_type(), Marker::marker_vector);
    const auto& vector = static_cast<const Vector_marker&>(*tile);
    EXPECT_EQ(vector.m_identifier, f[6]);

    const std::vector<double> frame = numbers(f[7]);
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_NEAR(vector.m_frame.xmin, frame[0], 1e-9);
    EXPECT_NEAR(vector.m_frame.ymin, frame[1], 1e-9);
    EXPECT_NEAR(vector.m_frame.xmax, frame[2], 1e-9);
    EXPECT_NEAR(vector.m_frame.ymax, frame[3], 1e-9);
    EXPECT_EQ(vector.get_envelope(), vector.m_frame);

    expect_effects(converted->effects(), f[9], "left on the result");
    // Markers are drawn without line effects of their own, so column 10 is read for strokes alone.
    if (f[1] == "stroke") {
      ASSERT_GE(vector.get_graphic_count(), 1u);
      expect_effects(vector.get_graphic_symbol(0)->get_layer(0)->effects(), f[10],
                     "drawn in the tile");
    }

    const std::vector<std::string> graphics = split(f[11], ';');
    // The counts must agree before the loop indexes both lists; graphics are then compared
    // pairwise in stored order.
    ASSERT_EQ(vector.get_graphic_count(), graphics.size());
    for (std::size_t i = 0; i < graphics.size(); ++i) {
      const std::vector<double> expected = numbers(graphics[i]);
      const std::vector<double> actual = graphic_coordinates(*vector.get_graphic_geometry(i));
      ASSERT_EQ(actual.size(), expected.size()) << "graphic " << i;
      for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-9) << "graphic " << i << " coordinate " << k;
    }
  }
  // A file that opens but holds nothing except comments would otherwise pass.
  EXPECT_GT(rows, 0) << "no cases read";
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
  // The separation of -6 counts by its size: the tile is 6 long and starts at -6 / 2 = -3 across
  // the line.
  EXPECT_EQ(tile.m_frame.xmax, 6);
  EXPECT_EQ(tile.m_frame.ymin, -3);
  EXPECT_EQ(tile.get_envelope(), tile.m_frame); // one separation, not the line's reach
  // The layer shares this pattern, so the change reaches the next conversion, where a separation
  // of 0 leaves nothing to repeat.
  hatch->m_separation = 0;
  EXPECT_FALSE(convert_fill_layer(&layer, 4));
  const Fill_layer solid(std::make_shared<Solid_pattern>());
  EXPECT_FALSE(convert_fill_layer(&solid, 0));
}

namespace {

// A dash whose copies fail while `failing` is set: conversions that copy
// the layer (a dash before other effects) then throw.
class Failing_dash final : public Geometric_effect {
public:
  explicit Failing_dash(std::shared_ptr<bool> failing) : failing_(std::move(failing))
  {
    // Type and template are set in the constructor, so a copy made by create_instance starts out
    // as a proper dash too.
    set_type(effect_dashes);
    set_as_double_array(0, {6, 3});
  }
  std::unique_ptr<Property_set> create_instance() const override
  {
    // The flag is read when a copy is made, not when the effect is built, so a test can switch
    // failure on and off for a layer that already exists.
    if (*failing_)
      throw std::runtime_error("no copy");
    return std::make_unique<Failing_dash>(failing_);
  }

private:
  // Shared by the test, the effect and its copies; one write changes the behaviour of them all.
  std::shared_ptr<bool> failing_;
};

std::shared_ptr<Marker_layer> placed_marker(Marker_placement_type type)
{
  auto placement = std::make_shared<Marker_placement>();
  placement->set_type(type);
  if (type == marker_placement_along_line) {
    placement->set_as_double_array(Along_line_key::placement_template, {10});
  } else {
    // Any type other than along_line is set up as a grid. Offsets and endings stay unset in both
    // branches.
    placement->set_as_double(Inside_polygon_key::step_x, 10);
    placement->set_as_double(Inside_polygon_key::step_y, 10);
  }
  auto layer = std::make_shared<Marker_layer>();
  layer->m_marker = square_marker(4);
  layer->m_marker_placement = placement;
  return layer;
}

std::string tile_identifier(const Symbol_layer& layer)
{
  if (layer.get_symbol_layer_type() == Symbol_layer::symbol_layer_stroke)
    return static_cast<const Stroke_layer&>(layer).m_stroke->m_marker->m_identifier;
  // What is not a stroke is taken for a fill with a texture pattern, so pass tiled forms here and
  // not source layers.
  const auto& pattern = static_cast<const Fill_layer&>(layer).m_pattern;
  return static_cast<const Texture_pattern&>(*pattern).m_marker->m_identifier;
}

} // namespace

TEST(Optimized_layer, each_kind_gives_its_tiled_form_or_none)
{
  // It stays true through the whole test, so an attempt to copy one of these dashes throws. The
  // offset behind each of them makes the list one that a conversion would have to copy.
  auto failing = std::make_shared<bool>(true);
  auto text = std::make_shared<Text_layer>();
  text->add_effect(std::make_shared<Failing_dash>(failing));
  text->add_effect(offset(1));
  auto group = std::make_shared<Group_layer>();
  group->add_effect(std::make_shared<Failing_dash>(failing));
  group->add_effect(offset(1));
  // This member has a tiled form of its own, yet the group around it must still answer with none.
  group->add_layer(placed_marker(marker_placement_along_line));
  const struct {
    const char* what;
    std::shared_ptr<Symbol_layer> layer;
    int type; // of the tiled form, -1 for none
  } cases[] = {
      {"dashed stroke", stroke(2, {dashes({6, 3})}), Symbol_layer::symbol_layer_stroke},
      {"plain stroke", stroke(2, {}), -1},
      {"markers along a line", placed_marker(marker_placement_along_line),
       Symbol_layer::symbol_layer_stroke},
      {"markers inside a polygon", placed_marker(marker_placement_inside_polygon),
       Symbol_layer::symbol_layer_fill},
      {"marker without placement", std::make_shared<Marker_layer>(), -1},
      {"hatch fill",
       std::make_shared<Fill_layer>(
           std::make_shared<Hatch_pattern>(Color_RGBA{0, 0, 0, 255}, 1.0, 5.0, 0.0)),
       Symbol_layer::symbol_layer_fill},
      {"solid fill", std::make_shared<Fill_layer>(std::make_shared<Solid_pattern>()), -1},
      // Their effects would throw if anything tried to convert them.
      {"text", text, -1},
      {"group", group, -1},
  };
  for (const auto& c : cases) {
    // The first call decides the index, so the later call with 7 must return the object named
    // "2_0".
    const std::shared_ptr<Symbol_layer> tiled = c.layer->get_optimized_layer(2);
    if (c.type < 0) {
      EXPECT_FALSE(tiled) << c.what;
      continue;
    }
    ASSERT_TRUE(tiled) << c.what;
    EXPECT_EQ(tiled->get_symbol_layer_type(), c.type) << c.what;
    EXPECT_EQ(tile_identifier(*tiled), "2_0") << c.what;
    // Kept: the same object later, whatever the index asked with.
    EXPECT_EQ(c.layer->get_optimized_layer(7), tiled) << c.what;
  }
}

TEST(Optimized_layer, copies_work_out_their_own)
{
  const auto dashed = stroke(2, {dashes({6, 3})});
  const auto tiled = dashed->get_optimized_layer(0);
  ASSERT_TRUE(tiled);

  const std::shared_ptr<Symbol_layer> clone(dashed->clone());
  const auto clone_tiled = clone->get_optimized_layer(5);
  ASSERT_TRUE(clone_tiled);
  EXPECT_NE(clone_tiled, tiled);
  // The index of 5 in the name shows that the clone ran its own conversion; a form taken over from
  // the original would say 0.
  EXPECT_EQ(tile_identifier(*clone_tiled), "5_0");

  // A layer given other content by copy_to drops the form of what it held.
  const auto plain = stroke(1, {});
  // The argument is the target: dashed now holds the plain stroke. Had it kept its old form, it
  // would go on drawing dashes it no longer has.
  plain->copy_to(*dashed);
  EXPECT_FALSE(dashed->get_optimized_layer(0));
  const auto wavy = stroke(2, {wave(0)});
  // Asking here settles the answer "none" for plain before it gets the wave. The copy has to drop
  // that answer as well, or the next call would still find no form.
  EXPECT_FALSE(plain->get_optimized_layer(0));
  wavy->copy_to(*plain);
  ASSERT_TRUE(plain->get_optimized_layer(3));
  // Asked with 0 but named by the 3 of the call before, so the new form is kept in its turn.
  EXPECT_EQ(tile_identifier(*plain->get_optimized_layer(0)), "3_0");

  // Symbol copies copy their layers the same way.
  Symbol symbol;
  symbol.add_layer(stroke(2, {dashes({6, 3})}));
  const auto first = symbol.get_layer(0)->get_optimized_layer(0);
  const auto copy = symbol.clone();
  // Without this check a missing form would pass the comparison below, since null differs from
  // first too.
  ASSERT_TRUE(copy->get_layer(0)->get_optimized_layer(0));
  EXPECT_NE(copy->get_layer(0)->get_optimized_layer(0), first);
}

TEST(Optimized_layer, a_failed_conversion_is_tried_again)
{
  auto failing = std::make_shared<bool>(true);
  // A dash before an offset: the conversion copies the layer.
  const auto layer = stroke(2, {std::make_shared<Failing_dash>(failing), offset(1)});
  EXPECT_THROW(layer->get_optimized_layer(1), std::runtime_error);
  // The second throw shows that a failure is not stored as "no tiled form"; that would return null
  // here.
  EXPECT_THROW(layer->get_optimized_layer(1), std::runtime_error);
  *failing = false;
  const auto tiled = layer->get_optimized_layer(1);
  ASSERT_TRUE(tiled);
  EXPECT_EQ(tile_identifier(*tiled), "1_0");
  *failing = true; // kept now: no conversion runs again
  // The flag is on again, so a fresh conversion would throw; getting the same object back proves
  // that none ran.
  EXPECT_EQ(layer->get_optimized_layer(1), tiled);
}
