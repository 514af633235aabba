// The map's label layer against a recording label engine, on the map's
// fake clock: label graphics made and changed through the label
// interface (own symbol copies, fade word, opacity, offsets in points,
// moves and turns, labels along curves turned glyph by glyph), removal and
// visibility by fading, labels placed by the layer's own labelling pass
// (the same as outside one, however many it places, when it throws or is
// stopped too, and met by a zoom past their limits while it runs), when
// the engine gets a new view, the scale-limit checks, and the animation
// steps' timing and cancellation.
#include "map_renderer/label_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>

#include "../fake_clock.h"
#include "../map_test_support.h"
#include "wait_until.h"
#include "geometry/point.h"
#include "graphics_pipeline/low_level_renderer/multi_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_fade_group.h"
#include "label_test_support.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/graphics_pipeline/graphic_2d.h"
#include "map_renderer/label_layout.h"
#include "platform/system_log.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
using label_test::Position;

constexpr std::uint32_t fade_in = 0xC0000000u;
constexpr std::uint32_t fade_out = 0x80000000u;
constexpr std::uint32_t explicit_bit = 1u << 28;
constexpr std::uint32_t visible_bit = 1u << 30;
constexpr std::uint32_t fading_bit = 1u << 31;

class Label_layer_test : public testing::Test {
protected:
  void SetUp() override
  {
    layer->initialize(nullptr, nullptr, nullptr);
    ASSERT_TRUE(layer->bind_to_map_(running.map));
    // An empty pulse starts the animation clock now.
    layer->pulse();
  }
  void TearDown() override { layer->unbind_from_map_(true); }

  // A label layer of its own on the same map, with an engine of its own,
  // pulsed once: labels stepped there are stepped apart from the fixture's.
  std::shared_ptr<mr::Label_layer> own_layer()
  {
    auto own = std::make_shared<label_test::Engine>();
    auto l = mr::Label_layer::create(
        nullptr, [own](Wexo_ostrel::Labeling::Label_layer_interface<2>&) { return own; });
    l->initialize(nullptr, nullptr, nullptr);
    EXPECT_TRUE(l->bind_to_map_(running.map));
    l->pulse();
    return l;
  }

  int add(Position p = Position(), const std::string& text = "label")
  {
    if (p.anchor.x == 0 && p.anchor.y == 0)
      p.anchor = {320, 240};
    return layer->add_graphic_label(text, *cls, p);
  }
  // Advances the clock and runs the animation step the pulse starts.
  void step(double ms = 20)
  {
    clock->advance(ms / 1000.0);
    layer->pulse();
    layer->wait_for_tasks();
  }
  // Steps of 20 ms until the label stops animating; the time it took.
  double animate_to_rest(int id, double limit_ms = 5000)
  {
    double t = 0;
    while (contains(layer->animated_ids(), id) && t < limit_ms) {
      step(20);
      t += 20;
    }
    return t;
  }
  static bool contains(const std::vector<int>& ids, int id)
  {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  int alpha(int id) const { return layer->graphic(id)->alpha(); }
  std::shared_ptr<mr::Display_properties> view(double scale = 0) const
  {
    auto dp = running.map->copy_display_properties();
    if (scale > 0)
      dp->set_scale(scale);
    return dp;
  }
  void prepare(const std::shared_ptr<mr::Display_properties>& dp)
  {
    std::shared_ptr<mr::Drawable::Render_properties> rp;
    layer->prepare(rp, dp);
  }

  map_renderer_test::Installed_fake_clock clock;
  map_renderer_test::Running_map running;
  std::shared_ptr<label_test::Engine> engine = std::make_shared<label_test::Engine>();
  std::shared_ptr<mr::Label_layer> layer = mr::Label_layer::create(
      nullptr, [this](Wexo_ostrel::Labeling::Label_layer_interface<2>&) { return engine; });
  std::shared_ptr<Wexo_ostrel::Labeling::Label_class> cls = label_test::text_class();
};

TEST_F(Label_layer_test, a_new_label_starts_transparent_and_fades_in)
{
  EXPECT_EQ(layer->add_graphic_label("x", *labelable_fakes::make_class(), Position()), -1)
      << "only texture-font text symbols make labels";
  EXPECT_EQ(layer->graphics_count(), 0u);

  const int id = add();
  ASSERT_GT(id, 0);
  EXPECT_EQ(alpha(id), 0);
  EXPECT_EQ(layer->fade_word(id), fade_in + 18);
  EXPECT_TRUE(contains(layer->animated_ids(), id));
  EXPECT_TRUE(layer->is_graphic_visible(id));

  const double took = animate_to_rest(id);
  EXPECT_EQ(alpha(id), 255);
  EXPECT_EQ(layer->fade_word(id), visible_bit + 18);
  EXPECT_GE(took, 360);
  EXPECT_LE(took, 380);
}

// A placed label's state is its attributes: the fade word, the full alpha
// and the scale range, each of its own kind, and nothing else; a graphic
// added as such keeps its own attributes beside the fade word.
TEST_F(Label_layer_test, a_new_labels_attributes_are_its_fade_alpha_and_scale_range)
{
  Position p;
  p.opacity = 0.5;
  p.min_scale = 50000;
  p.max_scale = 1000;
  const int id = add(p);
  const mr::Graphic_attributes attributes = layer->graphic(id)->get_attributes();
  ASSERT_EQ(attributes.size(), 4u);
  struct Expected {
    const char* name;
    mr::Variant::Kind kind;
    double value;
  };
  for (const Expected& e : {Expected{"f", mr::Variant::kind_uint32, double(fade_in + 18)},
                            Expected{"o", mr::Variant::kind_int32, 127},
                            Expected{"smn", mr::Variant::kind_float, 50000},
                            Expected{"smx", mr::Variant::kind_float, 1000}}) {
    const auto at = attributes.find(e.name);
    ASSERT_NE(at, attributes.end()) << e.name;
    EXPECT_EQ(at->second.type(), e.kind) << e.name;
    EXPECT_EQ(at->second.value_as_double(), e.value) << e.name;
  }

  auto own = mr::Graphic_2D::create(nullptr, std::make_shared<geo::Point>(1, 2));
  own->set_attribute("NAME", mr::Variant("Quay"));
  const int added = layer->add_graphic(own);
  EXPECT_EQ(layer->get_attribute(added, "NAME").value_as_string(), "Quay");
  EXPECT_EQ(layer->fade_word(added), fade_in + 18);
  EXPECT_EQ(layer->get_attributes(added).size(), 2u);
}

TEST_F(Label_layer_test, each_label_draws_with_its_own_copy_of_the_class_symbol)
{
  const auto class_symbol =
      std::dynamic_pointer_cast<mr::Label_text_symbol_impl>(cls->get_label_symbol())->text_symbol();
  ASSERT_TRUE(class_symbol);
  const std::string class_text = class_symbol->text();
  const int a = add(Position(), "Alpha");
  const int b = add(Position(), "Beta");
  const auto symbol_a =
      std::dynamic_pointer_cast<mr::Texture_font_symbol>(layer->graphic(a)->symbol());
  const auto symbol_b =
      std::dynamic_pointer_cast<mr::Texture_font_symbol>(layer->graphic(b)->symbol());
  ASSERT_TRUE(symbol_a && symbol_b);
  EXPECT_NE(symbol_a, class_symbol);
  EXPECT_NE(symbol_a, symbol_b);
  EXPECT_EQ(symbol_a->text(), "Alpha");
  EXPECT_EQ(symbol_b->text(), "Beta");
  // Labels are never selected, so their glyphs are stored without halos.
  EXPECT_FALSE(symbol_a->halo_image());
  EXPECT_FALSE(symbol_b->halo_image());
  EXPECT_TRUE(class_symbol->halo_image()) << "the class's symbol is left as it was";
  EXPECT_EQ(class_symbol->text(), class_text);
}

// What the layer itself holds of a label (its own symbol and anchor, not
// the copies graphic() hands out), as the label source reads them.
struct Held_label {
  std::shared_ptr<geo::Geometry> geometry;
  std::shared_ptr<mr::Symbol> symbol;
};
Held_label held_label(const mr::Label_layer& layer, int id)
{
  Held_label held;
  bool visible = false;
  std::vector<mr::Variant> values;
  EXPECT_TRUE(layer.read_for_labels(id, visible, held.geometry, held.symbol, {}, values));
  return held;
}
const mr::Texture_font_symbol& text_of(const Held_label& held)
{
  return dynamic_cast<const mr::Texture_font_symbol&>(*held.symbol);
}
geo::Point_2D xy_of(const Held_label& held)
{
  return dynamic_cast<const geo::Point&>(*held.geometry).get_xy();
}

// A label's symbol is a fresh copy of its class's (an index and a glyph id
// of its own) and its anchor is the position's; each stays right while the
// other, the class's symbol and the label itself change or go, whoever
// still holds them.
TEST_F(Label_layer_test, a_labels_symbol_and_anchor_stay_its_own_through_changes_and_removal)
{
  const auto class_symbol =
      std::dynamic_pointer_cast<mr::Label_text_symbol_impl>(cls->get_label_symbol())->text_symbol();
  Position p;
  p.anchor = {100.5, -20.25};
  const int a = add(p, "Alpha");
  p.anchor = {300, 40};
  const int b = add(p, "Beta");
  const Held_label held_a = held_label(*layer, a);
  Held_label held_b = held_label(*layer, b);
  ASSERT_TRUE(held_a.symbol && held_a.geometry && held_b.symbol && held_b.geometry);
  EXPECT_EQ(text_of(held_a).text(), "Alpha");
  EXPECT_EQ(text_of(held_b).text(), "Beta");
  EXPECT_EQ(xy_of(held_a).x, 100.5);
  EXPECT_EQ(xy_of(held_a).y, -20.25);
  EXPECT_EQ(xy_of(held_b).x, 300);
  const std::vector<const mr::Texture_font_symbol*> others{class_symbol.get(), &text_of(held_b)};
  for (const mr::Texture_font_symbol* other : others) {
    EXPECT_NE(held_a.symbol->symbol_index(), other->symbol_index());
    EXPECT_NE(text_of(held_a).glyph_id(), other->glyph_id());
  }

  // The class's symbol changes while the labels are out: theirs do not.
  const float class_size = class_symbol->font_info().size;
  class_symbol->set_text_size(class_size + 7);
  EXPECT_EQ(text_of(held_a).font_info().size, class_size);
  const int c = add(p, "Gamma");
  EXPECT_EQ(text_of(held_label(*layer, c)).font_info().size, class_size + 7);

  // A move while someone reads the anchor leaves the reader's as it was;
  // the label's own symbol is untouched by it.
  layer->set_graphic_label_position(a, {-7, 9});
  EXPECT_EQ(xy_of(held_a).x, 100.5);
  const Held_label moved = held_label(*layer, a);
  EXPECT_EQ(xy_of(moved).x, -7);
  EXPECT_EQ(xy_of(moved).y, 9);
  EXPECT_EQ(moved.symbol, held_a.symbol);
  layer->set_graphic_label_text(a, "Alpha two");
  EXPECT_EQ(text_of(held_label(*layer, a)).text(), "Alpha two");
  EXPECT_EQ(xy_of(held_label(*layer, a)).x, -7);

  // Gone from the layer, the symbol alone or the anchor alone that a
  // reader kept still reads as it did, also once new labels have taken the
  // blocks the layer gave back.
  const Held_label symbol_only{nullptr, held_b.symbol};
  const Held_label anchor_only{held_label(*layer, c).geometry, nullptr};
  held_b = Held_label();
  layer->Graphics_layer::remove_graphic(b);
  layer->Graphics_layer::remove_graphic(c);
  for (int i = 0; i < 8; ++i) {
    p.anchor = {1000.0 + i, 2000.0 + i};
    add(p, "Later " + std::to_string(i));
  }
  EXPECT_EQ(text_of(symbol_only).text(), "Beta");
  EXPECT_EQ(xy_of(anchor_only).x, 300);
  EXPECT_EQ(xy_of(anchor_only).y, 40);
}

TEST_F(Label_layer_test, a_label_along_a_curve_turns_each_glyph_to_its_own_grapheme)
{
  // Measured through the engine's side of the class symbol and kept by
  // value, as the engine keeps them.
  const std::string text = "Bend";
  Position p;
  p.metrics = cls->get_label_symbol()->calc_grapheme_metrics(text);
  ASSERT_EQ(p.metrics.graphemes.size(), 4u);
  // Each grapheme turns 20 degrees further than the one before it; the
  // angle of the label as a whole must not be applied on top.
  p.exact = true;
  p.angle = 35;
  geo::Point_2D pen(0, 0);
  for (int i = 0; i < 4; ++i) {
    const double a = 20.0 * i * M_PI / 180.0;
    const geo::Point_2D direction(std::cos(a), std::sin(a));
    p.graphemes.push_back({pen, direction});
    const double advance = p.metrics.graphemes[std::size_t(i)].advance;
    pen = geo::Point_2D(pen.x + advance * direction.x, pen.y + advance * direction.y);
  }
  const int id = add(p, text);
  ASSERT_GT(id, 0);
  EXPECT_EQ(layer->get_graphic_rotation(id), 0.0f) << "the glyphs turn, not the label";

  const auto symbol =
      std::dynamic_pointer_cast<mr::Texture_font_symbol>(layer->graphic(id)->symbol());
  ASSERT_TRUE(symbol);
  const auto layout = std::dynamic_pointer_cast<const mr::Label_layout>(symbol->layout_object());
  ASSERT_TRUE(layout) << "the label is laid out by its graphemes";
  const auto runs =
      layout->layout(symbol->layout_font(), 0, text, mr::Text_layout::Horizontal_alignment::left,
                     mr::Text_layout::Vertical_alignment::baseline, 3, 0);
  std::vector<float> turns;
  for (const auto& run : runs.runs)
    turns.insert(turns.end(), run.values.begin(), run.values.begin() + run.glyph_count());
  ASSERT_EQ(turns.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(turns[std::size_t(i)], -20.0 * i, 1e-4) << "glyph " << i;
}

TEST_F(Label_layer_test, opacity_becomes_the_full_alpha_at_once_and_is_held_to_its_range)
{
  const int id = add();
  struct Case {
    double opacity;
    int alpha;
  };
  // Opacities outside 0 ... 1 used to wrap around in 8 bits.
  for (const Case c :
       {Case{0.5, 127}, Case{1.0, 255}, Case{1.5, 255}, Case{-0.25, 0}, Case{NAN, 0}}) {
    layer->set_graphic_label_opacity(id, c.opacity);
    EXPECT_EQ(layer->get_attribute(id, "o").value_as_int32(), c.alpha) << c.opacity;
    EXPECT_EQ(alpha(id), c.alpha) << c.opacity;
  }
}

TEST_F(Label_layer_test, fades_of_any_length_end_at_the_full_alpha)
{
  struct Case {
    std::uint8_t frames;
    double opacity;
    int full;
    double min_ms, max_ms;
  };
  const Case cases[] = {
      {18, 1.0, 255, 360, 380},
      {18, 0.5, 127, 360, 380},
      {0, 0.5, 127, 20, 20},
      // A label of full alpha 0 has nothing to fade (its fade divided by 0).
      {18, 0.0, 0, 20, 20},
  };
  for (const Case& c : cases) {
    layer->set_animation_fade_frames(c.frames);
    Position p;
    p.opacity = c.opacity;
    const int id = add(p);
    const double took = animate_to_rest(id);
    EXPECT_EQ(alpha(id), c.full) << int(c.frames) << " " << c.opacity;
    EXPECT_GE(took, c.min_ms) << int(c.frames) << " " << c.opacity;
    EXPECT_LE(took, c.max_ms) << int(c.frames) << " " << c.opacity;
  }
}

TEST_F(Label_layer_test, removing_fades_a_shown_label_out_and_drops_a_hidden_one_at_once)
{
  const int shown = add();
  const int hidden = add();
  animate_to_rest(shown);
  layer->set_graphic_label_visibility(hidden, false);
  EXPECT_FALSE(layer->is_graphic_visible(hidden)) << "false as soon as the fade-out starts";
  animate_to_rest(hidden);
  EXPECT_EQ(alpha(hidden), 0);

  layer->remove_graphic_label(hidden);
  EXPECT_FALSE(layer->has_graphic(hidden));

  layer->remove_graphic_label(shown);
  EXPECT_TRUE(layer->has_graphic(shown));
  EXPECT_FALSE(layer->is_graphic_visible(shown));
  EXPECT_EQ(layer->fade_word(shown), 0xB0000000u + 18);
  step();
  EXPECT_TRUE(layer->has_graphic(shown)) << "still drawn while it fades";
  EXPECT_LT(alpha(shown), 255);
  animate_to_rest(shown);
  EXPECT_FALSE(layer->has_graphic(shown));

  // Fade frames 0: gone in the first step whatever its opacity.
  layer->set_animation_fade_frames(0);
  Position faint;
  faint.opacity = 0.3;
  const int quick = add(faint);
  step();
  EXPECT_EQ(alpha(quick), 76);
  layer->remove_graphic_label(quick);
  step();
  EXPECT_FALSE(layer->has_graphic(quick));
}

TEST_F(Label_layer_test, offsets_become_points_and_move_with_their_own_length)
{
  const int id = add();
  layer->set_graphic_label_offset(id, {8, -4});
  EXPECT_EQ(layer->get_graphic_symbol_offset(id).x, 6.0);
  EXPECT_EQ(layer->get_graphic_symbol_offset(id).y, -3.0);
  EXPECT_FALSE(layer->has_attribute(id, "mf"));
  animate_to_rest(id);

  layer->set_animation_move_frames(5);
  layer->set_graphic_label_offset(id, {8.001, -4});
  EXPECT_FALSE(layer->has_attribute(id, "mf")) << "within 0.001 points";

  // Another label fades meanwhile: a move started now starts from its
  // beginning (it used to start at the clock's reading and jump to its end).
  const int busy = add();
  step();
  step();
  layer->set_graphic_label_offset(id, {0, 4});
  EXPECT_TRUE(layer->has_attribute(id, "mf"));
  // A later frame count leaves the running move at 5 frames (100 ms).
  layer->set_animation_move_frames(50);
  step();
  // The running move keeps its own elapsed time, as a float.
  const mr::Variant elapsed = layer->get_attribute(id, "mf");
  EXPECT_EQ(elapsed.type(), mr::Variant::kind_float);
  EXPECT_NEAR(elapsed.value_as_float(), 20.0f, 0.01f);
  const geo::Point_2D early = layer->get_graphic_symbol_offset(id);
  EXPECT_GT(early.x, 5.5);
  EXPECT_LT(early.y, -2.5);
  // (21 ms steps: the clock's sums of 20 ms may fall a hair short.)
  for (int i = 0; i < 4; ++i)
    step(21);
  EXPECT_EQ(layer->get_graphic_symbol_offset(id).x, 0.0);
  EXPECT_EQ(layer->get_graphic_symbol_offset(id).y, 3.0);
  EXPECT_FALSE(layer->has_attribute(id, "mf"));
  EXPECT_TRUE(contains(layer->animated_ids(), busy));
}

TEST_F(Label_layer_test, angles_turn_at_once_or_over_their_frames)
{
  const int id = add();
  animate_to_rest(id);
  layer->set_graphic_label_angle(id, 170);
  EXPECT_FLOAT_EQ(layer->get_graphic_rotation(id), 170.0f);

  layer->set_animation_rotate_frames(3);
  layer->set_graphic_label_angle(id, 170.005);
  EXPECT_FALSE(layer->has_attribute(id, "rf"));

  // 170 to -170 over 10 frames: 20 degrees through 180 in 200 ms.
  layer->set_animation_rotate_frames(10);
  layer->set_graphic_label_angle(id, -170);
  for (int i = 0; i < 5; ++i)
    step();
  EXPECT_NEAR(std::fabs(layer->get_graphic_rotation(id)), 180.0, 0.5);
  for (int i = 0; i < 5; ++i)
    step(21);
  EXPECT_FLOAT_EQ(layer->get_graphic_rotation(id), -170.0f);
  EXPECT_FALSE(layer->has_attribute(id, "rf"));
}

TEST_F(Label_layer_test, attributes_of_other_names_leave_fades_moves_and_turns_alone)
{
  // Names next to the label's own ("f", "o", "mf" ... "rl") in order or
  // spelling; the crowded label must animate exactly like the plain one.
  const int plain = add();
  const int crowded = add();
  for (const char* name : {"", "a", "ff", "m", "mff", "n", "na0", "o0", "oaa", "ox1", "r", "rf_",
                           "rz", "s", "\xC3\xA9", "zz"})
    layer->set_attribute(crowded, name, mr::Variant(7.0),
                         mr::Graphics_container::symbology_unchanged);
  layer->set_animation_move_frames(5);
  layer->set_animation_rotate_frames(10);
  for (const int id : {plain, crowded}) {
    layer->set_graphic_label_offset(id, {8, -4});
    layer->set_graphic_label_angle(id, 90);
  }
  for (int i = 0; i < 25; ++i) {
    step();
    SCOPED_TRACE(i);
    EXPECT_EQ(alpha(crowded), alpha(plain));
    EXPECT_EQ(layer->get_graphic_symbol_offset(crowded).x,
              layer->get_graphic_symbol_offset(plain).x);
    EXPECT_EQ(layer->get_graphic_symbol_offset(crowded).y,
              layer->get_graphic_symbol_offset(plain).y);
    EXPECT_EQ(layer->get_graphic_rotation(crowded), layer->get_graphic_rotation(plain));
  }
  EXPECT_EQ(alpha(crowded), 255);
  EXPECT_DOUBLE_EQ(layer->get_graphic_symbol_offset(crowded).x, 6.0);
  EXPECT_FLOAT_EQ(layer->get_graphic_rotation(crowded), 90.0f);
  EXPECT_FALSE(contains(layer->animated_ids(), crowded));
  EXPECT_DOUBLE_EQ(layer->graphic(crowded)->get_attribute("rz").value_as_double(), 7.0);
}

TEST_F(Label_layer_test, a_half_turn_goes_the_way_the_map_rotation_decides)
{
  struct Case {
    double map_rotation;
    double halfway;
  };
  for (const Case c : {Case{0, -80}, Case{180, 100}}) {
    auto dp = view(20000);
    dp->set_orientation(mr::Angle_deg(c.map_rotation), 32, 24);
    prepare(dp);
    layer->wait_for_tasks();
    prepare(dp);
    layer->set_animation_rotate_frames(0);
    const int id = add();
    animate_to_rest(id);
    layer->set_graphic_label_angle(id, 10);
    layer->set_animation_rotate_frames(10);
    layer->set_graphic_label_angle(id, -170);
    for (int i = 0; i < 5; ++i)
      step();
    EXPECT_NEAR(layer->get_graphic_rotation(id), c.halfway, 0.5) << c.map_rotation;
    for (int i = 0; i < 5; ++i)
      step(21);
    EXPECT_FLOAT_EQ(layer->get_graphic_rotation(id), -170.0f) << c.map_rotation;
  }
}

TEST_F(Label_layer_test, steps_are_at_least_15_ms_apart)
{
  const int id = add();
  step(20);
  const int after_one = alpha(id);
  step(10);
  EXPECT_EQ(alpha(id), after_one);
  step(10);
  EXPECT_GT(alpha(id), after_one);
}

TEST_F(Label_layer_test, a_failing_label_is_logged_and_leaves_the_others_animating)
{
  const int broken = add();
  const int fine = add();
  layer->set_attribute(broken, "mf", mr::Variant("oops"),
                       mr::Graphics_container::symbology_unchanged);
  std::vector<std::string> lines;
  Wexo_ostrel::Platform::set_log_hook([&](int, const std::string& tag, const std::string& message) {
    lines.push_back(tag + ": " + message);
  });
  step();
  Wexo_ostrel::Platform::set_log_hook({});
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Ostrel: Exception thrown in Label_layer::step_animation_() - \"oops\""}));
  EXPECT_EQ(layer->animated_ids(), std::vector<int>{fine});
  EXPECT_GT(alpha(fine), 0);
}

TEST_F(Label_layer_test, unknown_ids_change_nothing)
{
  const int id = add();
  const int unknown = id + 1000;
  layer->set_graphic_label_position(unknown, {1, 1});
  layer->set_graphic_label_offset(unknown, {1, 1});
  layer->set_graphic_label_text(unknown, "x");
  layer->set_graphic_label_angle(unknown, 10);
  layer->set_graphic_label_visibility(unknown, false);
  layer->set_graphic_label_opacity(unknown, 0.5);
  layer->set_graphic_label_minscale(unknown, 10);
  layer->set_graphic_label_maxscale(unknown, 10);
  layer->set_graphic_label_graphemes(unknown, {});
  layer->remove_graphic_label(unknown);
  EXPECT_EQ(layer->graphics_count(), 1u);
  EXPECT_EQ(layer->animated_ids(), std::vector<int>{id});
}

TEST_F(Label_layer_test, label_scale_limits_hide_and_show_labels_as_the_scale_crosses_them)
{
  prepare(view(20000));
  Position limited;
  limited.min_scale = 50000;
  limited.max_scale = 10000;
  const int id = add(limited);
  const int hidden = add(limited);
  layer->set_graphic_label_visibility(hidden, false);
  EXPECT_EQ(layer->scale_thresholds(), (std::pair<float, float>{10000.0f, 50000.0f}));

  prepare(view(50000));
  EXPECT_TRUE(layer->is_graphic_visible(id));
  prepare(view(50001));
  EXPECT_FALSE(layer->is_graphic_visible(id));
  EXPECT_EQ(layer->fade_word(id), fade_out + 18);
  prepare(view(40000));
  EXPECT_TRUE(layer->is_graphic_visible(id));
  prepare(view(5000));
  EXPECT_FALSE(layer->is_graphic_visible(id));
  prepare(view(20000));
  EXPECT_TRUE(layer->is_graphic_visible(id));

  EXPECT_FALSE(layer->is_graphic_visible(hidden)) << "a label hidden on request stays hidden";
  EXPECT_EQ(layer->fade_word(hidden) & explicit_bit, explicit_bit);
  layer->set_graphic_label_visibility(hidden, true);
  EXPECT_TRUE(layer->is_graphic_visible(hidden));
  EXPECT_EQ(layer->fade_word(hidden) & (explicit_bit | fading_bit), fading_bit);
}

// A label's limits are tracked wherever the scale or the thresholds stand
// when it comes, also when the label before it had the same limits and
// went: a crossing clears what it tracked.
TEST_F(Label_layer_test, each_labels_limits_are_tracked_as_the_thresholds_stand_when_it_comes)
{
  prepare(view(20000));
  Position limited;
  limited.min_scale = 50000;
  limited.max_scale = 10000;
  const int gone = add(limited);
  EXPECT_EQ(layer->scale_thresholds(), (std::pair<float, float>{10000.0f, 50000.0f}));
  add(limited);
  EXPECT_EQ(layer->scale_thresholds(), (std::pair<float, float>{10000.0f, 50000.0f}));
  layer->Graphics_layer::remove_graphic(gone);
  layer->Graphics_layer::remove_graphic(gone + 1);

  // Past a threshold: cleared, and no label is left to track again.
  prepare(view(60000));
  EXPECT_EQ(layer->scale_thresholds(), (std::pair<float, float>{0.0f, 0.0f}));
  add(limited);
  EXPECT_EQ(layer->scale_thresholds(), (std::pair<float, float>{50000.0f, 0.0f}));

  // The same limits at another scale reach the other threshold.
  layer->Graphics_layer::remove_graphic(gone + 2);
  prepare(view(8000));
  EXPECT_EQ(layer->scale_thresholds(), (std::pair<float, float>{0.0f, 0.0f}));
  add(limited);
  EXPECT_EQ(layer->scale_thresholds(), (std::pair<float, float>{0.0f, 10000.0f}));
  // Other limits at the same scale are tracked beside them.
  Position nearer = limited;
  nearer.max_scale = 9000;
  add(nearer);
  EXPECT_EQ(layer->scale_thresholds(), (std::pair<float, float>{0.0f, 9000.0f}));
}

TEST_F(Label_layer_test, above_ten_million_the_text_goes_while_placement_goes_on)
{
  prepare(view(20000));
  layer->wait_for_tasks();
  const int reloads = engine->reloads;
  prepare(view(20000000));
  EXPECT_FALSE(layer->text_visible());
  auto dp = view(20000000);
  dp->center_at({1000, 1000});
  layer->wait_for_tasks();
  prepare(dp);
  EXPECT_GT(engine->reloads, reloads);
  prepare(view(5000));
  EXPECT_TRUE(layer->text_visible());
}

TEST_F(Label_layer_test, a_paused_map_stops_the_steps_and_they_go_on_after)
{
  const int id = add();
  step();
  layer->on_map_pause_();
  EXPECT_TRUE(contains(layer->animated_ids(), id));
  animate_to_rest(id);
  EXPECT_EQ(alpha(id), 255);
}

TEST_F(Label_layer_test, a_graphic_of_its_own_kind_is_given_each_alpha_beside_plain_graphics_alike)
{
  // Plain graphics and graphics of a kind of their own that start every
  // step alike: the step may share a plain graphic's result with the next
  // like it, but a graphic of its own kind watches its alpha and is told
  // each change itself, in no fade group.
  const auto class_symbol =
      std::dynamic_pointer_cast<mr::Label_text_symbol_impl>(cls->get_label_symbol())->text_symbol();
  std::map<const void*, int> told;
  std::vector<std::shared_ptr<label_test::Watched_graphic>> watched;
  for (int i = 0; i < 6; ++i) {
    auto plain =
        mr::Graphic_2D::create(class_symbol->clone(), std::make_shared<geo::Point>(40.0 * i, 50.0));
    plain->set_attribute("o", mr::Variant(255));
    layer->add_graphic(plain);
    auto w = std::make_shared<label_test::Watched_graphic>();
    w->set_symbol(class_symbol->clone());
    w->set_geometry(std::make_shared<geo::Point>(40.0 * i, 90.0));
    w->set_attribute("o", mr::Variant(255));
    w->on_alpha = [&told, raw = w.get()] { ++told[raw]; };
    layer->add_graphic(w);
    watched.push_back(w);
  }
  for (int s = 0; s < 3; ++s) {
    told.clear();
    step();
    for (const auto& w : watched) {
      EXPECT_EQ(told[w.get()], 1) << "step " << s;
      EXPECT_FALSE(mr::Graphic_2D::Access::fade_group(*w)) << "step " << s;
    }
  }
}

TEST_F(Label_layer_test, a_cancelled_step_stops_before_its_next_label_and_the_rest_go_on_after)
{
  // Whichever label the step takes first pauses the map from another
  // thread and goes on only once the pause has cancelled the step.
  std::atomic<bool> armed{false};
  std::thread pausing;
  const auto class_symbol =
      std::dynamic_pointer_cast<mr::Label_text_symbol_impl>(cls->get_label_symbol())->text_symbol();
  std::vector<int> ids;
  for (int i = 0; i < 5; ++i) {
    auto g = std::make_shared<label_test::Watched_graphic>();
    g->set_symbol(class_symbol->clone());
    g->set_geometry(std::make_shared<geo::Point>(100.0 * i, 240.0));
    g->set_attribute("o", mr::Variant(255));
    g->on_alpha = [&] {
      if (!armed.exchange(false))
        return;
      pausing = std::thread([this] { layer->on_map_pause_(); });
      EXPECT_TRUE(gavlin_test::wait_until("the pause to reach the layer",
                                          [this] { return layer->stopping(); }));
    };
    ids.push_back(layer->add_graphic(g));
  }
  armed = true;
  step();
  ASSERT_TRUE(pausing.joinable());
  pausing.join();
  EXPECT_FALSE(layer->stopping());

  int stepped = 0;
  for (const int id : ids) {
    stepped += alpha(id) > 0;
    EXPECT_TRUE(contains(layer->animated_ids(), id)) << "no fade had ended";
  }
  EXPECT_EQ(stepped, 1) << "the labels after the first kept their state";

  layer->on_map_unpause_();
  for (const int id : ids) {
    animate_to_rest(id);
    EXPECT_EQ(alpha(id), 255);
    EXPECT_EQ(layer->fade_word(id), visible_bit + 18);
  }
}

// The step keeps its walk over the animated labels, with their graphics,
// from one step to the next: a label that leaves the layer, is replaced,
// comes back to the animation or starts a move in the middle of a fade must
// be stepped as it is now, and the others must go on as if nothing had
// happened to it.
TEST_F(Label_layer_test, a_label_changed_mid_fade_is_stepped_as_it_is_now)
{
  struct Case {
    const char* name;
    // Changes the label `id` after two steps; `before` is kept by the test.
    std::function<void(int id)> change;
    // Checks it once every label is at rest.
    std::function<void(int id)> check;
  };
  std::shared_ptr<mr::Graphic> before, replacement;
  int mid_fade = 0, again = -1;
  const auto left = [&](int id) {
    EXPECT_FALSE(layer->has_graphic(id));
    EXPECT_FALSE(contains(layer->animated_ids(), id));
  };
  const Case cases[] = {
      {"taken out of the layer at once", [&](int id) { layer->remove_graphics({id}); }, left},
      {"replaced by a graphic that fades in",
       [&](int id) {
         // The layer hands out copies; a graphic given to it is the one it
         // keeps. The first replacement fades in part way, then gives way to
         // the second while the walk holds it.
         const std::shared_ptr<mr::Graphic> first = layer->graphic(id)->clone();
         first->set_alpha(0);
         layer->replace_graphic(id, first);
         step();
         step();
         before = first;
         mid_fade = first->alpha();
         EXPECT_GT(mid_fade, 0);
         EXPECT_LT(mid_fade, 255);
         replacement = first->clone();
         replacement->set_alpha(0);
         layer->replace_graphic(id, replacement);
       },
       [&](int id) {
         EXPECT_EQ(alpha(id), 255);
         EXPECT_EQ(replacement->alpha(), 255) << "the graphic the layer keeps is stepped";
         EXPECT_EQ(before->alpha(), mid_fade) << "the replaced graphic is not stepped";
       }},
      {"moved",
       [&](int id) {
         layer->set_animation_move_frames(5);
         layer->set_graphic_label_offset(id, {8, -4});
       },
       [&](int id) {
         EXPECT_EQ(alpha(id), 255);
         EXPECT_EQ(layer->get_graphic_symbol_offset(id).x, 6.0);
         EXPECT_EQ(layer->get_graphic_symbol_offset(id).y, -3.0);
         EXPECT_FALSE(layer->has_attribute(id, "mf"));
       }},
      {"hidden, then shown again",
       [&](int id) {
         layer->set_graphic_visibility(id, false);
         step();
         layer->set_graphic_visibility(id, true);
       },
       [&](int id) { EXPECT_EQ(alpha(id), 255); }},
      {"removed through the label interface", [&](int id) { layer->remove_graphic_label(id); },
       left},
      // The step keeps what it read of a label's fade until the label's
      // attributes change: each change below must reach it.
      {"given another opacity", [&](int id) { layer->set_graphic_label_opacity(id, 0.5); },
       [&](int id) { EXPECT_EQ(alpha(id), 127); }},
      {"given its full alpha as a text",
       [&](int id) {
         layer->set_attribute(id, "o", mr::Variant("100"), mr::Graphics_layer::symbology_unchanged);
       },
       [&](int id) { EXPECT_EQ(alpha(id), 100); }},
      {"hidden", [&](int id) { layer->set_graphic_visibility(id, false); },
       [&](int id) { EXPECT_EQ(alpha(id), 0); }},
      {"hidden, then moved while it fades out",
       [&](int id) {
         layer->set_graphic_visibility(id, false);
         step();
         layer->set_animation_move_frames(5);
         layer->set_graphic_label_offset(id, {8, -4});
       },
       [&](int id) {
         EXPECT_EQ(alpha(id), 0);
         EXPECT_EQ(layer->get_graphic_symbol_offset(id).x, 6.0);
         EXPECT_FALSE(layer->has_attribute(id, "mf"));
       }},
      {"replaced by a graphic whose attributes count as far as the replaced one's",
       [&](int id) {
         // What the step read of the first graphic holds only for that
         // graphic: another reading the same count must be read anew.
         const std::shared_ptr<mr::Graphic> first = layer->graphic(id)->clone();
         layer->replace_graphic(id, first);
         step();
         const std::uint64_t seen = first->attributes_version();
         auto other = mr::Graphic_2D::create(first->symbol_copy(), first->geometry());
         other->set_alpha(first->alpha());
         other->set_attributes(first->get_attributes());
         while (other->attributes_version() < seen)
           other->set_attribute("o", mr::Variant(100));
         ASSERT_EQ(other->attributes_version(), seen);
         before = first;
         replacement = other;
         layer->replace_graphic(id, other);
       },
       [&](int id) {
         EXPECT_EQ(replacement->alpha(), 100);
         EXPECT_EQ(alpha(id), 100);
       }},
      {"taken out and added again as it was",
       [&](int id) {
         const std::shared_ptr<mr::Graphic> copy = layer->graphic(id);
         layer->remove_graphics({id});
         again = layer->add_graphic(copy);
       },
       [&](int id) {
         left(id);
         animate_to_rest(again);
         EXPECT_EQ(alpha(again), 255);
         EXPECT_FALSE(contains(layer->animated_ids(), again));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layer->set_animation_move_frames(0);
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
      ids.push_back(add());
    step();
    step();
    const int id = ids[1];
    before = layer->graphic(id);
    mid_fade = before->alpha();
    ASSERT_GT(mid_fade, 0);
    ASSERT_LT(mid_fade, 255);
    c.change(id);
    for (const int other : {ids[0], ids[2]})
      animate_to_rest(other);
    animate_to_rest(id);
    c.check(id);
    for (const int other : {ids[0], ids[2]})
      EXPECT_EQ(alpha(other), 255);
    EXPECT_FALSE(layer->animating());
    layer->remove_all_graphics();
  }
}

// Labels that fade together share a group, and a step works their alpha out
// once for those that come to it alike. Each must still take, at every
// step, what it would take fading alone: of eight labels fading in
// together, every other one is changed mid-fade, and every step each label
// is held against a label alone in a layer of its own, changed the same
// way at the same time (or not at all). A label in a group must also draw
// at its own alpha: the group's.
TEST_F(Label_layer_test, labels_fading_together_each_step_as_they_would_alone)
{
  struct Case {
    const char* name;
    std::function<void(mr::Label_layer& l, int id)> change;
    // Done to the same labels three steps later, if given.
    std::function<void(mr::Label_layer& l, int id)> then = nullptr;
  };
  const auto keep = mr::Graphics_layer::symbology_unchanged;
  const auto hide = [](mr::Label_layer& l, int id) { l.set_graphic_visibility(id, false); };
  const Case cases[] = {
      {"given another opacity",
       [](mr::Label_layer& l, int id) { l.set_graphic_label_opacity(id, 0.5); }},
      {"given another full alpha",
       [&](mr::Label_layer& l, int id) { l.set_attribute(id, "o", mr::Variant(100), keep); }},
      {"given its full alpha as a text",
       [&](mr::Label_layer& l, int id) { l.set_attribute(id, "o", mr::Variant("100"), keep); }},
      {"hidden", [](mr::Label_layer& l, int id) { l.set_graphic_visibility(id, false); }},
      {"moved",
       [](mr::Label_layer& l, int id) {
         l.set_animation_move_frames(5);
         l.set_graphic_label_offset(id, {8, -4});
       }},
      {"turned",
       [](mr::Label_layer& l, int id) {
         l.set_animation_rotate_frames(4);
         l.set_graphic_label_angle(id, 90);
       }},
      // It leaves its group and joins another that fades just as the first.
      {"given its alpha into its vertices",
       [](mr::Label_layer& l, int id) { l.set_graphic_alpha(id, l.graphic(id)->alpha()); }},
      {"given an attribute of another name",
       [&](mr::Label_layer& l, int id) { l.set_attribute(id, "zz", mr::Variant(1), keep); }},
      // They fade out together and go together once out.
      {"removed", [](mr::Label_layer& l, int id) { l.remove_graphic(id); }},
      {"hidden and shown again while fading out", hide,
       [](mr::Label_layer& l, int id) { l.set_graphic_visibility(id, true); }},
      {"hidden, then removed while fading out", hide,
       [](mr::Label_layer& l, int id) { l.remove_graphic(id); }},
      // Its full alpha reads as the same whole number: it fades in the same
      // group as long as its alpha comes out the same, and no longer.
      {"given a full alpha a little past 255",
       [&](mr::Label_layer& l, int id) { l.set_attribute(id, "o", mr::Variant(255.4f), keep); }},
      // Its sequences are built again at the alpha it has reached.
      {"given a symbol of its own",
       [](mr::Label_layer& l, int id) { l.set_symbol(id, l.graphic(id)->symbol_copy()); }},
  };
  const auto symbol =
      std::dynamic_pointer_cast<mr::Label_text_symbol_impl>(cls->get_label_symbol())->text_symbol();
  // Beside each lone label, a graphic of a kind of its own that fades in
  // over 255 frames: it shares no group, so that the lone label is stepped
  // on its own every step and not with a group of one.
  const auto add_slow_sibling = [&](mr::Label_layer& l) {
    auto g = std::make_shared<label_test::Watched_graphic>();
    g->set_symbol(symbol->clone());
    g->set_geometry(std::make_shared<geo::Point>(100.0, 100.0));
    g->set_attribute("o", mr::Variant(255));
    l.set_animation_fade_frames(255);
    l.add_graphic(g);
    l.set_animation_fade_frames(18);
  };
  const auto changed_alone = own_layer(), plain_alone = own_layer();
  const std::vector<mr::Label_layer*> layers{layer.get(), changed_alone.get(), plain_alone.get()};
  const auto step_all = [&] {
    clock->advance(0.020);
    for (mr::Label_layer* l : layers)
      l->pulse();
    for (mr::Label_layer* l : layers)
      l->wait_for_tasks();
  };
  // Graphics given to a layer are the ones it keeps and steps.
  std::map<int, std::shared_ptr<mr::Graphic_2D>> kept;
  const auto add_to = [&](mr::Label_layer& l) {
    auto g = mr::Graphic_2D::create(symbol->clone(), std::make_shared<geo::Point>(320.0, 240.0));
    g->set_attribute("o", mr::Variant(255));
    const int id = l.add_graphic(g);
    if (&l == layer.get())
      kept[id] = g;
    return id;
  };
  // What a step leaves of a label that its group could get wrong (a
  // label that has left the layer reads as alpha -1), with each of its
  // sequences' alpha and the alpha it draws at.
  const auto state = [](const mr::Label_layer& l, int id) {
    if (!l.has_graphic(id))
      return std::make_tuple(-1, 0u, 0.0, 0.0, 0.0f, std::vector<std::pair<int, int>>());
    const auto offset = l.get_graphic_symbol_offset(id);
    std::vector<std::pair<int, int>> drawn;
    const auto g = std::static_pointer_cast<mr::Graphic_2D>(l.graphic(id));
    if (g->has_sequences())
      for (const auto& s : g->multi_sequence()->members())
        drawn.emplace_back(s->base_alpha(), s->draw_fade_alpha());
    return std::make_tuple(int(g->alpha()), l.fade_word(id), offset.x, offset.y,
                           l.get_graphic_rotation(id), drawn);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kept.clear();
    std::vector<int> ids;
    for (int i = 0; i < 8; ++i)
      ids.push_back(add_to(*layer));
    const int changed_ref = add_to(*changed_alone), plain_ref = add_to(*plain_alone);
    add_slow_sibling(*changed_alone);
    add_slow_sibling(*plain_alone);
    step_all();
    step_all();
    ASSERT_EQ(layer->fade_groups_in_use(), 1u) << "the eight fade in one group";
    for (std::size_t i = 1; i < ids.size(); i += 2)
      c.change(*layer, ids[i]);
    c.change(*changed_alone, changed_ref);
    for (int s = 0; s < 40 && layer->animating(); ++s) {
      if (s == 3 && c.then) {
        for (std::size_t i = 1; i < ids.size(); i += 2)
          c.then(*layer, ids[i]);
        c.then(*changed_alone, changed_ref);
      }
      step_all();
      for (std::size_t i = 0; i < ids.size(); ++i) {
        const bool changed = i % 2 == 1;
        ASSERT_EQ(state(*layer, ids[i]),
                  changed ? state(*changed_alone, changed_ref) : state(*plain_alone, plain_ref))
            << "label " << i << (changed ? " (changed)" : "") << " after step " << s;
        const mr::Graphic_2D& g = *kept[ids[i]];
        if (!layer->has_graphic(ids[i]))
          continue;
        if (const auto& group = mr::Graphic_2D::Access::fade_group(g)) {
          ASSERT_EQ(int(group->alpha()), int(g.alpha()))
              << "label " << i << " draws at its group's alpha after step " << s;
        }
      }
    }
    EXPECT_FALSE(layer->animating());
    for (mr::Label_layer* l : layers) {
      l->set_animation_move_frames(0);
      l->set_animation_rotate_frames(0);
      l->remove_all_graphics();
    }
  }
  changed_alone->unbind_from_map_(true);
  plain_alone->unbind_from_map_(true);
}

// Full alphas of 127 and 127.4 fade alike in steps of 20 ms, so that the
// two labels share a group, and apart in steps of 17 ms: each must still
// take the alphas it would take alone.
TEST_F(Label_layer_test, labels_sharing_a_group_part_when_their_full_alphas_part_their_alphas)
{
  const auto symbol =
      std::dynamic_pointer_cast<mr::Label_text_symbol_impl>(cls->get_label_symbol())->text_symbol();
  const auto add_to = [&](mr::Label_layer& l, const mr::Variant& full) {
    auto g = mr::Graphic_2D::create(symbol->clone(), std::make_shared<geo::Point>(320.0, 240.0));
    g->set_attribute("o", full);
    return l.add_graphic(g);
  };
  // A lone label, stepped on its own every step: beside it a graphic of a
  // kind of its own, which shares no group, fades in over 255 frames.
  const auto lone = [&](const mr::Variant& full) {
    auto l = own_layer();
    const int id = add_to(*l, full);
    auto sibling = std::make_shared<label_test::Watched_graphic>();
    sibling->set_symbol(symbol->clone());
    sibling->set_geometry(std::make_shared<geo::Point>(100.0, 100.0));
    sibling->set_attribute("o", mr::Variant(255));
    l->set_animation_fade_frames(255);
    l->add_graphic(sibling);
    return std::make_pair(l, id);
  };
  const mr::Variant fulls[] = {mr::Variant(127), mr::Variant(127.4f)};
  const std::pair<std::shared_ptr<mr::Label_layer>, int> alone[] = {lone(fulls[0]), lone(fulls[1])};
  const int ids[] = {add_to(*layer, fulls[0]), add_to(*layer, fulls[1])};
  bool shared = false, parted = false;
  for (int s = 0; s < 40 && layer->animating(); ++s) {
    clock->advance((s < 2 ? 20 : 17) / 1000.0);
    layer->pulse();
    for (const auto& a : alone)
      a.first->pulse();
    layer->wait_for_tasks();
    for (const auto& a : alone)
      a.first->wait_for_tasks();
    for (int i = 0; i < 2; ++i)
      ASSERT_EQ(alpha(ids[i]), int(alone[i].first->graphic(alone[i].second)->alpha()))
          << "label " << i << " after step " << s;
    shared = shared || (alpha(ids[0]) < 127 && layer->fade_groups_in_use() == 1u);
    parted = parted || alpha(ids[0]) != alpha(ids[1]);
  }
  EXPECT_FALSE(layer->animating());
  EXPECT_TRUE(shared && parted) << "the labels shared a group, then their alphas parted";
  for (const auto& a : alone)
    a.first->unbind_from_map_(true);
}

// Labels that leave the animation leave the step's walk; one that comes
// back, alone or after the layer was emptied, is stepped again.
TEST_F(Label_layer_test, labels_come_back_to_the_animation_after_leaving_it)
{
  const int early = add();
  step();
  step();
  const int late = add();
  animate_to_rest(early);
  EXPECT_EQ(layer->animated_ids(), std::vector<int>{late}) << "its fade began later";
  animate_to_rest(late);
  EXPECT_FALSE(layer->animating());

  // Alone: the set of animated labels was empty.
  layer->set_graphic_visibility(early, false);
  EXPECT_EQ(layer->animated_ids(), std::vector<int>{early});
  animate_to_rest(early);
  EXPECT_EQ(alpha(early), 0);
  EXPECT_EQ(alpha(late), 255);

  // After the layer was emptied while a label faded.
  layer->set_graphic_visibility(late, false);
  step();
  layer->remove_all_graphics();
  step();
  EXPECT_FALSE(layer->animating());
  const int fresh = add();
  animate_to_rest(fresh);
  EXPECT_EQ(alpha(fresh), 255);
}

// A placed label keeps its state apart from its attribute map until a
// change needs the map. Labels whose state goes into the map at some step
// of their fade, by any means, must fade as one left alone does, in the
// fade group of the labels placed with them; the last one then fades out.
TEST_F(Label_layer_test, placed_labels_fade_alike_whenever_their_state_goes_into_their_map)
{
  const auto keep = mr::Graphics_layer::symbology_unchanged;
  struct Case {
    const char* name;
    std::function<void(int id)> change;
  };
  const Case cases[] = {
      {"left alone", [](int) {}},
      {"asked whether it has a name", [&](int id) { EXPECT_TRUE(layer->has_attribute(id, "f")); }},
      {"given a name of its own",
       [&](int id) { layer->set_attribute(id, "zz", mr::Variant(1), keep); }},
      {"rid of a name it never had", [&](int id) { layer->remove_attributes(id, {"q"}); }},
      {"given its own attributes again",
       [&](int id) { layer->set_attributes(id, layer->get_attributes(id), keep, true); }},
      // Kept apart: only a name of the state is written.
      {"given a scale limit", [&](int id) { layer->set_graphic_label_minscale(id, 0); }},
  };
  for (const std::size_t at_step : {std::size_t(0), std::size_t(3), std::size_t(17)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at step " + std::to_string(at_step));
      Position half;
      half.opacity = 0.5;
      const int alone = add(half), changed = add(half);
      for (std::size_t i = 0; layer->animating(); ++i) {
        if (i == at_step)
          c.change(changed);
        step();
        ASSERT_EQ(alpha(changed), alpha(alone)) << "step " << i;
        ASSERT_EQ(layer->fade_word(changed), layer->fade_word(alone)) << "step " << i;
        if (layer->animating()) {
          ASSERT_EQ(layer->fade_groups_in_use(), 1u) << "step " << i;
        }
      }
      EXPECT_EQ(alpha(changed), 127);
      EXPECT_EQ(layer->fade_word(changed), visible_bit + 18);
      EXPECT_EQ(layer->get_attribute(changed, "o").value_as_int32(), 127);
      layer->remove_graphic_label(changed);
      animate_to_rest(changed);
      EXPECT_FALSE(layer->has_graphic(changed)) << "faded out and gone";
      layer->remove_all_graphics();
    }
  }
}

// The step keeps where a label's state lies only for labels whose state
// went into their map; placed labels that only fade keep theirs apart. In
// one walk, labels of both kinds, and moves of different lengths that end
// at different steps (their labels leave the walk), must each go on with
// their own state: their own elapsed time and their own end.
TEST_F(Label_layer_test, moving_and_fading_labels_in_one_walk_each_keep_their_own_state)
{
  std::vector<int> ids;
  for (int i = 0; i < 12; ++i)
    ids.push_back(add());
  step();
  step();
  // Every third label moves, over 2, 5, 8 or 11 frames; every third after
  // it is hidden; the rest only fade in.
  std::map<int, int> move_frames;
  for (int i = 1; i < 12; i += 3) {
    move_frames[ids[i]] = i + 1;
    layer->set_animation_move_frames(static_cast<std::uint8_t>(i + 1));
    layer->set_graphic_label_offset(ids[i], {4.0 * i, -4.0 * i});
  }
  for (int i = 2; i < 12; i += 3)
    layer->set_graphic_visibility(ids[i], false);
  layer->set_animation_move_frames(0);

  for (int s = 1; s <= 12; ++s) {
    step(20);
    for (const auto& [id, frames] : move_frames) {
      SCOPED_TRACE("label " + std::to_string(id) + " after step " + std::to_string(s));
      // (The step that ends a move may fall a hair short and end it at
      // the next: that one is not judged.)
      const double elapsed = 20.0 * s, length = frames * mr::Label_layer::frame_ms;
      if (elapsed < length) {
        ASSERT_TRUE(layer->has_attribute(id, "mf"));
        EXPECT_NEAR(layer->get_attribute(id, "mf").value_as_float(), elapsed, 0.01);
      } else if (elapsed > length + 10) {
        EXPECT_FALSE(layer->has_attribute(id, "mf")) << "its move has ended";
      }
    }
  }
  for (const int id : ids)
    animate_to_rest(id);
  EXPECT_FALSE(layer->animating());
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("label " + std::to_string(i));
    const geo::Point_2D offset = layer->get_graphic_symbol_offset(ids[i]);
    const double to = i % 3 == 1 ? 3.0 * i : 0.0;
    EXPECT_EQ(offset.x, to);
    EXPECT_EQ(offset.y, -to);
    EXPECT_EQ(alpha(ids[i]), i % 3 == 2 ? 0 : 255);
  }
}

// What an engine may tell the layer about six labels in one pass: labels
// changed, faded out and hidden right after they were added, and the last
// one left as it came.
std::vector<int> place_six(Wexo_ostrel::Labeling::Label_layer_interface<2>& labels,
                           const Wexo_ostrel::Labeling::Label_class& cls)
{
  std::vector<int> ids;
  Position p;
  p.anchor = {320, 240};
  ids.push_back(labels.add_graphic_label("a", cls, p));
  p.anchor = {100, 80};
  p.offset = {3, -2};
  p.angle = 30;
  p.opacity = 0.5;
  p.min_scale = 50000;
  p.max_scale = 1000;
  p.align_to_map = true;
  ids.push_back(labels.add_graphic_label("b", cls, p));
  labels.set_graphic_label_opacity(ids[1], 0.25);
  p = Position();
  p.anchor = {200, 200};
  ids.push_back(labels.add_graphic_label("c", cls, p));
  labels.set_graphic_label_text(ids[2], "see");
  labels.set_graphic_label_position(ids[2], {210, 190});
  labels.remove_graphic_label(ids[0]);
  ids.push_back(labels.add_graphic_label("d", cls, p));
  labels.set_graphic_label_visibility(ids[3], false);
  ids.push_back(labels.add_graphic_label("e", cls, p));
  labels.set_graphic_label_angle(ids[4], 45);
  labels.set_graphic_label_minscale(ids[4], 9000);
  ids.push_back(labels.add_graphic_label("f", cls, p));
  return ids;
}

// The layer's notices and log lines in the order they came, each id told
// by its place among the labels' ids, so that two layers' runs compare.
class Journal : public mr::Graphics_container::Content_changed_callback {
public:
  void on_graphics_added(const std::vector<int>& ids) override { note("added", ids); }
  void on_graphics_updated(const std::vector<int>& ids) override { note("updated", ids); }
  void on_graphics_removed(const std::vector<int>& ids) override { note("removed", ids); }
  void log(const std::string& line)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.emplace_back(line, 0);
  }
  void clear()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
  }
  std::vector<std::string> read(const std::vector<int>& ids) const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> lines;
    for (const auto& e : entries_) {
      const auto at = std::find(ids.begin(), ids.end(), e.second);
      lines.push_back(at == ids.end() ? e.first : e.first + " " + std::to_string(at - ids.begin()));
    }
    return lines;
  }

private:
  void note(const char* what, const std::vector<int>& ids)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const int id : ids)
      entries_.emplace_back(what, id);
  }
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, int>> entries_;
};

// Everything a label's graphic shows of it, one line a label.
std::vector<std::string> describe(const mr::Label_layer& layer, const std::vector<int>& ids)
{
  const std::vector<int> animated = layer.animated_ids();
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    std::ostringstream line;
    line << i;
    if (!layer.has_graphic(ids[i])) {
      lines.push_back(line.str() + " gone");
      continue;
    }
    const Held_label held = held_label(layer, ids[i]);
    const geo::Point_2D at = xy_of(held);
    const geo::Point_2D offset = layer.get_graphic_symbol_offset(ids[i]);
    const auto g = layer.graphic(ids[i]);
    line << ' ' << text_of(held).text() << " at " << at.x << ',' << at.y << " offset " << offset.x
         << ',' << offset.y << " turned " << layer.get_graphic_rotation(ids[i]) << " to map "
         << (text_of(held).alignment() == mr::Marker_symbol::Marker_angle_alignment::map)
         << " alpha " << int(g->alpha()) << " fade " << layer.fade_word(ids[i]) << " animated "
         << (std::find(animated.begin(), animated.end(), ids[i]) != animated.end());
    for (const auto& a : g->get_attributes())
      line << ' ' << a.first << '=' << a.second.value_as_string();
    const mr::Texture_font_symbol& symbol = text_of(held);
    if (const auto layout =
            std::dynamic_pointer_cast<const mr::Label_layout>(symbol.layout_object())) {
      line << " glyphs";
      const auto runs = layout->layout(symbol.layout_font(), 0, symbol.text(),
                                       mr::Text_layout::Horizontal_alignment::left,
                                       mr::Text_layout::Vertical_alignment::baseline, 3, 0);
      for (const auto& run : runs.runs)
        for (std::size_t k = 0; k < run.values.size(); ++k)
          line << ' ' << run.values[k];
    }
    lines.push_back(line.str());
  }
  return lines;
}

// The labels an engine places while the layer's own labelling task runs
// its pass, against the same calls made on a layer outside any pass.
class Label_layer_pass : public Label_layer_test {
protected:
  struct Run {
    std::vector<std::string> labels;
    std::vector<std::string> journal;
  };
  using Script = std::function<std::vector<int>(Wexo_ostrel::Labeling::Label_layer_interface<2>&)>;
  // place_six outside any pass, on a layer of its own; paused after when
  // asked.
  Run outside(bool pause = false)
  {
    return outside([this](auto& labels) { return place_six(labels, *cls); }, pause);
  }
  Run outside(const Script& script, bool pause = false)
  {
    auto other_engine = std::make_shared<label_test::Engine>();
    auto other = mr::Label_layer::create(
        nullptr, [&](Wexo_ostrel::Labeling::Label_layer_interface<2>&) { return other_engine; });
    other->initialize(nullptr, nullptr, nullptr);
    EXPECT_TRUE(other->bind_to_map_(running.map));
    auto notices = std::make_shared<Journal>();
    other->add_content_changed_callback(notices);
    const std::vector<int> ids = script(*other);
    if (pause)
      other->on_map_pause_();
    Run run{describe(*other, ids), notices->read(ids)};
    other->unbind_from_map_(true);
    return run;
  }
  // Makes `place` the engine's next pass and starts it on the layer's
  // labelling task, with the map at `scale` (0: the map's own).
  void start_pass(std::function<void()> place, double scale = 0)
  {
    engine->pass = [this, place] {
      if (armed.exchange(false))
        place();
    };
    armed = true;
    engine->schedule_update_features({}, 0);
    prepare(view(scale));
  }
  // The script as a pass of the layer's own: its labels and notices.
  Run inside(const Script& script)
  {
    journal->clear();
    std::vector<int> ids;
    start_pass([&] { ids = script(*layer); });
    layer->wait_for_tasks();
    return {describe(*layer, ids), journal->read(ids)};
  }
  void SetUp() override
  {
    Label_layer_test::SetUp();
    layer->add_content_changed_callback(journal);
    Wexo_ostrel::Platform::set_log_hook(
        [this](int, const std::string& tag, const std::string& message) {
          journal->log(tag + ": " + message);
        });
  }
  void TearDown() override
  {
    Wexo_ostrel::Platform::set_log_hook({});
    layer->wait_for_tasks();
    engine->pass = nullptr;
    Label_layer_test::TearDown();
  }

  std::atomic<bool> armed{false};
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

// Each label keeps the id the engine was handed, ids in the order of the
// engine's calls; each later call finds its label as it was made; and the
// notices come in the same order as outside a pass.
TEST_F(Label_layer_pass, labels_placed_in_a_pass_are_what_the_same_calls_make_outside_one)
{
  const Run expected = outside();
  std::vector<int> ids;
  start_pass([&] { ids = place_six(*layer, *cls); });
  layer->wait_for_tasks();
  ASSERT_EQ(ids.size(), 6u);
  for (std::size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(ids[i], ids[0] + int(i)) << i;
  EXPECT_EQ(describe(*layer, ids), expected.labels);
  EXPECT_EQ(journal->read(ids), expected.journal);
  EXPECT_TRUE(layer->labelling_done());
}

// Passes of hundreds and thousands of labels, each label unlike its
// neighbours and one changed right after its add (which builds the labels
// waiting so far), the second pass larger than the first and meeting the
// room the first left: every label is what the same calls make outside a
// pass.
TEST_F(Label_layer_pass, long_passes_build_every_label_they_placed_in_order)
{
  const auto many = [this](int count) {
    return [this, count](Wexo_ostrel::Labeling::Label_layer_interface<2>& labels) {
      std::vector<int> ids;
      for (int i = 0; i < count; ++i) {
        Position p;
        p.anchor = {10.0 + i % 61, 20.0 + i / 61};
        p.offset = {double(i % 5), -double(i % 3)};
        p.angle = i % 4 * 15.0;
        p.opacity = i % 7 == 0 ? 0.5 : 1.0;
        p.align_to_map = i % 2 == 1;
        ids.push_back(labels.add_graphic_label("t" + std::to_string(i), *cls, p));
        if (i == 600)
          labels.set_graphic_label_text(ids.back(), "u" + std::to_string(i));
      }
      return ids;
    };
  };
  // The third pass is larger than the room a layer keeps between passes,
  // which it gives back; the fourth then starts in fresh room.
  for (const int count : {300, 700, 17100, 300}) {
    SCOPED_TRACE(count);
    const Run expected = outside(many(count));
    const Run run = inside(many(count));
    EXPECT_EQ(run.labels, expected.labels);
    EXPECT_EQ(run.journal, expected.journal);
  }
}

// A listener told of each label a pass places finds the labels placed
// before it animating, as when each label joined the animation on its
// own; with no listener the pass's labels join after its builds, and a
// later pass's labels alone are new to the animation.
TEST_F(Label_layer_pass, labels_join_the_animation_in_the_order_and_at_the_time_they_did_one_by_one)
{
  struct Probe : mr::Graphics_container::Content_changed_callback {
    explicit Probe(mr::Label_layer& l) : layer(l) {}
    void on_graphics_added(const std::vector<int>&) override
    {
      seen.push_back(layer.animated_ids().size());
    }
    void on_graphics_updated(const std::vector<int>&) override {}
    void on_graphics_removed(const std::vector<int>&) override {}
    mr::Label_layer& layer;
    std::vector<std::size_t> seen;
  };
  const auto three = [&] {
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
      Position p;
      p.anchor = {100.0 + 50 * i, 100};
      ids.push_back(layer->add_graphic_label("L", *cls, p));
    }
    return ids;
  };
  auto probe = std::make_shared<Probe>(*layer);
  layer->add_content_changed_callback(probe);
  std::vector<int> ids;
  start_pass([&] { ids = three(); });
  layer->wait_for_tasks();
  EXPECT_EQ(probe->seen, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(layer->animated_ids(), ids);
  layer->remove_content_changed_callback(probe);
  layer->remove_content_changed_callback(journal);
  for (int s = 0; s < 100 && layer->animating(); ++s)
    step();
  ASSERT_FALSE(layer->animating());

  // No one listens now: the next passes' labels are held back until their
  // builds end, and only they join.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    std::vector<int> more;
    start_pass([&] { more = three(); });
    layer->wait_for_tasks();
    EXPECT_EQ(layer->animated_ids(), more);
    for (int s = 0; s < 100 && layer->animating(); ++s)
      step();
    ASSERT_FALSE(layer->animating());
  }
}

// A listener that changes each label it is told of through the label
// interface: every label's text, one label's offset, one's visibility,
// and the first label is taken away once the fourth is added.
class Meddler : public mr::Graphics_container::Content_changed_callback {
public:
  explicit Meddler(Wexo_ostrel::Labeling::Label_layer_interface<2>& labels) : labels_(labels) {}
  void on_graphics_added(const std::vector<int>& ids) override
  {
    for (const int id : ids) {
      const std::size_t k = added_.size();
      added_.push_back(id);
      labels_.set_graphic_label_text(id, "t" + std::to_string(k));
      if (k == 1)
        labels_.set_graphic_label_offset(id, {5, -2});
      if (k == 2)
        labels_.set_graphic_label_visibility(id, false);
      if (k == 3)
        labels_.remove_graphic_label(added_[0]);
    }
  }
  void on_graphics_updated(const std::vector<int>&) override {}
  void on_graphics_removed(const std::vector<int>&) override {}

private:
  Wexo_ostrel::Labeling::Label_layer_interface<2>& labels_;
  std::vector<int> added_;
};

// A listener may call the label interface back from the notice of a
// label's add, in a pass's build as outside a pass: its changes are made,
// the labels end as the same calls leave them outside a pass, and their
// notices follow the add's.
TEST_F(Label_layer_pass, a_listener_told_of_a_label_may_change_and_remove_labels)
{
  const auto four = [&](Wexo_ostrel::Labeling::Label_layer_interface<2>& labels) {
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) {
      Position p;
      p.anchor = {100.0 + 50 * i, 100};
      ids.push_back(labels.add_graphic_label("L", *cls, p));
    }
    return ids;
  };
  Run expected;
  gavlin_test::finishes_in_time("a listener's calls outside a pass", [&] {
    expected = outside([&](auto& labels) {
      auto meddler = std::make_shared<Meddler>(labels);
      static_cast<mr::Label_layer&>(labels).add_content_changed_callback(meddler);
      return four(labels);
    });
  });
  ASSERT_EQ(expected.labels.size(), 4u);
  EXPECT_NE(expected.labels[0].find(" t0 "), std::string::npos) << expected.labels[0];
  EXPECT_NE(expected.labels[1].find(" offset 3.75,-1.5 "), std::string::npos) << expected.labels[1];
  EXPECT_NE(expected.labels[3].find(" t3 "), std::string::npos) << expected.labels[3];
  // The first label fades out to go, the third to hide; the last fades in.
  const auto fade = [&](std::size_t k) {
    const std::string& line = expected.labels[k];
    const auto at = line.find(" fade ");
    return at == std::string::npos ? std::string() : line.substr(at, line.find(' ', at + 6) - at);
  };
  EXPECT_NE(fade(0), fade(3));
  EXPECT_NE(fade(2), fade(3));
  EXPECT_NE(fade(0), fade(2));
  EXPECT_EQ(expected.journal,
            (std::vector<std::string>{"added 0", "updated 0", "added 1", "updated 1", "updated 1",
                                      "added 2", "updated 2", "added 3", "updated 3"}));

  auto meddler = std::make_shared<Meddler>(*layer);
  layer->add_content_changed_callback(meddler);
  Run run;
  gavlin_test::finishes_in_time("a listener's calls in a pass's build",
                                [&] { run = inside(four); });
  EXPECT_EQ(run.labels, expected.labels);
  EXPECT_EQ(run.journal, expected.journal);
}

// A class given another symbol while its labels wait to be built: each
// label is built from the symbol it was placed with, also once the class
// no longer holds it, and a later change of either symbol reaches no
// label built from it.
TEST_F(Label_layer_pass, labels_are_built_from_the_symbol_they_were_placed_with)
{
  const auto impl = std::dynamic_pointer_cast<mr::Label_text_symbol_impl>(cls->get_label_symbol());
  ASSERT_TRUE(impl);
  const float first_size = impl->text_symbol()->font_info().size;
  std::vector<int> ids;
  std::weak_ptr<mr::Texture_font_symbol> first, second;
  const auto replace = [&](float size) {
    auto next = std::static_pointer_cast<mr::Texture_font_symbol>(impl->text_symbol()->clone());
    next->set_text_size(size);
    impl->set_text_symbol(next);
    return std::weak_ptr<mr::Texture_font_symbol>(next);
  };
  start_pass([&] {
    ids.push_back(add(Position(), "one"));
    ids.push_back(add(Position(), "two"));
    // The class lets go of its symbol: only the waiting labels hold it.
    first = impl->text_symbol();
    second = replace(first_size + 9);
    EXPECT_FALSE(first.expired()) << "held for the labels placed with it";
    ids.push_back(add(Position(), "three"));
    replace(first_size);
    EXPECT_FALSE(second.expired()) << "held for the label placed with it";
    ids.push_back(add(Position(), "four"));
  });
  layer->wait_for_tasks();
  EXPECT_TRUE(first.expired() && second.expired()) << "the labels hold copies of their own";
  ASSERT_EQ(ids.size(), 4u);
  const auto symbol_of = [this](int id) {
    return std::dynamic_pointer_cast<mr::Texture_font_symbol>(held_label(*layer, id).symbol);
  };
  struct Expected {
    const char* text;
    float size;
  };
  const Expected expected[] = {
      {"one", first_size}, {"two", first_size}, {"three", first_size + 9}, {"four", first_size}};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto symbol = symbol_of(ids[i]);
    ASSERT_TRUE(symbol) << i;
    EXPECT_EQ(symbol->text(), expected[i].text);
    EXPECT_EQ(symbol->font_info().size, expected[i].size) << expected[i].text;
  }
  // The class's symbol changes after the labels were placed: theirs do not.
  impl->text_symbol()->set_text_size(first_size + 20);
  for (std::size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(symbol_of(ids[i])->font_info().size, expected[i].size) << expected[i].text;
  // One label renamed and offset: the others keep their own.
  layer->set_graphic_label_text(ids[1], "two renamed");
  layer->set_graphic_label_offset(ids[1], {4, -2});
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto symbol = symbol_of(ids[i]);
    EXPECT_EQ(symbol->text(), i == 1 ? std::string("two renamed") : expected[i].text);
    EXPECT_EQ(symbol->offset_x() != 0.0f, i == 1) << expected[i].text;
  }
}

// A pass that throws keeps the labels it placed before (the engine holds
// their ids), and the failure is logged after they came.
TEST_F(Label_layer_pass, a_pass_that_throws_keeps_its_labels_and_is_logged_after_them)
{
  Run expected = outside();
  expected.journal.push_back("Ostrel: Exception thrown in Label_layer labelling - \"lost\"");
  std::vector<int> ids;
  start_pass([&] {
    ids = place_six(*layer, *cls);
    throw std::runtime_error("lost");
  });
  layer->wait_for_tasks();
  EXPECT_EQ(describe(*layer, ids), expected.labels);
  EXPECT_EQ(journal->read(ids), expected.journal);
}

// A pause stops the pass the engine is in: the labels the pass placed
// before are in the layer by the time the pause returns.
TEST_F(Label_layer_pass, labels_placed_before_a_pause_stops_the_pass_are_there_when_it_returns)
{
  const Run expected = outside(true);
  std::vector<int> ids;
  std::atomic<bool> placed{false};
  const int cancels = engine->cancels;
  start_pass([&] {
    ids = place_six(*layer, *cls);
    placed = true;
    // The engine goes on until it is told to stop.
    EXPECT_TRUE(gavlin_test::wait_until("the pause to cancel the pass",
                                        [&] { return engine->cancels > cancels; }));
  });
  ASSERT_TRUE(
      gavlin_test::wait_until("the pass to place its labels", [&] { return placed.load(); }));
  layer->on_map_pause_();
  EXPECT_TRUE(layer->labelling_done());
  EXPECT_EQ(describe(*layer, ids), expected.labels);
  EXPECT_EQ(journal->read(ids), expected.journal);
}

// Each call the engine makes on a label right after adding it, while the
// label still waits to be built, finds it as the add made it: the same
// label and the same notices in the same order as outside a pass.
TEST_F(Label_layer_pass, each_call_right_after_its_add_does_what_it_does_outside_a_pass)
{
  using Labels = Wexo_ostrel::Labeling::Label_layer_interface<2>;
  Position plain;
  plain.anchor = {100, 80};
  plain.offset = {1, 2};
  plain.angle = 10;
  plain.min_scale = 40000;
  plain.max_scale = 2000;
  // Along a curve, each glyph turned 20 degrees further than the one before.
  const std::string bend = "Bend";
  Position curved = plain;
  curved.exact = true;
  curved.metrics = cls->get_label_symbol()->calc_grapheme_metrics(bend);
  ASSERT_EQ(curved.metrics.graphemes.size(), 4u);
  const auto graphemes_turned_by = [&](double step) {
    std::vector<Wexo_ostrel::Labeling::Grapheme_position<2>> graphemes;
    geo::Point_2D pen(0, 0);
    for (std::size_t i = 0; i < 4; ++i) {
      const double a = step * double(i) * M_PI / 180.0;
      const geo::Point_2D direction(std::cos(a), std::sin(a));
      graphemes.push_back({pen, direction});
      const double advance = curved.metrics.graphemes[i].advance;
      pen = geo::Point_2D(pen.x + advance * direction.x, pen.y + advance * direction.y);
    }
    return graphemes;
  };
  curved.graphemes = graphemes_turned_by(20);
  const auto turned_further = graphemes_turned_by(35);

  struct Case {
    const char* call;
    bool along_a_curve;
    std::function<void(Labels&, int)> make;
  };
  const Case cases[] = {
      {"position", false,
       [](Labels& l, int id) {
         l.set_graphic_label_position(id, {210, 190});
       }},
      {"offset", false,
       [](Labels& l, int id) {
         l.set_graphic_label_offset(id, {4, -3});
       }},
      {"text", false, [](Labels& l, int id) { l.set_graphic_label_text(id, "other"); }},
      {"angle", false, [](Labels& l, int id) { l.set_graphic_label_angle(id, 45); }},
      {"graphemes", true,
       [&](Labels& l, int id) { l.set_graphic_label_graphemes(id, turned_further); }},
      {"hidden", false, [](Labels& l, int id) { l.set_graphic_label_visibility(id, false); }},
      {"shown", false, [](Labels& l, int id) { l.set_graphic_label_visibility(id, true); }},
      {"opacity", false, [](Labels& l, int id) { l.set_graphic_label_opacity(id, 0.25); }},
      {"min scale", false, [](Labels& l, int id) { l.set_graphic_label_minscale(id, 9000); }},
      {"max scale", false, [](Labels& l, int id) { l.set_graphic_label_maxscale(id, 700); }},
      {"remove", false, [](Labels& l, int id) { l.remove_graphic_label(id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const Script script = [&](Labels& labels) {
      std::vector<int> ids;
      ids.push_back(labels.add_graphic_label(bend, *cls, c.along_a_curve ? curved : plain));
      c.make(labels, ids[0]);
      // One more, left to the end of the pass.
      ids.push_back(labels.add_graphic_label("after", *cls, plain));
      return ids;
    };
    const Run expected = outside(script);
    const Run got = inside(script);
    EXPECT_EQ(got.labels, expected.labels);
    EXPECT_EQ(got.journal, expected.journal);
  }
}

// A zoom past a label's scale limit while the pass that placed it still
// runs: the scale check on the render thread meets the label before it is
// built.
struct Zoom_during_pass {
  const char* name;
  double min_scale;
  double max_scale;
  // The views the map shows after the add, while the pass waits.
  std::vector<double> zooms;
  // The label when the pass is over.
  bool visible;
  std::pair<float, float> thresholds;
  // A later zoom, which shows or hides it again.
  double then;
  // A label placed after the zooms has the same limits (else none).
  bool later_limited;
};

void PrintTo(const Zoom_during_pass& zoom, std::ostream* os)
{
  *os << zoom.name;
}

class Label_layer_pass_zoom : public Label_layer_pass,
                              public testing::WithParamInterface<Zoom_during_pass> {};

// The label ends as the labels already in the layer do: shown or hidden
// by the view the map came to, and its limits watched from there.
TEST_P(Label_layer_pass_zoom, reaches_the_labels_the_pass_placed_before_it)
{
  const Zoom_during_pass& zoom = GetParam();
  std::promise<void> placed, zoomed;
  std::future<void> zoom_done = zoomed.get_future();
  int id = -1, later = -1;
  Position limited;
  limited.anchor = {320, 240};
  limited.min_scale = zoom.min_scale;
  limited.max_scale = zoom.max_scale;
  start_pass(
      [&] {
        id = layer->add_graphic_label("limited", *cls, limited);
        placed.set_value();
        EXPECT_EQ(zoom_done.wait_for(gavlin_test::wait_limit), std::future_status::ready);
        // Placed after the zooms: it comes in shown, as it would in the
        // layer at once.
        later = layer->add_graphic_label("later", *cls, zoom.later_limited ? limited : Position());
      },
      20000);
  ASSERT_EQ(placed.get_future().wait_for(gavlin_test::wait_limit), std::future_status::ready);
  for (const double scale : zoom.zooms)
    prepare(view(scale));
  zoomed.set_value();
  layer->wait_for_tasks();

  EXPECT_EQ(layer->is_graphic_visible(id), zoom.visible);
  EXPECT_EQ(layer->fade_word(id), (zoom.visible ? fade_in : fade_out) + 18);
  EXPECT_TRUE(layer->is_graphic_visible(later));
  EXPECT_EQ(layer->scale_thresholds(), zoom.thresholds);
  prepare(view(zoom.then));
  EXPECT_EQ(layer->is_graphic_visible(id), !zoom.visible);
}

INSTANTIATE_TEST_SUITE_P(
    Label_layer_pass, Label_layer_pass_zoom,
    testing::Values(
        Zoom_during_pass{
            "out_past_its_min_scale", 50000, 0, {60000}, false, {50000, 0}, 20000, true},
        Zoom_during_pass{"in_past_its_max_scale", 0, 10000, {5000}, false, {0, 10000}, 20000, true},
        Zoom_during_pass{"inside_both", 50000, 10000, {30000}, true, {10000, 50000}, 60000, false},
        Zoom_during_pass{"out_and_back", 50000, 0, {60000, 20000}, true, {0, 50000}, 60000, false}),
    [](const testing::TestParamInfo<Zoom_during_pass>& info) { return info.param.name; });

// When the engine gets a new view, by the motion of the map.
class Label_layer_reload : public Label_layer_test {
protected:
  std::shared_ptr<mr::Display_properties> at(double x, double scale = 20000, int animating = 0,
                                             bool interacting = false)
  {
    auto dp = view(scale);
    dp->center_at({x, 240});
    dp->change_animating(animating - dp->animating());
    dp->set_interacting(interacting);
    return dp;
  }
  // The first prepare only learns the scale; the second gives the engine
  // its first view.
  void settle()
  {
    prepare(at(320));
    prepare(at(320));
    layer->wait_for_tasks();
    ASSERT_EQ(engine->reloads, 1);
  }
};

TEST_F(Label_layer_reload, the_same_bounds_start_no_reload)
{
  settle();
  EXPECT_FALSE(layer->view_changed());
  layer->wait_for_tasks();
  prepare(at(320));
  EXPECT_EQ(engine->reloads, 1);
}

TEST_F(Label_layer_reload, a_jump_reloads_at_once_when_idle_and_after_150_ms_when_busy)
{
  settle();
  // The reload queues an event, and the same prepare starts labelling it,
  // which stalls: the engine is busy at the next jump.
  engine->stall();
  prepare(at(900));
  EXPECT_EQ(engine->reloads, 2) << "idle engine";
  ASSERT_FALSE(layer->labelling_done());
  struct Step {
    double advance_ms;
    int reloads;
  };
  prepare(at(1500));
  EXPECT_EQ(engine->reloads, 2);
  for (const Step s : {Step{100, 2}, Step{49, 2}, Step{2, 3}}) {
    clock->advance(s.advance_ms / 1000);
    prepare(at(1500));
    EXPECT_EQ(engine->reloads, s.reloads) << s.advance_ms;
  }
  engine->release();
  layer->wait_for_tasks();
}

TEST_F(Label_layer_reload, a_pinch_reloads_only_once_the_scale_rests_for_200_ms)
{
  settle();
  const int cancels = engine->cancels;
  double scale = 20000;
  for (int i = 0; i < 10; ++i) {
    scale *= 1.05;
    clock->advance(0.016);
    prepare(at(320, scale, 0, true));
  }
  EXPECT_EQ(engine->reloads, 1) << "no reload while the scale changes";
  EXPECT_GE(engine->cancels - cancels, 10) << "every prepare cancels the placement";

  // The finger rests: 144 ms have passed since the view began changing.
  clock->advance(0.040);
  prepare(at(320, scale, 0, true));
  EXPECT_EQ(engine->reloads, 1);
  clock->advance(0.020);
  prepare(at(320, scale, 0, true));
  EXPECT_EQ(engine->reloads, 2);

  // While animating, at most one reload per 200 ms.
  for (int i = 1; i <= 12; ++i) {
    clock->advance(0.020);
    prepare(at(320 + i, scale, 1));
  }
  EXPECT_EQ(engine->reloads, 3);
}

} // namespace
