// The symbol handles: kinds and their core codes, sharing and copy on
// write over every setter, JSON dispatch, equality, outline sharing and the
// wrapping of core symbols.
#include "qt_api/symbols/symbols.h"

#include "qt_api/internal/symbol_impl.h"

#include "map_renderer/graphics_pipeline/composite_symbol.h"
#include "map_renderer/graphics_pipeline/picture_fill_symbol.h"
#include "map_renderer/symbol.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;
namespace mr = Wexo_ostrel::Map_renderer;

// A default handle owns no core symbol but still answers for its kind, so the kind of a null
// handle comes from the handle class.
TEST(Symbol_handle, the_family_handles_start_null_with_their_kinds)
{
  const Symbol plain;
  EXPECT_TRUE(plain.isNull());
  EXPECT_EQ(plain.symbolType(), SymbolType::Symbol);
  EXPECT_TRUE(plain.toJson().isNull());
  Symbol loaded;
  // Called on a null base handle, fromJson builds nothing even though the text names a valid kind.
  // Creating a symbol from its type is left to the static symbolFromJson, tested below.
  loaded.fromJson(R"({"type":"wexoSMS"})");
  EXPECT_TRUE(loaded.isNull());

  EXPECT_EQ(MarkerSymbol().symbolType(), SymbolType::MarkerSymbol);
  EXPECT_TRUE(MarkerSymbol().isNull());
  EXPECT_EQ(FillSymbol().symbolType(), SymbolType::FillSymbol);
  // There is no plain core line: a null line reports the base kind.
  EXPECT_EQ(LineSymbol().symbolType(), SymbolType::Symbol);
  const LineSymbol line(QColor(1, 2, 3, 4), 3.0f);
  // The handle class is LineSymbol, yet the constructor with a colour and a width makes a simple
  // line: once bound, the kind reported is that of the core symbol.
  EXPECT_EQ(line.symbolType(), SymbolType::SimpleLineSymbol);
  EXPECT_EQ(line.color(), QColor(1, 2, 3, 4));
  EXPECT_EQ(line.width(), 3.0f);
}

TEST(Symbol_handle, kinds_map_to_core_codes_both_ways)
{
  // A specific code is its family's code plus a small number, such as 258 = 256 + 2 for the simple
  // marker and 513 = 512 + 1 for the simple line.
  const struct {
    SymbolType type;
    int created_with;
  } rows[] = {
      {SymbolType::Symbol, 0},
      {SymbolType::MarkerSymbol, 256},
      {SymbolType::LineSymbol, 512},
      {SymbolType::FillSymbol, 1024},
      {SymbolType::SceneSymbol, 2048},
      {SymbolType::MultiLayerSymbol, 8448},
      {SymbolType::CompositeSymbol, 4096},
      {SymbolType::SimpleMarkerSymbol, 258},
      {SymbolType::PictureMarkerSymbol, 259},
      {SymbolType::TextureFontMarkerSymbol, 261},
      {SymbolType::TextSymbol, 260},
      {SymbolType::SimpleLineSymbol, 513},
      {SymbolType::SimpleFillSymbol, 1025},
      {SymbolType::PictureFillSymbol, 1026},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(core_type_from_symbol_type(row.type), row.created_with) << int(row.type);
    // The texture font code reads as a text symbol; every other comes back.
    const SymbolType back = row.created_with == 261 ? SymbolType::TextSymbol : row.type;
    EXPECT_EQ(symbol_type_from_core_type(row.created_with), back) << row.created_with;
  }
  // Values outside the table fall back to the plain kind in both directions. 257 lies in the
  // marker range but has no row, and it gives Symbol rather than MarkerSymbol.
  EXPECT_EQ(core_type_from_symbol_type(static_cast<SymbolType>(14)), 0);
  EXPECT_EQ(symbol_type_from_core_type(257), SymbolType::Symbol);
}

// Two handles share one core symbol until a setter is called on one of them; that setter must
// first give its handle a core symbol of its own. A setter that skips this step would change the
// original as well, and its row would fail.
TEST(Symbol_handle, every_setter_changes_only_its_own_copy)
{
  // Each row takes the copy into a typed handle (the copy's own share),
  // changes one property through it and puts it back.
  struct Row {
    const char* name;
    // The typed handle made by the lambda is returned as a plain Symbol. The kind survives this,
    // because it lives in the core symbol and not in the handle class.
    std::function<Symbol()> make;
    std::function<void(Symbol&)> change;
  };
  // The value a row sets must differ from what make() produced, because the loop expects the JSON
  // of the copy to change. A new setter needs a row of its own here.
  const Row rows[] = {
      {"marker angle", [] { return SimpleMarkerSymbol(); },
       [](Symbol& s) {
         MarkerSymbol m(s);
         // Clearing s leaves exactly two holders, the original and m. That is the smallest amount
         // of sharing at which the setter still has to detach. The other rows do the same.
         s = Symbol();
         m.setAngle(30);
         s = m;
       }},
      {"marker offset", [] { return SimpleMarkerSymbol(); },
       [](Symbol& s) {
         SimpleMarkerSymbol m(s);
         s = Symbol();
         m.setOffset(2, 3);
         s = m;
       }},
      {"marker style", [] { return SimpleMarkerSymbol(); },
       [](Symbol& s) {
         SimpleMarkerSymbol m(s);
         s = Symbol();
         m.setStyle(SimpleMarkerSymbolStyle::Square);
         s = m;
       }},
      {"line width", [] { return SimpleLineSymbol(); },
       [](Symbol& s) {
         // The braces matter: with parentheses, l(LineSymbol(s)) would declare a function named l
         // taking a LineSymbol parameter s. The temporary LineSymbol is gone after this statement,
         // so it does not count as another holder when the setter runs.
         SimpleLineSymbol l{LineSymbol(s)};
         s = Symbol();
         l.setWidth(5);
         s = l;
       }},
      {"fill colour", [] { return SimpleFillSymbol(); },
       [](Symbol& s) {
         SimpleFillSymbol f(s);
         s = Symbol();
         f.setColor(Qt::green);
         s = f;
       }},
      {"text", [] { return TextSymbol(); },
       [](Symbol& s) {
         TextSymbol t(s);
         s = Symbol();
         t.setText("changed");
         s = t;
       }},
      {"marker y offset", [] { return SimpleMarkerSymbol(); },
       [](Symbol& s) {
         MarkerSymbol m(s);
         s = Symbol();
         m.setYOffset(4.0f);
         s = m;
       }},
      {"marker size", [] { return SimpleMarkerSymbol(); },
       [](Symbol& s) {
         SimpleMarkerSymbol m(s);
         s = Symbol();
         m.setSize(30);
         s = m;
       }},
      {"marker colour", [] { return SimpleMarkerSymbol(); },
       [](Symbol& s) {
         SimpleMarkerSymbol m(s);
         s = Symbol();
         m.setColor(Qt::cyan);
         s = m;
       }},
      {"marker outline", [] { return SimpleMarkerSymbol(); },
       [](Symbol& s) {
         SimpleMarkerSymbol m(s);
         s = Symbol();
         m.setOutline(SimpleLineSymbol(Qt::blue, 3.0f));
         s = m;
       }},
      {"line style", [] { return SimpleLineSymbol(); },
       [](Symbol& s) {
         SimpleLineSymbol l{LineSymbol(s)};
         s = Symbol();
         l.setStyle(SimpleLineSymbolStyle::Dot);
         s = l;
       }},
      {"line colour", [] { return SimpleLineSymbol(); },
       [](Symbol& s) {
         LineSymbol l(s);
         s = Symbol();
         l.setColor(Qt::red);
         s = l;
       }},
      {"fill style", [] { return SimpleFillSymbol(); },
       [](Symbol& s) {
         SimpleFillSymbol f(s);
         s = Symbol();
         f.setStyle(SimpleFillSymbolStyle::Vertical);
         s = f;
       }},
      {"fill outline", [] { return SimpleFillSymbol(); },
       [](Symbol& s) {
         FillSymbol f(s);
         s = Symbol();
         f.setOutline(SimpleLineSymbol(Qt::red, 2.0f));
         s = f;
       }},
      {"picture opacity", [] { return PictureMarkerSymbol(QImage(2, 2, QImage::Format_ARGB32)); },
       [](Symbol& s) {
         PictureMarkerSymbol p(s);
         s = Symbol();
         p.setOpacity(0.25);
         s = p;
       }},
      {"text font and colours", [] { return TextSymbol("a"); },
       [](Symbol& s) {
         TextSymbol t(s);
         s = Symbol();
         // Only this first call finds the core symbol shared. The three after it work on the copy
         // it made, so this row proves detaching for setFontFamily alone.
         t.setFontFamily("Serif");
         t.setSize(22);
         t.setTextColor(Qt::red);
         t.setBold(true);
         s = t;
       }},
      {"text alignment", [] { return TextSymbol("a"); },
       [](Symbol& s) {
         TextSymbol t(s);
         s = Symbol();
         t.setHorizontalAlignment(HorizontalAlignment::Right);
         s = t;
       }},
      {"fromJson", [] { return SimpleLineSymbol(); },
       [](Symbol& s) { s.fromJson(R"({"type":"wexoSLS","color":[9,9,9,9],"width":4})"); }},
  };
  for (const Row& row : rows) {
    Symbol original = row.make();
    // The JSON text is a snapshot that later changes to the symbol cannot reach.
    const QString before = original.toJson();
    Symbol copy = original;
    // Copying alone must share the core symbol. Without this check, the last comparison in the
    // loop could pass simply because the copy had been deep from the start.
    ASSERT_EQ(core_symbol_of(copy), core_symbol_of(original)) << row.name;
    row.change(copy);
    // Three things have to hold together: the change arrived in the copy, the original reads as
    // before, and the two now have different core symbols.
    EXPECT_NE(copy.toJson(), before) << row.name;
    EXPECT_EQ(original.toJson(), before) << row.name;
    EXPECT_NE(core_symbol_of(copy), core_symbol_of(original)) << row.name;
  }
}

TEST(Symbol_handle, an_unshared_handle_changes_its_core_symbol_in_place)
{
  SimpleMarkerSymbol marker(Qt::red, 8);
  // This pointer is a second owner of the core symbol, yet setAngle below still works in place.
  // What forces a copy is another handle, not another owner of the core symbol.
  const auto core = core_symbol_of(marker);
  marker.setAngle(45);
  EXPECT_EQ(core_symbol_of(marker), core);
  EXPECT_EQ(std::static_pointer_cast<mr::Marker_symbol>(core)->angle(), 45.0);

  // A moved-from handle is unbound: null, and assignable.
  SimpleMarkerSymbol moved = std::move(marker);
  // Reading marker after the move is deliberate, since the handle promises a defined null state.
  EXPECT_TRUE(marker.isNull());
  EXPECT_EQ(marker.symbolType(), SymbolType::Symbol);
  // Assigning binds the emptied handle again and shares, so the core symbol is the very one from
  // the start.
  marker = moved;
  EXPECT_EQ(core_symbol_of(marker), core);
}

TEST(Symbol_handle, symbol_json_picks_the_kind_by_its_type_without_regard_to_case)
{
  // The last five rows must give a null handle: a type name that yields no handle, a missing type,
  // a type that is not a string, text that is not JSON, and an array in place of an object.
  const struct {
    const char* json;
    SymbolType type;
  } cases[] = {
      {R"({"type":"wexoSMS"})", SymbolType::SimpleMarkerSymbol},
      {R"({"type":"WEXOsms","size":12})", SymbolType::SimpleMarkerSymbol},
      {R"({"type":"wexoSLS"})", SymbolType::SimpleLineSymbol},
      {R"({"type":"wexoSFS"})", SymbolType::SimpleFillSymbol},
      {R"({"type":"wexoPMS"})", SymbolType::PictureMarkerSymbol},
      {R"({"type":"wexoTS","text":"a"})", SymbolType::TextSymbol},
      {R"({"type":"CIM","symbol":{"type":"CIMPointSymbol"}})", SymbolType::MultiLayerSymbol},
      {R"({"type":"wexoPFS"})", SymbolType::Symbol},
      {R"({"style":"wexoSMSCircle"})", SymbolType::Symbol},
      {R"({"type":3})", SymbolType::Symbol},
      {"not json", SymbolType::Symbol},
      {"[1,2]", SymbolType::Symbol},
  };
  for (const auto& c : cases) {
    const Symbol symbol = Symbol::symbolFromJson(c.json);
    EXPECT_EQ(symbol.symbolType(), c.type) << c.json;
    // Null and the base kind go together here: a result is null exactly when the row expects
    // SymbolType::Symbol.
    EXPECT_EQ(symbol.isNull(), c.type == SymbolType::Symbol) << c.json;
  }
  // A value the core reader refuses leaves the kind with what was read.
  const Symbol refused = Symbol::symbolFromJson(R"({"type":"wexoSMS","size":20,"style":"wexoSMSStar"})");
  // Only the kind is checked, not which members had been taken before the refusal.
  EXPECT_EQ(refused.symbolType(), SymbolType::SimpleMarkerSymbol);
}

TEST(Symbol_handle, equality_compares_the_json_texts)
{
  Symbol a = SimpleMarkerSymbol(Qt::red, 10, SimpleMarkerSymbolStyle::Square);
  // Built separately from a, so the two do not share a core symbol and equality cannot come from
  // identity.
  Symbol b = SimpleMarkerSymbol(Qt::red, 10, SimpleMarkerSymbolStyle::Square);
  EXPECT_TRUE(a == b);
  Symbol copy = a;
  EXPECT_TRUE(a == copy);
  Symbol other = SimpleMarkerSymbol(Qt::blue, 10, SimpleMarkerSymbolStyle::Square);
  EXPECT_FALSE(a == other);
  // Both are null although one comes from a MarkerSymbol; handles without a core symbol compare
  // equal to each other and unequal to a bound one.
  Symbol null_a, null_b = MarkerSymbol();
  EXPECT_TRUE(null_a == null_b);
  EXPECT_FALSE(null_a == a);
}

TEST(Symbol_handle, a_fill_and_its_outline_share_one_core_line)
{
  SimpleFillSymbol fill(Qt::yellow, SimpleFillSymbolStyle::Solid);
  {
    // The inner scope ends the life of this handle before the fill is read, so the core line must
    // be kept alive by the fill.
    SimpleLineSymbol line(Qt::black, 1.0f);
    // The fill takes the core line itself and does not count as a second handle. That is why the
    // setColor that follows does not detach.
    fill.setOutline(line);
    // The only handle of the line: its change shows in the fill.
    line.setColor(QColor(0, 0, 255));
  }
  EXPECT_EQ(fill.outline().color(), QColor(0, 0, 255));
  EXPECT_EQ(core_symbol_of(fill.outline()), std::static_pointer_cast<mr::Fill_symbol>(core_symbol_of(fill))->outline());
  // The outline handle of the fill also changes it in place.
  LineSymbol outline = fill.outline();
  // This is the only handle on the core line at this point, so the width is written in place and
  // the next call of fill.outline() sees it.
  outline.setWidth(4.0f);
  EXPECT_EQ(fill.outline().width(), 4.0f);
  // A handle that is no line gives no outline.
  fill.setOutline(LineSymbol(Symbol(SimpleMarkerSymbol())));
  // The fill had an outline until now, so a null result shows that the unsuitable handle removed
  // it instead of being ignored.
  EXPECT_TRUE(fill.outline().isNull());
  EXPECT_TRUE(FillSymbol().outline().isNull());
}

TEST(Symbol_handle, wrapping_a_core_symbol_shares_it_and_skips_kinds_without_a_class)
{
  // The wrapper has to refer to this same object, not to a clone, so that changes through the
  // handle reach the core's own symbol.
  const auto core = mr::Simple_marker_symbol::create();
  const Symbol wrapped = create_symbol_from_core(core);
  EXPECT_EQ(wrapped.symbolType(), SymbolType::SimpleMarkerSymbol);
  EXPECT_EQ(core_symbol_of(wrapped), core);
  EXPECT_TRUE(create_symbol_from_core(nullptr).isNull());
  // These two kinds have a SymbolType value and a core code, but no handle to wrap them, so the
  // result is null instead of a handle of the base kind.
  EXPECT_TRUE(create_symbol_from_core(mr::Picture_fill_symbol::create()).isNull());
  EXPECT_TRUE(create_symbol_from_core(mr::Composite_symbol::create()).isNull());
}

TEST(Symbol_handle, colours_cross_as_red_green_blue_alpha_bytes)
{
  // The four channel values all differ, so any two swapped channels make a check fail.
  const auto core = color_to_core(QColor(10, 20, 30, 40));
  EXPECT_EQ(core.r, 10);
  EXPECT_EQ(core.g, 20);
  EXPECT_EQ(core.b, 30);
  EXPECT_EQ(core.a, 40);
  // The braces fill the core colour in the order red, green, blue, alpha.
  EXPECT_EQ(color_from_core({1, 2, 3, 4}), QColor(1, 2, 3, 4));
}

} // namespace
