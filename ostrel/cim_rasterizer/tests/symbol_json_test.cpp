// The symbol JSON reader and writer over documents of every layer, marker
// and pattern kind (tests/data/symbol_documents.tsv): each is read, written
// and compared with its expected text, then read again from what was
// written and written once more unchanged. Beside the documents: what the
// reader refuses, how it leaves the parser, the identifiers it gives, the
// nesting limit, the forms of symbols of unset kind and the writer's
// omissions.
#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/group_layer.h"
#include "cim_rasterizer/json_export.h"
#include "cim_rasterizer/json_import.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/text_layer.h"

#include "common/json_exception.h"
#include "common/json_parser.h"

#include "property_set_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;

// The writer's return value is dropped, so a refusal shows up here only as an empty string.
// type_written depends on that when it tells a refused symbol from a written one.
std::string written(const std::shared_ptr<Symbol>& symbol)
{
  std::string out;
  export_symbol_to_JSON(symbol, out);
  return out;
}

// The message is copied into the returned string before the caught exception goes away. When
// nothing is raised, the fixed answer "nothing thrown" makes a comparison with an expected message
// fail readably. Exceptions not derived from std::exception pass through and fail the test.
template <class F>
std::string thrown_by(F&& f)
{
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "nothing thrown";
}

TEST(Symbol_JSON, documents_read_write_and_read_back)
{
  // The columns are a name for the trace, the document to read, the text expected from the first
  // write, and the text expected from the second. A lone "=" in the third column means the same as
  // the document, and in the fourth the same as the first expected text.
  const auto rows = cim_test::read_rows("symbol_documents.tsv");
  // Without this an empty table would pass, since the loop would have nothing to check.
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    // The row is indexed up to r[3] below, so a short row has to stop the test here.
    ASSERT_EQ(r.size(), 4u);
    SCOPED_TRACE(r[0]);
    const auto symbol = import_symbol_from_JSON(r[1]);
    ASSERT_NE(symbol, nullptr);
    const std::string text = written(symbol);
    const std::string& want = r[2] == "=" ? r[1] : r[2];
    EXPECT_EQ(text, want);
    // The second read starts from the text actually written, not from the expected one, so the
    // pair of reader and writer is tested on its own output even when the comparison above has
    // failed.
    const auto again = import_symbol_from_JSON(text);
    ASSERT_NE(again, nullptr);
    // A fourth column other than "=" is for documents whose first written form is not yet stable
    // and changes once more on the second pass.
    EXPECT_EQ(written(again), r[3] == "=" ? want : r[3]);
  }
}

// Builds a point symbol holding the given number of groups, one inside the other, with a text
// layer in the innermost. With depth 2 the closing part is "]}" three times, once for each group
// and once for the symbol; with depth 0 the text layer sits directly in the symbol.
std::string nested_groups(int depth)
{
  std::string text = "{\"type\":\"CIMPointSymbol\",\"symbolLayers\":[";
  for (int i = 0; i < depth; ++i)
    text += "{\"type\":\"CIMGroupLayer\",\"symbolLayers\":[";
  text += "{\"type\":\"CIMTextLayer\",\"text\":\"deep\"}";
  for (int i = 0; i < depth; ++i)
    text += "]}";
  return text + "]}";
}

// Nests whole symbols rather than layers: each step is a point symbol whose character marker holds
// the next symbol, and an empty polygon symbol ends the chain. A depth of d therefore gives d + 1
// symbols, which matters for the limits used below.
std::string nested_character_markers(int depth)
{
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += "{\"type\":\"CIMPointSymbol\",\"symbolLayers\":[{\"type\":\"CIMCharacterMarker\","
            "\"symbol\":";
  text += "{\"type\":\"CIMPolygonSymbol\",\"symbolLayers\":[]}";
  for (int i = 0; i < depth; ++i)
    text += "}]}";
  return text;
}

// Documents the reader gives nothing for, or raises on.
TEST(Symbol_JSON_reader, refusals_and_exceptions)
{
  // These four fragments are left open on purpose, and each case has to close what it continues.
  // After `fill`, for example, a colour is followed by "}}]}": the pattern, the layer, the layer
  // list and the symbol. A miscounted bracket would test malformed JSON instead of the member
  // named in the case.
  const std::string point = "{\"type\":\"CIMPointSymbol\",\"symbolLayers\":[";
  const std::string fill = "{\"type\":\"CIMPolygonSymbol\",\"symbolLayers\":[{\"type\":\"CIMFill\","
                           "\"pattern\":{\"type\":\"CIMSolidPattern\",\"color\":";
  const std::string stroke =
      "{\"type\":\"CIMLineSymbol\",\"symbolLayers\":[{\"type\":\"CIMSolidStroke\",";
  const std::string placed =
      "{\"type\":\"CIMLineSymbol\",\"symbolLayers\":[{\"type\":\"CIMPlacedPointSymbols\","
      "\"pointSymbols\":[{\"type\":\"CIMPointSymbol\",\"symbolLayers\":[{\"type\":"
      "\"CIMSimpleMarker\"}]}],\"pointSymbolPlacementEffect\":";
  // Two outcomes are kept apart in one table: documents that read to null quietly, and documents
  // whose exception text has to match exactly. A new row needs the right one of the two, because a
  // null result where a message is expected gives "nothing thrown".
  const struct {
    const char* name;
    std::string text;
    const char* thrown; // null: reads to null without raising
  } cases[] = {
      {"empty text", "", nullptr},
      {"unknown symbol type", "{\"type\":\"CIMMeshSymbol\"}", nullptr},
      {"layer list that is an object", "{\"type\":\"CIMPointSymbol\",\"symbolLayers\":{}}",
       nullptr},
      {"enable that is not a boolean", stroke + "\"enable\":1}]}", nullptr},
      {"width as text", stroke + "\"width\":\"1\"}]}", nullptr},
      {"width beyond 32 bits", stroke + "\"width\":3000000000}]}", nullptr},
      {"unknown layer type", point + "{\"type\":\"CIMWaterLayer\"},{\"type\":\"CIMSolidStroke\"}]}",
       nullptr},
      {"reference without its symbol", "{\"type\":\"CIMSymbolReference\",\"symbolName\":\"A\"}",
       nullptr},
      {"anchor that is an envelope",
       point + "{\"type\":\"CIMSimpleMarker\",\"anchorPoint\":{\"xmin\":0,\"ymin\":0,\"xmax\":1,"
               "\"ymax\":1}}]}",
       nullptr},
      {"frame that is a point",
       point + "{\"type\":\"CIMVectorMarker\",\"frame\":{\"x\":0,\"y\":0}}]}", nullptr},
      {"colour of three", fill + "[255,0,0]}}]}", nullptr},
      {"colour byte above 255", fill + "[256,0,0,0]}}]}", nullptr},
      {"negative colour byte", fill + "[-1,0,0,0]}}]}", nullptr},
      {"colour integer beyond 32 bits", fill + "4294967296}}]}", nullptr},
      {"colour as text", fill + "\"red\"}}]}", nullptr},
      {"unknown pattern",
       "{\"type\":\"CIMPolygonSymbol\",\"symbolLayers\":[{\"type\":\"CIMFill\",\"pattern\":{"
       "\"type\":\"CIMWavePattern\"}}]}",
       nullptr},
      {"placed points without symbols",
       "{\"type\":\"CIMLineSymbol\",\"symbolLayers\":[{\"type\":\"CIMPlacedPointSymbols\"}]}",
       nullptr},
      {"placed points, empty list",
       "{\"type\":\"CIMLineSymbol\",\"symbolLayers\":[{\"type\":\"CIMPlacedPointSymbols\","
       "\"pointSymbols\":[]}]}",
       nullptr},
      {"picture too large to decode",
       point + "{\"type\":\"CIMPictureMarker\",\"url\":\"data:image/"
               "png;base64,iVBORw0KGgoAAAANSUhEUgAAE4gAAAABCAYAAAAAAAAA\"}]}",
       nullptr},
      {"groups nested beyond the limit", nested_groups(max_symbol_depth + 1), nullptr},
      {"markers nested beyond the limit", nested_character_markers(max_symbol_depth), nullptr},
      // A placement of a kind the reader does not know, or none at all, would
      // read as a layer that places nothing and write back as a plain
      // marker layer: refused, as unknown layers and patterns are.
      {"placed points of an unknown placement", placed + "{\"type\":\"CIMPlacementSomewhere\"}}]}",
       nullptr},
      {"placed points, placement without a type", placed + "{\"placementTemplate\":[10]}}]}",
       nullptr},
      {"placed points, placement that is a number", placed + "7}]}", nullptr},
      {"marker pattern of an unknown placement",
       "{\"type\":\"CIMPolygonSymbol\",\"symbolLayers\":[{\"type\":\"CIMFill\",\"pattern\":{"
       "\"type\":\"CIMMarkerPattern\",\"symbol\":{\"type\":\"CIMPointSymbol\",\"symbolLayers\":[{"
       "\"type\":\"CIMSimpleMarker\"}]},\"markerPlacement\":{\"type\":\"CIMPlacementSomewhere\"}}}]"
       "}",
       nullptr},
      // Likewise a text placement of no known kind: the text would be placed
      // nowhere, and written back without it, at the feature's own place.
      {"text layer of an unknown placement",
       point +
           "{\"type\":\"CIMTextLayer\",\"text\":\"t\",\"textPlacement\":{\"type\":\"spiral\"}}]}",
       nullptr},
      {"marker of an unknown text placement",
       point + "{\"type\":\"CIMSimpleMarker\",\"textPlacement\":{\"type\":\"spiral\"}}]}", nullptr},
      {"group of an unknown text placement",
       point + "{\"type\":\"CIMGroupLayer\",\"symbolLayers\":[],\"textPlacement\":{\"method\":"
               "\"curved\"}}]}",
       nullptr},
      {"text symbol of an unknown placement",
       "{\"type\":\"CIMTextSymbol\",\"text\":\"x\",\"textPlacement\":{\"type\":\"spiral\"}}",
       nullptr},
      {"placed points holding no symbol",
       "{\"type\":\"CIMLineSymbol\",\"symbolLayers\":[{\"type\":\"CIMPlacedPointSymbols\","
       "\"pointSymbols\":[{\"type\":\"CIMHatchPattern\"}]}]}",
       "Invalid JSON. Invalid symbol"},
      {"stroke inside a group",
       point + "{\"type\":\"CIMGroupLayer\",\"symbolLayers\":[{\"type\":\"CIMSolidStroke\"}]}]}",
       "not a valid layer for a group layer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The message is compared as text because thrown_by returns a std::string. The branches need
    // no braces, since the gtest macros are written to stand as single statements in an if with an
    // else.
    if (c.thrown)
      EXPECT_EQ(thrown_by([&] { import_symbol_from_JSON(c.text); }), c.thrown);
    else
      EXPECT_EQ(import_symbol_from_JSON(c.text), nullptr);
  }
  // The same layer with a placement of a known kind reads.
  EXPECT_NE(import_symbol_from_JSON(placed +
                                    "{\"type\":\"CIMPointSymbolPlacementAlongLineSameSize\"}}]}"),
            nullptr);
  // and so do the text placements of a known kind.
  for (const std::string& layer :
       {point +
            "{\"type\":\"CIMTextLayer\",\"text\":\"t\",\"textPlacement\":{\"type\":\"line\"}}]}",
        point + "{\"type\":\"CIMSimpleMarker\",\"textPlacement\":{\"type\":\"point\"}}]}",
        point + "{\"type\":\"CIMGroupLayer\",\"symbolLayers\":[],\"textPlacement\":{\"type\":"
                "\"area\"}}]}",
        std::string("{\"type\":\"CIMTextSymbol\",\"text\":\"x\",\"textPlacement\":{\"type\":"
                    "\"line\"}}")})
    EXPECT_NE(import_symbol_from_JSON(layer), nullptr) << layer;
  // Nesting up to the limit still reads.
  EXPECT_NE(import_symbol_from_JSON(nested_groups(max_symbol_depth - 2)), nullptr);
  // This is the exact edge for markers. A depth of max_symbol_depth - 1 holds max_symbol_depth
  // symbols, counting the polygon at the centre, and reads; the refusal table uses the same helper
  // with one more and gets null.
  EXPECT_NE(import_symbol_from_JSON(nested_character_markers(max_symbol_depth - 1)), nullptr);

  // The parser's own exceptions pass through.
  EXPECT_THROW(import_symbol_from_JSON("{\"type\":\"CIMPointSymbol\",\"symbolLayers\":[{]}"),
               Common::JSON_exception);
  // The overload taking a parser wants an object under it. The text form of the reader gives null
  // for many wrong documents, but a parser that stands on an array is answered with an exception.
  Common::JSON_parser on_array("[{\"type\":\"CIMPointSymbol\"}]");
  EXPECT_EQ(thrown_by([&] { import_symbol_from_JSON(on_array); }),
            "Invalid JSON. Current token is not a start object");
  // A text placement that does not read is null, never an exception.
  EXPECT_EQ(import_text_placement_from_JSON("{\"type\":"), nullptr);
  EXPECT_EQ(import_text_placement_from_JSON(""), nullptr);
  // The type alone decides: "curved" is a method that reads with the type "line" below, yet it
  // does not rescue an unknown type.
  EXPECT_EQ(import_text_placement_from_JSON("{\"type\":\"spiral\",\"method\":\"curved\"}"),
            nullptr);
  const auto placement =
      import_text_placement_from_JSON("{\"type\":\"line\",\"method\":\"curved\"}");
  ASSERT_NE(placement, nullptr);
  // 201 is the kind that the drawable type test below expects to accept lines and areas but not
  // points.
  EXPECT_EQ(placement->get_type(), 201);
}

// A caller reading an array of symbols goes on from the next element
// whatever became of the one before.
TEST(Symbol_JSON_reader, leaves_the_parser_on_the_closing_brace)
{
  // Five elements, the first three unreadable for different reasons: an enable that is no boolean,
  // an unknown placement, and a layer list that is an object. Each has more members, arrays or
  // objects after the bad value, so a reader that gave up on the spot would leave the parser in
  // the middle of the element. The fourth is a reference with an unknown member after its symbol,
  // and the fifth is plain.
  Common::JSON_parser parser(
      "[{\"type\":\"CIMLineSymbol\",\"symbolLayers\":[{\"type\":\"CIMFilledStroke\",\"enable\":1,"
      "\"pattern\":{\"type\":\"CIMSolidPattern\",\"color\":[1,2,3,4]}}],\"effects\":[]},"
      "{\"type\":\"CIMLineSymbol\",\"symbolLayers\":[{\"type\":\"CIMPlacedPointSymbols\","
      "\"pointSymbolPlacementEffect\":{\"type\":\"CIMPlacementSomewhere\",\"a\":[1]},"
      "\"pointSymbols\":[{\"type\":\"CIMPointSymbol\",\"symbolLayers\":[]}]},"
      "{\"type\":\"CIMSolidStroke\"}],\"effects\":[]},"
      "{\"type\":\"CIMPointSymbol\",\"symbolLayers\":{\"a\":[1]},\"b\":2},"
      "{\"type\":\"CIMSymbolReference\",\"symbol\":{\"type\":\"CIMLineSymbol\",\"symbolLayers\":[]}"
      ",\"x\":{}},"
      "{\"type\":\"CIMPolygonSymbol\",\"symbolLayers\":[]}]");
  // The parser has to be moved onto the array's opening bracket first; each further step in the
  // loop then lands on the start of an element or on the end of the array.
  ASSERT_EQ(parser.next_token(), Common::JSON_iterator::start_array);
  std::vector<bool> read;
  while (parser.next_token() == Common::JSON_iterator::start_object) {
    read.push_back(import_symbol_from_JSON(parser) != nullptr);
    // Checked after failed reads as well as good ones. If the parser stood anywhere else, the next
    // step of the loop would land inside the same element and the results would no longer match
    // the elements, so the test stops.
    ASSERT_EQ(parser.current_token(), Common::JSON_iterator::end_object);
  }
  // The extra parentheses are needed because the preprocessor would otherwise split the macro's
  // arguments at the commas inside the braces.
  EXPECT_EQ(read, (std::vector<bool>{false, false, false, true, true}));
  // The loop ends on any token that is not an object start, so this shows that it ended because
  // the array did.
  EXPECT_EQ(parser.current_token(), Common::JSON_iterator::end_array);
}

TEST(Symbol_JSON_reader, layer_order_and_identifiers)
{
  // Four layers of different kinds, so that each position after reading can be told by its type.
  // The group has two layers of its own to show the order inside a group.
  const auto symbol = import_symbol_from_JSON(
      "{\"type\":\"CIMPointSymbol\",\"symbolLayers\":[{\"type\":\"CIMSolidStroke\",\"width\":1},"
      "{\"type\":\"CIMSimpleMarker\",\"size\":3},{\"type\":\"CIMTextLayer\",\"text\":\"t\"},"
      "{\"type\":\"CIMGroupLayer\",\"symbolLayers\":[{\"type\":\"CIMCharacterMarker\"},{\"type\":"
      "\"CIMTextLayer\"}]}]}");
  ASSERT_NE(symbol, nullptr);
  ASSERT_EQ(symbol->get_layer_count(), 4u);
  EXPECT_EQ(symbol->m_symbol_type, Symbol::symbol_point);
  // The first element is drawn last.
  const auto& group = static_cast<Group_layer&>(*symbol->get_layer(0));
  // The cast above is unchecked, so the type is asserted before any member of the group is used.
  ASSERT_EQ(group.get_symbol_layer_type(), Symbol_layer::symbol_layer_group);
  ASSERT_EQ(group.get_layer_count(), 2u);
  // Inside a group the order is not turned round: the character marker comes first in the document
  // and is also at index 0 here, while the outer symbol holds its last element at index 0.
  EXPECT_EQ(group.get_layer(0)->get_symbol_layer_type(), Symbol_layer::symbol_layer_marker);
  const auto& text = static_cast<Text_layer&>(*symbol->get_layer(1));
  // The number follows the place in the symbol, not in the document. The text layer is element 2
  // of 4 counting from 0, and becomes layer 4 - 1 - 2 = 1, hence "L1".
  EXPECT_EQ(text.m_identifier, "L1");
  const auto& marker = static_cast<Marker_layer&>(*symbol->get_layer(2));
  EXPECT_EQ(marker.m_identifier, "L2");
  // The marker has an identifier apart from its layer's, with the same number: element 1 becomes
  // layer 2, giving "L2" for the layer and "M2" for the marker.
  EXPECT_EQ(marker.m_marker->m_identifier, "M2");
  EXPECT_EQ(symbol->get_layer(3)->get_symbol_layer_type(), Symbol_layer::symbol_layer_stroke);

  // The single layer of a text symbol keeps an empty identifier; its
  // offsets read under either spelling.
  const struct {
    const char* text;
    double x_offset;
  } texts[] = {{"{\"type\":\"CIMTextSymbol\",\"text\":\"x\",\"height\":10,\"x_offset\":2}", 2},
               {"{\"type\":\"CIMTextSymbol\",\"text\":\"x\",\"xOffset\":3}", 3}};
  for (const auto& c : texts) {
    const auto s = import_symbol_from_JSON(c.text);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_symbol_type, Symbol::symbol_text);
    const auto& t = static_cast<Text_layer&>(*s->get_layer(0));
    EXPECT_EQ(t.m_identifier, "");
    EXPECT_EQ(t.m_x_offset, c.x_offset);
  }

  // A marker's anchor is read as given before percentages are turned into
  // fractions; markers read from JSON turn counter-clockwise.
  const auto anchored =
      import_symbol_from_JSON("{\"type\":\"CIMPointSymbol\",\"symbolLayers\":[{\"type\":"
                              "\"CIMSimpleMarker\",\"anchorPoint\":{\"x\":1,\"y\":2}}]}");
  ASSERT_NE(anchored, nullptr);
  // This reference points into the marker held by `anchored`, which has to stay alive for the
  // checks below.
  const auto& m = *static_cast<Marker_layer&>(*anchored->get_layer(0)).m_marker;
  EXPECT_EQ(m.m_anchor_point.x, 1);
  EXPECT_EQ(m.m_anchor_point.y, 2);
  EXPECT_FALSE(m.m_rotate_clockwise);
}

TEST(Symbol_JSON, enumeration_tables_of_the_symbol_members)
{
  // The place of a name in each list is the value it must map to, so reordering names here or in a
  // table changes what is expected. `unknown` is the value given for a name the table does not
  // hold: the first entry for all but the gradient style, which falls back to 3, its "Buffer".
  const struct {
    const Property_enum_def* table;
    std::vector<std::string> names;
    int unknown;
  } tables[] = {
      {s_caps, {"Butt", "Round", "Square", "HollowButt", "HollowFlat"}, 0},
      {s_joins, {"Miter", "Round", "Bevel"}, 0},
      {s_stroke_alignments, {"Left", "Light", "Center"}, 0},
      {s_line_style_3D, {"Tube", "Strip", "Wall"}, 0},
      {s_simple_marker_type, {"Circle", "Square"}, 0},
      {s_dominant_size_axis_3D, {"Z", "X", "Y"}, 0},
      {s_symbol_units, {"Points", "Relative"}, 0},
      {s_texture_filter, {"Draft", "Picture", "Text"}, 0},
      {s_tiled_pattern_wrap_mode, {"Repeat", "Clamp", "Flip"}, 0},
      {s_gradient_pattern_method, {"Linear", "Rectangular", "Circular", "Buffered"}, 0},
      {s_gradient_pattern_style, {"Linear", "Rectangle", "Circular", "Buffer"}, 3},
      {s_gradient_pattern_size_units, {"Points", "Relative"}, 0},
      {s_gradient_pattern_type, {"Discrete", "Continuous"}, 0},
      {s_gradient_pattern_algorithm, {"HSV", "CIE Lab", "LabLCh"}, 0},
      {s_text_case, {"Normal", "LowerCase", "Allcaps"}, 0},
      {s_text_direction, {"LTR", "RTL"}, 0},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.names.front());
    for (std::size_t i = 0; i < t.names.size(); ++i) {
      // Both directions are checked, since the reader needs the value of a name and the writer the
      // name of a value.
      EXPECT_EQ(enum_value_of(t.table, t.names[i]), static_cast<int>(i));
      EXPECT_EQ(enum_name_of(t.table, static_cast<int>(i)), t.names[i]);
    }
    EXPECT_EQ(enum_value_of(t.table, "NoSuchName"), t.unknown);
    // The entry after the last listed name must be the one with a null name that ends the table.
    // With the five caps this looks at index 5, so a name added to a table but not to this list
    // also fails here.
    EXPECT_EQ(t.table[t.names.size()].name, nullptr);
  }
}

// The kind is left as the constructor sets it, so the writer has to choose a form from the layers.
// Tests that need a fixed form set m_symbol_type on the result afterwards.
std::shared_ptr<Symbol> unset_symbol(std::initializer_list<std::shared_ptr<Symbol_layer>> layers)
{
  auto s = std::make_shared<Symbol>();
  for (const auto& l : layers)
    s->add_layer(l);
  return s;
}

// A new layer and pattern on each call, so a test can change its own without touching another's.
// Opaque red appears as [255,0,0,255] in the expected texts.
std::shared_ptr<Fill_layer> red_fill()
{
  return std::make_shared<Fill_layer>(std::make_shared<Solid_pattern>(Color_RGBA{255, 0, 0, 255}));
}

// The marker keeps its default members and has no placement; the omissions test reaches through
// m_marker to change its size.
std::shared_ptr<Marker_layer> dot()
{
  auto layer = std::make_shared<Marker_layer>();
  layer->m_marker = std::make_shared<Simple_marker>();
  return layer;
}

std::string type_written(const std::shared_ptr<Symbol>& s)
{
  const std::string text = written(s);
  if (text.empty())
    return "";
  auto parsed = import_symbol_from_JSON(text);
  // 8 is the length of the searched text, so `start` is the first character of the type name. The
  // outer symbol's type is written first and is thus the one found. For a line symbol the match is
  // at 1, the name starts at 9, its closing quote is at 22, and 13 characters are taken.
  const std::size_t start = text.find("\"type\":\"") + 8;
  return text.substr(start, text.find('"', start) - start);
}

TEST(Symbol_JSON_writer, symbols_of_unset_kind_take_the_form_they_can_draw)
{
  auto dashes = std::make_shared<Geometric_effect>();
  dashes->set_type(effect_dashes);
  auto dashed = unset_symbol({std::make_shared<Stroke_layer>()});
  // The effect belongs to the symbol and not to its layer; the form must still be that of a line.
  dashed->add_effect(dashes);
  // The expected forms agree with the drawable types tested further down. A marker without a
  // placement can draw on points, lines and areas, so beside a fill the symbol becomes a polygon.
  // A text without a placement draws only at points, where the plain fill cannot follow, so no
  // form suits both and nothing is written.
  const struct {
    const char* name;
    std::shared_ptr<Symbol> symbol;
    const char* form;
  } cases[] = {
      {"one fill", unset_symbol({red_fill()}), "CIMPolygonSymbol"},
      {"one stroke", unset_symbol({std::make_shared<Stroke_layer>()}), "CIMLineSymbol"},
      {"fill and marker", unset_symbol({red_fill(), dot()}), "CIMPolygonSymbol"},
      {"fill and text", unset_symbol({red_fill(), std::make_shared<Text_layer>()}), ""},
      {"one marker", unset_symbol({dot()}), "CIMPointSymbol"},
      {"one text", unset_symbol({std::make_shared<Text_layer>()}), "CIMTextSymbol"},
      {"dashed stroke", dashed, "CIMLineSymbol"},
      {"no layers", unset_symbol({}), "CIMPointSymbol"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(type_written(c.symbol), c.form);
  }
}

// A stroke without a pattern of its own is written with a solid pattern of
// its colour; members at their neutral values are left out, but a flag that
// reads as true when missing is written when false.
TEST(Symbol_JSON_writer, point_symbol_of_one_stroke_byte_for_byte)
{
  // The width of 0 is a neutral value and has no member in the expected text. The miter limit of
  // 10 and the centre alignment are not given here, so they come from the stroke's own defaults;
  // changing those defaults changes this text.
  auto stroke =
      std::make_shared<Stroke>(0, Color_RGBA{255, 0, 0, 255}, Cap_type::Round, Join_type::Miter);
  stroke->m_pattern_follows_stroke = false;
  auto layer = std::make_shared<Stroke_layer>();
  layer->m_stroke = stroke;
  auto symbol = unset_symbol({layer});
  // Set by hand, because a single stroke of unset kind would be written as a line symbol, as the
  // table above shows.
  symbol->m_symbol_type = Symbol::symbol_point;
  EXPECT_EQ(
      written(symbol),
      "{\"type\":\"CIMPointSymbol\",\"symbolLayers\":[{\"type\":\"CIMFilledStroke\",\"pattern\":"
      "{\"type\":\"CIMSolidPattern\",\"color\":[255,0,0,255]},\"capStyle\":\"Round\",\"joinStyle\":"
      "\"Miter\",\"miterLimit\":10,\"alignment\":\"Center\",\"lineStyle3D\":\"Tube\","
      "\"patternFollowsStroke\":false}]}");
}

TEST(Symbol_JSON_writer, omissions)
{
  // A reference without a name.
  auto reference = unset_symbol({red_fill()});
  // The reference flag only adds a wrapper. The inner symbol still has an unset kind, and its one
  // fill makes it a polygon symbol.
  reference->m_is_reference = true;
  EXPECT_EQ(
      written(reference),
      "{\"type\":\"CIMSymbolReference\",\"symbol\":{\"type\":\"CIMPolygonSymbol\",\"symbolLayers\":"
      "[{\"type\":\"CIMFill\",\"pattern\":{\"type\":\"CIMSolidPattern\",\"color\":[255,0,0,255]}}]}"
      "}");

  // A texture has no JSON form; an effect kind without a row is left out
  // with its comma.
  auto textured = std::make_shared<Fill_layer>(std::make_shared<Texture_pattern>());
  // Kind 17 is the one without a name to write. It stands between 19 and 25, which are written as
  // move and rotate, so a comma left over on either side of it would show in the compared text.
  for (Property_set_type type : {19, 17, 25}) {
    auto e = std::make_shared<Geometric_effect>();
    e->set_type(type);
    textured->add_effect(e);
  }
  auto polygon = unset_symbol({textured});
  // With the kind set, the form does not depend on what these effects would let the fill draw.
  polygon->m_symbol_type = Symbol::symbol_polygon;
  EXPECT_EQ(written(polygon),
            "{\"type\":\"CIMPolygonSymbol\",\"symbolLayers\":[{\"type\":\"CIMFill\",\"effects\":"
            "[{\"type\":\"CIMGeometricEffectMove\"},{\"type\":\"CIMGeometricEffectRotate\"}]}]}");

  // A text symbol without its text layer writes nothing rather than throw.
  auto text = std::make_shared<Symbol>();
  text->m_symbol_type = Symbol::symbol_text;
  // The string starts out filled so that the check below can show a refusal leaves the caller's
  // text untouched, not cleared or half written.
  std::string out = "kept";
  EXPECT_FALSE(export_symbol_to_JSON(text, out));
  EXPECT_EQ(out, "kept");

  // Numbers JSON cannot hold are left out.
  auto stroke = std::make_shared<Stroke_layer>();
  stroke->m_stroke = std::make_shared<Stroke>();
  stroke->m_stroke->m_width = std::numeric_limits<double>::quiet_NaN();
  stroke->m_stroke->m_miter_limit = std::numeric_limits<double>::infinity();
  auto marker = dot();
  marker->m_marker->m_size = std::numeric_limits<double>::quiet_NaN();
  auto line = unset_symbol({stroke, marker});
  line->m_symbol_type = Symbol::symbol_line;
  const std::string text_of_line = written(line);
  // The colon ties each search to a member's value, so a name that contains these letters does not
  // count. The signed forms are listed because a NaN can be printed with a minus sign.
  for (const char* bare : {":nan", ":-nan", ":inf", ":-inf"})
    EXPECT_EQ(text_of_line.find(bare), std::string::npos) << text_of_line;
  // The whole member has to go, name included; a name left without a value would make the text
  // unreadable.
  EXPECT_EQ(text_of_line.find("\"size\""), std::string::npos);
  EXPECT_EQ(text_of_line.find("\"width\""), std::string::npos);
  EXPECT_NE(import_symbol_from_JSON(text_of_line), nullptr);

  // A quotation mark in a text is escaped and reads back unchanged.
  auto quoted = std::make_shared<Text_layer>();
  // In memory this holds quotation marks, one backslash, a slash and a line break. Alone in a
  // symbol of unset kind, the text layer is written as a text symbol and comes back as layer 0.
  quoted->m_text = "say \"hi\" \\ </b>\n";
  const auto back = import_symbol_from_JSON(written(unset_symbol({quoted})));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(static_cast<Text_layer&>(*back->get_layer(0)).m_text, quoted->m_text);
}

TEST(Symbol_JSON_writer, drawable_types_of_placements_and_layers)
{
  constexpr auto point = Geometry::Geometry::enum_point;
  constexpr auto line = Geometry::Geometry::enum_polyline;
  constexpr auto area = Geometry::Geometry::enum_polygon;
  // -2 is not a kind here but stands for having no placement at all, which is passed as a null
  // pointer: a marker then draws on everything, a text only at points. Kinds 111 and 203 accept
  // nothing. The three flags share their names with the geometry constants above, so `c.point` is
  // the expected answer and `point` the geometry asked about.
  const struct {
    Property_set_type type;
    bool point, line, area;
  } markers[] = {{-2, true, true, true},    {101, false, true, false}, {102, false, true, false},
                 {103, false, false, true}, {107, false, false, true}, {109, false, false, true},
                 {105, true, false, false}, {100, false, true, true},  {104, false, true, true},
                 {110, false, true, true},  {111, false, false, false}},
    texts[] = {{-2, true, false, false},
               {200, true, true, true},
               {201, false, true, true},
               {202, false, false, true},
               {203, false, false, false}};
  for (const auto& c : markers) {
    SCOPED_TRACE(c.type);
    Marker_placement placement;
    placement.set_type(c.type);
    const Marker_placement* p = c.type == -2 ? nullptr : &placement;
    EXPECT_EQ(can_render_type(p, point), c.point);
    EXPECT_EQ(can_render_type(p, line), c.line);
    EXPECT_EQ(can_render_type(p, area), c.area);
  }
  for (const auto& c : texts) {
    SCOPED_TRACE(c.type);
    Text_placement placement;
    placement.set_type(c.type);
    const Text_placement* p = c.type == -2 ? nullptr : &placement;
    EXPECT_EQ(can_render_type(p, point), c.point);
    EXPECT_EQ(can_render_type(p, line), c.line);
    EXPECT_EQ(can_render_type(p, area), c.area);
  }
  // What each effect kind gives for a point, a line and an area (0: refused).
  const struct {
    Property_set_type type;
    int point, line, area;
  } effects[] = {{10, 0, line, area}, {20, 0, line, area},     {31, 0, line, area},
                 {11, 0, line, 0},    {24, 0, line, 0},        {12, 0, 0, area},
                 {15, 0, 0, area},    {14, 0, line, line},     {29, 0, line, line},
                 {16, 0, area, area}, {19, point, line, area}, {25, point, line, area},
                 {22, line, 0, 0},    {23, area, 0, 0},        {30, 0, area, 0},
                 {17, 0, 0, 0},       {21, 0, 0, 0},           {-1, 0, 0, 0}};
  // The function gives the type that comes out of the effect, not a yes or no. The row {22, line,
  // 0, 0} says that a point turns into a line while lines and areas are refused; {19, point, line,
  // area} passes each type on unchanged.
  for (const auto& c : effects) {
    SCOPED_TRACE(c.type);
    Geometric_effect e;
    e.set_type(c.type);
    EXPECT_EQ(can_render_type(e, point), c.point);
    EXPECT_EQ(can_render_type(e, line), c.line);
    EXPECT_EQ(can_render_type(e, area), c.area);
  }
  // Effects change the type a layer sees: a tapered polygon makes areas
  // of lines, so a fill can draw a line.
  Fill_layer fill;
  EXPECT_FALSE(can_render_type(fill, line));
  auto taper = std::make_shared<Geometric_effect>();
  taper->set_type(effect_tapered_polygon);
  fill.add_effect(taper);
  EXPECT_TRUE(can_render_type(fill, line));
  // The effect is applied before the fill sees anything. A line turns into an area, which a fill
  // can draw, but the taper takes no area, so the polygon the fill could draw without it is now
  // refused.
  EXPECT_FALSE(can_render_type(fill, area));
  EXPECT_TRUE(can_render_type(Group_layer(), point));
  EXPECT_FALSE(can_render_type(Group_layer(), line));
}

// Documents from services are untrusted: every prefix of each fixture and
// a run of byte mutations either read, raise, or give null, and whatever
// reads writes a text that reads again.
TEST(Symbol_JSON_reader, truncated_and_mutated_documents)
{
  const auto rows = cim_test::read_rows("symbol_documents.tsv");
  // A fixed seed makes the edits repeat from run to run, so a failure can be seen again. The state
  // carries on from one row to the next, so a fixture added in the middle changes the edits of all
  // rows after it.
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // The low byte is dropped because the low bits of such a generator repeat after very few
    // steps, and the small remainders taken below would otherwise follow a short pattern. The
    // unsigned product simply wraps at 32 bits.
    return seed >> 8;
  };
  const char alphabet[] = "{}[]:,\"0-9.eE ntfa\\x";
  // Only the first read may raise. Writing and reading again happen outside the try block, so an
  // exception there fails the test. The writer may still decline a symbol that was read, and then
  // there is nothing more to check.
  const auto attempt = [](const std::string& text) {
    std::shared_ptr<Symbol> symbol;
    try {
      symbol = import_symbol_from_JSON(text);
    } catch (const std::exception&) {
      return;
    }
    if (!symbol)
      return;
    std::string out;
    if (export_symbol_to_JSON(symbol, out)) {
      EXPECT_NE(import_symbol_from_JSON(out), nullptr) << out;
    }
  };
  for (const auto& r : rows) {
    const std::string& doc = r[1];
    // Lengths go 0, 3, 6 and so on, always short of the whole document, starting with the empty
    // text.
    for (std::size_t n = 0; n < doc.size(); n += 3)
      attempt(doc.substr(0, n));
    for (int i = 0; i < 200; ++i) {
      std::string text = doc;
      // Each copy gets one to three edits, the number being drawn once before the loop. An edit
      // takes a remainder by the text's length, so the text must not be empty when an edit begins.
      for (int k = 0, edits = 1 + int(next() % 3); k < edits; ++k) {
        const std::size_t at = next() % text.size();
        switch (next() % 3) {
        case 0:
          // The subtraction leaves out the null that ends the array, so the characters put in are
          // brackets, separators, digits and the like, which are apt to change the structure of
          // the document.
          text[at] = alphabet[next() % (sizeof alphabet - 1)];
          break;
        case 1:
          // Takes out 1 to 8 characters; near the end erase stops at the last one, and `at` is
          // always inside the text.
          text.erase(at, 1 + next() % 8);
          break;
        default:
          // Copies 1 to 16 characters from elsewhere in the same text. The piece is a string of
          // its own before it goes in, so overlapping places do no harm.
          text.insert(at, text.substr(next() % text.size(), 1 + next() % 16));
        }
        // An erase can remove everything that is left, and the next edit would then divide by a
        // length of zero.
        if (text.empty())
          text = "{";
      }
      attempt(text);
    }
  }
}

} // namespace
