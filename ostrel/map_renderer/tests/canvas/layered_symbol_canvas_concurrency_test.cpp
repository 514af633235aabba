// Layered symbols painted by the canvas back end at two pixel densities:
// hatch lines land every separation and stay inside the polygon, the
// hatch's repeated tile paints the same lines as the hatch drawn line by
// line at any rotation, a marker fill's tile paints the markers placed one
// by one (staggered rows too), dashes leave their gaps unpainted, and a hit
// test and a canvas task may draw one symbol at the same time.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in layered_symbol_canvas_test.cpp.

#include <gtest/gtest.h>

#include "layered_symbol_canvas_fixture.h"

namespace {

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

using namespace canvas_test;

TEST(Layered_symbol_canvas_concurrency, a_canvas_task_and_a_hit_test_draw_one_symbol)
{
  auto marker = std::make_shared<Cim::Simple_marker>();
  marker->m_size = 8;
  marker->m_fill_color = black;
  auto layer = std::make_shared<Cim::Marker_layer>();
  layer->m_marker = marker;
  auto hatch = std::make_shared<Cim::Hatch_pattern>(black, 1.0, 4.0, 45.0);
  auto symbol = std::make_shared<Cim::Symbol>();
  symbol->add_layer(layer);
  symbol->add_layer(std::make_shared<Cim::Fill_layer>(hatch));
  const auto at = std::make_shared<Geometry::Point>(20.0, 20.0);
  const auto area = square(5, 5, 35, 35);
  auto work = [&](int* painted) {
    for (int i = 0; i < 20; ++i) {
      Canvas c(96, 40);
      c.draw(symbol, at);
      c.draw(symbol, area);
      *painted += c.painted(20, 20);
    }
  };
  int a = 0, b = 0;
  std::thread first(work, &a);
  std::thread second(work, &b);
  first.join();
  second.join();
  EXPECT_EQ(a, 20);
  EXPECT_EQ(b, 20);
}

} // namespace
