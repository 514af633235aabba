// Labels drawn by the map on the software rasteriser: a labelled graphics
// layer over the map's own layer, pulsed on the fake clock until the label
// has faded in; the frame read back shows the label's glyphs within its
// footprint around the graphic and nothing where a hidden graphic's label
// would have been, and a label along a sloped line above the line, its
// letters in reading order.
#include "map_renderer/label_layer.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../fake_clock.h"
#include "../gl_host.h"
#include "../map_test_support.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "label_test_support.h"
#include "labeling/label_class.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/symbol.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
namespace L = Wexo_ostrel::Labeling;

struct Frame {
  std::vector<unsigned char> rgba;
  // Rows from the top.
  int red(int x, int y) const
  {
    const int row = map_renderer_test::gl_host_height - 1 - y;
    return rgba[(row * map_renderer_test::gl_host_width + x) * 4];
  }
};

TEST(Labels_draw, a_placed_label_is_drawn_at_its_graphic_and_a_hidden_one_nowhere)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  map_renderer_test::Installed_fake_clock clock;
  map_renderer_test::Running_map running;
  auto& map = *running.map;
  map.set_background({0, 0, 0, 255}, {}, 32.0f, 0.0f, true);
  auto labels = map.label_layer();

  auto layer = mr::Graphics_layer::create(nullptr);
  layer->initialize(nullptr, nullptr, nullptr);
  ASSERT_TRUE(map.add_layer(layer));
  const auto cls = label_test::json_class("white_names.json");
  ASSERT_TRUE(cls);
  layer->add_label_class(cls);
  layer->set_labels_enabled(true);
  // The view is 0 ... 640 by 0 ... 480 map units at 10 per pixel.
  const auto invisible =
      mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, 2, {0, 0, 0, 0});
  auto shown = mr::Graphic_2D::create(invisible, std::make_shared<geo::Point>(320, 360));
  shown->set_attribute("NAME", mr::Variant("HH"));
  auto hidden = mr::Graphic_2D::create(invisible, std::make_shared<geo::Point>(320, 100));
  hidden->set_attribute("NAME", mr::Variant("HH"));
  layer->add_graphic(shown);
  const int hidden_id = layer->add_graphic(hidden);
  layer->set_graphic_visibility(hidden_id, false);

  for (int i = 0; i < 60; ++i) {
    clock->advance(0.020);
    map.on_pulse_();
    labels->wait_for_tasks();
  }
  ASSERT_EQ(labels->graphics_count(), 1u);
  const int label_id = labels->get_graphics_ids().front();
  EXPECT_EQ(labels->graphic(label_id)->alpha(), 255);

  for (int i = 0; i < 3; ++i)
    map.on_pulse_();
  map.draw(device);
  Frame frame;
  frame.rgba.resize(map_renderer_test::gl_host_width * map_renderer_test::gl_host_height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, map_renderer_test::gl_host_width, map_renderer_test::gl_host_height, GL_RGBA,
               GL_UNSIGNED_BYTE, frame.rgba.data());

  // The label's footprint in pixels, from the top left: its anchor is the
  // graphic at (32, 12), its box the text's as the symbol measures it.
  const auto g = labels->graphic(label_id);
  const auto* symbol = dynamic_cast<const mr::Text_symbol*>(g->symbol().get());
  ASSERT_NE(symbol, nullptr);
  const geo::Envelope_2D box = symbol->measure_text("HH", 1.0);
  const double ox = symbol->offset_x() * 96.0 / 72.0, oy = symbol->offset_y() * 96.0 / 72.0;
  const double left = 32 + box.xmin + ox - 1, right = 32 + box.xmax + ox + 1;
  const double top = 12 - (box.ymax + oy) - 1, bottom = 12 - (box.ymin + oy) + 1;
  int lit_inside = 0, lit_outside = 0, lit_at_hidden = 0;
  for (int y = 0; y < map_renderer_test::gl_host_height; ++y)
    for (int x = 0; x < map_renderer_test::gl_host_width; ++x) {
      if (frame.red(x, y) < 128)
        continue;
      const bool inside = x >= left && x <= right && y >= top && y <= bottom;
      ++(inside ? lit_inside : lit_outside);
      // The hidden graphic's label would sit around (32, 38).
      if (std::abs(x - 32) <= 8 && std::abs(y - 38) <= 6)
        ++lit_at_hidden;
    }
  EXPECT_GT(lit_inside, 10);
  EXPECT_EQ(lit_outside, 0);
  EXPECT_EQ(lit_at_hidden, 0);
  device->unbind_objects();
}

TEST(Labels_draw, a_sloped_label_along_a_line_is_drawn_above_it_in_reading_order)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  map_renderer_test::Installed_fake_clock clock;
  map_renderer_test::Running_map running;
  auto& map = *running.map;
  map.set_background({0, 0, 0, 255}, {}, 32.0f, 0.0f, true);
  auto labels = map.label_layer();

  auto layer = mr::Graphics_layer::create(nullptr);
  layer->initialize(nullptr, nullptr, nullptr);
  ASSERT_TRUE(map.add_layer(layer));
  const auto cls = label_test::json_class("white_line_names.json");
  ASSERT_TRUE(cls);
  layer->add_label_class(cls);
  layer->set_labels_enabled(true);
  // Rising at 30 degrees through the middle of the view (10 map units per
  // pixel), drawn invisibly: only the label's glyphs light pixels.
  const double a = 30.0 * 3.141592653589793 / 180.0;
  const geo::Point_2D from(20, 240 - 300 * std::tan(a)), to(620, 240 + 300 * std::tan(a));
  auto line = std::make_shared<geo::Polyline>();
  line->start_path(from.x, from.y);
  line->line_to(to.x, to.y);
  auto road = mr::Graphic_2D::create(
      mr::Simple_line_symbol::create({0, 0, 0, 0}, 1, mr::Simple_line_symbol::Style::solid), line);
  // Tall first, only a foot at the baseline last.
  road->set_attribute("NAME", mr::Variant("HIL"));
  layer->add_graphic(road);

  for (int i = 0; i < 60; ++i) {
    clock->advance(0.020);
    map.on_pulse_();
    labels->wait_for_tasks();
  }
  ASSERT_EQ(labels->graphics_count(), 1u);
  for (int i = 0; i < 3; ++i)
    map.on_pulse_();
  map.draw(device);
  Frame frame;
  frame.rgba.resize(map_renderer_test::gl_host_width * map_renderer_test::gl_host_height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, map_renderer_test::gl_host_width, map_renderer_test::gl_host_height, GL_RGBA,
               GL_UNSIGNED_BYTE, frame.rgba.data());
  device->unbind_objects();

  // Each lit pixel's centre along the line (t) and above it (n), in pixels
  // with y up.
  const geo::Point_2D start(from.x / 10, from.y / 10), u(std::cos(a), std::sin(a)),
      normal(-u.y, u.x);
  struct Lit {
    double t, n;
  };
  std::vector<Lit> lit;
  std::string picture;
  for (int y = 0; y < map_renderer_test::gl_host_height; ++y) {
    for (int x = 0; x < map_renderer_test::gl_host_width; ++x) {
      const bool on = frame.red(x, y) >= 128;
      picture += on ? '#' : '.';
      if (!on)
        continue;
      const geo::Point_2D p(x + 0.5 - start.x,
                            map_renderer_test::gl_host_height - y - 0.5 - start.y);
      lit.push_back({p.x * u.x + p.y * u.y, p.x * normal.x + p.y * normal.y});
    }
    picture += '\n';
  }
  ASSERT_GT(lit.size(), 20u) << picture;
  double t_min = lit[0].t, t_max = lit[0].t, n_min = lit[0].n, n_max = lit[0].n;
  for (const Lit& l : lit) {
    t_min = std::min(t_min, l.t);
    t_max = std::max(t_max, l.t);
    n_min = std::min(n_min, l.n);
    n_max = std::max(n_max, l.n);
  }
  // Above the line (a pixel of smoothing aside) and no higher than a row
  // of text, over the length of three letters along it.
  EXPECT_GT(n_min, -1.0) << picture;
  EXPECT_LT(n_max, 16.0) << picture;
  EXPECT_GT(t_max - t_min, 14.0) << picture;
  // In reading order: the H's full height at the start, the L's foot alone
  // at the end.
  double first_height = -1e9, last_height = -1e9;
  for (const Lit& l : lit) {
    if (l.t < t_min + 0.25 * (t_max - t_min))
      first_height = std::max(first_height, l.n);
    if (l.t > t_max - 0.15 * (t_max - t_min))
      last_height = std::max(last_height, l.n);
  }
  EXPECT_LT(last_height - n_min, 0.5 * (first_height - n_min)) << picture;
}

} // namespace
