// The text colours a label takes from a fill symbol: the first fill's solid
// colour and the last stroke's colour and width, in layer order, read from
// symbol documents.
#include "cim_rasterizer/json_import.h"
#include "cim_rasterizer/text_layer.h"

#include <gtest/gtest.h>

#include <string>

using namespace Wexo_ostrel::Cim_rasterizer;

TEST(Fill_colour, text_colours_taken_from_fill_symbols)
{
  const struct {
    const char* what;
    const char* document; // nullptr: no symbol at all
    Color_RGBA fill;
    Color_RGBA outline;
    double width;
    bool stroked;
  } rows[] = {
      {"no symbol", nullptr, {0, 0, 0, 255}, {}, 0.0, false},
      // Documents list layers top first; layer order runs the other way, so
      // the first fill in layer order is the document's last one, and the
      // stroke that wins (the last in layer order) is its first.
      {"first solid fill, last stroke",
       R"({"type":"CIMPolygonSymbol","symbolLayers":[)"
       R"({"type":"CIMSolidStroke","width":1,"color":[9,9,9,255]},)"
       R"({"type":"CIMFill","pattern":{"type":"CIMSolidPattern","color":[1,2,3,4]}},)"
       R"({"type":"CIMFill","pattern":{"type":"CIMSolidPattern","color":[5,6,7,8]}},)"
       R"({"type":"CIMSolidStroke","width":2.5,"color":[10,20,30,40]}]})",
       {5, 6, 7, 8},
       {9, 9, 9, 255},
       1.0,
       true},
      {"hatched fill",
       R"({"type":"CIMPolygonSymbol","symbolLayers":[{"type":"CIMFill","pattern":{"type":"CIMHatchPattern",)"
       R"("lineSymbol":{"type":"CIMLineSymbol","symbolLayers":[{"type":"CIMSolidStroke","width":0.5,"color":[0,0,0,255]}]},)"
       R"("rotation":45,"separation":5}}]})",
       {0, 0, 0, 255},
       {},
       0.0,
       false},
      {"no fill layer",
       R"({"type":"CIMLineSymbol","symbolLayers":[{"type":"CIMSolidStroke","width":3,"color":[4,5,6,7]}]})",
       {0, 0, 0, 0},
       {4, 5, 6, 7},
       3.0,
       true},
  };
  for (const auto& row : rows) {
    const auto symbol = row.document ? import_symbol_from_JSON(row.document) : nullptr;
    if (row.document) {
      ASSERT_TRUE(symbol) << row.what;
    }
    EXPECT_EQ(color_from_fill_symbol(symbol), row.fill) << row.what;
    Color_RGBA outline{1, 1, 1, 1};
    double width = -1.0;
    EXPECT_EQ(outline_info_from_fill_symbol(symbol, outline, width), row.stroked) << row.what;
    EXPECT_EQ(outline, row.outline) << row.what;
    EXPECT_EQ(width, row.width) << row.what;
  }
}
