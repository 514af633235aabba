// Canvas renderer: the reference-scale ratio, one load per world anchor
// each clipped to its copy of the drawing's envelope, and drawings that
// have nothing to draw or are cancelled.
#include "map_renderer/canvas_renderer.h"

#include "canvas_test_support.h"

#include "platform/sk_recording_canvas.h"

#include <gtest/gtest.h>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using namespace canvas_test;
using Geometry::Envelope_2D;
using Geometry::Point_2D;

TEST(Canvas_renderer, reference_scale_ratio_is_held_in_range)
{
  struct Case {
    double reference, scale, ratio;
  } cases[] = {{0, 1000, 1},       {1000, 0, 1},    {-5, 1000, 1}, {2000, 1000, 2},
               {100000, 1000, 15}, {1, 1000, 0.01}, {NAN, 1000, 1}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(Canvas_renderer::reference_scale_ratio(c.reference, c.scale), c.ratio)
        << c.reference << " / " << c.scale;
}

// Records each load and posts one line through map x 170 ... 190.
class Test_layer : public Canvas_layer {
public:
  std::vector<std::vector<Envelope_2D>> loads;
  std::shared_ptr<Symbol> symbol = Symbol_2D::create(Symbol_2D::Symbol_type::simple_line);
  void load_items_for_display_(Item::Queue& queue, const std::shared_ptr<Render_properties>&,
                               const std::vector<Envelope_2D>& envelopes) override
  {
    loads.push_back(envelopes);
    auto item = queue.get_next_available_item();
    item->geometry =
        std::make_shared<Geometry::Polyline>(make_path<Geometry::Polyline>({{{170, 0}, {190, 0}}}));
    item->symbol = symbol;
    queue.post_item(item);
  }
};

std::shared_ptr<Canvas_layer::Render_properties> drawing_over(double xmin, double xmax, double wrap)
{
  auto d = std::make_shared<Canvas_layer::Render_properties>();
  d->resolution = 72.0 / 96.0; // one map unit a point
  d->scale = 1000;
  const double w = xmax - xmin;
  d->half_width = w * 96.0 / 72.0 / 2;
  d->half_height = 50;
  d->set_envelope_information_({Envelope_2D(xmin, -20, xmax, 20)}, Envelope_2D(xmin, -20, xmax, 20),
                               Point_2D((xmin + xmax) / 2, 0), wrap);
  return d;
}

TEST(Canvas_renderer, loads_once_per_world_anchor)
{
  // A view over map x 150 ... 210 in a world 360 wide: the layer is loaded
  // for the central copy and for the copy a world to the left.
  auto layer = std::make_shared<Test_layer>();
  auto drawing = drawing_over(150, 210, 360);
  ASSERT_EQ(drawing->wrapped_pieces.size(), 2u);
  SkBitmap b = make_bitmap(80, 100);
  auto canvas = std::make_shared<SkRecordingCanvas>(b);
  Canvas_renderer renderer;
  EXPECT_TRUE(renderer.draw_canvas_(canvas, layer, drawing));
  ASSERT_EQ(layer->loads.size(), 2u);
  EXPECT_LT(layer->loads[0][0].xmin, -200) << "the left copy first (anchors by y, then x)";
  EXPECT_GT(layer->loads[1][0].xmax, 200);
  // Each load is clipped to the drawing's envelope moved to its copy; the
  // line's end inside the left copy clip (x -190 ... -170 in that world) is
  // drawn as well as its part in the central one.
  int clips = 0, draws = 0;
  for (const auto& c : canvas->calls()) {
    clips += c.op == "clipPath";
    draws += c.op == "drawPath";
  }
  EXPECT_EQ(clips, 2);
  EXPECT_GE(draws, 1);
  EXPECT_EQ(canvas->getSaveCount(), 1);
}

TEST(Canvas_renderer, nothing_to_draw_or_cancelled)
{
  auto layer = std::make_shared<Test_layer>();
  Canvas_renderer renderer;
  SkBitmap b = make_bitmap(80, 100);
  auto canvas = std::make_shared<SkCanvas>(b);

  auto empty = std::make_shared<Canvas_layer::Render_properties>();
  EXPECT_FALSE(renderer.draw_canvas_(canvas, layer, empty));
  EXPECT_TRUE(layer->loads.empty());

  auto cancelled = drawing_over(150, 210, 0);
  cancelled->set_canceled(false);
  EXPECT_FALSE(renderer.draw_canvas_(canvas, layer, cancelled));
  EXPECT_TRUE(layer->loads.empty());
  EXPECT_EQ(count_alpha(b), 0);
}

} // namespace
