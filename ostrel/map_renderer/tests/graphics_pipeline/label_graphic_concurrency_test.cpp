// Labels made on one thread while others let their objects go, as the
// labelling task makes them and the layer, a drawing and a caller drop
// them: the graphics on one thread, their symbols on another, their
// anchors on a third. Every object is read before it goes, so a block
// given back while one of its objects still lived, and handed to the
// builder for a new label, shows as another label's text or anchor; the
// thread checker sees the counts' steps between the threads.
//
// The case starts threads: it builds into the module's concurrency test
// program, which the ThreadSanitizer tree runs; the others are in
// label_graphic_test.cpp.
#include "graphics_pipeline/label_graphic.h"

#include "common/shared_block_pool.h"
#include "geometry/point.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "hand_over.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;

namespace {

using gavlin_test::Hand_over;

// Label r's text (long enough to live outside the string) and anchor.
std::string text_of(int r)
{
  return "Label number " + std::to_string(r) + " of the round";
}

bool is_label(const Symbol* symbol, int r)
{
  const auto* text = dynamic_cast<const Texture_font_symbol*>(symbol);
  return text && text->text() == text_of(r) && text->offset_x() == float(r) &&
         text->font_info().family_name == "DejaVu Sans";
}

bool is_anchor(const Geometry::Geometry* geometry, int r)
{
  const auto* point = dynamic_cast<const Geometry::Point*>(geometry);
  return point && point->get_x() == r && point->get_y() == -r;
}

struct Made {
  int round = 0;
  std::shared_ptr<Label_graphic> graphic;
  std::shared_ptr<Symbol> symbol;
  std::shared_ptr<Geometry::Geometry> anchor;
};

} // namespace

TEST(Label_graphic_concurrency, a_label_s_objects_go_on_other_threads_in_any_order)
{
  constexpr int rounds = 3000;
  Hand_over<Made> graphics, symbols, anchors;
  auto class_symbol =
      Texture_font_symbol::create("Harbour", {"DejaVu Sans", 13, 17}, Text_symbol::Text_info{});

  std::thread builder([&] {
    for (int r = 0; r < rounds; ++r) {
      Made made;
      made.round = r;
      made.graphic = Label_graphic::create_for_label(
          *class_symbol,
          {text_of(r), float(r), 0.0f, Marker_symbol::Marker_angle_alignment::screen, nullptr}, r,
          -r, {Variant(r), Variant(255), Variant(0.0f), Variant(0.0f)});
      made.symbol = made.graphic->symbol();
      made.anchor = made.graphic->geometry();
      // Each thread gets one of the three; which one keeps the graphic's
      // others alive longest changes from label to label.
      Made symbol{r, nullptr, std::move(made.symbol), nullptr};
      Made anchor{r, nullptr, nullptr, std::move(made.anchor)};
      if (r % 3 == 1) {
        // The graphic lets its anchor go first.
        made.graphic->set_geometry(std::make_shared<Geometry::Point>(0, 0));
      } else if (r % 3 == 2) {
        // And its symbol.
        made.graphic->set_symbol(nullptr);
      }
      graphics.put(std::move(made));
      symbols.put(std::move(symbol));
      anchors.put(std::move(anchor));
    }
    graphics.close();
    symbols.close();
    anchors.close();
  });

  int spoilt_graphics = 0, spoilt_symbols = 0, spoilt_anchors = 0;
  std::thread graphic_taker([&] {
    Made made;
    while (graphics.take(made)) {
      const int r = made.round;
      const Label_graphic& g = *made.graphic;
      const bool whole = g.get_attribute("f").value_as_int32() == r &&
                         (r % 3 == 1 || is_anchor(g.geometry().get(), r)) &&
                         (r % 3 == 2 || is_label(g.symbol().get(), r));
      if (!whole)
        ++spoilt_graphics;
      made.graphic.reset();
    }
  });
  std::thread symbol_taker([&] {
    Made made;
    while (symbols.take(made)) {
      if (!is_label(made.symbol.get(), made.round))
        ++spoilt_symbols;
      made.symbol.reset();
    }
  });
  std::thread anchor_taker([&] {
    Made made;
    while (anchors.take(made)) {
      if (!is_anchor(made.anchor.get(), made.round))
        ++spoilt_anchors;
      made.anchor.reset();
    }
  });
  builder.join();
  graphic_taker.join();
  symbol_taker.join();
  anchor_taker.join();
  EXPECT_EQ(0, spoilt_graphics);
  EXPECT_EQ(0, spoilt_symbols);
  EXPECT_EQ(0, spoilt_anchors);
  EXPECT_LE(Common::Shared_block_pool::kept_bytes(), Common::Shared_block_pool::kept_limit);
}
