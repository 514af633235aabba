// The text symbol: its JSON form (member order, number texts, alignment
// names, what a failed read leaves), its caches and setters, the layered
// text layer it draws with, and the texture font kind chosen by the text
// rendering mode.
#include "map_renderer/graphics_pipeline/text_symbol.h"

#include "map_renderer/layout_engine_font.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/simple_layout.h"
#include "map_renderer/vector_pipeline.h"

#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/text_layer.h"
#include "common/exception.h"
#include "geometry/transformation_2d.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <typeinfo>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cim = Wexo_ostrel::Cim_rasterizer;
namespace common = Wexo_ostrel::Common;

// Sets the text rendering mode for one test and puts back the old one.
class Rendering_mode {
public:
  // The old mode is read in the initializer list, before the body sets the new one. Read any
  // later, saved_ would hold the new mode and the destructor would restore nothing.
  explicit Rendering_mode(int mode) : saved_(mr::Vector_pipeline::text_rendering_mode())
  {
    mr::Vector_pipeline::set_text_rendering_mode(mode);
  }
  // Runs on every way out of the scope, an ASSERT that returns early or an exception included, so
  // the process-wide mode does not carry over into the tests that follow.
  ~Rendering_mode() { mr::Vector_pipeline::set_text_rendering_mode(saved_); }

private:
  // Guards can nest: plain() called while another guard is alive puts back that guard's mode, and
  // the outer guard then puts back the one before it.
  int saved_;
};

// Text_symbol::create() picks its kind by the rendering mode: mode 1 gives kind 261, mode 0 gives
// 260. Tests that want a 260 symbol come through here, so they do not depend on the mode in force.
std::shared_ptr<mr::Text_symbol> plain()
{
  // The guard must stand before the create() call. It is destroyed after the return value is made,
  // so the caller gets a mode 0 symbol and finds its own mode unchanged.
  Rendering_mode mode(0);
  return mr::Text_symbol::create();
}

// Line n of the texts Python's json module wrote for a new symbol (0) and
// a changed one (1), numbers with '%.3g' where the writer rounds them
// (tests/data/symbols/text_symbol.py).
std::string expected_text(int n)
{
  // A file that cannot be opened raises nothing here: line stays empty, and the mismatch shows up
  // in the caller's comparison with to_JSON().
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) +
                   "/symbols/text_symbol.expected.jsonl");
  std::string line;
  for (int i = 0; i <= n; ++i)
    std::getline(in, line);
  return line;
}

// Read at first use, not while the program starts: the tests' working
// folder, which the data path is relative to, is entered by another
// file's start-up code, in an order the language leaves open.
const std::string& new_symbol_text()
{
  static const std::string text = expected_text(0);
  return text;
}

TEST(Text_symbol_json, new_symbol_writes_every_member_in_order)
{
  // The whole string is compared, so a change in member order, number format or spacing fails here
  // as much as a changed default does.
  EXPECT_EQ(plain()->to_JSON(), new_symbol_text());
}

TEST(Text_symbol_json, writer_rounds_angle_and_offsets_and_names_the_font)
{
  auto symbol = plain();
  // Three significant digits turn 123.456 into 123, and below 1.2345 into 1.23, while -0.5 is
  // short enough to stay as it is.
  symbol->set_angle(123.456);
  symbol->set_offset(1.2345f, -0.5f);
  symbol->set_text("Main St");
  symbol->set_font_name("DejaVu Sans");
  symbol->set_text_size(10.5f);
  symbol->set_italic(true);
  symbol->set_bold(true);
  symbol->set_underline_text(true);
  symbol->set_strike_thru_text(true);
  symbol->set_right_to_left(true);
  symbol->set_vertical_alignment(cim::Text_info::baseline);
  symbol->set_horizontal_alignment(cim::Text_info::justify);
  EXPECT_EQ(symbol->to_JSON(), expected_text(1));
}

TEST(Text_symbol_json, written_text_reads_back_to_the_same_text)
{
  // The text is already in the writer's own form: its member order, no white space, and numbers
  // such as 45 and 1.5 that rounding leaves alone. Any other spelling of the same symbol would
  // read well but not come back identical.
  const std::string text =
      R"({"type":"wexoTS","color":[10,20,30,40],"backgroundColor":[1,2,3,4],"borderLineSize":1.5,)"
      R"("borderLineColor":[5,6,7,8],"verticalAlignment":"top","horizontalAlignment":"left",)"
      R"("rightToLeft":true,"angle":45,"xoffset":2,"yoffset":3,)"
      R"("font":{"family":"DejaVu Sans","size":12,"style":"normal","weight":"normal",)"
      R"("decoration":"line-through"},"text":"Bridge"})";
  auto symbol = plain();
  symbol->from_JSON(text);
  EXPECT_EQ(symbol->to_JSON(), text);
  EXPECT_EQ(symbol->color().r, 10); // the symbol colour follows the text colour
  EXPECT_EQ(symbol->color().a, 40);
}

TEST(Text_symbol_json, reader_cases)
{
  // Each row pairs a JSON text with a check. The checks are lambdas without captures, which
  // convert to the plain function pointer, so they see nothing but the symbol that was read.
  struct Case {
    const char* name;
    const char* json;
    void (*check)(const mr::Text_symbol&);
  } cases[] = {
      {"none after underline keeps underline",
       R"({"font":{"decoration":"underline"}})"
       R"(,"x":{"font":{"decoration":"none"}}})",
       [](const mr::Text_symbol& s) {
         EXPECT_TRUE(s.font_info().style & cim::Font_info::underline);
       }},
      {"decoration none keeps an earlier underline in the same font",
       R"({"font":{"decoration":"underline","decoration":"none"}})",
       [](const mr::Text_symbol& s) {
         // Inside one font object "none" comes after "underline" and does not clear the bit.
         // Weight works differently: in a row below, "light" after "bold" does clear bold.
         EXPECT_TRUE(s.font_info().style & cim::Font_info::underline);
       }},
      {"bolder is bold", R"({"font":{"weight":"bolder"}})",
       [](const mr::Text_symbol& s) { EXPECT_TRUE(s.font_info().style & cim::Font_info::bold); }},
      {"other weights clear bold", R"({"font":{"weight":"bold","weight":"light"}})",
       [](const mr::Text_symbol& s) { EXPECT_FALSE(s.font_info().style & cim::Font_info::bold); }},
      {"null colour leaves it", R"({"color":null})",
       [](const mr::Text_symbol& s) {
         // Opaque black is what a new symbol starts with, so these values show that null was
         // passed over and not read as a colour.
         EXPECT_EQ(s.text_info().color.a, 255);
         EXPECT_EQ(s.text_info().color.r, 0);
       }},
      {"fraction first gives white, array read whole",
       R"({"color":[0.5,[1,2],{"a":3},4],"text":"after"})",
       [](const mr::Text_symbol& s) {
         // The first component, 0.5, is no integer, so the colour becomes opaque white. The reader
         // still has to consume the nested array and object up to the closing bracket, or it would
         // lose its place before "text".
         EXPECT_EQ(s.text_info().color.r, 255);
         EXPECT_EQ(s.text_info().color.a, 255);
         EXPECT_EQ(s.text(), "after");
       }},
      {"low eight bits of colour components", R"({"color":[257,-1,0,511]})",
       [](const mr::Text_symbol& s) {
         // 257 is 0x101, whose low byte is 1; -1 has a low byte of 255; 511 is 0x1FF and gives
         // 255. Components wrap and are not clamped: clamping would give 255 for red and 0 for
         // green.
         EXPECT_EQ(s.text_info().color.r, 1);
         EXPECT_EQ(s.text_info().color.g, 255);
         EXPECT_EQ(s.text_info().color.a, 255);
       }},
      {"rightToLeft takes only booleans", R"({"rightToLeft":true,"rightToLeft":1})",
       [](const mr::Text_symbol& s) { EXPECT_TRUE(s.text_info().right_to_left); }},
      {"angle alignment map", R"({"angleAlignment":"map"})",
       [](const mr::Text_symbol& s) {
         // Checked through the getter, since the JSON text that the round-trip test expects has no
         // angleAlignment member to look at.
         EXPECT_EQ(s.alignment(), mr::Marker_symbol::Marker_angle_alignment::map);
       }},
      {"repeated key takes the last", R"({"text":"a","text":"b","kerning":true})",
       [](const mr::Text_symbol& s) { EXPECT_EQ(s.text(), "b"); }},
      {"alignments by name", R"({"verticalAlignment":"bottom","horizontalAlignment":"right"})",
       [](const mr::Text_symbol& s) {
         EXPECT_EQ(s.text_info().vertical_alignment, cim::Text_info::bottom);
         EXPECT_EQ(s.text_info().horizontal_alignment, cim::Text_info::right);
       }},
  };
  // A new symbol for each row keeps style bits and colours set by one text from satisfying the
  // check of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto symbol = plain();
    symbol->from_JSON(c.json);
    c.check(*symbol);
  }
}

TEST(Text_symbol_json, alignment_names_keep_the_text_settings_numbering)
{
  // The JSON names map onto the text settings' own values (bottom 0 ...
  // baseline 3), not the text layer's numbering, both ways.
  const char* vertical[] = {"bottom", "middle", "top", "baseline"};
  // The position in each array is the enumerator's expected value: index 1 stands for "middle" and
  // "center", index 3 for "baseline" and "justify". Reordering the names changes what the test
  // demands.
  const char* horizontal[] = {"left", "center", "right", "justify"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto symbol = plain();
    // Both names go into one text, so a single read covers the vertical and the horizontal value
    // i. For i = 2 the text asks for "top" and "right".
    symbol->from_JSON(std::string(R"({"verticalAlignment":")") + vertical[i] +
                      R"(","horizontalAlignment":")" + horizontal[i] + R"("})");
    // Comparing with the bare number pins the numbering itself; a comparison with the enumerators
    // would still pass if they were renumbered.
    EXPECT_EQ(symbol->text_info().vertical_alignment, i);
    EXPECT_EQ(symbol->text_info().horizontal_alignment, i);
    const auto text = symbol->to_JSON();
    // The closing quote is part of the search, so the name must be the member's entire value and
    // not just its beginning.
    EXPECT_NE(text.find(std::string(R"("verticalAlignment":")") + vertical[i] + '"'),
              std::string::npos);
    EXPECT_NE(text.find(std::string(R"("horizontalAlignment":")") + horizontal[i] + '"'),
              std::string::npos);
  }
}

TEST(Text_symbol_json, unknown_alignment_names_throw_and_leave_the_symbol)
{
  // In the first two rows "text" comes before the bad name, so the reader has met a valid change
  // by the time it fails. Each bad name is valid on the other axis: "center" is horizontal,
  // "middle" vertical.
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"text":"changed","verticalAlignment":"center"})",
       "Invalid JSON. textSymbol verticalAlignment unknown"},
      {R"({"text":"changed","horizontalAlignment":"middle"})",
       "Invalid JSON. textSymbol horizontalAlignment unknown"},
      {R"([1,2])", "Invalid JSON. Current token is not a start object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto symbol = plain();
    try {
      symbol->from_JSON(c.json);
      // Reached when from_JSON returns normally. Without it, a reader that ignored the unknown
      // name would skip the catch block and its checks unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const common::Invalid_argument_exception& e) {
      // message() is compared as characters, not as a pointer, and in full, so rewording an error
      // text means changing this table.
      EXPECT_STREQ(e.message(), c.message);
      EXPECT_EQ(e.component(), common::component_map_renderer);
    }
    // Equal to a new symbol's JSON means that "changed" did not get through either: a failed read
    // applies nothing, not even the members read before the error.
    EXPECT_EQ(symbol->to_JSON(), new_symbol_text());
  }
}

TEST(Text_symbol_json, stored_alignment_outside_the_names_fails_to_write)
{
  auto symbol = plain();
  // The names cover 0 to 3. The setter accepts 7 without an error, and the failure comes from
  // to_JSON(), which has no name to write for it.
  symbol->set_vertical_alignment(static_cast<cim::Text_info::Vertical_alignment>(7));
  EXPECT_THROW(symbol->to_JSON(), common::Invalid_argument_exception);
  // Starting again from a new symbol makes the horizontal value the one bad setting, so the second
  // throw cannot come from the vertical value above.
  symbol = plain();
  symbol->set_horizontal_alignment(static_cast<cim::Text_info::Horizontal_alignment>(-1));
  EXPECT_THROW(symbol->to_JSON(), common::Invalid_argument_exception);
}

TEST(Text_symbol, size_follows_the_text_not_the_marker_size)
{
  auto symbol = plain();
  symbol->set_text("Harbour");
  const auto before = symbol->get_inflate_envelope();
  // Setting the text is itself a change, so the flag is cleared here; otherwise the dirty check
  // below would say nothing about set_width and set_height.
  symbol->clear_dirty();
  symbol->set_width(40);
  symbol->set_height(40);
  // The 40 passed to both setters is ignored: the marker size stays at 15, the symbol does not
  // turn dirty, and the box is exactly what it was.
  EXPECT_EQ(symbol->width(), 15.0f);
  EXPECT_EQ(symbol->height(), 15.0f);
  EXPECT_FALSE(symbol->dirty());
  EXPECT_EQ(symbol->get_inflate_envelope().get_width(), before.get_width());

  symbol->set_text("Harbour Master's Office");
  // The new text has 23 characters against 7, over three times as many, so a factor of 2 leaves
  // room for differing letter widths. It also shows that a new text replaces the box measured
  // before.
  EXPECT_GT(symbol->get_inflate_envelope().get_width(), before.get_width() * 2);
}

TEST(Text_symbol, inflate_envelope_is_turned_and_offset)
{
  auto symbol = plain();
  symbol->set_text("Wide label text");
  const auto flat = symbol->get_inflate_envelope();
  ASSERT_FALSE(flat.is_empty());
  // The box has to be wider than tall, or the exchange of width and height checked next could not
  // be told from no turn at all.
  EXPECT_GT(flat.get_width(), flat.get_height());

  symbol->set_angle(90);
  const auto turned = symbol->get_inflate_envelope();
  // A quarter turn swaps the two sides. The tolerance is there because the sine and cosine of 90
  // degrees come out slightly off in floating point.
  EXPECT_NEAR(turned.get_width(), flat.get_height(), 1e-6);
  EXPECT_NEAR(turned.get_height(), flat.get_width(), 1e-6);

  // The angle goes back to zero first, so that flat is once more the reference and the offset is
  // the one difference between the two boxes.
  symbol->set_angle(0);
  symbol->set_offset(10, -4);
  const auto moved = symbol->get_inflate_envelope();
  EXPECT_NEAR(moved.xmin, flat.xmin + 10, 1e-6);
  EXPECT_NEAR(moved.ymin, flat.ymin - 4, 1e-6);
}

TEST(Text_symbol, halo_grows_the_box_only_when_visible)
{
  auto symbol = plain();
  symbol->set_text("Halo");
  // The second argument scales the result: the last check of this test expects twice the width for
  // 2.0. With 1.0 the box is unscaled.
  const double bare = symbol->measure_text("Halo", 1.0).get_width();
  symbol->set_text_outline_width(3);
  const double with_halo = symbol->measure_text("Halo", 1.0).get_width();
  EXPECT_GT(with_halo, bare);
  // Alpha 0 makes the halo invisible while its width stays 3. The box must then equal the bare one
  // exactly, so width alone does not make a halo count.
  symbol->set_text_outline_color({255, 255, 255, 0});
  EXPECT_EQ(symbol->measure_text("Halo", 1.0).get_width(), bare);
  EXPECT_DOUBLE_EQ(symbol->measure_text("Halo", 2.0).get_width(), 2 * bare);
}

TEST(Text_symbol, measures_through_the_layout_the_text_needs)
{
  auto symbol = plain();
  // Asked for twice without a change in between, the symbol must return the same layout object.
  const auto first = symbol->layout_object();
  EXPECT_EQ(first, symbol->layout_object());
  symbol->set_text("ASCII");
  const auto simple = symbol->layout_object();
  symbol->set_text("Zürich");
  const auto complex = symbol->layout_object();
  ASSERT_TRUE(simple && complex);
  // Applied to the dereferenced pointers, typeid compares the layouts' dynamic types. "ASCII" can
  // use the simple layout, while the ü of the second text needs the complex one.
  EXPECT_NE(typeid(*simple), typeid(*complex));
  EXPECT_EQ(typeid(*mr::Text_layout::create_compatible("Zürich")), typeid(*complex));

  // The font is the factory's shared one and is made again after a change.
  const auto font = symbol->layout_font();
  ASSERT_TRUE(font);
  EXPECT_EQ(symbol->layout_font(), font);
  symbol->set_text_size(30);
  // The font variable still owns the earlier font, so its descriptor can be read after the symbol
  // has moved on to the larger one.
  EXPECT_GT(symbol->layout_font()->descriptor().size, font->descriptor().size);
}

// The font a symbol lays out with is, after every change, the factory's
// font for the symbol's family, pixel size and style at that moment; a
// change of anything else (its text, a copy) leaves it the same object.
TEST(Text_symbol, layout_font_is_the_factorys_for_the_family_size_and_style_after_each_change)
{
  // The resolution is global and one step below doubles it. It is saved here and put back on the
  // last line, so that later tests measure at the usual value.
  const float ppi = mr::pixels_per_inch();
  auto symbol = plain();
  symbol->set_font_info({"DejaVu Sans", 12, 16});
  // Computes the font afresh from the symbol's present settings and the present resolution, so it
  // has to be called after the change. Points become pixels by size * ppi / conversion factor, and
  // the style is cut to its five low bits.
  const auto expected = [&](const mr::Text_symbol& s) {
    const auto& f = s.font_info();
    return mr::Layout_font_factory::create(
        f.family_name, f.size * mr::pixels_per_inch() / mr::points_conversion_factor(),
        mr::Layout_engine_font::Style(f.style) & 0x1fu);
  };
  struct Step {
    const char* what;
    std::function<void(mr::Text_symbol&)> change;
    // Whether the symbol must still hold the very same font object after the change, as opposed to
    // getting another one from the factory.
    bool same_font;
  };
  // The steps build on one another: each starts from the symbol as the previous step left it, so
  // the order matters. The style step, for example, repeats the family and size already set and
  // changes just the style, from 16 to 17.
  const Step steps[] = {
      {"text", [](mr::Text_symbol& s) { s.set_text("Another text"); }, true},
      {"offset", [](mr::Text_symbol& s) { s.set_offset(3, 4); }, true},
      {"size", [](mr::Text_symbol& s) { s.set_text_size(20); }, false},
      {"family", [](mr::Text_symbol& s) { s.set_font_name("DejaVu Serif"); }, false},
      {"style",
       [](mr::Text_symbol& s) {
         s.set_font_info({"DejaVu Serif", 20, 17});
       },
       false},
      {"style bits past the five",
       [](mr::Text_symbol& s) {
         // 17 | 64 is 81, and 81 & 0x1f is 17 again. The font asked for is the same as before, so
         // the object must be too.
         s.set_font_info({"DejaVu Serif", 20, 17 | 64});
       },
       true},
      {"resolution, then the text",
       [](mr::Text_symbol& s) {
         // The font info is untouched, but at twice the resolution the same 20 points come to
         // twice as many pixels, so another font is due.
         mr::set_pixels_per_inch(2 * mr::pixels_per_inch());
         s.set_text("At twice the pixels");
       },
       false},
      {"text info", [](mr::Text_symbol& s) { s.set_text_outline_width(2); }, true},
  };
  for (const Step& step : steps) {
    // Holding the old font keeps it alive through the change. A new font can therefore not land at
    // its address, and comparing pointers tells reliably whether the object changed.
    const auto before = symbol->layout_font();
    ASSERT_TRUE(before) << step.what;
    step.change(*symbol);
    const auto after = symbol->layout_font();
    EXPECT_EQ(expected(*symbol), after) << step.what;
    EXPECT_EQ(step.same_font, after == before) << step.what;
    EXPECT_EQ(after, symbol->layout_font()) << step.what;

    const auto copy = std::static_pointer_cast<mr::Text_symbol>(symbol->clone());
    EXPECT_EQ(after, copy->layout_font()) << step.what;
    // Enlarging the copy must give the copy a font of its own and leave the source's font alone,
    // although both held the same object a moment ago.
    copy->set_text_size(symbol->font_info().size + 1);
    EXPECT_EQ(expected(*copy), copy->layout_font()) << step.what;
    EXPECT_EQ(after, symbol->layout_font()) << step.what << ": the copy's change is its own";
  }
  mr::set_pixels_per_inch(ppi);
}

// A symbol handed the runs just laid out of its own one-line text keeps
// the box measuring gives, for every halo and alignment; runs it must not
// take the box from (another text, two lines, trimmed, from the complex
// layout) leave the measured box, and so does a box it keeps already.
TEST(Text_symbol, extent_from_the_layouts_runs_is_the_measured_one)
{
  using H = cim::Text_info::Horizontal_alignment;
  using V = cim::Text_info::Vertical_alignment;
  struct Case {
    std::string text;
    float outline;
    std::uint8_t outline_alpha;
    H horizontal;
    V vertical;
    // The row with "i" and "WWWW" uses this: taking the box from those runs would make it far too
    // wide, so a wrongly accepted line is plain to see.
    std::string laid_out; // empty: the symbol's own text
    int trim;
  };
  const Case cases[] = {
      {"N0", 0, 255, H::center, V::middle, "", 0},
      {"N9999", 2.5f, 255, H::center, V::middle, "", 0},
      {"Harbour", 2.5f, 0, H::left, V::top, "", 0},
      {"Harbour", 1, 255, H::right, V::baseline, "", 0},
      {"A b", 0, 255, H::justify, V::bottom, "", 0},
      {"", 1, 255, H::center, V::middle, "", 0},
      {"i", 0, 255, H::center, V::middle, "WWWW", 0},
      {"two\nlines", 0, 255, H::center, V::middle, "", 0},
      {"  padded  ", 0, 255, H::center, V::middle, "", 12},
      {"Z\xc3\xbcrich", 0, 255, H::center, V::middle, "", 0},
  };
  for (const Case& c : cases) {
    auto symbol = mr::Texture_font_symbol::create();
    symbol->set_text(c.text);
    symbol->set_text_outline_width(c.outline);
    symbol->set_text_outline_color({255, 255, 255, c.outline_alpha});
    symbol->set_horizontal_alignment(c.horizontal);
    symbol->set_vertical_alignment(c.vertical);
    symbol->set_offset(3, -2);
    // Measured on a clone, so that the symbol itself has no box yet when it is offered the runs.
    // Measured on the symbol, the box would already be kept and the offer would go untested.
    const auto expected = symbol->clone()->get_inflate_envelope();

    const std::string& text = c.laid_out.empty() ? symbol->text() : c.laid_out;
    const auto font = symbol->layout_font();
    const auto layout = mr::Text_layout::create_compatible(text);
    ASSERT_TRUE(font && layout);
    // The symbol's settings and the layout number their alignments differently, so the values are
    // converted before they are passed on.
    const auto flat = cim::to_flat_text_info(symbol->text_info());
    // An outline with alpha 0 counts as no halo, so its width is passed as 0. The row with width
    // 2.5 and alpha 0 would otherwise yield runs wider than the box the symbol measures.
    const auto runs = layout->layout(font, c.outline_alpha != 0 ? c.outline : 0.0f, text,
                                     flat.horizontal_alignment, flat.vertical_alignment, 2, c.trim);
    symbol->take_text_box_of(*layout, *font, text, c.trim, runs);
    const auto box = symbol->get_inflate_envelope();
    // Exact equality is meant: the box taken from the runs replaces a measurement, and switching
    // between the two ways must not shift a label at all.
    EXPECT_EQ(box.xmin, expected.xmin) << c.text;
    EXPECT_EQ(box.ymin, expected.ymin) << c.text;
    EXPECT_EQ(box.xmax, expected.xmax) << c.text;
    EXPECT_EQ(box.ymax, expected.ymax) << c.text;
  }
}

// The box's four corners turned by the symbol's angle about the anchor and
// moved by its offset, through the general transformation: upright texts
// take a shorter way there, which must give the same bits.
TEST(Text_symbol, extent_is_the_measured_box_turned_and_offset)
{
  // Copies the four doubles into integers so that the comparison is by bits. As doubles, -0.0 and
  // 0.0 compare equal, and a shorter way that loses the sign of a zero would pass.
  const auto bits_of = [](const Wexo_ostrel::Geometry::Envelope_2D& e) {
    std::array<std::uint64_t, 4> out;
    const double v[4] = {e.xmin, e.ymin, e.xmax, e.ymax};
    std::memcpy(out.data(), v, sizeof v);
    return out;
  };
  struct Case {
    std::string text;
    float angle, x, y;
    cim::Text_info::Horizontal_alignment horizontal;
    cim::Text_info::Vertical_alignment vertical;
  };
  // The rows go around the edge of what counts as upright: zero, negative zero, and 1e-30, which
  // is not zero yet turns the box by next to nothing. Offsets include negative zeros and 1e6,
  // where rounding shows most.
  const Case cases[] = {
      {"Harbour", 0, 0, 0, cim::Text_info::center, cim::Text_info::middle},
      {"Harbour", -0.0f, 3.5f, -2.25f, cim::Text_info::left, cim::Text_info::top},
      {"Harbour", 0, -0.0f, -0.0f, cim::Text_info::right, cim::Text_info::baseline},
      {"N9", 0, 1e6f, -7, cim::Text_info::left, cim::Text_info::bottom},
      {"N9", 0, -5, 0, cim::Text_info::center, cim::Text_info::top},
      {"N9", 1e-30f, 2, 3, cim::Text_info::center, cim::Text_info::middle},
      {"N9", 1e-30f, 0, 0, cim::Text_info::left, cim::Text_info::bottom},
      {"N9", 30, 2, 3, cim::Text_info::right, cim::Text_info::middle},
      {"Quay", -90, 0, 4, cim::Text_info::left, cim::Text_info::baseline},
      {"", 0, 1, 1, cim::Text_info::center, cim::Text_info::middle},
      {"Z\xc3\xbcrich", 0, -1.5f, 8, cim::Text_info::right, cim::Text_info::top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" at " + std::to_string(c.angle) + " by " + std::to_string(c.x) +
                 ", " + std::to_string(c.y));
    auto symbol = mr::Texture_font_symbol::create();
    symbol->set_text(c.text);
    symbol->set_horizontal_alignment(c.horizontal);
    symbol->set_vertical_alignment(c.vertical);
    symbol->set_angle(c.angle);
    symbol->set_offset(c.x, c.y);

    // This scale is the inverse of the one that turns a font's points into pixels, so the box
    // measured in pixels comes back in points, the unit of the offset.
    const auto box =
        symbol->measure_text(c.text, mr::points_conversion_factor() / mr::pixels_per_inch());
    Wexo_ostrel::Geometry::Transformation_2D turn;
    // The symbol's angle runs opposite to the transformation's, hence the minus sign, and is given
    // in degrees: 30 becomes about -0.5236 radians.
    turn.rotate(-double(c.angle) * M_PI / 180.0);
    // The shift comes after the turn, so the offset is not turned along with the box. In the
    // opposite order a label at 30 degrees would end up somewhere else.
    turn.shift(c.x, c.y);
    // Starts empty and grows by each corner. All four are needed: once the box is turned by 30
    // degrees, each of its corners supplies a different side of the result.
    Wexo_ostrel::Geometry::Envelope_2D want;
    for (const auto& corner : {Wexo_ostrel::Geometry::Point_2D(box.xmin, box.ymin),
                               Wexo_ostrel::Geometry::Point_2D(box.xmax, box.ymin),
                               Wexo_ostrel::Geometry::Point_2D(box.xmin, box.ymax),
                               Wexo_ostrel::Geometry::Point_2D(box.xmax, box.ymax)})
      want.merge(turn.transform(corner));
    EXPECT_EQ(bits_of(want), bits_of(symbol->get_inflate_envelope()));
  }
}

// A line laid out in place hands its symbol the box measuring gives, on
// the symbol's own text passed as it is or as an equal copy; another text
// or a plain layout the symbol was given for a text that is not plain
// leaves the measured box.
TEST(Text_symbol, extent_from_a_line_laid_out_in_place_is_the_measured_one)
{
  using H = cim::Text_info::Horizontal_alignment;
  using V = cim::Text_info::Vertical_alignment;
  // own passes what the symbol's text() returns, equal_copy a separate string with the same
  // characters, and other a text the symbol does not have, whose width must be turned down.
  enum class Passed { own, equal_copy, other };
  struct Case {
    std::string text;
    float outline;
    H horizontal;
    V vertical;
    Passed passed;
    bool given_plain_layout; // after the layout chosen for the text
  };
  const Case cases[] = {
      {"N0", 0, H::center, V::middle, Passed::own, false},
      {"N9999", 2.5f, H::left, V::top, Passed::own, false},
      {"Harbour 7", 1, H::right, V::baseline, Passed::equal_copy, false},
      {"A b", 0, H::justify, V::bottom, Passed::own, true},
      {"", 1, H::center, V::middle, Passed::own, false},
      {"i", 0, H::center, V::middle, Passed::other, false},
      {"Z\xc3\xbcrich", 0, H::center, V::middle, Passed::own, true},
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", 1, H::left, V::middle, Passed::own, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    // Declared as the base type so that the symbol and its clone, which is cast to the same type,
    // can stand together in the braced list of the loop below.
    std::shared_ptr<mr::Text_symbol> symbol = mr::Texture_font_symbol::create();
    symbol->set_text(c.text);
    symbol->set_text_outline_width(c.outline);
    symbol->set_text_outline_color({255, 255, 255, 255});
    symbol->set_horizontal_alignment(c.horizontal);
    symbol->set_vertical_alignment(c.vertical);
    symbol->set_offset(3, -2);
    // With a slanted box, width and height both enter into all four sides, so an error in either
    // one shows in every comparison.
    symbol->set_angle(15);
    // Taken before a plain layout is handed over, so it is the box of the layout chosen for the
    // text. A clone is measured to leave the symbol without a box of its own.
    const auto expected = symbol->clone()->get_inflate_envelope();

    // The layout is chosen first and replaced afterwards, so the symbol has to notice that the
    // simple layout it now holds was not its own choice for the text.
    ASSERT_TRUE(symbol->layout_object());
    if (c.given_plain_layout)
      symbol->set_layout_object(mr::Simple_layout::create());
    symbol->layout_object();
    // A copy of the symbol keeps what the symbol knows of its layout.
    const auto copy = std::static_pointer_cast<mr::Text_symbol>(symbol->clone());
    for (const auto& s : {symbol, copy}) {
      const std::string equal = s->text();
      const std::string other = "WWWW";
      const std::string& text = c.passed == Passed::own          ? s->text()
                                : c.passed == Passed::equal_copy ? equal
                                                                 : other;
      const auto font = s->layout_font();
      ASSERT_TRUE(font);
      mr::Simple_layout::Plain_line line;
      // This succeeds for the accented and the Hebrew text too, since it lays out any single line
      // within the glyph limit when no trimming is asked. Turning their widths down is therefore
      // left to the symbol.
      ASSERT_TRUE(mr::Simple_layout::layout_plain_line(*font, c.outline, text, 0, line));
      // Positions are x, y pairs with one extra pair for the pen after the last glyph, so this
      // index is the line's advance width. "N0" has two glyphs and its width is at index 4; an
      // empty text has it at index 0.
      s->take_text_box_of_plain_line(*font, text, 0, line.positions[2 * line.glyph_count]);
      const auto box = s->get_inflate_envelope();
      EXPECT_EQ(box.xmin, expected.xmin);
      EXPECT_EQ(box.ymin, expected.ymin);
      EXPECT_EQ(box.xmax, expected.xmax);
      EXPECT_EQ(box.ymax, expected.ymax);
    }
  }
}

// A halo counts in the extent exactly when it is visible: making the
// outline colour opaque or clear again changes the box at once.
TEST(Text_symbol, extent_follows_the_halo_turned_visible_or_clear_by_its_colour)
{
  auto symbol = mr::Texture_font_symbol::create();
  symbol->set_text("Quay");
  symbol->set_text_outline_width(3);
  symbol->set_text_outline_color({255, 255, 255, 0});
  // Reading the box here also makes the symbol keep it, so the colour change that follows has to
  // discard a box already measured.
  const double bare = symbol->get_inflate_envelope().get_width();
  symbol->set_text_outline_color({255, 255, 255, 255});
  const double with_halo = symbol->get_inflate_envelope().get_width();
  EXPECT_EQ(with_halo, symbol->clone()->get_inflate_envelope().get_width());
  EXPECT_GT(with_halo, bare);
  // Half transparent still counts as visible and the colour itself does not matter: the box is the
  // same as with opaque white, with nothing in between.
  symbol->set_text_outline_color({0, 0, 0, 128});
  EXPECT_EQ(symbol->get_inflate_envelope().get_width(), with_halo);
  symbol->set_text_outline_color({0, 0, 0, 0});
  EXPECT_EQ(symbol->get_inflate_envelope().get_width(), bare);
}

TEST(Text_symbol, glyph_ids_are_consecutive_and_clones_take_new_ones)
{
  const auto a = plain();
  const auto b = plain();
  // Holds because nothing else makes a symbol between the two calls. For the clone below just a
  // higher id is required.
  EXPECT_EQ(b->glyph_id(), a->glyph_id() + 1);
  const auto copy = std::static_pointer_cast<mr::Text_symbol>(b->clone());
  EXPECT_GT(copy->glyph_id(), b->glyph_id());
}

// A clone is what a new symbol of the kind becomes when the source is
// assigned to it: every setting and cache the assignment takes, an index
// and glyph id of its own, and no layer drawing order.
TEST(Text_symbol, a_clone_is_a_new_symbol_assigned_the_source)
{
  // Sets a wide range of members, most to unusual values, so that one forgotten in the copying
  // shows up as a difference. It returns the pointer it was given, which lets the table below
  // build its sources in place.
  const auto settled = [](std::shared_ptr<mr::Text_symbol> symbol) {
    symbol->set_text("Harbour 12");
    symbol->set_font_info({"DejaVu Sans", 13, 17});
    symbol->set_text_color({10, 20, 30, 240});
    symbol->set_text_outline_width(1.5f);
    symbol->set_text_outline_color({250, 250, 250, 180});
    symbol->set_background_color({1, 2, 3, 40});
    symbol->set_horizontal_alignment(cim::Text_info::right);
    symbol->set_vertical_alignment(cim::Text_info::top);
    symbol->set_trim_flags(1);
    symbol->set_angle(21.0);
    symbol->set_offset(3.0f, -4.0f);
    symbol->set_xanchor(0.25f);
    symbol->set_yanchor(-0.5f);
    symbol->set_alignment(mr::Marker_symbol::Marker_angle_alignment::map);
    symbol->set_halo_image(false);
    symbol->set_reference_scale(5000.0);
    symbol->set_scale_dependent(true);
    // The source needs a drawing order of its own, or the later check that the clone has none
    // would hold trivially.
    symbol->set_layer_drawing_order(std::make_shared<const mr::Symbol_layer_drawing_order>(
        mr::Symbol_layer_drawing_order{{"a", 1}}));
    symbol->get_inflate_envelope(); // measured: the box is kept
    // Cleared last, after the setters have run, so that the clone's dirty flag checked below is
    // its own and not one copied from the source.
    symbol->clear_dirty();
    return symbol;
  };
  struct Case {
    const char* name;
    std::shared_ptr<mr::Text_symbol> source, blank;
  } cases[] = {
      {"text", settled(plain()), plain()},
      {"texture font", settled(mr::Texture_font_symbol::create()),
       mr::Texture_font_symbol::create()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The assignment goes through the base type for both rows, so the texture font symbol too is
    // assigned as a Text_symbol.
    mr::Text_symbol& assigned = *c.blank;
    assigned = *c.source;
    const auto copy = std::static_pointer_cast<mr::Text_symbol>(c.source->clone());
    EXPECT_TRUE(copy->dirty());
    // The JSON form, the settings it leaves out, and the measured box.
    const auto settings = [](const mr::Text_symbol& s) {
      // If the box was not carried over it is measured here, so this compares the resulting extent
      // and not whether it was kept.
      const auto box = s.get_inflate_envelope();
      return std::make_tuple(s.kind(), s.to_JSON(), s.text(), s.trim_flags(), s.xanchor(),
                             s.yanchor(), static_cast<int>(s.alignment()), s.halo_image(),
                             s.reference_scale(), s.is_scale_dependent(), s.width(), s.height(),
                             box.xmin, box.ymin, box.xmax, box.ymax);
    };
    EXPECT_EQ(settings(assigned), settings(*copy));
    EXPECT_EQ(nullptr, copy->layer_drawing_order());
    // The pointers are compared: source and clone share one layout and one font, and cloning makes
    // neither anew.
    EXPECT_EQ(c.source->layout_object(), copy->layout_object());
    EXPECT_EQ(c.source->layout_font(), copy->layout_font());
    // The blank symbol was made before the clone, so a number drawn freshly for the clone must be
    // higher than the blank's.
    EXPECT_GT(copy->symbol_index(), c.blank->symbol_index());
    EXPECT_GT(copy->glyph_id(), c.blank->glyph_id());
  }
}

TEST(Text_symbol, draws_as_one_text_layer)
{
  auto symbol = plain();
  symbol->set_text("Quay");
  symbol->set_font_name("DejaVu Sans");
  symbol->set_text_size(12);
  symbol->set_text_color({200, 10, 10, 255});
  symbol->set_text_outline_width(2);
  symbol->set_angle(30);
  symbol->set_offset(4, 5);
  const auto drawn = symbol->get_internal_symbol(mr::Symbol::display);
  ASSERT_EQ(drawn->get_layer_count(), 1u);
  // Display and pick get the same object, so the symbol is built once and kept for both.
  EXPECT_EQ(symbol->get_internal_symbol(mr::Symbol::pick), drawn);
  const auto layer = std::dynamic_pointer_cast<cim::Text_layer>(drawn->get_layer(0));
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->m_text, "Quay");
  EXPECT_EQ(layer->m_font.family_name, "DejaVu Sans");
  EXPECT_EQ(layer->m_font.size, 12.0f);
  EXPECT_EQ(layer->m_text_info.color.r, 200);
  EXPECT_EQ(layer->m_text_info.outline_width, 2.0f);
  // The vertical alignment was not set above, so this is the value a new symbol starts with,
  // handed on to the layer.
  EXPECT_EQ(layer->m_text_info.vertical_alignment, cim::Text_info::middle);
  // Angle and offsets reach the layer unchanged in sign and size; any conversion must happen after
  // this point.
  EXPECT_EQ(layer->m_angle, 30);
  EXPECT_EQ(layer->m_x_offset, 4);
  EXPECT_EQ(layer->m_y_offset, 5);
  EXPECT_TRUE(layer->fill_symbol());

  symbol->set_text("Pier");
  // The earlier symbol is still held by drawn, so a different pointer proves that the text change
  // led to a newly built one.
  EXPECT_NE(symbol->get_internal_symbol(mr::Symbol::display), drawn);
}

TEST(Texture_font_symbol, rendering_mode_picks_the_kind)
{
  struct Case {
    int mode;
    int kind;
  } cases[] = {{1, 261}, {0, 260}, {2, 260}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Scoped to one pass of the loop, so the start value is back before the next mode is set, and
    // also for the check after the loop.
    Rendering_mode mode(c.mode);
    // The plain factory, the one taking a text, and the JSON reader each have to follow the mode.
    // Mode 1 gives 261, while 0 and 2 both give 260.
    EXPECT_EQ(mr::Text_symbol::create()->kind(), c.kind);
    EXPECT_EQ(mr::Text_symbol::create("x", {}, {})->kind(), c.kind);
    EXPECT_EQ(mr::Symbol_2D::create_from_JSON(R"({"type":"wexoTS","text":"Dock"})")->kind(),
              c.kind);
  }
  EXPECT_EQ(mr::Vector_pipeline::text_rendering_mode(), 1); // the start value
}

TEST(Texture_font_symbol, same_json_and_copies_keep_their_kind)
{
  // Created by its own class, not through Text_symbol::create(), so the kind is 261 whatever the
  // rendering mode.
  auto texture = mr::Texture_font_symbol::create();
  EXPECT_EQ(texture->to_JSON(), new_symbol_text());
  texture->set_width(40);
  EXPECT_EQ(texture->to_JSON(), new_symbol_text());
  EXPECT_EQ(texture->width(), 15.0f);

  const auto texture_clone = texture->clone();
  EXPECT_EQ(texture_clone->kind(), 261);
  EXPECT_NE(std::static_pointer_cast<mr::Text_symbol>(texture_clone)->glyph_id(),
            texture->glyph_id());
  EXPECT_EQ(plain()->clone()->kind(), 260);

  // Assignment copies the kind code, as every symbol assignment does.
  auto from_plain = mr::Texture_font_symbol::create();
  auto source = plain();
  source->set_text("Ferry");
  *from_plain = static_cast<const mr::Symbol&>(*source);
  // The object is still a Texture_font_symbol, yet it reports 260: kind() returns a stored code
  // that assignment overwrites, and does not follow from the C++ type.
  EXPECT_EQ(from_plain->kind(), 260);
  EXPECT_EQ(from_plain->text(), "Ferry");

  auto untouched = mr::Texture_font_symbol::create();
  *untouched = static_cast<const mr::Symbol&>(*mr::Simple_marker_symbol::create());
  // A marker symbol is not a text symbol, so assigning it changes neither the kind code nor
  // anything in the JSON form.
  EXPECT_EQ(untouched->kind(), 261);
  EXPECT_EQ(untouched->to_JSON(), new_symbol_text());
}

// A placed label's copy of its class's symbol is what a fresh copy given
// the label's settings one setter at a time would be: each setting kept
// where the setter would keep it (an equal offset or angle, zeros of
// either sign), the class's layout and measured box kept only for the
// class's own text, and nothing of the label reaching the class.
TEST(Texture_font_symbol, a_labels_copy_is_the_clone_given_its_settings)
{
  using Alignment = mr::Marker_symbol::Marker_angle_alignment;
  // NaN is unequal to everything, itself included, so a class angle of NaN must give way to the
  // label's zero.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto given_layout = mr::Text_layout::create_compatible("Quay");
  struct Case {
    const char* name;
    std::string class_text;
    float class_x, class_y;
    double class_angle;
    std::string text;
    float x, y;
    Alignment alignment;
    std::shared_ptr<mr::Text_layout> layout;
  } cases[] = {
      {"another text", "Harbour 12", 3.0f, -4.0f, 21.0, "Quay", 0.5f, 7.0f, Alignment::map,
       nullptr},
      {"a text of another script", u8"\u0645\u0631\u062d\u0628\u0627", 3.0f, -4.0f, 21.0, "Quay",
       3.0f, 4.0f, Alignment::screen, nullptr},
      {"the class's text", "Harbour 12", 3.0f, -4.0f, 21.0, "Harbour 12", 3.0f, -4.0f,
       Alignment::screen, nullptr},
      {"a layout of its own", "Harbour 12", 0.0f, 0.0f, 0.0, "Harbour 12", 1.0f, 1.0f,
       Alignment::map, given_layout},
      {"equal zeros stay", "", -0.0f, 2.0f, -0.0, "", 0.0f, 2.0f, Alignment::map, nullptr},
      {"one moved: both replaced", "W", -0.0f, 2.0f, nan, "W", 0.0f, 3.0f, Alignment::screen,
       nullptr},
      {"no offset", "", 0.0f, 0.0f, 0.0, "Long name of place", -0.0f, -0.0f, Alignment::screen,
       given_layout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto base = mr::Texture_font_symbol::create();
    base->set_text(c.class_text);
    base->set_font_info({"DejaVu Sans", 13, 17});
    base->set_text_outline_width(1.5f);
    base->set_text_outline_color({250, 250, 250, 180});
    base->set_horizontal_alignment(cim::Text_info::right);
    base->set_offset(c.class_x, c.class_y);
    base->set_angle(1.0); // so that a zero of either sign is stored
    base->set_angle(c.class_angle);
    base->set_reference_scale(5000.0);
    base->set_layer_drawing_order(std::make_shared<const mr::Symbol_layer_drawing_order>(
        mr::Symbol_layer_drawing_order{{"a", 1}}));
    base->get_inflate_envelope(); // measured: the box is kept
    const auto class_layout = base->layout_object();
    // The dirty flag is among the compared settings, so the class's symbol starts clean and both
    // copies get their flag from the copying and the changes.
    base->clear_dirty();
    const std::string class_json = base->to_JSON();

    // The slow way, one setter at a time, serves as the reference. The layout is handed over after
    // the text, since a change of text can make the symbol choose another layout.
    auto expected = std::static_pointer_cast<mr::Texture_font_symbol>(base->clone());
    expected->set_text(c.text);
    expected->set_alignment(c.alignment);
    // A label starts at angle zero whatever the class has: 21 becomes 0. A class angle of -0.0
    // compares equal to 0.0, so the setter leaves the negative zero standing.
    expected->set_angle(0.0);
    // The offset is replaced as a pair. From (-0.0, 2), a label at (0.0, 2) is equal and keeps the
    // -0.0, while one at (0.0, 3) differs in y and so takes both new values, +0.0 for x included.
    expected->set_offset(c.x, c.y);
    if (c.layout)
      expected->set_layout_object(c.layout);
    expected->set_halo_image(false);
    // Made after the reference copy, which is why its symbol index and glyph id are expected to be
    // the higher ones further down.
    const auto got = std::static_pointer_cast<mr::Texture_font_symbol>(
        base->clone_for_label({std::string(c.text), c.x, c.y, c.alignment, c.layout}));

    ASSERT_EQ(got->kind(), 261);
    const auto settings = [](const mr::Texture_font_symbol& s) {
      const float x = s.offset_x(), y = s.offset_y();
      const double angle = s.angle();
      std::uint32_t xb, yb;
      std::uint64_t ab;
      // Offsets and angle are compared by their bits, since an ordinary comparison takes -0.0 for
      // 0.0 and would hide a setting replaced where the setter keeps it.
      std::memcpy(&xb, &x, 4);
      std::memcpy(&yb, &y, 4);
      std::memcpy(&ab, &angle, 8);
      return std::make_tuple(s.to_JSON(), s.text(), xb, yb, ab, static_cast<int>(s.alignment()),
                             s.halo_image(), s.dirty(), s.trim_flags(), s.reference_scale(),
                             s.width(), s.height(), s.layer_drawing_order() == nullptr);
    };
    EXPECT_EQ(settings(*got), settings(*expected));
    // The layout: the given one, the class's for the class's own text, a
    // new one otherwise.
    const bool class_layout_kept = expected->layout_object() == class_layout;
    // Whichever way it goes for a row, both copies must agree on whether they still hold the
    // class's layout object.
    EXPECT_EQ(got->layout_object() == class_layout, class_layout_kept);
    EXPECT_EQ(typeid(*got->layout_object()), typeid(*expected->layout_object()));
    if (c.layout) {
      EXPECT_EQ(got->layout_object(), c.layout);
    }
    // Family, size and style come from the class and the label changes none of them, so both
    // copies must end up with the same shared font.
    EXPECT_EQ(got->layout_font(), expected->layout_font());
    // The box of the label's own text, never the class's kept one.
    const auto box = [](const mr::Texture_font_symbol& s) {
      const auto e = s.get_inflate_envelope();
      return std::make_tuple(e.xmin, e.ymin, e.xmax, e.ymax);
    };
    EXPECT_EQ(box(*got), box(*expected));
    EXPECT_GT(got->symbol_index(), expected->symbol_index());
    EXPECT_GT(got->glyph_id(), expected->glyph_id());
    // The class's symbol is left as it was.
    EXPECT_EQ(base->to_JSON(), class_json);
    // Working on the label's copy, which included asking for its layout, font and box, must not
    // have replaced the layout the class holds.
    EXPECT_EQ(base->layout_object(), class_layout);
    // Halo images are turned off for the label's copy alone; the class keeps the value it started
    // with.
    EXPECT_TRUE(base->halo_image());
  }
}

} // namespace
