// A placed label's graphic holds its four state values apart from its
// attribute map: every way of reading, copying and changing attributes must
// give what a plain graphic with the same four attributes in its map gives,
// keep the values apart only while nothing but those names is written, and
// move the attributes' count on whenever pointers into them stop holding.
// A label's graphic made with its anchor and symbol in one block keeps that
// block as long as any of the three is held.
#include "graphics_pipeline/label_graphic.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/shared_block_pool.h"
#include "geometry/point.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

mr::Label_graphic::State state()
{
  return {mr::Variant(0xC0000012u), mr::Variant(127), mr::Variant(50000.0f), mr::Variant(1000.0f)};
}

std::shared_ptr<mr::Label_graphic> label()
{
  return mr::Label_graphic::create(nullptr, std::make_shared<geo::Point>(1, 2), state());
}

// The same graphic as a plain one: its state in the map.
std::shared_ptr<mr::Graphic_2D> plain()
{
  auto g = mr::Graphic_2D::create(nullptr, std::make_shared<geo::Point>(1, 2));
  const mr::Label_graphic::State s = state();
  g->set_attributes(mr::Graphic_attributes{
      {"f", s.fade}, {"o", s.full_alpha}, {"smn", s.min_scale}, {"smx", s.max_scale}});
  return g;
}

std::string written(const mr::Graphic_attributes& attributes)
{
  std::string out;
  for (const auto& [name, value] : attributes)
    out += name + ":" + std::to_string(value.type()) + "=" + value.value_as_string() + ";";
  return out;
}

// What a reader can see of the attributes, kinds included.
std::string seen(const mr::Graphic& g)
{
  std::string out = written(g.get_attributes()) + " |";
  for (const char* name : {"f", "o", "smn", "smx", "F", "", "sm", "smm", "smnx", "zz", "of"})
    out += " " + std::to_string(g.get_attribute(name).type()) + "=" +
           g.get_attribute(name).value_as_string();
  return out + " | " + g.to_JSON();
}

TEST(Label_graphic, attributes_read_copy_and_change_as_those_of_a_plain_graphic)
{
  struct Case {
    const char* name;
    std::function<void(mr::Graphic_2D&)> change;
    // The four values are still apart afterwards.
    bool held;
    // The attributes' count moves on.
    bool counts;
  };
  const auto other = [] {
    auto g = mr::Graphic_2D::create(nullptr, nullptr);
    g->set_attribute("x", mr::Variant(std::string("other")));
    return g;
  }();
  const Case cases[] = {
      {"nothing", [](mr::Graphic_2D&) {}, true, false},
      {"cloned", [](mr::Graphic_2D& g) { EXPECT_EQ(seen(*g.clone()), seen(g)); }, true, false},
      {"assigned to a plain graphic",
       [](mr::Graphic_2D& g) {
         auto copy = mr::Graphic_2D::create(nullptr, nullptr);
         *copy = g;
         EXPECT_EQ(seen(*copy), seen(g));
       },
       true, false},
      {"a held name given a number",
       [](mr::Graphic_2D& g) { g.set_attribute("f", mr::Variant(7u)); }, true, true},
      {"a held name given a text",
       [](mr::Graphic_2D& g) { g.set_attribute("o", mr::Variant(std::string("100"))); }, true,
       true},
      {"a text written over a text",
       [](mr::Graphic_2D& g) {
         g.set_attribute("smx", mr::Variant(std::string("a longer text than fits in place")));
         g.set_attribute("smx", mr::Variant(std::string("2")));
       },
       true, true},
      {"every held name written",
       [](mr::Graphic_2D& g) {
         for (const char* name : {"f", "o", "smn", "smx"})
           g.set_attribute(name, mr::Variant(3.5));
       },
       true, true},
      {"a name of another kind added",
       [](mr::Graphic_2D& g) { g.set_attribute("zz", mr::Variant(1)); }, false, true},
      {"a name next to the held ones added",
       [](mr::Graphic_2D& g) {
         g.set_attribute("sm", mr::Variant(1));
         g.set_attribute("F", mr::Variant(2));
         g.set_attribute("smnx", mr::Variant(3));
       },
       false, true},
      {"a held name removed", [](mr::Graphic_2D& g) { g.remove_attribute("o"); }, false, true},
      {"a name never there removed", [](mr::Graphic_2D& g) { g.remove_attribute("q"); }, false,
       true},
      {"read as the whole map", [](mr::Graphic_2D& g) { (void)g.get_attributes_const_ref(); },
       false, true},
      {"all replaced",
       [](mr::Graphic_2D& g) {
         g.set_attributes(mr::Graphic_attributes{{"a", mr::Variant(1)}});
       },
       false, true},
      {"all replaced by a moved map",
       [](mr::Graphic_2D& g) {
         mr::Graphic_attributes a{{"f", mr::Variant(1u)}};
         g.set_attributes(std::move(a));
       },
       false, true},
      {"read from JSON", [](mr::Graphic_2D& g) { g.from_JSON(R"({"x": 1, "o": 9})", {}); }, false,
       true},
      {"assigned a plain graphic", [&](mr::Graphic_2D& g) { g = *other; }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto held = label();
    const auto reference = plain();
    ASSERT_EQ(seen(*held), seen(*reference));
    ASSERT_TRUE(held->held_state());
    const std::uint64_t before = held->attributes_version();
    c.change(*held);
    c.change(*reference);
    EXPECT_EQ(seen(*held), seen(*reference));
    EXPECT_EQ(held->held_state() != nullptr, c.held);
    if (c.counts)
      EXPECT_GT(held->attributes_version(), before);
    else
      EXPECT_EQ(held->attributes_version(), before);
    // Whatever came before, the map read whole is the attributes.
    EXPECT_EQ(written(held->get_attributes_const_ref()),
              written(reference->get_attributes_const_ref()));
    EXPECT_EQ(held->held_state(), nullptr);
  }
}

TEST(Label_graphic, the_held_values_are_where_the_attributes_are_read_and_written)
{
  const auto g = label();
  mr::Label_graphic::State* held = g->held_state();
  ASSERT_TRUE(held);
  // Written in place, as the animation step writes a fade word.
  held->fade = mr::Variant(0x40000012u);
  held->full_alpha = mr::Variant(std::string("90"));
  EXPECT_EQ(g->get_attribute("f").value_as_uint32(), 0x40000012u);
  EXPECT_EQ(g->get_attribute("o").value_as_int32(), 90);
  g->set_attribute("smn", mr::Variant(20.0f));
  EXPECT_EQ(held->min_scale.value_as_float(), 20.0f);
  // Taken into the map, the values go with them, and written there.
  const std::uint64_t before = g->attributes_version();
  g->set_attribute("zz", mr::Variant(1));
  EXPECT_GT(g->attributes_version(), before + 1) << "taken in, then changed";
  EXPECT_EQ(g->get_attributes_const_ref().size(), 5u);
  g->set_attribute("f", mr::Variant(5u));
  EXPECT_EQ(held->fade.value_as_uint32(), 0x40000012u) << "the values apart are left behind";
  EXPECT_EQ(g->get_attribute("f").value_as_uint32(), 5u);
  EXPECT_EQ(g->get_attribute("o").value_as_string(), "90");
  EXPECT_EQ(g->get_attribute("smn").value_as_float(), 20.0f);
}

} // namespace

namespace {

// A label's graphic, its anchor and its copy of the class's symbol share
// one pool block: the block must go back once all three are let go, in any
// order, and not before. Each is dropped as a caller lets it go: the
// graphic itself, the anchor and the symbol once the graphic took another
// and the copy the caller held is gone. A block given back too early is
// handed to the next label made, whose objects overwrite what is still held.
TEST(Label_graphic, a_label_s_objects_keep_their_shared_block_until_all_are_let_go)
{
  namespace pool = Wexo_ostrel::Common::Shared_block_pool;
  // Where blocks go straight to the heap the three are made apart, and only
  // their values can be checked.
  const bool pooled = pool::pooled();
  auto class_symbol = mr::Texture_font_symbol::create("Harbour", {"DejaVu Sans", 13, 17},
                                                      mr::Text_symbol::Text_info{});
  class_symbol->set_angle(30.0);
  const auto make = [&](const std::string& text, double x, double y) {
    return mr::Label_graphic::create_for_label(
        *class_symbol,
        {std::string(text), 3.0f, -4.0f, mr::Marker_symbol::Marker_angle_alignment::map, nullptr},
        x, y, state());
  };
  enum Object { graphic, anchor, symbol };
  const char* const names[] = {"graphic", "anchor", "symbol"};
  const Object orders[][3] = {{graphic, anchor, symbol}, {graphic, symbol, anchor},
                              {anchor, graphic, symbol}, {anchor, symbol, graphic},
                              {symbol, graphic, anchor}, {symbol, anchor, graphic}};
  for (const auto& order : orders) {
    SCOPED_TRACE(std::string(names[order[0]]) + ", " + names[order[1]] + ", " + names[order[2]]);
    std::shared_ptr<mr::Label_graphic> g = make("Quay 7", -3.5, 1e300);
    std::shared_ptr<geo::Geometry> held_anchor = g->geometry();
    std::shared_ptr<mr::Symbol> held_symbol = g->symbol();
    ASSERT_NE(held_anchor, nullptr);
    ASSERT_EQ(held_anchor->get_geometry_type(), geo::Point().get_geometry_type());
    const auto* text = dynamic_cast<const mr::Texture_font_symbol*>(held_symbol.get());
    ASSERT_NE(text, nullptr);
    const auto& point = static_cast<const geo::Point&>(*held_anchor);
    const std::int32_t glyph_id = text->glyph_id();
    bool gone[3] = {false, false, false};
    // What is still held is whole.
    const auto check = [&] {
      if (!gone[anchor]) {
        EXPECT_EQ(point.get_x(), -3.5);
        EXPECT_EQ(point.get_y(), 1e300);
      }
      if (!gone[symbol]) {
        EXPECT_EQ(text->text(), "Quay 7");
        EXPECT_EQ(text->font_info().family_name, "DejaVu Sans");
        EXPECT_EQ(text->offset_x(), 3.0f);
        EXPECT_EQ(text->offset_y(), -4.0f);
        EXPECT_EQ(text->angle(), 0.0);
        EXPECT_EQ(text->glyph_id(), glyph_id);
        EXPECT_FALSE(text->halo_image());
      }
      if (!gone[graphic]) {
        ASSERT_NE(g->held_state(), nullptr);
        EXPECT_EQ(g->get_attribute("o").value_as_string(), "127");
        EXPECT_EQ(g->get_attribute("f").value_as_uint32(), 0xC0000012u);
      }
    };
    check();
    for (int step = 0; step < 3; ++step) {
      const std::size_t kept = pool::kept_bytes();
      switch (order[step]) {
      case graphic:
        g.reset();
        break;
      case anchor:
        if (g)
          g->set_geometry(std::make_shared<geo::Point>(7, 8));
        held_anchor.reset();
        break;
      case symbol:
        if (g)
          g->set_symbol(mr::Texture_font_symbol::create());
        held_symbol.reset();
        break;
      }
      gone[order[step]] = true;
      if (step == 2) {
        if (pooled) {
          EXPECT_GT(pool::kept_bytes(), kept) << "the block is back";
        }
        break;
      }
      if (pooled) {
        EXPECT_EQ(pool::kept_bytes(), kept) << "the block is still in use";
      }
      // The next label takes what the pool gave back last.
      const auto next = make("Other text of a label", 99.0, -99.0);
      check();
    }
  }
}

} // namespace
