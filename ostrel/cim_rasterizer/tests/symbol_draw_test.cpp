// Drawing layered symbols through a recording back end: every primitive
// is logged with its arguments, so the tests see exactly what a canvas
// would be asked to paint, and the recorder can throw on a chosen call to
// check that a failing back end leaves the helper sound.
#include "cim_rasterizer/alignment.h"
#include "cim_rasterizer/env_draw_helper.h"
#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/geometric_effect.h"
#include "cim_rasterizer/json_import.h"
#include "cim_rasterizer/group_layer.h"
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/property.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/symbol_draw_helper.h"
#include "cim_rasterizer/text_layer.h"
#include "cim_rasterizer/text_placement.h"
#include "cim_rasterizer/text_placement_operator.h"

#include "geometry/envelope.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_intersection.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/vertex_description.h"

// Private to the module: the anchor sides of placed boxes.
#include "anchor_shift.h"
#include "carto_operator_stand_in.h"
#include "property_set_fixture.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using Geometry::Envelope_2D;
using Geometry::Point_2D;
using Geometry::Transformation_2D;

namespace {

// One logged call. Each kind fills in just the fields it has values for and leaves the others at
// their defaults, so a test must look at the kind before it trusts a field.
struct Call {
  explicit Call(std::string k) : kind(std::move(k)) {}
  std::string kind;
  Envelope_2D box; // of the path, or of the marker as placed
  // The stroke width as the back end receives it, scales already applied. A textured fill keeps
  // its angle here instead.
  double width = 0;
  Color_RGBA color{};
  std::string text;
  Point_2D at{0, 0};
  // For a marker, the transformation handed over with the call; for a stroke, the whole chain to
  // the device as it stood at that moment.
  Transformation_2D transform;
  Symbol_draw_helper::Placement placement;
  int paths = 0;
  int points = 0;
  // The vertices of all paths one after another, with no mark between paths. When each path has
  // two points, path j owns entries 2j and 2j + 1.
  std::vector<Point_2D> vertices;
  bool batched = false; // between begin_stroke_batch and end_stroke_batch
};

// The back end the tests draw with. Its overrides append to one list, so the order of entries is
// the order of painting. The using lines open base members to the tests and keep the base
// overloads of draw_marker and draw_text visible, which the overrides of the same name would
// otherwise hide.
class Recorder : public Symbol_draw_helper {
public:
  using Symbol_draw_helper::adjust_arrow_width_;
  using Symbol_draw_helper::draw;
  using Symbol_draw_helper::draw_marker;
  using Symbol_draw_helper::draw_text;
  using Symbol_draw_helper::get_text_box;

  std::vector<Call> calls;
  // Compared with the length of the list, so clearing the list restarts the count. The default of
  // -1 matches no length and lets every call through.
  int throw_at = -1; // the call, counted from 0, that throws
  // When false, rasterising answers null, which sends the helper back to drawing the layers one by
  // one.
  bool give_symbol_image = false;
  bool give_marker_image = false;
  // Counts the requests, declined ones included, so a test can tell a cached image from one that
  // was asked for again.
  int symbol_rasterisations = 0;
  int marker_rasterisations = 0;
  // Begins and ends are counted apart, so a batch left open shows as a difference. Neither is
  // entered in the list, so batches do not shift the call numbers that throw_at refers to.
  int batches_begun = 0;
  int batches_ended = 0;
  bool in_batch = false;

  void begin_stroke_batch() override
  {
    ++batches_begun;
    in_batch = true;
  }
  void end_stroke_batch() override
  {
    ++batches_ended;
    in_batch = false;
  }

  void draw_solid_fill(const Geometry::Multi_path& path, Color_RGBA color) override
  {
    Call c = path_call("fill", path);
    c.color = color;
    log(c);
  }
  void draw_stroke(const Geometry::Multi_path& path, double width, Cap_type, Join_type,
                   Color_RGBA color) override
  {
    Call c = path_call("stroke", path);
    c.width = width;
    c.color = color;
    // Taken now because the chain changes while drawing: nested markers push and pop
    // transformations, and after the draw this value could no longer be had.
    c.transform = to_dev_transfo();
    log(c);
  }
  // A clip is logged with its path and its removal as a bare entry, which lets tests see that the
  // two enclose the drawing between them.
  void push_clip_path(const Geometry::Multi_path& path) override { log(path_call("clip", path)); }
  void pop_clip_path() override { log(Call("unclip")); }
  void draw_text(const std::string& text, const Flat::Font_info&, const Flat::Text_info&,
                 const Placement& placement) override
  {
    Call c{"text"};
    c.text = text;
    c.placement = placement;
    log(c);
  }
  void draw_image(const std::shared_ptr<Flat::Image>&, const Placement& placement) override
  {
    Call c{"image"};
    c.placement = placement;
    log(c);
  }
  // Logs first and then lets the base class draw the marker, so the marker's own fills and strokes
  // follow its entry. When the log throws, the base class is not reached.
  void draw_marker(const std::shared_ptr<Marker>& marker, const Point_2D& at,
                   const Transformation_2D& t) override
  {
    Call c{"marker"};
    c.at = at;
    c.transform = t;
    log(c);
    Symbol_draw_helper::draw_marker(marker, at, t);
  }
  std::shared_ptr<Flat::Image> rasterize_symbol(const std::shared_ptr<Symbol>&) override
  {
    ++symbol_rasterisations;
    return give_symbol_image ? std::make_shared<Flat::Image>() : nullptr;
  }
  std::shared_ptr<Flat::Image> rasterize_marker(const std::shared_ptr<Marker>&) override
  {
    ++marker_rasterisations;
    return give_marker_image ? std::make_shared<Flat::Image>() : nullptr;
  }

  // Returns copies, in call order, so a result outlives a later clearing of the list and does not
  // change as more is drawn.
  std::vector<Call> of(const std::string& kind) const
  {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.kind == kind)
        out.push_back(c);
    return out;
  }

private:
  // Copies the box, the counts and the vertices out of the path, so that a test can look at them
  // after the draw has ended, whatever became of the path itself.
  static Call path_call(const char* kind, const Geometry::Multi_path& path)
  {
    Call c{kind};
    path.query_envelope(c.box);
    c.paths = path.get_path_count();
    c.points = path.get_point_count();
    for (int i = 0; i < path.get_point_count(); ++i)
      c.vertices.push_back(path.get_xy(i));
    return c;
  }
  void log(const Call& c)
  {
    // The check comes before the append, so a failing call is not in the list: with throw_at 2 the
    // list ends up holding two entries.
    if (static_cast<int>(calls.size()) == throw_at)
      throw std::runtime_error("back end failed");
    calls.push_back(c);
    // Stamped after the copy, so whatever the caller had in this field is overwritten with the
    // state at the time of the call.
    calls.back().batched = in_batch;
  }
};

// Takes any rectangle, by two opposite corners, not just one with equal sides.
std::shared_ptr<Geometry::Polygon> square(double x0, double y0, double x1, double y1)
{
  auto p = std::make_shared<Geometry::Polygon>();
  p->add_envelope(Envelope_2D(x0, y0, x1, y1), false);
  return p;
}

// Sets just the size and the fill and relies on the default shape of Simple_marker. The default
// colour is opaque, so that each marker drawn leaves a fill in the log.
std::shared_ptr<Simple_marker> circle(double size, Color_RGBA fill = {255, 0, 0, 255})
{
  auto m = std::make_shared<Simple_marker>();
  m->m_size = size;
  m->m_fill_color = fill;
  return m;
}

// The identifier is what overrides use to find a layer; most tests leave it empty.
std::shared_ptr<Marker_layer> marker_layer(std::shared_ptr<Marker> marker,
                                           const std::string& id = "")
{
  auto layer = std::make_shared<Marker_layer>();
  layer->m_marker = std::move(marker);
  layer->m_identifier = id;
  return layer;
}

// Width and colour go in unchecked, so tests can also build strokes that must not show, such as
// width 0 or -1.
std::shared_ptr<Stroke_layer> stroke(double width, Color_RGBA color = {0, 0, 0, 255},
                                     Cap_type cap = Cap_type::Round,
                                     Join_type join = Join_type::Round)
{
  auto layer = std::make_shared<Stroke_layer>();
  layer->m_stroke = std::make_shared<Stroke>(width, color, cap, join);
  return layer;
}

// Adds the layers in the order given, which is also their drawing order and their index. The
// symbol shares them with the test, so a change made to a layer afterwards is seen by the next
// draw.
std::shared_ptr<Symbol> symbol_of(std::initializer_list<std::shared_ptr<Symbol_layer>> layers)
{
  auto s = std::make_shared<Symbol>();
  for (const auto& l : layers)
    s->add_layer(l);
  return s;
}

std::shared_ptr<Symbol> hatch_symbol(double separation, double rotation)
{
  auto fill = std::make_shared<Fill_layer>(
      std::make_shared<Hatch_pattern>(Color_RGBA{0, 0, 0, 255}, 1.0, separation, rotation));
  return symbol_of({fill});
}

// A closed outline that is still a polyline: it returns to its first corner by an explicit fifth
// vertex. Strokes follow it, while fills leave it alone because it is no polygon.
std::shared_ptr<Geometry::Polyline> ring(double x0, double y0, double x1, double y1)
{
  auto p = std::make_shared<Geometry::Polyline>();
  p->start_path(x0, y0);
  p->line_to(x0, y1);
  p->line_to(x1, y1);
  p->line_to(x1, y0);
  p->line_to(x0, y0);
  return p;
}

std::shared_ptr<Geometry::Point> point(double x, double y)
{
  return std::make_shared<Geometry::Point>(x, y);
}

} // namespace

TEST(Symbol_draw_helper, point_symbols_of_markers_draw_as_one_image_when_the_back_end_rasterises)
{
  const auto symbol = symbol_of({marker_layer(circle(10)), marker_layer(circle(4))});
  Recorder with_image;
  with_image.give_symbol_image = true;
  with_image.draw(symbol, point(3, 4));
  ASSERT_EQ(with_image.calls.size(), 1u);
  EXPECT_EQ(with_image.calls[0].kind, "image");
  EXPECT_EQ(with_image.calls[0].placement.x, 3);
  EXPECT_EQ(with_image.calls[0].placement.y, 4);
  with_image.draw(symbol, point(5, 6));
  // The second draw is at another place yet asks for no new image, so what is cached does not
  // depend on the position.
  EXPECT_EQ(with_image.symbol_rasterisations, 1);

  // Without an image the layers are walked, and the back end is asked
  // again on the next draw.
  Recorder without;
  without.draw(symbol, point(3, 4));
  // Each of the two layers gives one marker entry followed by the fill of its circle.
  EXPECT_EQ(without.of("marker").size(), 2u);
  EXPECT_EQ(without.of("fill").size(), 2u);
  without.draw(symbol, point(3, 4));
  // Two draws, two requests: a null answer is not remembered as a result.
  EXPECT_EQ(without.symbol_rasterisations, 2);

  // Another reference scale takes the walk even when an image is offered.
  Recorder scaled;
  scaled.give_symbol_image = true;
  scaled.set_ref_scale_ratio(2);
  scaled.draw(symbol, point(3, 4));
  EXPECT_TRUE(scaled.of("image").empty());
  EXPECT_EQ(scaled.of("fill").size(), 2u);

  // A back end that disables images is never asked for one, neither for
  // the symbol nor for its markers.
  Recorder disabled;
  disabled.give_symbol_image = true;
  disabled.give_marker_image = true;
  disabled.m_images_disabled = true;
  disabled.draw(symbol, point(3, 4));
  EXPECT_TRUE(disabled.of("image").empty());
  EXPECT_EQ(disabled.of("fill").size(), 2u);
  EXPECT_EQ(disabled.symbol_rasterisations, 0);
  EXPECT_EQ(disabled.marker_rasterisations, 0);
}

TEST(Symbol_draw_helper, one_marker_is_rasterised_once_and_the_cache_is_bounded)
{
  const auto marker = circle(6);
  const auto symbol = symbol_of({marker_layer(marker)});
  auto points = std::make_shared<Geometry::Multi_point>();
  points->add(0, 0);
  points->add(10, 0);
  Recorder r;
  r.give_marker_image = true;
  r.draw(symbol, points);
  r.draw(symbol, points);
  EXPECT_EQ(r.marker_rasterisations, 1);
  // Two points in each of two draws make four images, all from the single rasterisation.
  EXPECT_EQ(r.of("image").size(), 4u);

  // Many distinct markers do not grow the cache past its bound; a symbol
  // marked dirty is rasterised again.
  for (int i = 0; i < 1100; ++i)
    r.draw(symbol_of({marker_layer(circle(6))}), points);
  // Each round built a new symbol and a new marker. However many are drawn, the number of images
  // held must stay within twice the capacity of one Image_cache.
  EXPECT_LE(r.cached_image_count(), 2 * Image_cache::default_capacity);
  r.set_dirty(symbol);
  // Read after the symbol is marked and before it is drawn, so the difference counts this draw
  // alone. It must be 1 although the marker lands on two points.
  const int before = r.marker_rasterisations;
  r.draw(symbol, points);
  EXPECT_EQ(r.marker_rasterisations, before + 1);
}

// A first run without failures lists the calls; then the same draw is repeated with the failure at
// each position in turn, so that every depth of nesting is left by an exception once.
TEST(Symbol_draw_helper, stacks_balance_after_every_draw_and_after_a_throwing_back_end)
{
  auto vector = std::make_shared<Vector_marker>();
  // The vector marker holds a symbol that has a marker of its own. That gives failures inside
  // nested drawing, where graphics, scales and transformations have been pushed.
  vector->add_graphic(square(-2, -2, 2, 2), symbol_of({stroke(1), marker_layer(circle(2))}));
  const auto symbol = symbol_of({marker_layer(vector), stroke(1)});
  Recorder clean;
  clean.draw(symbol, point(1, 1));
  const std::vector<Call> expected = clean.calls;
  // The vector marker, the stroke inside it, the inner marker and that marker's fill make at least
  // four calls. The outer stroke adds none, since a point gives it no path.
  ASSERT_GE(expected.size(), 4u);

  for (int n = 0; n < static_cast<int>(expected.size()); ++n) {
    Recorder r;
    r.throw_at = n;
    // The exception must come through to the caller; the helper may tidy up on the way but not
    // swallow it.
    EXPECT_THROW(r.draw(symbol, point(1, 1)), std::runtime_error) << "call " << n;
    EXPECT_EQ(r.graphic_depth(), 0u);
    EXPECT_EQ(r.units_depth(), 0u);
    EXPECT_EQ(r.scale_depth(), 0u);
    EXPECT_EQ(r.transformation_depth(), 0u);
    // Tolerance 0 asks for the exact identity. A transformation undone by multiplying with its
    // inverse could leave rounding behind and fail here.
    EXPECT_TRUE(r.world_transformation().is_identity(0));
    // The next draw is the same as on a fresh helper.
    r.throw_at = -1;
    // The list still holds the n calls made before the failure, and they would spoil the
    // comparison by position.
    r.calls.clear();
    r.draw(symbol, point(1, 1));
    ASSERT_EQ(r.calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(r.calls[i].kind, expected[i].kind);
      // Marker entries carry no box, so places are compared just for calls that have one.
      if (!expected[i].box.is_empty()) {
        EXPECT_DOUBLE_EQ(r.calls[i].box.xmin, expected[i].box.xmin);
      }
    }
  }
  // A symbol without layers draws nothing and balances too.
  Recorder empty;
  empty.draw(std::make_shared<Symbol>(), point(0, 0));
  EXPECT_TRUE(empty.calls.empty());
  EXPECT_EQ(empty.units_depth(), 0u);
}

TEST(Symbol_draw_helper, overrides_change_a_private_copy_for_one_draw)
{
  auto text = std::make_shared<Text_layer>();
  text->m_identifier = "label";
  text->m_text = "old";
  const auto symbol = symbol_of({text, marker_layer(circle(4), "pin")});
  auto overrides = std::make_shared<Overrides>();
  // The identifier picks the layer and the number picks the property: -1 is the text of a text
  // layer, 3 the rotation of a marker. An empty identifier with key 2 turns the symbol as a whole.
  overrides->add("label", -1, std::make_unique<Property_val<std::string>>("new"));
  overrides->add("", 2, std::make_unique<Property_val<double>>(90.0));
  overrides->add("pin", 3, std::make_unique<Property_val<double>>(45.0));

  Recorder r;
  r.draw(symbol, point(0, 0), overrides);
  ASSERT_EQ(r.of("text").size(), 1u);
  EXPECT_EQ(r.of("text")[0].text, "new");
  // The unnamed key-2 override turns the marker by 90 degrees.
  const Transformation_2D t = r.of("marker")[0].transform;
  // The angle is 90 degrees and not 135: the marker's own 45 degrees is not part of the
  // transformation handed over with the call.
  EXPECT_NEAR(std::atan2(t.yx, t.xx), M_PI / 2, 1e-12);
  EXPECT_EQ(text->m_text, "old");
  // The override set 45 on the layer named pin, but the marker in the caller's symbol still has 0.
  EXPECT_EQ(static_cast<Marker_layer&>(*symbol->get_layer(1)).m_marker->m_rotation, 0);
  // The turn given by the unnamed override ends with the draw; left in place, it would turn the
  // next symbol too.
  EXPECT_EQ(r.symbol_angle(), 0);

  // Throwing mid-draw leaves the symbol as it was too.
  Recorder failing;
  // Fails on the first logged call, while the overrides are in force.
  failing.throw_at = 0;
  EXPECT_THROW(failing.draw(symbol, point(0, 0), overrides), std::runtime_error);
  EXPECT_EQ(text->m_text, "old");
  r.calls.clear();
  // The same helper draws again without overrides and shows the old text, so nothing of the
  // earlier overrides lingers in it either.
  r.draw(symbol, point(0, 0));
  EXPECT_EQ(r.of("text")[0].text, "old");
}

TEST(Symbol_draw_helper, arrow_width_goes_on_a_copy_of_the_line)
{
  using Geometry::Vertex_description;
  auto line = std::make_shared<Geometry::Polyline>();
  line->start_path(0, 0);
  line->line_to(10, 0);
  line->add_attribute(Vertex_description::enum_texture_1d);
  // The value sits on vertex 0 while the result is read from vertex 1. Both adjusted cases work
  // out as 16 / (units * width): 16 / (2 * 4) = 2 and 16 / (1 * 8) = 2.
  line->set_attribute(Vertex_description::enum_texture_1d, 0, 0, 16.0);
  auto arrowed = stroke(1);
  auto arrow = std::make_shared<Geometric_effect>();
  arrow->set_type(effect_arrow);
  arrow->set_as_double(1, 4.0);
  arrowed->add_effect(arrow);
  const auto symbol = symbol_of({arrowed});

  struct Case {
    double units;
    double width;
    double expected; // NaN: the caller's line comes back untouched
  };
  const Case cases[] = {{2, 4, 2}, {1, 8, 2}, {2, 0, NAN}};
  for (const Case& c : cases) {
    Recorder r;
    r.set_geom_units_per_point(c.units);
    // The symbol shares this effect, so setting the width here is enough and the symbol need not
    // be built again. Width 0 would mean dividing by zero; that case expects the line itself back.
    arrow->set_as_double(1, c.width);
    const auto adjusted = r.adjust_arrow_width_(*symbol, line);
    // Vertex 1 of the caller's line must still be 0: the computed value goes on the copy.
    EXPECT_EQ(line->get_attribute_as_dbl(Vertex_description::enum_texture_1d, 1, 0), 0);
    // NaN compares unequal to everything, itself included, so the marker value has to be
    // recognised with isnan.
    if (std::isnan(c.expected)) {
      EXPECT_EQ(adjusted, line);
    } else {
      ASSERT_NE(adjusted, line);
      EXPECT_DOUBLE_EQ(static_cast<Geometry::Polyline&>(*adjusted).get_attribute_as_dbl(
                           Vertex_description::enum_texture_1d, 1, 0),
                       c.expected);
    }
  }
}

// Checks the steps from map to device one after another: subtract the world anchor, divide by the
// units per point, scale, turn, then add the device anchor.
TEST(Symbol_draw_helper, device_chain_and_units_per_point)
{
  Recorder r;
  r.set_device_scale(2, -2);
  // The device rotation is in radians, unlike the rotations of hatches and markers, which are in
  // degrees.
  r.set_device_rotation(M_PI / 2);
  r.set_device_anchor(100, 50);
  r.set_world_anchor(Point_2D(10, 20));
  r.set_geom_units_per_point(2);
  // (14, 20) is 2 points right of the anchor: 4 pixels, turned a quarter.
  const Point_2D p = r.to_dev_transfo().transform(Point_2D(14, 20));
  // (14 - 10) / 2 * 2 = 4 along x; the quarter turn makes that (0, 4), and the device anchor moves
  // it to (100, 54).
  EXPECT_NEAR(p.x, 100, 1e-12);
  EXPECT_NEAR(p.y, 54, 1e-12);
  // No marker is being drawn, so no transformation is pushed and symbol space is the same as map
  // space.
  EXPECT_TRUE(r.to_world_transfo().is_identity(0));

  // A changed view is seen by the next chain, not the cached one.
  r.set_device_rotation(0);
  EXPECT_NEAR(r.to_dev_transfo().transform(Point_2D(14, 20)).x, 104, 1e-12);
  r.set_device_anchor(0, 0);
  EXPECT_NEAR(r.to_dev_transfo().transform(Point_2D(14, 20)).x, 4, 1e-12);
  r.set_world_anchor(Point_2D(0, 0));
  r.set_geom_units_per_point(1);
  // With both anchors at 0 and one unit per point just the scale is left: 14 * 2 = 28.
  EXPECT_NEAR(r.to_dev_transfo().transform(Point_2D(14, 20)).x, 28, 1e-12);
  // A nested marker's transformation comes before the map's.
  Transformation_2D shift;
  shift.set_shift(1, 0);
  r.push_transformation(shift);
  EXPECT_NEAR(r.to_world_transfo().transform(Point_2D(14, 20)).x, 15, 1e-12);
  // The shift applies before the scale: (14 + 1) * 2 = 30. In the other order it would be 28 + 1 =
  // 29.
  EXPECT_NEAR(r.to_dev_transfo().transform(Point_2D(14, 20)).x, 30, 1e-12);
  r.pop_transformation();
  // Restores the view of the start for the stroke below, so that its width is measured with
  // rotation, anchors and units all in play.
  r.set_device_anchor(100, 50);
  r.set_device_rotation(M_PI / 2);
  r.set_world_anchor(Point_2D(10, 20));
  r.set_geom_units_per_point(2);

  // The stroke width follows the device scale and the reference scale.
  r.set_ref_scale_ratio(1.5);
  r.draw(symbol_of({stroke(2)}), ring(0, 0, 1, 1));
  ASSERT_EQ(r.of("stroke").size(), 1u);
  // 2 points at 2 pixels per point and a reference ratio of 1.5 make 6. The rotation, the anchors
  // and the units per point do not enter into it.
  EXPECT_DOUBLE_EQ(r.of("stroke")[0].width, 2 * 2 * 1.5);

  // Zero, NaN and infinity give no usable scale. The draw then makes no call at all, rather than
  // passing on coordinates that are not finite.
  for (double units : {0.0, std::nan(""), HUGE_VAL}) {
    Recorder none;
    none.set_geom_units_per_point(units);
    none.draw(symbol_of({stroke(2), marker_layer(circle(3))}), square(0, 0, 1, 1));
    EXPECT_TRUE(none.calls.empty()) << units;
  }
}

TEST(Symbol_draw_helper, aligned_marker_layers_follow_the_moved_box_before_them)
{
  auto first = circle(10);
  // Moves the circle's box to run from 5 to 15, so its centre is at 10. Without the offset all
  // boxes would be centred on 0 and the alignment would have nothing to show.
  first->m_offset_x = 10;
  first->m_rotate_clockwise = false;
  // Makes a new alignment on each call, since the groups further down set different offsets on
  // theirs. Code 1 is the centre, here on both axes and for both the aligned box and the one it
  // follows.
  auto centred = [] {
    auto a = std::make_shared<Alignment>();
    a->set_type(alignment_anchor);
    for (int key : {Alignment_key::src_anchor_x, Alignment_key::src_anchor_y,
                    Alignment_key::dst_anchor_x, Alignment_key::dst_anchor_y})
      a->set_as_integer(key, 1);
    return a;
  };
  auto second = marker_layer(circle(4));
  second->m_alignment = centred();
  auto third = marker_layer(circle(2));
  third->m_alignment = centred();
  const auto symbol = symbol_of({marker_layer(first), second, third});
  const Envelope_2D first_box = first->get_envelope();
  ASSERT_FALSE(first_box.is_empty());
  const double centre_x = (first_box.xmin + first_box.xmax) / 2;

  Recorder r;
  r.draw(symbol, point(0, 0));
  const std::vector<Call> markers = r.of("marker");
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_NEAR(markers[1].transform.xd, centre_x, 1e-12);
  // The third layer follows the second one's box after that box has moved. Following it where it
  // was before alignment would put the third at 0.
  EXPECT_NEAR(markers[2].transform.xd, centre_x, 1e-12);

  // An override copies the layer it names; the copy keeps its alignment.
  third->m_identifier = "third";
  auto overrides = std::make_shared<Overrides>();
  // Key 3 is the marker's rotation. Turning a circle about its own centre leaves its box centred
  // where it was, so the expected place is the same as without the override.
  overrides->add("third", 3, std::make_unique<Property_val<double>>(30.0));
  Recorder o;
  o.draw(symbol, point(0, 0), overrides);
  ASSERT_EQ(o.of("marker").size(), 3u);
  EXPECT_NEAR(o.of("marker")[2].transform.xd, centre_x, 1e-12);

  // Offsets of nested groups add up.
  auto inner = std::make_shared<Group_layer>();
  inner->add_layer(marker_layer(circle(2)));
  inner->m_alignment = centred();
  inner->m_alignment->set_offset(3, 0);
  auto outer = std::make_shared<Group_layer>();
  outer->add_layer(inner);
  outer->m_alignment = centred();
  outer->m_alignment->set_offset(5, 1);
  auto nested = symbol_of({outer});
  // Declares the alignments worked out already, so the offsets set by hand above are the ones the
  // draw uses.
  nested->m_alignments_resolved = true;
  Recorder g;
  g.draw(nested, point(0, 0));
  ASSERT_EQ(g.of("marker").size(), 1u);
  // The inner group's (3, 0) and the outer group's (5, 1) add up to (8, 1).
  EXPECT_DOUBLE_EQ(g.of("marker")[0].transform.xd, 8);
  EXPECT_DOUBLE_EQ(g.of("marker")[0].transform.yd, 1);
}

TEST(Symbol_layer_drawing, layer_kinds_reach_the_primitives)
{
  // Gradients paint opaque black.
  {
    Recorder r;
    r.draw(symbol_of({std::make_shared<Fill_layer>(std::make_shared<Gradient_pattern>())}),
           square(0, 0, 5, 5));
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].kind, "fill");
    EXPECT_EQ(r.calls[0].color.a, 255);
    EXPECT_EQ(r.calls[0].color.r, 0);
  }
  // Invisible strokes make no call.
  for (const auto& layer : {stroke(0), stroke(2, Color_RGBA{0, 0, 0, 0}), stroke(-1)}) {
    // Width 0, a colour of alpha 0 and a negative width each count as invisible.
    Recorder r;
    r.draw(symbol_of({layer}), square(0, 0, 5, 5));
    EXPECT_TRUE(r.calls.empty());
  }
  // A marker on each point of a multipoint, at the point.
  {
    auto points = std::make_shared<Geometry::Multi_point>();
    points->add(1, 2);
    points->add(3, 4);
    points->add(5, 6);
    Recorder r;
    r.draw(symbol_of({marker_layer(circle(2))}), points);
    const std::vector<Call> markers = r.of("marker");
    ASSERT_EQ(markers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(markers[i].at.x, 1 + 2 * i);
      EXPECT_EQ(markers[i].at.y, 2 + 2 * i);
    }
    // The placement of one marker must not carry over to the next or outlast the draw.
    EXPECT_TRUE(r.world_transformation().is_identity(0));
  }
  // Fills take polygons and envelopes, strokes lines too; points neither.
  {
    Recorder r;
    const auto symbol = symbol_of(
        {std::make_shared<Fill_layer>(std::make_shared<Solid_pattern>(Color_RGBA{1, 2, 3, 4})),
         stroke(1)});
    r.draw(symbol, point(0, 0));
    r.draw(symbol, ring(0, 0, 1, 1));
    r.draw(symbol, std::make_shared<Geometry::Envelope>(Envelope_2D(0, 0, 2, 3)));
    // The point gives no call, the closed line one stroke, and the envelope a fill and then a
    // stroke, in layer order.
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[0].kind, "stroke");
    EXPECT_EQ(r.calls[1].kind, "fill");
    EXPECT_EQ(r.calls[1].box.ymax, 3);
    EXPECT_EQ(r.calls[2].kind, "stroke");
  }
}

TEST(Symbol_layer_drawing, placed_boxes_sit_on_the_anchor_by_their_codes)
{
  // A box from (-4, -2) to (6, 8): left -4, centre (1, 3), right 6, bottom
  // -2, top 8. Baseline (vertical 2) centres markers and texts but leaves
  // groups where they are; justified (horizontal 3) is left for texts only.
  const Envelope_2D box(-4, -2, 6, 8);
  // Horizontal codes are 0 left, 1 centre, 2 right; vertical codes are 0 top, 1 centre, 3 bottom.
  // The shift brings the chosen side to 0, so it is the side's coordinate negated: left at -4
  // gives 4, top at 8 gives -8. Codes outside the range, such as -1 or 4, leave that axis alone.
  struct Case {
    Anchored what;
    int h, v;
    double dx, dy;
  } cases[] = {
      {Anchored::marker, 0, 0, 4, -8},  {Anchored::marker, 1, 1, -1, -3},
      {Anchored::marker, 2, 3, -6, 2},  {Anchored::marker, 3, 2, 0, -3},
      {Anchored::marker, -1, -1, 0, 0}, {Anchored::text, 3, 2, 4, -3},
      {Anchored::text, 2, 0, -6, -8},   {Anchored::text, 1, 3, -1, 2},
      {Anchored::group, 1, 2, -1, 0},   {Anchored::group, 3, 1, 0, -3},
      {Anchored::group, 0, 3, 4, 2},    {Anchored::group, 2, 0, -6, -8},
      {Anchored::group, 4, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.what) << " h " << c.h << " v " << c.v);
    const Point_2D shift = anchor_shift(c.what, c.h, c.v, box);
    EXPECT_DOUBLE_EQ(shift.x, c.dx);
    EXPECT_DOUBLE_EQ(shift.y, c.dy);
  }
  // A box not yet known does not move anything.
  const Point_2D none = anchor_shift(Anchored::marker, 1, 1, Envelope_2D());
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
}

namespace {

// A label placement that puts one label at (100, 50), moved by (7, 9),
// with the alignment codes it is given: the registered placements never
// answer a baseline (vertical code 2), so this one stands in for them.
class Coded_text_placement final : public Text_placement_operator {
public:
  Coded_text_placement(int horizontal, int vertical) : horizontal_(horizontal), vertical_(vertical)
  {
  }
  Carto_operator_type get_operator_type() const override { return text_on_point; }
  // Ignores the geometry and the properties. Each call gives a new cursor, so every draw gets its
  // one placement afresh.
  std::shared_ptr<Text_transformation_cursor> execute(const std::shared_ptr<Geometry::Geometry>&,
                                                      const Property_set*, double,
                                                      const Envelope_2D&) const override
  {
    return std::make_shared<Cursor>(horizontal_, vertical_);
  }

private:
  // Yields one placement and then null. It holds its own copies of the codes, so it does not
  // depend on the operator staying alive.
  class Cursor final : public Text_transformation_cursor {
  public:
    Cursor(int horizontal, int vertical) : horizontal_(horizontal), vertical_(vertical) {}
    // The anchor and the codes are written only together with a placement; at the end the caller's
    // variables keep what they held.
    std::shared_ptr<Transformation_2D> next(Point_2D& anchor, int& horizontal,
                                            int& vertical) override
    {
      if (done_)
        return nullptr;
      done_ = true;
      anchor = Point_2D(100, 50);
      horizontal = horizontal_;
      vertical = vertical_;
      auto t = std::make_shared<Transformation_2D>();
      t->set_shift(7, 9);
      return t;
    }

  private:
    int horizontal_, vertical_;
    bool done_ = false;
  };
  int horizontal_, vertical_;
};

} // namespace

TEST(Symbol_layer_drawing, a_baseline_placement_centres_markers_and_texts_but_not_groups)
{
  // The marker's box is (-1, 1, 3, 5): a 4-point square moved by (1, 3);
  // the text's box is (0, -2, 20, 6). A group's box is its marker's.
  const auto placement = std::make_shared<Text_placement>();
  placement->set_type(text_placement_point);
  // Builds a new marker layer for each case, because the marker cases attach a placement to theirs
  // and the group cases need one without.
  const auto placed_marker = [&] {
    auto m = circle(4);
    m->m_offset_x = 1;
    m->m_offset_y = 3;
    return marker_layer(m);
  };
  // Two rows worked out: a marker with codes -1 and 3 does not move across, and its bottom at 1
  // gives -1. A text with codes 2 and 2 has its right side at 20, giving -20, and the middle of -2
  // to 6, giving -2.
  struct Case {
    Anchored what;
    int h, v;
    double dx, dy; // the shift the placed box takes, before the placement's own
  } cases[] = {
      {Anchored::marker, -1, 2, 0, -3}, {Anchored::marker, 1, 2, -1, -3},
      {Anchored::marker, -1, 3, 0, -1}, {Anchored::text, -1, 2, 0, -2},
      {Anchored::text, 2, 2, -20, -2},  {Anchored::text, -1, 0, 0, -6},
      {Anchored::group, -1, 2, 0, 0},   {Anchored::group, 1, 2, -1, 0},
      {Anchored::group, -1, 1, 0, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.what) << " h " << c.h << " v " << c.v);
    std::shared_ptr<Symbol_layer> layer;
    if (c.what == Anchored::marker) {
      auto marker = placed_marker();
      marker->m_text_placement = placement;
      layer = marker;
    } else if (c.what == Anchored::text) {
      auto text = std::make_shared<Text_layer>();
      text->m_text = "label";
      // Set by hand, so the expected shifts rest on known numbers and not on measuring a font.
      text->m_box = Envelope_2D(0, -2, 20, 6);
      text->m_text_placement = placement;
      layer = text;
    } else {
      auto group = std::make_shared<Group_layer>();
      group->add_layer(placed_marker());
      group->m_text_placement = placement;
      layer = group;
    }
    // The shift follows the rule every placed kind shares.
    Envelope_2D box(-1, 1, 3, 5);
    if (c.what == Anchored::text)
      box = Envelope_2D(0, -2, 20, 6);
    // Checked on its own first and then through a whole draw, so a failure shows whether the rule
    // or its use has changed.
    const Point_2D rule = anchor_shift(c.what, c.h, c.v, box);
    EXPECT_DOUBLE_EQ(rule.x, c.dx);
    EXPECT_DOUBLE_EQ(rule.y, c.dy);

    Recorder r;
    {
      const Carto_operator_stand_in stand_in(std::make_shared<Coded_text_placement>(c.h, c.v));
      r.draw(symbol_of({layer}), point(0, 0));
    }
    // Where the back end is asked to put it: the anchor, and the shift
    // before the placement's own (7, 9).
    const bool text = c.what == Anchored::text;
    const std::vector<Call> placed = r.of(text ? "text" : "marker");
    // The group case logs one marker too: the group makes no entry of its own, just the layer
    // inside it does.
    ASSERT_EQ(placed.size(), 1u);
    const Call& p = placed[0];
    // Texts carry their anchor and shift in the placement, markers in the point and the
    // transformation of the call; both are brought to one form here.
    const Point_2D at = text ? Point_2D(p.placement.x, p.placement.y) : p.at;
    const Point_2D moved = text ? Point_2D(p.placement.offset_x, p.placement.offset_y)
                                : Point_2D(p.transform.xd, p.transform.yd);
    EXPECT_DOUBLE_EQ(at.x, 100);
    EXPECT_DOUBLE_EQ(at.y, 50);
    // For a marker with codes 1 and 2 that is -1 + 7 = 6 across and -3 + 9 = 6 up.
    EXPECT_DOUBLE_EQ(moved.x, c.dx + 7);
    EXPECT_DOUBLE_EQ(moved.y, c.dy + 9);
  }
  // Once the stand-in is gone the registered operator answers again.
  EXPECT_TRUE(dynamic_cast<Coded_text_placement*>(Carto_operator_factory::get_instance()
                                                      ->get_operator(Carto_operator::text_on_point)
                                                      .get()) == nullptr);
}

TEST(Symbol_layer_drawing, circle_markers_have_as_many_vertices_as_their_size_needs)
{
  // Counts from python3: floor(2*pi/(2*acos(1-0.2/size))+0.5).
  const struct {
    double size;
    int vertices;
  } cases[] = {{0.3, 4}, {0.4, 4}, {10, 16}, {100, 50}};
  for (const auto& c : cases) {
    Recorder r;
    r.draw(symbol_of({marker_layer(circle(c.size))}), point(0, 0));
    ASSERT_EQ(r.of("fill").size(), 1u);
    EXPECT_EQ(r.of("fill")[0].points, c.vertices) << c.size;
    // The vertices lie on the circle itself and one of them at its rightmost point, so the box is
    // exact even with few vertices.
    EXPECT_NEAR(r.of("fill")[0].box.xmax, c.size / 2, 1e-12);
  }
}

TEST(Symbol_layer_drawing, hatch_lines_cover_the_grown_box_at_the_separation)
{
  Recorder r;
  // Turns the separation of 5 points into a spacing of 10 map units.
  r.set_geom_units_per_point(2);
  r.draw(hatch_symbol(5, 0), square(0, 0, 100, 100));
  ASSERT_EQ(r.of("clip").size(), 1u);
  ASSERT_EQ(r.of("unclip").size(), 1u);
  const std::vector<Call> strokes = r.of("stroke");
  ASSERT_EQ(strokes.size(), 1u);
  const Call lines = strokes[0];
  // Horizontal lines every 10 units over the square grown by 5.
  EXPECT_NEAR(lines.box.xmin, -5, 1e-9);
  EXPECT_NEAR(lines.box.xmax, 105, 1e-9);
  // The multiples of 10 from 0 to 100 are eleven lines; further ones in the grown margin are
  // allowed.
  ASSERT_GE(lines.paths, 11);
  for (int j = 0; j < lines.paths; ++j) {
    // Lines sit on multiples of the spacing counted from the origin, not from the edge of the box:
    // the grown box begins at -5, yet the first line is at 0.
    EXPECT_NEAR(lines.vertices[2 * j].y, j * 10.0, 1e-9);
    EXPECT_NEAR(lines.vertices[2 * j + 1].y, j * 10.0, 1e-9);
  }
  EXPECT_GE(lines.box.ymax, 100);

  // A polygon on the negative side is covered from its first separation.
  {
    Recorder h;
    h.draw(hatch_symbol(5, 0), square(-13, -13, 0, 0));
    const Call c = h.of("stroke").at(0);
    // The multiples of 5 between -13 and -3 are -10 and -5, so at least one line has to fall
    // there. A range that began at 0 would leave this polygon bare.
    bool inside = false;
    for (const Point_2D& v : c.vertices)
      inside = inside || (v.y > -13 && v.y < -3);
    EXPECT_TRUE(inside);
  }

  // Rotations are taken modulo a half turn.
  const auto lines_at = [](double rotation) {
    // Each rotation is drawn with a recorder of its own, so the only stroke in the list is the one
    // for that angle.
    Recorder h;
    h.draw(hatch_symbol(5, rotation), square(0, 0, 50, 50));
    return h.of("stroke").at(0).vertices;
  };
  // 270 - 180 = 90, -30 + 180 = 150, and 540 less three half turns is 0.
  const struct {
    double rotation, same_as;
  } turns[] = {{270, 90}, {-30, 150}, {180, 0}, {540, 0}};
  for (const auto& t : turns) {
    const auto a = lines_at(t.rotation);
    const auto b = lines_at(t.same_as);
    // The loop below indexes both lists with one counter, so equal lengths have to be made sure of
    // first.
    ASSERT_EQ(a.size(), b.size()) << t.rotation;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(a[i].x, b[i].x, 1e-9);
      EXPECT_NEAR(a[i].y, b[i].y, 1e-9);
    }
  }
}

// Shapely's clipped hatch lines (tests/data/hatch_clips.tsv, made by
// make_hatch_clips.py from hatch_cases.txt): every line at a multiple of
// the spacing that meets the inside is drawn, and what the clip leaves of
// them has shapely's length.
TEST(Symbol_layer_drawing, hatch_lines_clipped_to_the_polygon_match_shapely)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/hatch_clips.tsv");
  ASSERT_TRUE(in);
  std::string row;
  int cases = 0;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#')
      continue;
    // The columns are a name, the separation, the rotation, the units per point, the ring as
    // comma-separated pairs, the number of lines that must appear, their positions, and the total
    // clipped length.
    std::vector<std::string> f;
    std::stringstream fields(row);
    for (std::string cell; std::getline(fields, cell, '\t');)
      f.push_back(cell);
    ASSERT_EQ(f.size(), 8u) << row;
    SCOPED_TRACE(f[0]);
    ++cases;
    const double separation = std::stod(f[1]), rotation = std::stod(f[2]), units = std::stod(f[3]);
    auto polygon = std::make_shared<Geometry::Polygon>();
    std::stringstream ring(f[4]);
    bool first = true;
    for (std::string pair; std::getline(ring, pair, ',');) {
      std::stringstream xy(pair);
      double x = 0, y = 0;
      xy >> x >> y;
      if (first)
        polygon->start_path(x, y);
      else
        polygon->line_to(x, y);
      first = false;
    }
    std::vector<double> expected_across;
    std::stringstream values(f[6]);
    for (double a; values >> a;)
      expected_across.push_back(a);
    // The count stands in the row beside the values, so a list that was cut short or misread is
    // noticed before it is used.
    ASSERT_EQ(expected_across.size(), std::size_t(std::stoi(f[5])));
    const double expected_length = std::stod(f[7]);

    Recorder r;
    r.set_geom_units_per_point(units);
    r.draw(hatch_symbol(separation, rotation), polygon);
    ASSERT_EQ(r.of("clip").size(), 1u);
    ASSERT_EQ(r.of("stroke").size(), 1u);
    const Call lines = r.of("stroke")[0];
    // Every hatch line must be its own path of two points; the loop below finds its ends by that
    // rule.
    ASSERT_EQ(lines.points, 2 * lines.paths);

    // fmod keeps the sign, so -30 stays -30 and needs the half turn added to become 150. The
    // folding matters because positions are signed: turning the direction by 180 degrees would
    // negate each of them.
    double turn = std::fmod(rotation, 180.0);
    if (turn < 0)
      turn += 180;
    const double c = std::cos(turn * M_PI / 180), n = std::sin(turn * M_PI / 180);
    auto drawn = std::make_shared<Geometry::Polyline>();
    std::vector<double> across;
    for (int j = 0; j < lines.paths; ++j) {
      const Point_2D& a = lines.vertices[2 * j];
      const Point_2D& b = lines.vertices[2 * j + 1];
      drawn->start_path(a.x, a.y);
      drawn->line_to(b.x, b.y);
      // The signed distance of the line from the origin, measured across its direction. It is the
      // same for both ends, so one is enough. At rotation 0 it is simply y, at 90 degrees it is
      // -x.
      across.push_back(c * a.y - n * a.x);
    }
    // Looks for each expected line among the drawn ones and not the other way round: extra lines
    // that miss the inside of the polygon are permitted.
    for (double a : expected_across) {
      const bool present = std::any_of(across.begin(), across.end(), [&](double v) {
        // Absolute near 0 and relative for large values, where the rounding error grows with the
        // number.
        return std::abs(v - a) < 1e-9 * (1 + std::abs(a));
      });
      EXPECT_TRUE(present) << "no line at across value " << a;
    }
    // The recorder logs the clip but does not apply it, so the strokes in the list are still
    // whole. The test cuts them itself to get the length that would be left visible.
    const auto inside =
        Geometry::Operator_intersection::local()->execute(drawn, polygon, nullptr, nullptr);
    ASSERT_TRUE(inside);
    EXPECT_NEAR(static_cast<const Geometry::Multi_path&>(*inside).calculate_length_2D(),
                expected_length, 1e-9 * expected_length);
  }
  // Without this count an empty or shortened table would pass, since the loop would have nothing
  // to check.
  EXPECT_EQ(cases, 8);
}

namespace {

// Empty cells are dropped, so "1,,2" gives two numbers; callers check the length. A cell that does
// not start with a number makes std::stod throw.
std::vector<double> numbers_of(const std::string& text, char separator)
{
  std::vector<double> out;
  std::stringstream in(text);
  for (std::string cell; std::getline(in, cell, separator);)
    if (!cell.empty())
      out.push_back(std::stod(cell));
  return out;
}

std::shared_ptr<Geometry::Geometry> geometry_of(const std::string& text)
{
  std::stringstream in(text);
  std::string kind;
  in >> kind;
  std::vector<double> v;
  // Stops at the first word that is not a number; the checks on the count then decide whether what
  // was read will do.
  for (double d; in >> d;)
    v.push_back(d);
  if (kind == "square" && v.size() == 4)
    return square(v[0], v[1], v[2], v[3]);
  if (kind == "line" && v.size() == 4) {
    auto line = std::make_shared<Geometry::Polyline>();
    line->start_path(v[0], v[1]);
    line->line_to(v[2], v[3]);
    return line;
  }
  // The numbers are taken in pairs, so an odd count is refused before the loop would read past the
  // end.
  if (kind == "points" && v.size() % 2 == 0) {
    auto points = std::make_shared<Geometry::Multi_point>();
    for (std::size_t i = 0; i < v.size(); i += 2)
      points->add(v[i], v[i + 1]);
    return points;
  }
  ADD_FAILURE() << "unknown geometry " << text;
  return nullptr;
}

// The order is xmin, ymin, xmax, ymax, and "*" accepts any box. The ASSERT leaves just this helper
// on a malformed box; the test that called it goes on.
void expect_box(const std::string& expected, const Envelope_2D& box)
{
  if (expected == "*")
    return;
  const auto v = numbers_of(expected, ',');
  ASSERT_EQ(v.size(), 4u) << expected;
  EXPECT_NEAR(box.xmin, v[0], 1e-9);
  EXPECT_NEAR(box.ymin, v[1], 1e-9);
  EXPECT_NEAR(box.xmax, v[2], 1e-9);
  EXPECT_NEAR(box.ymax, v[3], 1e-9);
}

void expect_color(const std::string& expected, Color_RGBA color)
{
  const auto v = numbers_of(expected, ',');
  ASSERT_EQ(v.size(), 4u) << expected;
  EXPECT_EQ(color.r, v[0]);
  EXPECT_EQ(color.g, v[1]);
  EXPECT_EQ(color.b, v[2]);
  EXPECT_EQ(color.a, v[3]);
}

} // namespace

// The call lists of tests/data/symbol_draw_calls.tsv: symbols read from
// their documents (some of them the documents of symbol_documents.tsv)
// and drawn over a geometry ask the back end for exactly these primitives.
TEST(Symbol_layer_drawing, documents_ask_for_their_listed_calls)
{
  std::map<std::string, std::string> documents;
  for (const auto& r : cim_test::read_rows("symbol_documents.tsv"))
    documents[r[0]] = r[1];
  const auto rows = cim_test::read_rows("symbol_draw_calls.tsv");
  // The number of rows is fixed here, so a row added to the table needs this number raised as
  // well.
  ASSERT_EQ(rows.size(), 7u);
  for (const auto& r : rows) {
    // The columns are a name, the document, the geometry, the units per point and the expected
    // calls.
    ASSERT_EQ(r.size(), 5u);
    SCOPED_TRACE(r[0]);
    // A leading "@" names a row of the other table, so one document can serve both. A name that is
    // not there makes at() throw instead of importing an empty document.
    const std::string document = r[1][0] == '@' ? documents.at(r[1].substr(1)) : r[1];
    const auto symbol = import_symbol_from_JSON(document);
    ASSERT_TRUE(symbol);
    Recorder recorder;
    recorder.set_geom_units_per_point(std::stod(r[3]));
    recorder.draw(symbol, geometry_of(r[2]));

    std::vector<std::vector<std::string>> expected;
    // A single "-" says that the draw must make no call.
    if (r[4] != "-") {
      std::stringstream calls(r[4]);
      // Calls are divided by semicolons and their parts by blanks, which is why boxes and colours
      // are written with commas and no blanks.
      for (std::string call; std::getline(calls, call, ';');) {
        std::stringstream words(call);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
          w.push_back(word);
        expected.push_back(w);
      }
    }
    ASSERT_EQ(recorder.calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "call " << i);
      const std::vector<std::string>& w = expected[i];
      const Call& c = recorder.calls[i];
      // Calls are matched by position, so the painting order is checked too. A wrong kind ends the
      // test, since the parts that follow would be read by the wrong rule.
      ASSERT_EQ(c.kind, w.at(0));
      // What is compared depends on the kind: colour and box for a fill, width, colour and box for
      // a stroke, the box for a clip, the point for a marker. Another kind, such as the end of a
      // clip, is checked by name alone.
      if (c.kind == "fill") {
        ASSERT_EQ(w.size(), 3u);
        expect_color(w[1], c.color);
        expect_box(w[2], c.box);
      } else if (c.kind == "stroke") {
        ASSERT_EQ(w.size(), 4u);
        EXPECT_NEAR(c.width, std::stod(w[1]), 1e-12);
        expect_color(w[2], c.color);
        expect_box(w[3], c.box);
      } else if (c.kind == "clip") {
        ASSERT_EQ(w.size(), 2u);
        expect_box(w[1], c.box);
      } else if (c.kind == "marker") {
        ASSERT_EQ(w.size(), 2u);
        const auto at = numbers_of(w[1], ',');
        ASSERT_EQ(at.size(), 2u);
        EXPECT_DOUBLE_EQ(c.at.x, at[0]);
        EXPECT_DOUBLE_EQ(c.at.y, at[1]);
      }
    }
  }
}

TEST(Symbol_layer_drawing, hostile_numbers_finish_quickly_with_bounded_work)
{
  // The steady clock is not affected by changes to the system time during the test.
  const auto started = std::chrono::steady_clock::now();
  const struct {
    double separation, rotation;
  } hatches[] = {{0, 0}, {5, 1e300}, {1e-12, 0}, {NAN, 0}, {5, NAN}, {-5, 0}};
  for (const auto& h : hatches) {
    Recorder r;
    r.draw(hatch_symbol(h.separation, h.rotation), square(0, 0, 100, 100));
    // At most a clip, one stroke with all the lines, and the end of the clip, however extreme the
    // numbers are.
    EXPECT_LE(r.calls.size(), 3u) << h.separation << " " << h.rotation;
  }
  {
    Recorder negative;
    negative.draw(hatch_symbol(-5, 0), square(0, 0, 100, 100));
    ASSERT_EQ(negative.of("stroke").size(), 1u);
    const auto v = negative.of("stroke")[0].vertices; // the magnitude counts
    ASSERT_GE(v.size(), 4u);
    // Entries 0 and 2 are the starts of the first two lines, and their distance is 5 for a
    // separation of -5.
    EXPECT_NEAR(v[2].y - v[0].y, 5, 1e-9);
  }
  {
    Recorder r;
    r.draw(symbol_of({marker_layer(circle(1e12))}), point(0, 0));
    ASSERT_EQ(r.of("fill").size(), 1u);
    // By the rule for circles this size would ask for about five million vertices; the limit holds
    // it to 1024.
    EXPECT_LE(r.of("fill")[0].points, 1024);
  }
  {
    // A vector marker nested a thousand deep stops at the model's depth.
    std::shared_ptr<Marker> marker = circle(1);
    // Each round wraps the marker so far in a vector marker that draws it at the origin.
    for (int i = 0; i < 1000; ++i) {
      auto outer = std::make_shared<Vector_marker>();
      outer->add_graphic(point(0, 0), symbol_of({marker_layer(marker)}));
      marker = outer;
    }
    Recorder r;
    r.draw(symbol_of({marker_layer(marker)}), point(0, 0));
    // Each level reached logs a marker call, so the length of the list shows how deep the drawing
    // went.
    EXPECT_LE(r.calls.size(), static_cast<std::size_t>(max_symbol_depth + 2));
    // Stopping at the limit must still undo whatever was pushed on the way down.
    EXPECT_EQ(r.transformation_depth(), 0u);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST(Symbol_layer_drawing, character_markers_keep_code_points_beyond_the_basic_plane)
{
  // An index above 0xFFFF takes four bytes in UTF-8 and would be lost in a 16-bit unit. A negative
  // index is no code point and comes out as a fixed replacement.
  const struct {
    int index;
    const char* utf8;
  } cases[] = {
      {0x41, "A"}, {0xE9, "\xC3\xA9"}, {0x1F600, "\xF0\x9F\x98\x80"}, {-5, "\xEF\xBF\xBD"}};
  for (const auto& c : cases) {
    auto marker = std::make_shared<Character_marker>();
    marker->m_character_index = c.index;
    marker->m_size = 12;
    Recorder r;
    r.draw(symbol_of({marker_layer(marker)}), point(0, 0));
    ASSERT_EQ(r.of("text").size(), 1u);
    EXPECT_EQ(r.of("text")[0].text, c.utf8);
  }
}

TEST(Env_draw_helper, envelopes_follow_what_is_drawn)
{
  auto fill =
      std::make_shared<Fill_layer>(std::make_shared<Solid_pattern>(Color_RGBA{0, 0, 255, 255}));
  {
    Env_draw_helper env;
    env.draw(symbol_of({fill, stroke(4, {0, 0, 0, 255}, Cap_type::Round, Join_type::Round)}),
             square(0, 0, 10, 20));
    const Envelope_2D e = env.get_envelope();
    // The round stroke adds half its width, 2, on each side of the square; the fill alone would
    // end at 0, 10 and 20.
    EXPECT_DOUBLE_EQ(e.xmin, -2);
    EXPECT_DOUBLE_EQ(e.ymin, -2);
    EXPECT_DOUBLE_EQ(e.xmax, 12);
    EXPECT_DOUBLE_EQ(e.ymax, 22);
  }
  {
    Env_draw_helper env;
    env.draw(symbol_of({stroke(4, {0, 0, 0, 255}, Cap_type::Butt, Join_type::Miter)}),
             square(0, 0, 10, 20));
    // A mitred right angle reaches half the width times the square root of 2 from its corner, 2 *
    // 1.414 = 2.83, and the box grows by that and not by 2.
    EXPECT_NEAR(env.get_envelope().xmax, 10 + 4 / std::sqrt(2.0), 1e-12);
  }
  {
    auto marker = std::make_shared<Simple_marker>();
    marker->m_size = 10;
    marker->m_fill_color = {0, 0, 0, 255};
    Transformation_2D t;
    t.set_scale(2, 2);
    Env_draw_helper env;
    env.draw_marker(marker, Point_2D(100, 50), t);
    const Envelope_2D e = env.get_envelope();
    // Size 10 scaled by 2 gives a half size of 10 around (100, 50). The scale applies to the
    // marker and not to its position.
    EXPECT_DOUBLE_EQ(e.xmin, 90);
    EXPECT_DOUBLE_EQ(e.ymin, 40);
    EXPECT_DOUBLE_EQ(e.xmax, 110);
    EXPECT_DOUBLE_EQ(e.ymax, 60);
  }
  {
    auto text = std::make_shared<Text_layer>();
    text->m_text = "hello";
    Env_draw_helper env;
    env.draw(symbol_of({text}), point(1, 1));
    // This text has no box set, so it adds nothing to the envelope.
    EXPECT_TRUE(env.get_envelope().is_empty());
    // A null symbol is accepted and leaves the envelope as it was.
    env.draw(nullptr, point(1, 1));
    EXPECT_TRUE(env.get_envelope().is_empty());
  }
  // The symbol's graphic envelope is measured the same way: a marker on a
  // point is centred there, a stroke of width 0 adds nothing.
  {
    const auto symbol = symbol_of({marker_layer(circle(6)), stroke(0)});
    const Envelope_2D e = symbol->get_graphic_envelope(point(100, 50));
    EXPECT_NEAR(e.xmin, 97, 1e-12);
    EXPECT_NEAR(e.xmax, 103, 1e-12);
    EXPECT_NEAR(e.ymin, 47, 1e-12);
    EXPECT_NEAR(e.ymax, 53, 1e-12);
    EXPECT_TRUE(symbol_of({stroke(0)})->get_graphic_envelope(square(0, 0, 1, 1)).is_empty());
  }
}

TEST(Symbol_layer_drawing, textured_fills_tile_the_polygon_inside_a_clip)
{
  auto marker = std::make_shared<Simple_marker>();
  marker->m_type = Simple_marker::square;
  marker->m_size = 10;
  marker->m_fill_color = {0, 0, 0, 255};
  Recorder r;
  r.draw(symbol_of({std::make_shared<Fill_layer>(std::make_shared<Texture_pattern>(marker, 30))}),
         square(0, 0, 20, 20));
  ASSERT_GE(r.calls.size(), 2u);
  // The tiles reach past the polygon, so all of them have to lie between the clip and its end.
  EXPECT_EQ(r.calls.front().kind, "clip");
  EXPECT_EQ(r.calls.back().kind, "unclip");
  const std::vector<Call> tiles = r.of("marker");
  // Tiles are 10 wide, with centres at 5, 15 and 25 across. The third column begins where the
  // square ends and is left to the clip.
  ASSERT_EQ(tiles.size(), 9u); // columns and rows 0 to 2
  EXPECT_DOUBLE_EQ(tiles[0].at.x, 5);
  EXPECT_DOUBLE_EQ(tiles[0].at.y, 15); // device y runs down: rows start at the top
  // The second entry is the next column of the same row: tiles run along x first.
  EXPECT_DOUBLE_EQ(tiles[1].at.x, 15);

  // A group without text placement draws its layers at the origin of
  // symbol space, whatever it was given.
  auto group = std::make_shared<Group_layer>();
  group->add_layer(marker_layer(circle(2)));
  Recorder g;
  g.draw(symbol_of({group}), ring(5, 5, 9, 9));
  ASSERT_EQ(g.of("marker").size(), 1u);
  EXPECT_EQ(g.of("marker")[0].at.x, 0);
  EXPECT_EQ(g.of("marker")[0].at.y, 0);
}

namespace {

// A back end that says which textures it draws and records the textured
// strokes and fills it is handed, with their tile's identifier.
class Texture_recorder : public Recorder {
public:
  using Recorder::draw_textured_fill;
  using Recorder::draw_textured_stroke;

  // The last flag decides whether layers are turned into tiles at all. With it off, support for
  // stroke and fill textures makes no difference to how these layers are drawn.
  Texture_recorder(bool strokes, bool fills, bool tiled = true)
      : strokes_(strokes), fills_(fills), tiled_(tiled)
  {
  }
  bool supports_stroke_textures() const override { return strokes_; }
  bool supports_fill_textures() const override { return fills_; }
  bool draws_tiled_layers() const override { return tiled_; }
  // Appends straight to the list and not through log, so throw_at does not fail this call and its
  // batch flag stays false. The same holds for the textured fill.
  void draw_textured_stroke(const Geometry::Multi_path& path,
                            const std::shared_ptr<Marker>& marker) override
  {
    Call c{"textured stroke"};
    path.query_envelope(c.box);
    c.text = marker->m_identifier;
    calls.push_back(c);
  }
  void draw_textured_fill(const Geometry::Multi_path& path, const std::shared_ptr<Marker>& marker,
                          double angle) override
  {
    Call c{"textured fill"};
    path.query_envelope(c.box);
    c.text = marker->m_identifier;
    c.width = angle;
    calls.push_back(c);
  }

private:
  bool strokes_, fills_, tiled_;
};

// Property 0 is the pattern, dash and gap lengths in turn.
std::shared_ptr<Geometric_effect> dash_effect(std::vector<double> pattern)
{
  auto e = std::make_shared<Geometric_effect>();
  e->set_type(effect_dashes);
  e->set_as_double_array(0, std::move(pattern));
  return e;
}

// Dashes of 6 with gaps of 3 repeat every 9 points; the counts and starting places in the tests
// below rest on that period.
std::shared_ptr<Stroke_layer> dashed(double width)
{
  auto layer = stroke(width);
  layer->add_effect(dash_effect({6, 3}));
  return layer;
}

// A grid with a step of 10 both ways and circles of size 2, so neighbouring circles do not touch.
std::shared_ptr<Marker_layer> markers_inside()
{
  auto placement = std::make_shared<Marker_placement>();
  placement->set_type(marker_placement_inside_polygon);
  placement->set_as_double(Inside_polygon_key::step_x, 10);
  placement->set_as_double(Inside_polygon_key::step_y, 10);
  auto layer = marker_layer(circle(2));
  layer->m_marker_placement = placement;
  return layer;
}

// The runs of calls of one kind, leaving out the marker calls before
// each marker's own primitives.
std::vector<std::string> kinds_of(const Recorder& r)
{
  // Neighbours of one kind fold into one entry, so the result does not depend on how many circles
  // or dashes there are: clip, marker, fill, marker, fill, unclip becomes clip, fill, unclip.
  std::vector<std::string> kinds;
  for (const Call& c : r.calls)
    if (c.kind != "marker" && (kinds.empty() || kinds.back() != c.kind))
      kinds.push_back(c.kind);
  return kinds;
}

} // namespace

TEST(Symbol_draw_helper, back_ends_that_draw_textures_get_the_tiled_form_of_top_level_layers)
{
  auto hatch = std::make_shared<Fill_layer>(
      std::make_shared<Hatch_pattern>(Color_RGBA{0, 0, 0, 255}, 1.0, 5.0, 30.0));
  const auto symbol = symbol_of({hatch, markers_inside(), dashed(2)});
  const auto area = square(0, 0, 40, 40);
  // Each flag moves just its own layers to textures: fills cover both the hatch and the circles,
  // strokes the dashes. In the third row the two textured fills stand side by side and so count as
  // one run.
  const struct {
    bool strokes, fills;
    std::vector<std::string> kinds; // runs of calls of one kind
  } cases[] = {
      // Hatch lines in a clip, circles on the grid in a clip, dashes.
      {false, false, {"clip", "stroke", "unclip", "clip", "fill", "unclip", "stroke"}},
      {true, false, {"clip", "stroke", "unclip", "clip", "fill", "unclip", "textured stroke"}},
      {false, true, {"textured fill", "stroke"}},
      {true, true, {"textured fill", "textured stroke"}},
  };
  for (const auto& c : cases) {
    Texture_recorder r(c.strokes, c.fills);
    r.draw(symbol, area);
    EXPECT_EQ(kinds_of(r), c.kinds) << c.strokes << c.fills;
    std::vector<std::string> tiles;
    for (const Call& call : r.calls) {
      if (call.kind.rfind("textured", 0) != 0)
        continue;
      tiles.push_back(call.text);
      // The call is handed the whole area, not a single tile or dash; repeating the tile is up to
      // the back end.
      EXPECT_EQ(call.box.xmax, 40) << call.kind;
      EXPECT_EQ(call.box.ymax, 40) << call.kind;
    }
    // Tiles are named by the layer's place in the symbol.
    if (c.fills && c.strokes) {
      // The number before the underscore is the layer's index, so the hatch, the circles and the
      // dashes come out as 0, 1 and 2.
      EXPECT_EQ(tiles, (std::vector<std::string>{"0_0", "1_0", "2_0"}));
    }
  }
  // The hatch keeps its angle on the texture.
  Texture_recorder r(false, true);
  r.draw(symbol_of({hatch}), area);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].width, 30);
  // A back end of flat textures only draws the layers as they are.
  Texture_recorder flat(true, true, false);
  flat.draw(symbol, area);
  // The back end claims both kinds of texture, yet the calls are those of one that has none.
  EXPECT_EQ(kinds_of(flat), cases[0].kinds);
}

TEST(Symbol_draw_helper, tiled_forms_are_worked_out_for_every_layer_but_used_only_at_the_top)
{
  // A hatch whose lines are dashed: drawn by a back end of stroke textures
  // only, the fill is drawn as hatch lines, and the dashed lines inside it
  // (a nested symbol) as plain dashes.
  auto line_symbol = symbol_of({dashed(1)});
  auto hatch = std::make_shared<Hatch_pattern>(Color_RGBA{0, 0, 0, 255}, 1.0, 5.0, 0.0);
  // Each hatch line is now drawn with a symbol of its own, which places a dashed stroke one level
  // below the top.
  hatch->set_line_symbol(line_symbol);
  const auto fill = std::make_shared<Fill_layer>(hatch);
  const auto text = std::make_shared<Text_layer>();
  const auto symbol = symbol_of({text, fill, dashed(2)});
  Texture_recorder r(true, false);
  r.draw(symbol, square(0, 0, 20, 20));
  EXPECT_TRUE(r.of("textured fill").empty());
  ASSERT_EQ(r.of("textured stroke").size(), 1u); // the top-level dashed stroke
  EXPECT_FALSE(r.of("stroke").empty());
  // The nested stroke was never asked for its form: asked now, it names
  // its tile by this index.
  const auto nested = line_symbol->get_layer(0)->get_optimized_layer(9);
  ASSERT_TRUE(nested);
  EXPECT_EQ(static_cast<const Stroke_layer&>(*nested).m_stroke->m_marker->m_identifier, "9_0");
  // Every top-level layer was converted with its own index, texts to nothing.
  EXPECT_FALSE(symbol->get_layer(0)->get_optimized_layer(9));
  const auto& fill_tile =
      static_cast<const Fill_layer&>(*symbol->get_layer(1)->get_optimized_layer(9));
  // Asked with 9 but still named by 1: the form was made during the draw, although this back end
  // draws no textured fills and did not use it.
  EXPECT_EQ(static_cast<const Texture_pattern&>(*fill_tile.m_pattern).m_marker->m_identifier,
            "1_0");
  EXPECT_EQ(r.of("textured stroke")[0].text, "2_0");
}

TEST(Symbol_layer_drawing, tiled_forms_drawn_by_the_default_renderers_keep_their_period)
{
  // Dashes of 6 on 3 along a line of 36: through the tile, placed every
  // period, they start where the dash effect starts them.
  struct Strokes : Recorder {
    bool supports_stroke_textures() const override { return true; }
  } r;
  auto line = std::make_shared<Geometry::Polyline>();
  line->start_path(0, 0);
  line->line_to(36, 0);
  auto layer = stroke(2, {0, 0, 0, 255}, Cap_type::Butt);
  layer->add_effect(dash_effect({6, 3}));
  r.draw(symbol_of({layer}), line);
  std::vector<double> starts; // in device pixels, one per point here
  // Each stroke's box is in the tile's own coordinates, so it has to go through the transformation
  // logged with it to give a place along the line.
  for (const Call& c : r.of("stroke"))
    starts.push_back(c.transform.transform(Point_2D(c.box.xmin, 0)).x);
  ASSERT_GE(starts.size(), 4u);
  // One dash per period of 9: 0, 9, 18 and 27 on a line of 36.
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(starts[i], 9.0 * double(i)) << i;

  // Circles inside a polygon on a 10 x 10 grid: one tile per cell (each
  // tile's own circle is the marker call after it).
  struct Fills : Recorder {
    bool supports_fill_textures() const override { return true; }
  } f;
  f.draw(symbol_of({markers_inside()}), square(0, 0, 40, 40));
  const std::vector<Call> markers = f.of("marker");
  ASSERT_GE(markers.size(), 4u);
  // Each tile logs two markers, its own and the circle inside, so the next tile is two entries on.
  // It lies one grid step of 10 along x, in the same row.
  EXPECT_DOUBLE_EQ(markers[2].at.x - markers[0].at.x, 10);
  EXPECT_DOUBLE_EQ(markers[2].at.y, markers[0].at.y);
}

TEST(Symbol_draw_helper, the_pieces_of_a_plain_stroke_layer_reach_the_back_end_as_one_batch)
{
  auto line = std::make_shared<Geometry::Polyline>();
  line->start_path(0, 0);
  line->line_to(60, 0);
  auto textured = dashed(2);
  // With a marker on it the stroke counts as textured, so its dashes are no longer plain pieces to
  // be batched.
  textured->m_stroke->m_marker = circle(2);
  auto marker_dashes = marker_layer(circle(2));
  marker_dashes->add_effect(dash_effect({6, 3}));
  // A batch belongs to a layer and not to a symbol, so two dashed layers open two. A stroke
  // without effects is a single piece and opens none.
  const struct {
    const char* name;
    std::shared_ptr<Symbol> symbol;
    int batches;
  } cases[] = {
      {"dashed stroke", symbol_of({dashed(2)}), 1},
      {"two dashed strokes", symbol_of({dashed(3), dashed(1)}), 2},
      {"plain stroke, no effects", symbol_of({stroke(2)}), 0},
      {"textured stroke", symbol_of({textured}), 0},
      {"markers on dashes", symbol_of({marker_dashes}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    r.draw(c.symbol, line);
    EXPECT_EQ(r.batches_begun, c.batches);
    EXPECT_EQ(r.batches_ended, c.batches);
    const std::vector<Call> strokes = r.of("stroke");
    for (const Call& s : strokes)
      EXPECT_EQ(s.batched, c.batches > 0);
    if (c.batches > 0) {
      // On a line of 60 the dashes start at 0, 9, 18 and so on up to 54, which makes seven; the
      // last ends exactly at 60. Two dashed layers give 14.
      EXPECT_EQ(strokes.size(), 7u * c.batches); // each dash its own call
    }
  }

  // A back end failing on the third dash: the batch is still ended, and
  // the failure reaches the caller.
  Recorder failing;
  // Counted from 0 over the logged calls. The start of the batch is not logged, so 2 is the third
  // dash.
  failing.throw_at = 2;
  EXPECT_THROW(failing.draw(symbol_of({dashed(2)}), line), std::runtime_error);
  EXPECT_EQ(failing.batches_begun, 1);
  // The end has to be reached while the exception passes through. A batch left open would swallow
  // the strokes of the next draw.
  EXPECT_EQ(failing.batches_ended, 1);
  EXPECT_FALSE(failing.in_batch);
}
