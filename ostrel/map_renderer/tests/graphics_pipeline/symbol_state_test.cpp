// What the core symbols keep: indices across copies, the cache of layered
// symbols and which changes drop it, pixel widths, and angles handed to
// the drawing.
#include "map_renderer/symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "cim_rasterizer/property.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/symbol_layer.h"
#include "geometry/polygon.h"
#include "map_renderer/canvas_draw_helper.h"
#include "map_renderer/item_queues.h"
#include "map_renderer/renderer_settings.h"
#include "platform/sk_bitmap.h"
#include "platform/sk_canvas.h"
#include "platform/sk_recording_canvas.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

// Exercises the state that symbols carry between calls: index, cached layered form, outline
// ownership and widths. get_internal_symbol builds and caches the layered form,
// cached_internal_symbol merely looks at the cache, and push_symbols hands forms to the drawing
// without filling it. Pixel widths depend on resolution settings shared by the whole process, so
// TearDown puts back 96 pixels per inch and 72 points after every test, including one that failed
// midway.
struct Symbol_state : ::testing::Test {
  void TearDown() override
  {
    mr::set_pixels_per_inch(96.0f);
    mr::set_points_conversion_factor(72.0f);
  }
};

TEST_F(Symbol_state, IndicesAreConsecutiveAndFollowClonesNotAssignment)
{
  auto first = mr::Simple_marker_symbol::create();
  auto second = mr::Simple_line_symbol::create();
  // Consecutive indices hold because no other symbol is created between these two lines.
  EXPECT_EQ(second->symbol_index(), first->symbol_index() + 1);
  EXPECT_EQ(first->clone()->symbol_index(), first->symbol_index());
  auto target = mr::Simple_marker_symbol::create();
  // Assignment takes over the settings, here the angle of 10, but the target keeps the index it
  // was created with. A clone instead shares the index of its source.
  const auto index = target->symbol_index();
  first->set_angle(10);
  *target = *first;
  EXPECT_EQ(target->symbol_index(), index);
  EXPECT_DOUBLE_EQ(target->angle(), 10);
}

TEST_F(Symbol_state, ChangesDropTheCacheAndSameValuesKeepIt)
{
  auto marker = mr::Simple_marker_symbol::create();
  auto built = marker->get_internal_symbol(mr::Symbol::display);
  // The marker draws and picks with one symbol.
  EXPECT_EQ(marker->get_internal_symbol(mr::Symbol::pick), built);

  // These are the values a new marker already has, so each setter must notice that nothing changes
  // and keep the cached form.
  marker->set_color({255, 0, 0, 255});
  marker->set_width(8);
  marker->set_offset(0, 0);
  marker->set_style(mr::Simple_marker_symbol::Style::circle);
  EXPECT_EQ(marker->get_internal_symbol(mr::Symbol::display), built);

  const std::function<void(mr::Simple_marker_symbol&)> changes[] = {
      [](auto& m) {
        m.set_color({0, 0, 0, 255});
      },
      [](auto& m) { m.set_width(12); },
      [](auto& m) { m.set_offset(0, 5); },
      [](auto& m) { m.set_angle(3); },
      [](auto& m) { m.set_style(mr::Simple_marker_symbol::Style::x); },
      [](auto& m) { m.set_alignment(mr::Marker_symbol::Marker_angle_alignment::map); },
      [](auto& m) { m.set_outline(m.outline()); }, // even the same outline
  };
  for (const auto& change : changes) {
    // Fills the cache before the change, so that the null found afterwards is the work of the
    // setter. The changes add up on one marker, so each must differ from what the earlier ones
    // left.
    built = marker->get_internal_symbol(mr::Symbol::display);
    change(*marker);
    EXPECT_EQ(marker->cached_internal_symbol(mr::Symbol::display), nullptr);
    EXPECT_NE(marker->get_internal_symbol(mr::Symbol::display), built);
  }
  // Kinds without a drawing of their own still hand out a symbol.
  EXPECT_TRUE(marker->get_internal_symbol(mr::Symbol::pick));
}

TEST_F(Symbol_state, FillsRebuildWhenTheirOutlineChanges)
{
  auto fill = mr::Simple_fill_symbol::create();
  auto outline =
      mr::Simple_line_symbol::create({0, 0, 0, 255}, 1, mr::Simple_line_symbol::Style::solid);
  fill->set_outline(outline);
  const auto before = fill->get_internal_symbol(mr::Symbol::display);
  EXPECT_EQ(fill->get_internal_symbol(mr::Symbol::display), before);
  // The change is made on the outline, not through the fill. The fill has to discover it when next
  // asked for its form, or it would return the stale one.
  outline->set_color({0, 0, 255, 255});
  const auto after = fill->get_internal_symbol(mr::Symbol::display);
  ASSERT_NE(after, before);
  ASSERT_EQ(after->get_layer_count(), 1u);
  // The fill's one layer is the very object held by the outline's form, not a copy of it.
  EXPECT_EQ(after->get_layer(0), outline->get_internal_symbol(mr::Symbol::display)->get_layer(0));
}

TEST_F(Symbol_state, CopiesOwnTheirOutlines)
{
  auto source = mr::Simple_fill_symbol::create();
  source->set_outline(
      mr::Simple_line_symbol::create({0, 0, 0, 255}, 2, mr::Simple_line_symbol::Style::solid));
  auto target = mr::Simple_fill_symbol::create();
  *target = *source;
  ASSERT_TRUE(target->outline());
  EXPECT_NE(target->outline(), source->outline());
  // Widening the source's outline must leave the copy's at 2 points; a shared outline would change
  // both fills.
  source->outline()->set_width_points(5);
  EXPECT_FLOAT_EQ(target->outline()->width_points(), 2);
  EXPECT_TRUE(target->is_scale_dependent());

  auto marker = mr::Simple_marker_symbol::create();
  marker->set_outline(mr::Simple_line_symbol::create());
  auto copy = std::static_pointer_cast<mr::Simple_marker_symbol>(marker->clone());
  EXPECT_NE(copy->outline(), marker->outline());
}

TEST_F(Symbol_state, LineWidthsInPixels)
{
  auto line = mr::Simple_line_symbol::create();
  // One point at 96 pixels per inch is 1.33 pixels, rounded up to the next half pixel: 1.5, or 15
  // tenths.
  EXPECT_FLOAT_EQ(line->width_pixels(), 1.5f);
  EXPECT_EQ(line->width_sub_pixels(), 15);
  // A width that rounds to the same pixels is not taken.
  auto built = line->get_internal_symbol(mr::Symbol::display);
  // 1.1 points are 1.47 pixels and again round up to 1.5, so the old width and the cached form
  // stay. 1.2 points are 1.6 pixels and round up to 2, so that width is taken.
  line->set_width_points(1.1f);
  EXPECT_FLOAT_EQ(line->width_points(), 1.0f);
  EXPECT_EQ(line->get_internal_symbol(mr::Symbol::display), built);
  line->set_width_points(1.2f);
  EXPECT_FLOAT_EQ(line->width_points(), 1.2f);

  // At 72 pixels per inch a point is one pixel, and the width is already a whole number of half
  // pixels. At 144 a point covers two pixels, so 10 points are 20 pixels.
  mr::set_pixels_per_inch(72.0f);
  auto thin = mr::Simple_line_symbol::create();
  EXPECT_FLOAT_EQ(thin->width_pixels(), 1.0f);
  EXPECT_EQ(thin->width_sub_pixels(), 10);
  EXPECT_FLOAT_EQ(mr::Symbol::device_points_to_pixels(10), 10);
  mr::set_pixels_per_inch(144.0f);
  EXPECT_FLOAT_EQ(mr::Symbol::device_points_to_pixels(10), 20);
  EXPECT_FLOAT_EQ(mr::Symbol::pixels_to_device_points(20), 10);
}

// Widths from services reach the pixel widths' int tenths: a line or a
// marker's outline of 10^9 points or more (the fuzzer's 1.7e78) is kept at
// the largest width, whose tenths still fit, and a change between two huge
// widths is not lost to both quantising alike.
TEST_F(Symbol_state, HugeAndNonFiniteLineWidthsStayInRange)
{
  const float max = mr::Simple_line_symbol::max_width_points;
  // Works out the expected tenths independently: points to pixels, up to the next half pixel,
  // times ten. For 3 points that is 4 pixels and 40 tenths. With negative widths, rounding up
  // moves toward zero.
  const auto tenths_of = [](double points) {
    return int(std::ceil(2 * points * 96 / 72) * 0.5 * 10);
  };
  const int max_tenths = tenths_of(max);
  struct Case {
    const char* json;
    float width;
    int tenths;
  };
  const Case cases[] = {
      {R"({"type":"wexoSLS","style":"wexoSLSSolid","width":1.7e78})", max, max_tenths},
      {R"({"type":"wexoSLS","style":"wexoSLSSolid","width":-1.7e78})", -max, tenths_of(-max)},
      {R"({"type":"wexoSLS","style":"wexoSLSSolid","width":1e9})", max, max_tenths},
      {R"({"type":"wexoSMS","style":"wexoSMSCircle","size":8,)"
       R"("outline":{"type":"wexoSLS","style":"wexoSLSSolid","width":1.3e10}})",
       max, max_tenths},
      {R"({"type":"wexoSLS","style":"wexoSLSSolid","width":3})", 3, 40},
  };
  for (const Case& c : cases) {
    auto symbol = mr::Symbol_2D::create_from_JSON(c.json);
    auto line = std::dynamic_pointer_cast<mr::Line_symbol>(symbol);
    // In the marker case the line under test is the outline, because the marker itself is no line
    // symbol and the first cast gives null.
    if (auto marker = std::dynamic_pointer_cast<mr::Simple_marker_symbol>(symbol))
      line = marker->outline();
    ASSERT_TRUE(line) << c.json;
    EXPECT_FLOAT_EQ(c.width, line->width_points()) << c.json;
    EXPECT_EQ(c.tenths, line->width_sub_pixels()) << c.json;
  }

  auto line = mr::Simple_line_symbol::create();
  line->set_width_points(2e9f);
  EXPECT_FLOAT_EQ(max, line->width_points());
  // Goes straight from the largest width to its negative, a change the setter must not take for
  // the same value.
  line->set_width_points(-2e9f);
  EXPECT_FLOAT_EQ(-max, line->width_points());
  // NaN is stored as it is and counts as zero tenths, so it never reaches the conversion to int.
  // The next call shows that a line holding NaN still accepts a new width, with infinity clamped
  // to the maximum.
  line->set_width_points(NAN);
  EXPECT_TRUE(std::isnan(line->width_points()));
  EXPECT_EQ(0, line->width_sub_pixels());
  line->set_width_points(INFINITY);
  EXPECT_FLOAT_EQ(max, line->width_points());
}

TEST_F(Symbol_state, LineStylesAndReferenceScale)
{
  auto line =
      mr::Simple_line_symbol::create({0, 0, 0, 255}, 1, mr::Simple_line_symbol::Style::null);
  // Creating a line with the null style leaves it scale dependent. It is a change through
  // set_style that clears the flag, hence the detour over solid before the second check.
  EXPECT_TRUE(line->is_scale_dependent());
  line->set_style(mr::Simple_line_symbol::Style::solid);
  line->set_style(mr::Simple_line_symbol::Style::null);
  EXPECT_FALSE(line->is_scale_dependent());
  EXPECT_DOUBLE_EQ(line->reference_scale(), 1.0);
  line->set_reference_scale(5000);
  // The reference scale is not carried into a clone, which starts again at 1.
  EXPECT_DOUBLE_EQ(
      std::static_pointer_cast<mr::Simple_line_symbol>(line->clone())->reference_scale(), 1.0);
}

// The angle of the one override that turns the whole symbol; NaN for none.
double turn_of(const std::shared_ptr<Wexo_ostrel::Cim_rasterizer::Overrides>& overrides)
{
  if (!overrides)
    return std::nan("");
  EXPECT_EQ(overrides->size(), 1u);
  const auto& o = overrides->get(0);
  EXPECT_EQ(o.name, "");
  EXPECT_EQ(o.key, 2);
  const double* value = Wexo_ostrel::Cim_rasterizer::property_value<double>(o.value.get());
  // A missing value also becomes NaN, which equals no expected angle, so the comparison in the
  // caller fails.
  return value ? *value : std::nan("");
}

TEST_F(Symbol_state, PushedAnglesAreBroughtIntoOneTurn)
{
  struct Case {
    // Whole turns are added or removed until the angle lies from 0 up to but not including 360:
    // 540 - 360 = 180 and -450 + 720 = 270. An angle of 720 still produces an override, with the
    // value 0, whereas a pushed angle of exactly 0 produces none.
    float angle;
    double expected;
  } cases[] = {{540, 180}, {-90, 270}, {180, 180}, {-180, 180}, {720, 0}, {-450, 270}, {45, 45}};
  auto line = mr::Simple_line_symbol::create();
  for (const auto& c : cases) {
    mr::Symbol_2D::Cim_list list;
    line->push_symbols(list, c.angle, mr::Symbol::display);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_TRUE(list[0].second) << c.angle;
    EXPECT_DOUBLE_EQ(turn_of(list[0].second), c.expected) << c.angle;
  }
  mr::Symbol_2D::Cim_list list;
  line->push_symbols(list, 0, mr::Symbol::display);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].second);
  // A marker's own angle is in its layered form, not in the override.
  auto marker = mr::Simple_marker_symbol::create();
  marker->set_angle(30);
  list.clear();
  marker->push_symbols(list, 0, mr::Symbol::display);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].second);
}

TEST_F(Symbol_state, PushedFormsAreBuiltOnCopies)
{
  // Drawing threads push the forms of symbols they share with the owner:
  // the symbol's own cache stays empty.
  auto line =
      mr::Simple_line_symbol::create({0, 0, 0, 255}, 2, mr::Simple_line_symbol::Style::dash);
  mr::Symbol_2D::Cim_list drawn, picked;
  line->push_symbols(drawn, 0, mr::Symbol::display);
  line->push_symbols(picked, 0, mr::Symbol::pick);
  // Had push_symbols used the line's own cache, threads drawing a shared symbol would be writing
  // to it at the same time.
  EXPECT_FALSE(line->cached_internal_symbol(mr::Symbol::display));
  EXPECT_FALSE(line->cached_internal_symbol(mr::Symbol::pick));
  ASSERT_EQ(drawn.size(), 1u);
  ASSERT_EQ(picked.size(), 1u);
  // The drawn form keeps the dashes; hit tests take the whole line.
  const auto effects = [](const mr::Symbol_2D::Cim_list& list) {
    const auto layer = list[0].first->get_layer(0);
    // The 99 marks a form without a layer, so that it cannot pass for the zero effects expected of
    // the picked form.
    return layer ? layer->get_effect_count() : std::size_t(99);
  };
  EXPECT_GT(effects(drawn), 0u);
  EXPECT_EQ(effects(picked), 0u);
}

TEST_F(Symbol_state, DrawnFormsLeaveOutWhatDrawsNothing)
{
  using Line = mr::Simple_line_symbol;
  using Fill = mr::Simple_fill_symbol;
  // Returns the single form that a symbol pushes for display at angle 0, or null if it pushes
  // none, so that the callers can test the pointer.
  const auto drawn = [](const mr::Symbol_2D& symbol) {
    mr::Symbol_2D::Cim_list list;
    symbol.push_symbols(list, 0, mr::Symbol::display);
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? nullptr : list[0].first;
  };
  // A null line keeps its stroke for the selection, under the name the
  // canvas draws only selected.
  const auto null_line = drawn(*Line::create({0, 0, 0, 255}, 2, Line::Style::null));
  ASSERT_TRUE(null_line);
  // The name is how the canvas recognises a line to be drawn solely for a selection; the solid
  // line below must not carry it.
  EXPECT_EQ(null_line->m_name, mr::Item_draw_queue::null_symbol_name);
  EXPECT_TRUE(drawn(*Line::create({0, 0, 0, 255}, 2, Line::Style::solid))->m_name.empty());

  // Outlines that draw nothing reach the canvas as no stroke; a null fill
  // as no fill.
  const struct {
    Line::Style outline_style;
    float outline_width;
    Fill::Style fill_style;
    // The paint styles expected on the canvas, in drawing order: the fill comes before the stroke.
    // A null style and a zero width both remove the stroke.
    std::vector<SkPaint::Style> painted;
  } cases[] = {
      {Line::Style::null, 1, Fill::Style::solid, {SkPaint::kFill_Style}},
      {Line::Style::solid, 0, Fill::Style::solid, {SkPaint::kFill_Style}},
      {Line::Style::solid, 1, Fill::Style::solid, {SkPaint::kFill_Style, SkPaint::kStroke_Style}},
      {Line::Style::solid, 1, Fill::Style::null, {SkPaint::kStroke_Style}},
  };
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 8, 8);
  ASSERT_TRUE(bitmap.allocPixels());
  auto square = std::make_shared<Wexo_ostrel::Geometry::Polygon>();
  square->start_path(1, 1);
  square->line_to(1, 6);
  square->line_to(6, 6);
  square->line_to(6, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << int(c.outline_style) << " " << c.outline_width << " " << int(c.fill_style));
    auto fill = Fill::create();
    // A new fill has a fully transparent colour, so it is given an opaque one here.
    fill->set_color({255, 0, 0, 255});
    fill->set_style(c.fill_style);
    fill->set_outline(Line::create({0, 0, 255, 255}, c.outline_width, c.outline_style));
    const auto form = drawn(*fill);
    ASSERT_TRUE(form);
    auto canvas = std::make_shared<SkRecordingCanvas>(bitmap);
    mr::Canvas_draw_helper helper(true);
    helper.set_canvas(canvas);
    // The canvas refuses strokes without width: none reaches it.
    EXPECT_NO_THROW(helper.draw(form, square));
    std::vector<SkPaint::Style> painted;
    // Looks at path calls alone, so other operations recorded by the canvas do not disturb the
    // comparison.
    for (const auto& call : canvas->calls())
      if (call.op == "drawPath")
        painted.push_back(call.paint.getStyle());
    EXPECT_EQ(painted, c.painted);
    helper.set_canvas(nullptr);
  }
}

} // namespace
