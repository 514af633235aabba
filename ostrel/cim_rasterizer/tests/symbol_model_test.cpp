// Symbols, layers, effects and patterns as plain model objects: effects run
// through the operator registry or pass geometry through, how far symbols
// reach beyond their geometry, group admission and identifiers, deep copies
// and the errors of copies across kinds and of indices, the layers'
// defaults and setters, and the walks' stop at the nesting limit.
#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/geometric_effect.h"
#include "cim_rasterizer/group_layer.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/text_layer.h"

#include "geometry/multi_path.h"
#include "geometry/polyline.h"

#include "path_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using Geometry::Envelope_2D;

// Turns an expected exception into its message, so a check can compare text instead of a type. If
// nothing is thrown, the fallback string lands in the failed comparison. An exception not derived
// from std::exception passes through to the test runner.
template <class F>
std::string thrown_by(F&& f)
{
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "nothing thrown";
}

// Builds an effect from pairs of property index and number, so {{0, 3}} sets property 0 to 3.
// Indices that are not listed are never set here, and the tests below use that to reach an
// effect's behaviour without values.
std::shared_ptr<Geometric_effect> effect(Property_set_type type,
                                         std::initializer_list<std::pair<int, double>> values = {})
{
  auto e = std::make_shared<Geometric_effect>();
  e->set_type(type);
  for (const auto& v : values)
    e->set_as_double(v.first, v.second);
  return e;
}

// The colour is fixed at opaque black because the envelope checks depend on width, cap and join
// alone.
std::shared_ptr<Stroke_layer> stroke_layer(double width, Cap_type cap, Join_type join)
{
  auto layer = std::make_shared<Stroke_layer>();
  layer->m_stroke = std::make_shared<Stroke>(width, Color_RGBA{0, 0, 0, 255}, cap, join);
  return layer;
}

// Drains the cursor until it returns null, so a cursor can be handed to this helper once and the
// result has to be kept for further comparisons. Each geometry gives one inner vector. The cast is
// unchecked, so every geometry the cursor yields must be a Multi_path.
std::vector<std::vector<Geometry::Point_2D>> vertices(Geometry::Geometry_cursor& cursor)
{
  std::vector<std::vector<Geometry::Point_2D>> out;
  while (const auto g = cursor.next()) {
    const auto& m = static_cast<const Geometry::Multi_path&>(*g);
    std::vector<Geometry::Point_2D> points;
    for (int i = 0; i < m.get_point_count(); ++i)
      points.push_back(m.get_xy(i));
    out.push_back(points);
  }
  return out;
}

TEST(Geometric_effect, kinds_without_an_operator_pass_the_input_through)
{
  const auto input = std::make_shared<Geometry::Simple_geometry_cursor>(
      std::shared_ptr<Geometry::Geometry>(cim_test::line({{0, 0}, {10, 0}})));
  for (Property_set_type type : {-1, 12, 15, 16, 17, 19, 23}) {
    SCOPED_TRACE(type);
    // Compares pointers, not coordinates: the very cursor passed in must come back. That is also
    // why one input can serve the whole loop, as nothing here advances it.
    EXPECT_EQ(effect(type)->execute(input, 1.0), input);
  }
}

TEST(Geometric_effect, geometry_form_equals_the_cursor_form)
{
  const auto dashes = std::make_shared<Geometric_effect>();
  dashes->set_type(effect_dashes);
  dashes->set_as_double_array(0, {2, 1});
  const std::shared_ptr<Geometry::Geometry> line = cim_test::line({{0, 0}, {10, 0}});
  const auto by_geometry = dashes->execute(line, 1.0);
  const auto by_cursor =
      dashes->execute(std::make_shared<Geometry::Simple_geometry_cursor>(line), 1.0);
  // Stored because reading uses up the cursor; the list is compared twice, with the cursor form
  // and with the symbol's chain.
  const auto a = vertices(*by_geometry);
  // Without this, two forms that both returned the undashed line would still compare equal below.
  EXPECT_GT(a.size(), 1u); // dashed into pieces
  EXPECT_EQ(a, vertices(*by_cursor));

  // A symbol runs its effects in order; without effects nothing runs.
  Symbol symbol;
  // Null means that no effect ran, which is different from an empty cursor, so a caller has to
  // test the result before reading it.
  EXPECT_EQ(symbol.execute_effects(line, 1.0), nullptr);
  // The null entry is accepted and must be skipped during the run. The move has no values set and
  // so must leave the coordinates alone. The chain can therefore only match the dashes run on
  // their own.
  symbol.add_effect(nullptr);
  symbol.add_effect(effect(effect_move));
  symbol.add_effect(dashes);
  const auto chained = symbol.execute_effects(line, 1.0);
  ASSERT_NE(chained, nullptr);
  EXPECT_EQ(vertices(*chained), a);
}

TEST(Geometric_effect, inflate_size_by_kind)
{
  // The rules differ by kind. A move of -4 and 3 gives 4, the larger magnitude and not the
  // diagonal 5. An offset keeps its sign, so -2 stays -2. A jog of 6 gives 3, and a tapered
  // polygon with 2 and -8 gives 4, half the larger magnitude. Dashes give 0 whatever value is set.
  // Types 17 and 23 pass geometry through in the first test, yet they still report a size.
  const struct {
    Property_set_type type;
    // The arrays behind these lists live as long as the table itself, because aggregate
    // initialisation extends their lifetime. Filling the rows by later assignment would leave the
    // lists dangling.
    std::initializer_list<std::pair<int, double>> values;
    double want;
  } cases[] = {
      {effect_move, {{0, -4}, {1, 3}}, 4},
      {effect_offset, {{0, -2}}, -2},
      {effect_arrow, {}, 0},
      {effect_arrow, {{1, 4}}, 3},
      {effect_buffer, {{0, 5}}, 5},
      {effect_jog, {{0, 6}}, 3},
      {effect_tapered_polygon, {{0, 2}, {1, -8}}, 4},
      {effect_wave, {{1, 1.5}}, 1.5},
      {17, {{2, 7}}, 7},
      {21, {{1, 2}}, 2},
      {23, {{0, 9}}, 9},
      {effect_dashes, {{0, 9}}, 0},
      {-1, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(effect(c.type, c.values)->get_inflate_size(), c.want);
  }
}

TEST(Symbol, inflate_envelope_of_layers_and_effects)
{
  // Compares with a tolerance of a few units in the last place, since the square cap and miter
  // cases involve a rounded square root.
  const auto expect_box = [](const Envelope_2D& e, double xmin, double ymin, double xmax,
                             double ymax) {
    EXPECT_DOUBLE_EQ(e.xmin, xmin);
    EXPECT_DOUBLE_EQ(e.ymin, ymin);
    EXPECT_DOUBLE_EQ(e.xmax, xmax);
    EXPECT_DOUBLE_EQ(e.ymax, ymax);
  };
  // Effects alone reach nowhere: with no layer to widen, the buffer of 3 is not counted.
  Symbol empty;
  empty.add_effect(effect(effect_buffer, {{0, 3}}));
  expect_box(empty.get_inflate_envelope(), 0, 0, 0, 0);

  Symbol round;
  round.add_layer(stroke_layer(2, Cap_type::Round, Join_type::Round));
  expect_box(round.get_inflate_envelope(), -1, -1, 1, 1);

  // The square root of 2. At width 2 the half width is 1, and the corner of a square cap lies 1
  // along and 1 across from the line's end, hence 1 * 1.414 away.
  const double d = 1.414213562373095;
  Symbol square;
  square.add_layer(stroke_layer(2, Cap_type::Square, Join_type::Round));
  expect_box(square.get_inflate_envelope(), -d, -d, d, d);
  Symbol miter; // miter joins reach as far as square caps
  miter.add_layer(stroke_layer(2, Cap_type::Butt, Join_type::Miter));
  expect_box(miter.get_inflate_envelope(), -d, -d, d, d);

  // The symbol's buffer of 3 adds to the stroke's half width of 1, giving 4 on each side. Butt
  // caps and bevel joins bring no diagonal factor, and the fill adds nothing of its own.
  Symbol with_effect;
  with_effect.add_effect(effect(effect_buffer, {{0, 3}}));
  with_effect.add_layer(std::make_shared<Fill_layer>());
  with_effect.add_layer(stroke_layer(2, Cap_type::Butt, Join_type::Bevel));
  expect_box(with_effect.get_inflate_envelope(), -4, -4, 4, 4);

  // A marker's sides only widen the layer's box outward from the origin.
  auto marker = std::make_shared<Simple_marker>();
  // The marker starts at x = 2, but the expected box starts at 0 because the origin stays inside
  // it. The other three sides, -1, 5 and 3, are taken as they are.
  marker->set_envelope(Envelope_2D(2, -1, 5, 3));
  auto marker_layer = std::make_shared<Marker_layer>();
  marker_layer->m_marker = marker;
  Symbol marked;
  marked.add_layer(marker_layer);
  marked.add_layer(nullptr);
  expect_box(marked.get_inflate_envelope(), 0, -1, 5, 3);

  // A layer's own effect counts for that layer only.
  auto shifted = stroke_layer(2, Cap_type::Round, Join_type::Round);
  // Offset 2 plus half width 1 gives -3 to 3 for this layer, which is then united with the
  // marker's box of 0, -1, 5, 3. Had the offset also applied to the marker, xmax would be 7
  // instead of 5.
  shifted->add_effect(effect(effect_offset, {{0, 2}}));
  marked.add_layer(shifted);
  expect_box(marked.get_inflate_envelope(), -3, -3, 5, 3);
}

TEST(Symbol, layer_and_effect_lists)
{
  // A plain local object, which the last check of this test depends on: with a shared pointer
  // owning the symbol, std::bad_weak_ptr would no longer be thrown.
  Symbol symbol;
  auto a = std::make_shared<Fill_layer>();
  auto b = std::make_shared<Fill_layer>();
  auto c = std::make_shared<Fill_layer>();
  symbol.add_layer(a);
  symbol.add_layer(b);
  symbol.insert_layer(10, c); // a large index appends
  // A null layer takes up a slot and counts. The list is now null, a, b, c, which puts c at index
  // 3.
  symbol.insert_layer(0, nullptr);
  EXPECT_EQ(symbol.get_layer_count(), 4u);
  EXPECT_EQ(symbol.get_layer(0), nullptr);
  EXPECT_EQ(symbol.get_layer(3), c);
  symbol.remove_layer(0);
  EXPECT_EQ(symbol.get_layer(0), a);
  // After the removal three layers are left, so 3 is the first invalid index; this tests the
  // boundary itself.
  EXPECT_EQ(thrown_by([&] { symbol.get_layer(3); }), "layer index out of range");
  EXPECT_EQ(thrown_by([&] { symbol.remove_layer(3); }), "layer index out of range");
  EXPECT_EQ(thrown_by([&] { symbol.get_effect(0); }), "geometric effect index out of range");
  EXPECT_EQ(thrown_by([&] { a->remove_effect(0); }), "geometric effect index out of range");
  // Measuring by drawing needs the symbol held by a shared pointer.
  EXPECT_THROW(symbol.get_graphic_envelope(cim_test::line({{0, 0}, {1, 1}})), std::bad_weak_ptr);
}

TEST(Symbol, clone_shares_nothing)
{
  auto layer = stroke_layer(3, Cap_type::Round, Join_type::Round);
  layer->m_name = "outline";
  layer->m_layer_id = 4;
  layer->add_effect(effect(effect_offset, {{0, 1}}));
  auto symbol = std::make_shared<Symbol>();
  symbol->m_name = "s";
  symbol->m_symbol_type = Symbol::symbol_line;
  symbol->m_is_reference = true;
  symbol->add_effect(effect(effect_move, {{0, 1}}));
  symbol->add_layer(layer);
  // Sharing is not carried over to the clone: each slot gets a layer of its own, so the two copied
  // layers must differ from each other as well as from the source.
  symbol->add_layer(layer); // the same object twice
  const auto copy = symbol->clone();
  EXPECT_EQ(copy->m_name, "s");
  EXPECT_EQ(copy->m_symbol_type, Symbol::symbol_line);
  EXPECT_TRUE(copy->m_is_reference);
  // Stops the test here if layers are missing, since the lookups below would throw.
  ASSERT_EQ(copy->get_layer_count(), 2u);
  EXPECT_NE(copy->get_layer(0), copy->get_layer(1));
  EXPECT_NE(copy->get_layer(0), layer);
  EXPECT_NE(copy->get_effect(0), symbol->get_effect(0));
  // The unchecked cast relies on the clone keeping the layer's concrete kind.
  const auto& copied = static_cast<Stroke_layer&>(*copy->get_layer(0));
  EXPECT_EQ(copied.m_name, "outline");
  EXPECT_EQ(copied.m_layer_id, 4);
  // The stroke sits behind a pointer of its own, so a copy of the members alone would leave both
  // layers sharing it. A different pointer with an equal width shows a deep copy.
  EXPECT_NE(copied.m_stroke, layer->m_stroke);
  EXPECT_EQ(copied.m_stroke->m_width, 3);
  ASSERT_EQ(copied.get_effect_count(), 1u);
  EXPECT_NE(copied.get_effect(0), layer->get_effect(0));
  EXPECT_EQ(copied.get_effect(0)->get_as_double(0), 1);
}

TEST(Layer, copies_refuse_another_kind)
{
  // The order has to match the messages below, because both arrays are read with the same index.
  const std::shared_ptr<Symbol_layer> layers[] = {
      std::make_shared<Fill_layer>(), std::make_shared<Stroke_layer>(),
      std::make_shared<Marker_layer>(), std::make_shared<Text_layer>(),
      std::make_shared<Group_layer>()};
  const char* const messages[] = {"not a fill layer", "not a stroke layer", "not a marker layer",
                                  "not a text layer", "not a group layer"};
  for (int i = 0; i < 5; ++i) {
    // Each layer is copied into the next kind, with the group wrapping round to the fill, so
    // source and target never match. The message names the source's kind: fill into stroke says
    // "not a fill layer".
    auto& other = *layers[(i + 1) % 5];
    EXPECT_EQ(thrown_by([&] { layers[i]->copy_to(other); }), messages[i]);
  }
  // A fill without a pattern leaves the target's pattern in place.
  auto kept = std::make_shared<Solid_pattern>(Color_RGBA{1, 2, 3, 4});
  Fill_layer target(kept);
  // The source is a temporary whose pattern was never set.
  Fill_layer().copy_to(target);
  EXPECT_EQ(target.m_pattern, kept);
}

TEST(Group_layer, admits_markers_texts_and_groups)
{
  Group_layer group;
  // A group drops a null layer silently, unlike a symbol, where null takes a slot.
  group.add_layer(nullptr);
  EXPECT_EQ(group.get_layer_count(), 0u);
  EXPECT_EQ(thrown_by([&] { group.add_layer(std::make_shared<Stroke_layer>()); }),
            "not a valid layer for a group layer");
  // Insertion applies the same admission rule as appending, so it offers no way round it.
  EXPECT_EQ(thrown_by([&] { group.insert_layer(0, std::make_shared<Fill_layer>()); }),
            "not a valid layer for a group layer");
  auto text = std::make_shared<Text_layer>();
  auto marker = std::make_shared<Marker_layer>();
  group.add_layer(text);
  group.insert_layer(0, marker);
  EXPECT_EQ(group.get_layer(0), marker);
  // Only marker and text are in the list, so index 2 is out of range; this also shows that the
  // refused stroke and fill left no entries behind.
  EXPECT_EQ(thrown_by([&] { group.get_layer(2); }), "layer index out of range");
}

TEST(Group_layer, identifiers_name_children_by_dotted_paths)
{
  auto text = std::make_shared<Text_layer>();
  auto marker_layer = std::make_shared<Marker_layer>();
  marker_layer->m_marker = std::make_shared<Simple_marker>();
  auto inner = std::make_shared<Group_layer>();
  inner->add_layer(marker_layer);
  Group_layer outer;
  outer.add_layer(text);
  outer.add_layer(inner);
  // Set once the tree is complete, and passed down from here. A child's identifier is its parent's
  // plus a dot and its index: text is child 0 and inner child 1 of "L0", and the marker layer is
  // child 0 of "L0.1".
  outer.set_identifier("L0");
  EXPECT_EQ(text->m_identifier, "L0.0");
  EXPECT_EQ(inner->identifier(), "L0.1");
  EXPECT_EQ(marker_layer->m_identifier, "L0.1.0");
  // The marker takes its layer's identifier unchanged, with no further segment.
  EXPECT_EQ(marker_layer->m_marker->m_identifier, "L0.1.0");

  // A copy takes the identifier and renames its copied children.
  Group_layer copy;
  outer.copy_to(copy);
  ASSERT_EQ(copy.get_layer_count(), 2u);
  EXPECT_NE(copy.get_layer(0), text);
  EXPECT_EQ(static_cast<Text_layer&>(*copy.get_layer(0)).m_identifier, "L0.0");
}

TEST(Text_layer, defaults_and_setters)
{
  Text_layer text;
  EXPECT_EQ(text.height(), 10);
  EXPECT_EQ(text.m_letter_width, 100);
  // The initial font size does not follow from the initial height of 10, although set_height
  // further down writes its value straight into the size.
  EXPECT_EQ(text.m_font.size, 15.0f);
  EXPECT_EQ(text.m_font.style, 16);
  EXPECT_EQ(text.m_text_info.horizontal_alignment, Text_info::center);
  EXPECT_EQ(text.m_text_info.vertical_alignment, Text_info::middle);
  EXPECT_EQ(text.m_text_info.color, (Color_RGBA{0, 0, 0, 255}));
  EXPECT_EQ(text.m_text_info.outline_color, (Color_RGBA{255, 255, 255, 255}));
  EXPECT_FALSE(text.m_text_info.right_to_left);

  // Style bits accumulate and are never cleared.
  text.set_font_style_name("Bold");
  text.set_font_style_name("Italic");
  text.set_font_style_name("Regular");
  // Bold and Italic together add 3 to the initial 16. Regular adds no bit and removes none, so the
  // style stays 19.
  EXPECT_EQ(text.m_font.style, 16 + 3);

  // The rows run in order on one text layer, so they cannot be rearranged freely: the out-of-range
  // 7 expects top only because the row before it set top.
  const struct {
    int set;
    Text_info::Vertical_alignment want;
  } vertical[] = {{Text_layer::v_baseline, Text_info::baseline},
                  {Text_layer::v_top, Text_info::top},
                  {7, Text_info::top}, // out of range: unchanged
                  {Text_layer::v_bottom, Text_info::bottom}};
  for (const auto& c : vertical) {
    text.set_text_vertical_alignment(static_cast<Text_layer::Text_vertical_alignment>(c.set));
    EXPECT_EQ(text.m_text_info.vertical_alignment, c.want);
  }
  text.set_text_horizontal_alignment(Text_layer::h_right);
  // An unknown value is ignored, and the alignment set just before stays.
  text.set_text_horizontal_alignment(static_cast<Text_layer::Text_horizontal_alignment>(9));
  EXPECT_EQ(text.m_text_info.horizontal_alignment, Text_info::right);

  text.set_text_direction(Text_layer::right_to_left);
  EXPECT_TRUE(text.m_text_info.right_to_left);
  text.set_height(12.5);
  EXPECT_EQ(text.m_font.size, 12.5f);

  // The fill symbol's fill and outline colour the text.
  auto fill = std::make_shared<Symbol>();
  // The text colour comes from the solid pattern of the fill layer; outline colour and width come
  // from the stroke layer added next.
  fill->add_layer(
      std::make_shared<Fill_layer>(std::make_shared<Solid_pattern>(Color_RGBA{9, 8, 7, 255})));
  auto outline = stroke_layer(1.5, Cap_type::Round, Join_type::Round);
  outline->m_stroke->set_color({1, 1, 1, 255});
  fill->add_layer(outline);
  text.set_fill_symbol(fill);
  EXPECT_EQ(text.m_text_info.color, (Color_RGBA{9, 8, 7, 255}));
  EXPECT_EQ(text.m_text_info.outline_color, (Color_RGBA{1, 1, 1, 255}));
  EXPECT_EQ(text.m_text_info.outline_width, 1.5f);
  // Removing the symbol does not bring back every initial value: the text turns opaque black
  // again, but the outline gets a value-initialised colour instead of the initial white, and width
  // 0.
  text.set_fill_symbol(nullptr);
  EXPECT_EQ(text.m_text_info.color, (Color_RGBA{0, 0, 0, 255}));
  EXPECT_EQ(text.m_text_info.outline_color, Color_RGBA{});
  EXPECT_EQ(text.m_text_info.outline_width, 0.0f);

  // A copy ends with this layer's flags, colours and alignments.
  text.set_fill_symbol(fill);
  Text_layer copy;
  text.copy_to(copy);
  EXPECT_EQ(copy.m_font.style, text.m_font.style);
  EXPECT_EQ(copy.m_text_info.vertical_alignment, Text_info::bottom);
  ASSERT_NE(copy.fill_symbol(), nullptr);
  EXPECT_NE(copy.fill_symbol(), fill);
}

TEST(Stroke, defaults_pattern_cache_and_copies)
{
  Stroke stroke;
  EXPECT_EQ(stroke.m_cap, Cap_type::Round);
  EXPECT_EQ(stroke.m_join, Join_type::Round);
  EXPECT_EQ(stroke.m_miter_limit, 10);
  EXPECT_EQ(stroke.m_alignment, 2);
  EXPECT_TRUE(stroke.m_pattern_follows_stroke);

  // The pattern is built on request and cached. Holding this pointer keeps the old object alive,
  // so a later pattern cannot reuse its address and pass for the same one.
  const auto first = stroke.pattern();
  EXPECT_EQ(stroke.pattern(), first);
  stroke.set_color(Color_RGBA{});
  EXPECT_EQ(stroke.pattern(), first); // same colour keeps the cache
  stroke.set_color(Color_RGBA{255, 0, 0, 255});
  const auto second = stroke.pattern();
  EXPECT_NE(second, first);
  Color_RGBA c;
  // The colour is written through the argument, and the return value tells whether the pattern has
  // a single colour at all.
  ASSERT_TRUE(second->get_color(c));
  EXPECT_EQ(c, (Color_RGBA{255, 0, 0, 255}));

  const Color_RGBA green{0, 255, 0, 255};
  EXPECT_EQ(
      Stroke(1, std::make_shared<Solid_pattern>(green), Cap_type::Butt, Join_type::Miter).color(),
      green);
  // A hatch is not a solid colour, so the stroke falls back to a value-initialised colour instead
  // of reporting the hatch's green.
  Stroke hatched(1, std::make_shared<Hatch_pattern>(green, 1, 2, 3), Cap_type::Butt,
                 Join_type::Miter);
  EXPECT_EQ(hatched.color(), Color_RGBA{});
  // Copy construction clones the explicit pattern, so changing one stroke's pattern cannot affect
  // the other.
  const Stroke copy(hatched);
  EXPECT_NE(copy.explicit_pattern(), hatched.explicit_pattern());
  EXPECT_EQ(copy.explicit_pattern()->get_pattern_type(), Pattern::pattern_hatch);
}

TEST(Pattern, clones_are_equal_and_independent)
{
  // The position in this list must equal the pattern's Pattern_type value, because the loop casts
  // the index to that type. A new kind needs its place here, its refusal text below and a larger
  // modulus.
  std::vector<std::shared_ptr<Pattern>> patterns;
  patterns.push_back(std::make_shared<Solid_pattern>(Color_RGBA{1, 2, 3, 4}));
  auto hatch = std::make_shared<Hatch_pattern>(Color_RGBA{5, 5, 5, 255}, 1, 4, 45);
  hatch->set_line_symbol(std::make_shared<Symbol>());
  patterns.push_back(hatch);
  auto markers = std::make_shared<Marker_pattern>();
  markers->m_point_symbol = std::make_shared<Symbol>();
  markers->m_placement = std::make_shared<Marker_placement>();
  patterns.push_back(markers);
  auto gradient = std::make_shared<Gradient_pattern>();
  gradient->m_interval = 9;
  patterns.push_back(gradient);
  auto tiled = std::make_shared<Tiled_pattern>();
  tiled->m_url = "data:image/png;base64,";
  tiled->m_color_substitutions.push_back({Color_RGBA{}, Color_RGBA{1, 1, 1, 1}});
  patterns.push_back(tiled);
  patterns.push_back(std::make_shared<Texture_pattern>(std::make_shared<Simple_marker>(), 30));

  const char* const refusals[] = {"not a solid pattern",  "not a hatch pattern",
                                  "not a marker pattern", "not a gradient pattern",
                                  "not a tiled pattern",  "not a texture pattern"};
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    const auto copy = patterns[i]->clone();
    EXPECT_EQ(copy->get_pattern_type(), static_cast<Pattern::Pattern_type>(i));
    // Copies into the next kind in the list, with the last wrapping to the first, so the kinds
    // always differ.
    EXPECT_EQ(thrown_by([&] { patterns[i]->copy_to(*patterns[(i + 1) % 6]); }), refusals[i]);
  }
  const auto hatch_copy = hatch->clone();
  const auto& h = static_cast<Hatch_pattern&>(*hatch_copy);
  EXPECT_EQ(h.m_separation, 4);
  EXPECT_EQ(h.m_rotation, 45);
  EXPECT_NE(h.explicit_line_symbol(), hatch->explicit_line_symbol());
  const auto marker_copy = markers->clone();
  EXPECT_NE(static_cast<Marker_pattern&>(*marker_copy).m_placement, markers->m_placement);
  const auto tiled_copy = tiled->clone();
  EXPECT_EQ(static_cast<Tiled_pattern&>(*tiled_copy).m_color_substitutions,
            tiled->m_color_substitutions);
  const auto texture_copy = patterns[5]->clone();
  EXPECT_NE(static_cast<Texture_pattern&>(*texture_copy).m_marker,
            static_cast<Texture_pattern&>(*patterns[5]).m_marker);

  // An arbitrary colour that would reveal a write: when get_color returns false, its argument has
  // to stay as it was.
  Color_RGBA untouched{7, 7, 7, 7};
  EXPECT_FALSE(hatch->get_color(untouched));
  EXPECT_EQ(untouched, (Color_RGBA{7, 7, 7, 7}));
}

TEST(Hatch_pattern, generated_line_symbol_is_kept_until_colour_or_width_change)
{
  Hatch_pattern hatch(Color_RGBA{0, 0, 0, 255}, 2, 5, 0);
  // No line symbol was set, so the hatch generates one from its colour and width. Holding on to it
  // also keeps its address from being reused, which the pointer comparisons below rely on.
  const auto first = hatch.line_symbol();
  ASSERT_EQ(first->get_layer_count(), 1u);
  const auto& stroke = *static_cast<Stroke_layer&>(*first->get_layer(0)).m_stroke;
  EXPECT_EQ(stroke.m_width, 2);
  EXPECT_EQ(stroke.m_cap, Cap_type::Butt);
  EXPECT_EQ(stroke.m_join, Join_type::Miter);
  EXPECT_EQ(hatch.line_symbol(), first);
  // Setting the width it already has must not discard the generated symbol; only a real change
  // does.
  hatch.set_width(2);
  EXPECT_EQ(hatch.line_symbol(), first);
  hatch.set_width(3);
  EXPECT_NE(hatch.line_symbol(), first);
  // Fetched after the width change, so that the colour change is tested against the current symbol
  // and not against one already replaced.
  const auto second = hatch.line_symbol();
  hatch.set_color({1, 0, 0, 255});
  EXPECT_NE(hatch.line_symbol(), second);
}

TEST(Overrides, clone_copies_the_values)
{
  Overrides overrides;
  // The value is handed over through a unique_ptr, so each set of overrides owns its values and a
  // clone has to create new ones.
  overrides.add("L1", -1, std::make_unique<Property_val<std::string>>("a"));
  const auto copy = overrides.clone();
  ASSERT_EQ(copy->size(), 1u);
  EXPECT_EQ(copy->get(0).name, "L1");
  EXPECT_EQ(copy->get(0).key, -1);
  EXPECT_NE(copy->get(0).value.get(), overrides.get(0).value.get());
  EXPECT_EQ(static_cast<Property_val<std::string>&>(*copy->get(0).value).value(), "a");
}

// A symbol nested through vector markers far deeper than any document may
// hold: copies and envelope walks stop at the nesting limit.
TEST(Symbol, walks_stop_at_the_nesting_limit)
{
  auto top = std::make_shared<Symbol>();
  auto symbol = top;
  // Each pass adds one level: symbol, marker layer, vector marker, then the inner symbol that the
  // next pass fills. The chain ends up three times as deep as the limit.
  for (int i = 0; i < 3 * max_symbol_depth; ++i) {
    auto marker = std::make_shared<Vector_marker>();
    auto inner = std::make_shared<Symbol>();
    marker->add_graphic(cim_test::line({{0, 0}, {1, 1}}), inner);
    auto layer = std::make_shared<Marker_layer>();
    layer->m_marker = marker;
    symbol->add_layer(layer);
    symbol = inner;
  }
  // Gives the innermost symbol a layer too, so an empty symbol met while walking the copy marks
  // the cut and not the natural end.
  symbol->add_layer(stroke_layer(1, Cap_type::Round, Join_type::Round));
  const auto copy = top->clone();
  int depth = 0;
  // The deleter does nothing because the copy owns the whole chain and this pointer only walks
  // along it. The walk ends at a null symbol or at one without layers, so either form of cut is
  // accepted. The casts inside expect marker layers with vector markers, so the copy has to end
  // before the innermost stroke layer.
  for (std::shared_ptr<Symbol> s(copy.get(), [](Symbol*) {}); s && s->get_layer_count() > 0;
       ++depth) {
    const auto& layer = static_cast<Marker_layer&>(*s->get_layer(0));
    s = static_cast<Vector_marker&>(*layer.m_marker).get_graphic_symbol(0);
  }
  EXPECT_LE(depth, max_symbol_depth);
  // The lower bound catches a copy that is cut far too early; the exact level of the cut is left
  // open.
  EXPECT_GT(depth, max_symbol_depth / 2);
  // Runs on the original at its full depth, so reaching the limit has to end the walk quietly and
  // not raise an error.
  EXPECT_NO_THROW(top->get_inflate_envelope());
}

} // namespace
