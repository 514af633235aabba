// Item queues: the pool's bound, its last-in first-out reuse and the
// release of a waiting loader; the drawing queue's world copies, clipping
// of parts outside its envelope, reuse of a symbol's drawing form and the
// null-symbol flag; items handed over in batches.

#include <gtest/gtest.h>

#include "item_queues_fixture.h"

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using namespace canvas_test;

// Taking the whole pool first means that the later requests can be met only from returned items.
// Everything runs on one thread, so a request made while the pool is empty would wait with nobody
// to release it.
TEST(Item_queue, pool_hands_back_last_returned_first)
{
  Item_queue queue;
  std::vector<std::shared_ptr<Item>> out;
  for (int i = 0; i < Item_queue::pool_size; ++i)
    out.push_back(queue.get_next_available_item());
  out[3]->selected = true;
  queue.cache.add_item(out[7]);
  // Item 7 went back before item 3, so 3 must come out first and 7 second.
  queue.cache.add_item(out[3]);
  auto again = queue.get_next_available_item();
  EXPECT_EQ(again, out[3]);
  EXPECT_FALSE(again->selected) << "given back empty";
  EXPECT_EQ(queue.get_next_available_item(), out[7]);
  // Both returned items are out again by now. Growth has to be allowed before the next request, or
  // that request would block the test.
  queue.cache.set_auto_grow(true);
  auto extra = queue.get_next_available_item();
  EXPECT_TRUE(extra);
  // The extra item must be a new one, not one that the test still holds.
  EXPECT_EQ(std::find(out.begin(), out.end(), extra), out.end());
}

// Builds the item directly instead of taking it from the queue, so posting a batch does not use up
// the pool.
std::shared_ptr<Item> point_item(double x)
{
  auto item = std::make_shared<Item>();
  item->geometry = std::make_shared<Geometry::Point>(x, 0.0);
  return item;
}

// Gives -1 for a missing message or an item without geometry. The tests post only x values of 0
// and above, so an absent item shows up as a failed comparison, not a null dereference.
double x_of(const std::shared_ptr<Common::Message_queue::Message>& message)
{
  auto item = std::static_pointer_cast<Item>(message);
  return item && item->geometry ? static_cast<const Geometry::Point&>(*item->geometry).get_x() : -1;
}

TEST(Item_queue, items_go_out_a_full_batch_at_a_time_or_with_the_end_of_the_stream)
{
  Item_queue queue;
  // Stops one short of a full batch, so the check below sees the queue still holding everything
  // back. The next post completes the batch.
  for (std::size_t i = 0; i + 1 < Item_queue::post_batch; ++i)
    queue.post_item(point_item(double(i)));
  EXPECT_FALSE(queue.messages.get_message(false)) << "held back until the batch is full";
  queue.post_item(point_item(double(Item_queue::post_batch - 1)));
  for (std::size_t i = 0; i < Item_queue::post_batch; ++i)
    EXPECT_EQ(x_of(queue.messages.get_message(false)), double(i)) << "in the order posted";
  EXPECT_FALSE(queue.messages.get_message(false));

  queue.post_item(point_item(100));
  queue.post_item(point_item(101));
  // An item without geometry marks the end. It pushes out the two held points although the batch
  // is not full, and itself arrives after them.
  queue.post_item(std::make_shared<Item>()); // the end of the stream
  EXPECT_EQ(x_of(queue.messages.get_message(false)), 100);
  EXPECT_EQ(x_of(queue.messages.get_message(false)), 101);
  auto end = std::static_pointer_cast<Item>(queue.messages.get_message(false));
  ASSERT_TRUE(end);
  EXPECT_FALSE(end->geometry);
}

// A line symbol whose drawing form is built by the test, counting builds
// (copies count into the same counter).
struct Counting_line : Line_symbol {
  // Copying the symbol copies this pointer, not the number, so builds() on the original also
  // includes builds made on its clones.
  std::shared_ptr<int> counter = std::make_shared<int>(0);
  std::string name;
  Counting_line() : Line_symbol(513) {}
  std::shared_ptr<Symbol> clone() const override { return std::make_shared<Counting_line>(*this); }
  int builds() const { return *counter; }
  double reach = 0.5;
  // How far the symbol extends beyond its geometry on each side. The world-copy test raises reach
  // to bring a line outside the clip within range of it.
  Geometry::Envelope_2D get_inflate_envelope() const override
  {
    return {-reach, -reach, reach, reach};
  }

protected:
  void build_internal_symbol(Internal_symbol_use_case use) override
  {
    ++*counter;
    auto s = std::make_shared<Cim_rasterizer::Symbol>();
    // The name travels into the built form, which is how a test passes on the null-symbol name.
    s->m_name = name;
    auto stroke = std::make_shared<Cim_rasterizer::Stroke_layer>();
    stroke->m_stroke = std::make_shared<Cim_rasterizer::Stroke>(
        1.0, Cim_rasterizer::Color_RGBA{255, 0, 0, 255}, Cim_rasterizer::Cap_type::Round,
        Cim_rasterizer::Join_type::Round);
    s->add_layer(stroke);
    set_internal_symbol_(use, std::move(s));
  }
};

// Members are initialised in the order declared, so the bitmap must stay ahead of the canvas built
// on it.
struct Draw_fixture {
  SkBitmap bitmap = make_bitmap(100, 100);
  std::shared_ptr<SkRecordingCanvas> canvas = std::make_shared<SkRecordingCanvas>(bitmap);
  std::shared_ptr<Canvas_draw_helper> helper = std::make_shared<Canvas_draw_helper>(false);
  std::shared_ptr<Canvas_layer::Render_properties> drawing =
      std::make_shared<Canvas_layer::Render_properties>();
  Draw_fixture(double wrap = 0)
  {
    // Turns y-up map units into the y-down pixels of the 100-pixel bitmap, so y 30 lands on 70. x
    // stays as it is, which lets tests compare a call's first argument with a map x.
    helper->set_device_scale(1, -1);
    helper->set_device_anchor(0, 100);
    helper->set_canvas(canvas);
    drawing->wrap_around_width = wrap;
  }
  Item_draw_queue queue(Geometry::Envelope_2D clip)
  {
    return Item_draw_queue(nullptr, drawing, helper, clip, Geometry::Envelope_2D(0, 0, 0, 0), 1);
  }
  // Drawing happens within post_item(), so a test can look at the canvas log as soon as this
  // returns.
  void post(Item_draw_queue& q, std::shared_ptr<Geometry::Geometry> g, std::shared_ptr<Symbol> s,
            float rotation = 0)
  {
    auto item = q.get_next_available_item();
    item->geometry = std::move(g);
    item->symbol = std::move(s);
    item->rotation = rotation;
    q.post_item(item);
  }
};

std::shared_ptr<Geometry::Polyline> line(double x0, double y0, double x1, double y1)
{
  return std::make_shared<Geometry::Polyline>(
      make_path<Geometry::Polyline>({{{x0, y0}, {x1, y1}}}));
}

TEST(Item_draw_queue, draws_each_world_copy_that_meets_the_clip)
{
  // A world of 100 units, the clip over 0 ... 100.
  Draw_fixture f(100);
  auto q = f.queue({0, 0, 100, 100});
  auto symbol = std::make_shared<Counting_line>();
  // The line spans -90 to -80, outside the clip. One world of 100 units further on it spans 10 to
  // 20, hence the single call starting at 10.
  f.post(q, line(-90, 50, -80, 50), symbol);
  EXPECT_TRUE(q.drew());
  ASSERT_EQ(f.canvas->calls().size(), 1u);
  EXPECT_FLOAT_EQ(f.canvas->calls()[0].args[0], 10) << "drawn in the central copy";

  // A line just left of the clip: its own copy reaches the clip only by the
  // symbol's reach and is cut to nothing; its copy one world on still draws.
  f.canvas->clear_log();
  // With a reach of 10 the line ending at -1 extends to 9, past the clip's edge at 0. The copy one
  // world on runs from 40 to 99, so the one expected call starts at 40.
  symbol->reach = 10;
  auto wide = f.queue({0, 0, 100, 100});
  f.post(wide, line(-60, 50, -1, 50), symbol);
  ASSERT_EQ(f.canvas->calls().size(), 1u);
  EXPECT_FLOAT_EQ(f.canvas->calls()[0].args[0], 40);
}

TEST(Item_draw_queue, rebuilds_drawing_form_only_on_symbol_or_rotation_change)
{
  Draw_fixture f;
  auto q = f.queue({0, 0, 100, 100});
  auto a = std::make_shared<Counting_line>();
  auto b = std::make_shared<Counting_line>();
  f.post(q, line(10, 10, 20, 20), a);
  f.post(q, line(10, 30, 20, 30), a);
  EXPECT_EQ(a->builds(), 1);
  // Same symbol, but the rotation goes from 0 to 45, which alone forces a second build.
  f.post(q, line(10, 30, 20, 30), a, 45);
  EXPECT_EQ(a->builds(), 2);
  // Here the rotation stays at 45 and only the symbol changes. Each symbol has its own counter, so
  // b starts from zero.
  f.post(q, line(10, 30, 20, 30), b, 45);
  EXPECT_EQ(b->builds(), 1);
  // One call for each of the four posts: reusing the drawing form saves the build, not the
  // drawing.
  EXPECT_EQ(f.canvas->calls().size(), 4u);

  // Items outside the clip, without geometry or after a cancel draw nothing.
  f.canvas->clear_log();
  f.post(q, line(300, 300, 310, 310), a);
  f.post(q, nullptr, a);
  f.drawing->set_canceled(false);
  f.post(q, line(10, 10, 20, 20), a);
  EXPECT_TRUE(f.canvas->calls().empty());
}

TEST(Item_draw_queue, null_symbol_draws_only_when_selected)
{
  for (bool selected : {false, true}) {
    Draw_fixture f;
    f.helper->m_highlight_color = {0, 255, 0, 255};
    auto q = f.queue({0, 0, 100, 100});
    auto symbol = std::make_shared<Counting_line>();
    // Set before the item is posted, because the form that carries the name is built during the
    // post.
    symbol->name = Item_draw_queue::null_symbol_name;
    auto item = q.get_next_available_item();
    item->geometry = line(10, 10, 20, 20);
    item->symbol = symbol;
    item->selected = selected;
    q.post_item(item);
    // An assertion, not an expectation, since the colour check below reads the first call.
    ASSERT_EQ(f.canvas->calls().size(), selected ? 1u : 0u);
    if (selected) {
      // The test symbol's stroke is red, so opaque green (alpha first in Skia's colour value)
      // shows that the highlight colour replaced it.
      EXPECT_EQ(f.canvas->calls()[0].paint.getColor(), 0xFF00FF00u);
    }
  }
}

// A fill takes the highlight itself only when it has no outline that can be seen. An outline of
// zero width or zero alpha counts as none, so of the four cases only the opaque one of width 1
// gives false.
TEST(Item_draw_queue, fill_highlight_follows_the_outline)
{
  struct Case {
    const char* name;
    float width;
    std::uint8_t alpha;
    bool outline;
    bool expected;
  } cases[] = {{"no outline", 1, 255, false, true},
               {"visible outline", 1, 255, true, false},
               {"zero-width outline", 0, 255, true, true},
               {"transparent outline", 1, 0, true, true}};
  for (const Case& c : cases) {
    Simple_fill_symbol fill;
    if (c.outline) {
      auto o = std::make_shared<Simple_line_symbol>();
      o->set_width_points(c.width);
      o->set_color({0, 0, 0, c.alpha});
      fill.set_outline(o);
    }
    EXPECT_EQ(Item_draw_queue::fill_highlight(fill), c.expected) << c.name;
  }
  // A symbol that is not a fill gives false, even though it has no outline to take the highlight
  // instead.
  EXPECT_FALSE(Item_draw_queue::fill_highlight(Simple_line_symbol()));
}

} // namespace
