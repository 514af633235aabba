// The simple marker, line and fill handles: defaults, the style values
// against the core's JSON names, sizes and outlines.
#include "qt_api/symbols/simple_symbols.h"

#include "qt_api/internal/symbol_impl.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

// Reads one text member of the symbol's JSON. A member that is absent or not a string gives an
// empty string, so a comparison with a style name fails plainly. Numbers cannot be read this way.
QString json_member(const Symbol& symbol, const char* name)
{
  return QJsonDocument::fromJson(symbol.toJson().toUtf8()).object().value(QLatin1String(name)).toString();
}

TEST(Simple_symbols, defaults_and_kinds_of_every_constructor)
{
  const SimpleLineSymbol line;
  EXPECT_EQ(line.style(), SimpleLineSymbolStyle::Solid);
  EXPECT_EQ(line.color(), QColor(0, 0, 0, 255));
  EXPECT_EQ(line.width(), 1.0f);
  EXPECT_EQ(SimpleFillSymbol().color(), QColor(0, 0, 0, 255));

  // Each handle is copied into a plain Symbol, which drops the derived class. The kind therefore
  // has to come from what the base handle holds.
  const Symbol kinds[] = {SimpleMarkerSymbol(),
                          SimpleMarkerSymbol(Qt::red, 4),
                          SimpleMarkerSymbol(Qt::red, 4, SimpleMarkerSymbolStyle::X, SimpleLineSymbol()),
                          SimpleLineSymbol(),
                          SimpleLineSymbol(Qt::red, 2.0f, SimpleLineSymbolStyle::Dot),
                          SimpleFillSymbol(),
                          SimpleFillSymbol(Qt::red, SimpleFillSymbolStyle::Cross),
                          SimpleFillSymbol(Qt::red, SimpleFillSymbolStyle::Cross, SimpleLineSymbol())};
  // Matches kinds by position, so a constructor added there needs its entry here at the same
  // index.
  const SymbolType expected[] = {SymbolType::SimpleMarkerSymbol, SymbolType::SimpleMarkerSymbol,
                                 SymbolType::SimpleMarkerSymbol, SymbolType::SimpleLineSymbol,
                                 SymbolType::SimpleLineSymbol,   SymbolType::SimpleFillSymbol,
                                 SymbolType::SimpleFillSymbol,   SymbolType::SimpleFillSymbol};
  // The length of kinds alone drives the loop. The index is printed because the elements are
  // otherwise hard to tell apart in a failure.
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    EXPECT_EQ(kinds[i].symbolType(), expected[i]) << i;
    EXPECT_FALSE(kinds[i].isNull()) << i;
  }
}

TEST(Simple_symbols, marker_sizes_are_whole_width_and_height)
{
  SimpleMarkerSymbol marker(Qt::red, 12, SimpleMarkerSymbolStyle::Square);
  EXPECT_EQ(marker.size(), 12);
  EXPECT_EQ(marker.width(), 12.0f);
  EXPECT_EQ(marker.height(), 12.0f);
  EXPECT_EQ(marker.style(), SimpleMarkerSymbolStyle::Square);
  // A width of 7.9 gives size 7 and not 8: size() cuts the fraction off and does not round. It
  // also shows that size() follows the width.
  marker.setWidth(7.9f);
  EXPECT_EQ(marker.size(), 7);
  // setSize replaces both measures, including the width of 7.9 set just before.
  marker.setSize(20);
  EXPECT_EQ(marker.width(), 20.0f);
  EXPECT_EQ(marker.height(), 20.0f);
}

TEST(Simple_symbols, style_values_match_the_json_names)
{
  // The index is the enum value: value 3, for instance, has to be written as wexoSMSSquare.
  // Reordering the enum without the table fails here.
  const char* marker_names[] = {"wexoSMSCircle", "wexoSMSCross", "wexoSMSDiamond",
                                "wexoSMSSquare", "wexoSMSX",     "wexoSMSTriangle"};
  // A new marker for each value, so no style is carried over from the pass before. The value then
  // goes out as a JSON name and back in as a number.
  for (int v = 0; v < 6; ++v) {
    SimpleMarkerSymbol marker;
    marker.setStyle(static_cast<SimpleMarkerSymbolStyle>(v));
    EXPECT_EQ(json_member(marker, "style"), marker_names[v]);
    EXPECT_EQ(int(SimpleMarkerSymbol(Symbol::symbolFromJson(marker.toJson())).style()), v);
  }
  const char* line_names[] = {"wexoSLSDash", "wexoSLSDashDot", "wexoSLSDashDotDot",
                              "wexoSLSDot",  "wexoSLSNull",    "wexoSLSSolid"};
  for (int v = 0; v < 6; ++v) {
    SimpleLineSymbol line;
    line.setStyle(static_cast<SimpleLineSymbolStyle>(v));
    EXPECT_EQ(json_member(line, "style"), line_names[v]);
    // The symbol read from JSON goes through the general LineSymbol handle before it becomes a
    // simple line again, and its style has to survive both steps.
    EXPECT_EQ(int(SimpleLineSymbol(LineSymbol(Symbol::symbolFromJson(line.toJson()))).style()), v);
  }
  // There are eight fill styles against six for markers and lines, so the loop limit differs.
  // Value 5 is Null and value 6 Solid, while for lines these are 4 and 5.
  const char* fill_names[] = {
      "wexoSFSBackwardDiagonal", "wexoSFSCross", "wexoSFSDiagonalCross", "wexoSFSForwardDiagonal",
      "wexoSFSHorizontal",       "wexoSFSNull",  "wexoSFSSolid",         "wexoSFSVertical"};
  for (int v = 0; v < 8; ++v) {
    SimpleFillSymbol fill;
    fill.setStyle(static_cast<SimpleFillSymbolStyle>(v));
    EXPECT_EQ(json_member(fill, "style"), fill_names[v]);
    EXPECT_EQ(int(SimpleFillSymbol(Symbol::symbolFromJson(fill.toJson())).style()), v);
  }
}

TEST(Simple_symbols, marker_outlines_are_shared_and_default_for_a_handle_without_core)
{
  // A marker handle over a plain null symbol answers a default line.
  const SimpleLineSymbol fallback = SimpleMarkerSymbol(Symbol()).outline();
  EXPECT_FALSE(fallback.isNull());
  EXPECT_EQ(fallback.style(), SimpleLineSymbolStyle::Solid);
  EXPECT_EQ(fallback.color(), QColor(0, 0, 0, 255));
  EXPECT_EQ(fallback.width(), 1.0f);

  SimpleMarkerSymbol marker(Qt::red, 10, SimpleMarkerSymbolStyle::Circle, SimpleLineSymbol(Qt::black, 2.0f));
  {
    // The outline handle is gone before the colour is read again. The green can come only from the
    // core line shared with the marker, not from the handle.
    SimpleLineSymbol outline = marker.outline();
    outline.setColor(QColor(0, 255, 0));
  }
  EXPECT_EQ(marker.outline().color(), QColor(0, 255, 0));
  // A line that is not a simple line leaves the marker without outline.
  marker.setOutline(SimpleLineSymbol(LineSymbol()));
  // This null outline differs from the default line above: that one answers for a marker without a
  // core symbol, this one for a real marker whose outline was taken away.
  EXPECT_TRUE(marker.outline().isNull());
}

TEST(Simple_symbols, getters_of_a_handle_of_another_kind_answer_fallbacks)
{
  // The braces keep this from being read as a function declaration. The handle's class does not
  // change the symbol: symbolType() still reports a line, and the marker getters answer a circle
  // and an invalid colour.
  const SimpleMarkerSymbol from_line{Symbol(SimpleLineSymbol())};
  EXPECT_EQ(from_line.symbolType(), SymbolType::SimpleLineSymbol);
  EXPECT_EQ(from_line.style(), SimpleMarkerSymbolStyle::Circle);
  EXPECT_FALSE(from_line.color().isValid());
  EXPECT_EQ(SimpleLineSymbol(LineSymbol()).style(), SimpleLineSymbolStyle::Solid);
  EXPECT_FALSE(SimpleLineSymbol(LineSymbol()).color().isValid());
  EXPECT_EQ(SimpleFillSymbol(FillSymbol()).style(), SimpleFillSymbolStyle::Solid);
  // The general fill handle answers opaque black, whereas the simple line handle over a plain
  // LineSymbol answers an invalid colour.
  EXPECT_EQ(FillSymbol().color(), QColor(0, 0, 0, 255));
}

} // namespace
