// Reading and writing the services' symbol JSON: the dispatch on "type",
// the member order and number texts of the writers, colours, nested
// outlines, and what a failed read leaves behind.
#include "map_renderer/graphics_pipeline/symbol_json.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "common/exception.h"
#include "common/json_parser.h"
#include "test_data_dir.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace common = Wexo_ostrel::Common;
using Color = Wexo_ostrel::Cim_rasterizer::Color_RGBA;

// Drives the symbol reader and writer from JSON texts, in literals or data files, and compares the
// resulting members, written text or exception messages. Most cases go through read_as, which lets
// the "type" member pick the class; others call from_JSON on a symbol that already exists, to see
// what a read changes or leaves alone. The expected values also pin down the defaults of members
// the text omits, and where the parser stands afterwards.
void expect_color(const Color& c, int r, int g, int b, int a)
{
  EXPECT_EQ(c.r, r);
  EXPECT_EQ(c.g, g);
  EXPECT_EQ(c.b, b);
  EXPECT_EQ(c.a, a);
}

// A file that cannot be opened gives an empty string rather than an error, so the caller notices
// it only through its own checks on the symbol or the line count.
std::string fixture(const std::string& name)
{
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/symbols/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Null when no symbol was created and also when the symbol is of another class than T, so one
// ASSERT_TRUE on the result covers both.
template <class T>
std::shared_ptr<T> read_as(const std::string& text)
{
  return std::dynamic_pointer_cast<T>(mr::Symbol_2D::create_from_JSON(text));
}

TEST(Symbol_json_dispatch, TypeNamesPickTheKind)
{
  // The type name is matched with its case, so "WEXOSMS" gives no symbol, and it is looked for
  // among the outer object's own members: the "type" inside "outline" does not count. Its position
  // does not matter, as the fill with its colour first shows.
  struct Case {
    const char* text;
    int kind; // -1: no symbol
  } cases[] = {
      {R"({"type":"wexoSLS","color":[0,0,255,255],"width":2})", 513},
      {R"({"type":"wexoSMS"})", 258},
      {R"({"color":[1,2,3,4],"type":"wexoSFS"})", 1025},
      {R"({"type":"WEXOSMS"})", -1},
      {R"({"color":[1,2,3,4]})", -1},
      {R"({"type":null})", -1},
      {R"({"type":7})", -1},
      {R"({"type":"somethingElse"})", -1},
      {R"({"outline":{"type":"wexoSLS"}})", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto symbol = mr::Symbol_2D::create_from_JSON(c.text);
    EXPECT_EQ(symbol ? symbol->kind() : -1, c.kind);
  }
}

TEST(Symbol_json_dispatch, LayeredTagInAnyCaseNamesTheLayeredKind)
{
  for (const char* name : {"wexoMultiPartCIMSymbol", "myCIMthing", "CIMPointSymbol", "cimsymbol"}) {
    // Starts afresh for each name, so a result left by the previous name cannot satisfy the check.
    mr::Symbol_type type{};
    EXPECT_TRUE(mr::symbol_type_from_name(name, type)) << name;
    EXPECT_EQ(type, mr::Symbol_type::CIM) << name;
  }
  mr::Symbol_type type{};
  // Containing the three letters is not enough: the bare tag "Cim" is refused, although
  // "cimsymbol" and "myCIMthing" are accepted.
  EXPECT_FALSE(mr::symbol_type_from_name("Cim", type));
}

TEST(Symbol_json_dispatch, NotAnObjectLeavesTheParserOnItsStart)
{
  common::JSON_parser array(R"([{"type":"wexoSMS"}])");
  EXPECT_FALSE(mr::Symbol_2D::create(array));
  EXPECT_EQ(array.current_token(), common::JSON_iterator::start_array);

  // The search for the type has to pass the colour before it meets the unknown name. The parser
  // must then be back on the opening brace, so that a caller can still read the object from its
  // first member.
  common::JSON_parser unknown(R"({"color":[1,2,3,4],"type":"wexoXYZ"})");
  EXPECT_FALSE(mr::Symbol_2D::create(unknown));
  EXPECT_EQ(unknown.current_token(), common::JSON_iterator::start_object);
  EXPECT_EQ(unknown.next_token(), common::JSON_iterator::field_name);
  EXPECT_EQ(unknown.current_string(), "color");
}

TEST(Symbol_json_dispatch, TypeAfterOtherMembersStillReadsThem)
{
  // A reader that merely went on from where the type was found would miss this colour and leave
  // the default.
  const auto fill = read_as<mr::Simple_fill_symbol>(R"({"color":[10,20,30,40],"type":"wexoSFS"})");
  ASSERT_TRUE(fill);
  expect_color(fill->color(), 10, 20, 30, 40);
}

TEST(Symbol_json_readers, RefuseWhatIsNotAnObject)
{
  // An array, and a parser already standing on a member's plain value.
  common::JSON_parser array("[{}]");
  common::JSON_parser value(R"({"symbol":7})");
  // Three steps lead over the opening brace and the name "symbol" to the 7. The array parser is
  // handed over without any step, so from_JSON has to fetch its first token itself.
  value.next_token();
  value.next_token();
  value.next_token();
  for (auto* parser : {&array, &value}) {
    auto line = mr::Simple_line_symbol::create();
    try {
      line->from_JSON(*parser);
      // Reached only if from_JSON accepted the input; the refusal must come as an exception, not
      // as a silent return.
      ADD_FAILURE();
    } catch (const common::Invalid_argument_exception& e) {
      EXPECT_STREQ(e.message(), "Invalid JSON. Current token is not a start object");
    }
  }
}

TEST(Symbol_json_readers, ColourArraysAreReadWhole)
{
  // The member after the colour must be read whatever the colour held.
  struct Case {
    // Four leading integers make a colour and a fifth is ignored. Components keep their low eight
    // bits, so 300 becomes 300 - 256 = 44. Too few numbers, a string or a fraction such as 1.5
    // give the line's fallback, opaque black.
    const char* color;
    int r, g, b, a;
  } cases[] = {
      {"[0,0,0,300]", 0, 0, 0, 44},  {"[1,2,3,4,5]", 1, 2, 3, 4},
      {"[]", 0, 0, 0, 255},          {"[\"a\",1,2,3]", 0, 0, 0, 255},
      {"[1,2]", 0, 0, 0, 255},       {"[1,2,[3,4],{\"width\":9}]", 0, 0, 0, 255},
      {"[1.5,2,3,4]", 0, 0, 0, 255}, {"\"red\"", 0, 0, 0, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.color);
    const auto line = read_as<mr::Simple_line_symbol>(std::string(R"({"type":"wexoSLS","color":)") +
                                                      c.color + R"(,"width":4})");
    ASSERT_TRUE(line);
    expect_color(line->color(), c.r, c.g, c.b, c.a);
    // The width follows the colour, so 4 shows that the reader left the colour at its proper end.
    // With the nested {"width":9} it also shows that a member inside the colour is not mistaken
    // for the line's own.
    EXPECT_FLOAT_EQ(line->width_points(), 4.0f);
  }
  // A marker's fallback colour is white.
  const auto marker =
      read_as<mr::Simple_marker_symbol>(R"({"type":"wexoSMS","color":[],"size":5})");
  ASSERT_TRUE(marker);
  expect_color(marker->color(), 255, 255, 255, 255);
  EXPECT_FLOAT_EQ(marker->width(), 5.0f);
}

TEST(Symbol_json_simple_marker, ExampleRoundTripsInTheServicesOrder)
{
  const auto marker = read_as<mr::Simple_marker_symbol>(fixture("simple_marker_square.json"));
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->style(), mr::Simple_marker_symbol::Style::square);
  expect_color(marker->color(), 0, 255, 0, 128);
  // The JSON has one "size" for both dimensions, so width and height must come out equal.
  EXPECT_FLOAT_EQ(marker->width(), 12);
  EXPECT_FLOAT_EQ(marker->height(), 12);
  EXPECT_DOUBLE_EQ(marker->angle(), 45);
  EXPECT_FALSE(marker->outline());
  EXPECT_EQ(marker->to_JSON(), R"({"type":"wexoSMS","style":"wexoSMSSquare","color":[0,255,0,128],)"
                               R"("size":12,"angle":45,"xoffset":0,"yoffset":0})");
}

TEST(Symbol_json_simple_marker, MembersAndDefaults)
{
  const auto plain = read_as<mr::Simple_marker_symbol>(R"({"type":"wexoSMS"})");
  ASSERT_TRUE(plain);
  // These are the defaults when only the type is given: red, size 8, circle. An empty colour array
  // is a different case and gives white.
  expect_color(plain->color(), 255, 0, 0, 255);
  EXPECT_FLOAT_EQ(plain->width(), 8);
  EXPECT_EQ(plain->style(), mr::Simple_marker_symbol::Style::circle);

  // Covers several lenient paths at once: a null offset reads as 0, an unknown member is skipped
  // with its nested content, and a marker's outline needs no "type" of its own.
  const auto marker = read_as<mr::Simple_marker_symbol>(
      R"({"type":"wexoSMS","size":12.345,"xoffset":-2,"yoffset":null,"angleAlignment":"map",)"
      R"("outline":{"color":[0,0,0,255],"width":2},"unknown":{"a":[1,2]}})");
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->alignment(), mr::Marker_symbol::Marker_angle_alignment::map);
  ASSERT_TRUE(marker->outline());
  EXPECT_FLOAT_EQ(marker->outline()->width_points(), 2);
  EXPECT_EQ(marker->outline()->style(), mr::Simple_line_symbol::Style::solid);
  // Numbers are written with three significant digits, so 12.345 comes back as 12.3.
  EXPECT_NE(marker->to_JSON().find(R"("size":12.3,)"), std::string::npos);
  EXPECT_NE(marker->to_JSON().find(R"("xoffset":-2,"yoffset":0,"outline":{"type":"wexoSLS")"),
            std::string::npos);

  const auto screen =
      read_as<mr::Simple_marker_symbol>(R"({"type":"wexoSMS","angleAlignment":"MAP"})");
  // The alignment name is matched with its case. Unlike an unknown style, an unknown alignment
  // does not throw; the marker ends up aligned to the screen.
  EXPECT_EQ(screen->alignment(), mr::Marker_symbol::Marker_angle_alignment::screen);
  // An outline without a colour keeps the line's own red.
  const auto red = read_as<mr::Simple_marker_symbol>(R"({"type":"wexoSMS","outline":{"width":1}})");
  expect_color(red->outline()->color(), 255, 0, 0, 255);
}

TEST(Symbol_json_simple_marker, UnknownStyleThrowsAndLeavesTheSymbolAlone)
{
  auto marker = mr::Simple_marker_symbol::create();
  try {
    // The bad style stands last, after a valid size and colour have been passed. The reader must
    // therefore hold its values back until the whole object is accepted, or the marker would end
    // up with size 20.
    marker->from_JSON(std::string(R"({"size":20,"color":[1,1,1,1],"style":"wexoSMSStar"})"));
    ADD_FAILURE();
  } catch (const common::Invalid_argument_exception& e) {
    EXPECT_STREQ(e.message(), "Invalid JSON. simpleMarkerSymbol type unknown");
  }
  EXPECT_FLOAT_EQ(marker->width(), 8);
  expect_color(marker->color(), 255, 0, 0, 255);
}

TEST(Symbol_json_simple_line, ExampleRoundTripsAndStylesAreExact)
{
  const std::string text =
      R"({"type":"wexoSLS","style":"wexoSLSDashDot","color":[0,0,255,255],"width":2})";
  const auto line = read_as<mr::Simple_line_symbol>(text);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->style(), mr::Simple_line_symbol::Style::dash_dot);
  EXPECT_TRUE(line->is_scale_dependent());
  EXPECT_EQ(line->to_JSON(), text);

  // The names stand in the order of the enum's values, so the index doubles as the expected style.
  // Index 4 is the null style, the one that reads as not scale dependent.
  const char* names[] = {"wexoSLSDash", "wexoSLSDashDot", "wexoSLSDashDotDot",
                         "wexoSLSDot",  "wexoSLSNull",    "wexoSLSSolid"};
  for (int i = 0; i < 6; ++i) {
    const auto styled = read_as<mr::Simple_line_symbol>(
        std::string(R"({"type":"wexoSLS","style":")") + names[i] + "\"}");
    ASSERT_TRUE(styled) << names[i];
    EXPECT_EQ(static_cast<int>(styled->style()), i) << names[i];
    EXPECT_EQ(styled->is_scale_dependent(), i != 4) << names[i];
  }
  // A wrong style name throws, where a wrong type name would merely give no symbol.
  EXPECT_THROW(read_as<mr::Simple_line_symbol>(R"({"type":"wexoSLS","style":"wexoslsdash"})"),
               common::Invalid_argument_exception);
}

TEST(Symbol_json_simple_line, WidthsWithThreeDigits)
{
  struct Case {
    float width;
    const char* text;
  } cases[] = {{0.25f, "0.25"}, {1.23456f, "1.23"}, {1234.5f, "1.23e+03"}, {3.0f, "3"}};
  for (const auto& c : cases) {
    const auto line = mr::Simple_line_symbol::create({0, 0, 0, 255}, c.width,
                                                     mr::Simple_line_symbol::Style::solid);
    // The closing brace in the searched text matters: without it "1.23" would also match a longer
    // number such as 1.23456. It also fixes the width as the last member.
    EXPECT_NE(line->to_JSON().find(std::string("\"width\":") + c.text + "}"), std::string::npos)
        << c.text;
  }
}

TEST(Symbol_json_simple_fill, ExampleRoundTripsWithItsOutline)
{
  const std::string text = fixture("simple_fill_hatched.json");
  const auto fill = read_as<mr::Simple_fill_symbol>(text);
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->style(), mr::Simple_fill_symbol::Style::forward_diagonal);
  expect_color(fill->color(), 255, 0, 0, 255);
  const auto outline = std::dynamic_pointer_cast<mr::Simple_line_symbol>(fill->outline());
  ASSERT_TRUE(outline);
  expect_color(outline->color(), 0, 0, 0, 255);
  EXPECT_EQ(
      fill->to_JSON(),
      R"({"type":"wexoSFS","style":"wexoSFSForwardDiagonal","color":[255,0,0,255],)"
      R"("outline":{"type":"wexoSLS","style":"wexoSLSSolid","color":[0,0,0,255],"width":1}})");
}

TEST(Symbol_json_simple_fill, OutlinesMustBeLines)
{
  // Stricter than a marker's outline: the first text has no "type" and is refused here, though a
  // marker would accept it. The others name symbols that are not lines.
  for (const char* outline : {R"({"color":[0,0,0,255],"width":1})", R"({"type":"wexoSMS"})",
                              R"({"type":"wexoSFS"})", R"({"type":"wexoPMS"})"}) {
    auto fill = mr::Simple_fill_symbol::create();
    try {
      fill->from_JSON(std::string(R"({"type":"wexoSFS","color":[1,2,3,4],"outline":)") + outline +
                      "}");
      ADD_FAILURE() << outline;
    } catch (const common::Invalid_argument_exception& e) {
      EXPECT_STREQ(e.message(), "Invalid JSON. simapleFillSymbol failed to create outline symbol")
          << outline;
    }
    // Nothing read before the failure was kept.
    expect_color(fill->color(), 0, 0, 0, 0);
    EXPECT_FALSE(fill->outline());
  }
  const auto red =
      read_as<mr::Simple_fill_symbol>(R"({"type":"wexoSFS","outline":{"type":"wexoSLS"}})");
  ASSERT_TRUE(red && red->outline());
  // An outline that gives nothing but its type takes the line's own defaults, red and one point
  // wide.
  expect_color(red->outline()->color(), 255, 0, 0, 255);
  EXPECT_FLOAT_EQ(red->outline()->width_points(), 1);
}

TEST(Symbol_json_simple_fill, ServiceSymbolsOfEveryStyleRoundTrip)
{
  // Real-shaped symbols as the services hand them out, one per line, and
  // the text written back for each.
  std::istringstream in(fixture("simple_fill_styles.jsonl"));
  std::istringstream expected(fixture("simple_fill_styles.expected.jsonl"));
  std::string line, want;
  int count = 0;
  // The loop ends with the shorter of the two files, so a lost line or an unreadable file would
  // pass unnoticed without the count check below.
  while (std::getline(in, line) && std::getline(expected, want)) {
    const auto fill = read_as<mr::Simple_fill_symbol>(line);
    ASSERT_TRUE(fill) << line;
    EXPECT_EQ(fill->to_JSON(), want);
    ++count;
  }
  EXPECT_EQ(count, 8);
}

// Numbers JSON cannot spell: NaN members are left out, infinities are
// written as null, and the rest of the text is unchanged around them.
TEST(Symbol_json_writers, NonFiniteNumbers)
{
  const double inf = std::numeric_limits<double>::infinity();
  auto marker = mr::Simple_marker_symbol::create();
  // In the expected text the angle is missing altogether, while the size and the x offset are
  // present as null; the sign of the infinity is lost. The finite y offset next to them keeps its
  // value.
  marker->set_angle(std::numeric_limits<double>::quiet_NaN());
  marker->set_width(static_cast<float>(inf));
  marker->set_offset(-static_cast<float>(inf), 2.5f);
  EXPECT_EQ(marker->to_JSON(), R"({"type":"wexoSMS","style":"wexoSMSCircle","color":[255,0,0,255],)"
                               R"("size":null,"xoffset":null,"yoffset":2.5})");
  const auto line =
      mr::Simple_line_symbol::create({1, 20, 255, 0}, 2, mr::Simple_line_symbol::Style::dot);
  marker->set_outline(line);
  EXPECT_NE(
      marker->to_JSON().find(R"("yoffset":2.5,"outline":{"type":"wexoSLS","style":"wexoSLSDot",)"
                             R"("color":[1,20,255,0],"width":2}})"),
      std::string::npos)
      << marker->to_JSON();
}

// A stream gives its names only until the next token: reading from one
// must give the same symbols as reading the text in memory.
TEST(Symbol_json_readers, StreamsReadAsTextDoes)
{
  for (const std::string& text :
       {std::string(
            R"({"style":"wexoSMSX","type":"wexoSMS","color":[1,2,3,4],"size":12,"angle":45,)"
            R"("outline":{"type":"wexoSLS","style":"wexoSLSDash","width":3}})"),
        fixture("simple_fill_hatched.json"),
        std::string(
            R"({"type":"wexoSLS","st\u0079le":"wexoSLSDot","color":[9,8,7,6],"width":4})")}) {
    common::JSON_parser from_text(text);
    common::JSON_parser from_stream(std::make_shared<std::istringstream>(text));
    const auto a = mr::Symbol_2D::create(from_text);
    const auto b = mr::Symbol_2D::create(from_stream);
    ASSERT_TRUE(a && b) << text;
    EXPECT_EQ(a->to_JSON(), b->to_JSON());
    // After a successful read the parser stands on the symbol's closing brace and not beyond it,
    // in contrast to an unknown type, which puts it back on the opening one.
    EXPECT_EQ(from_text.current_token(), common::JSON_parser::end_object);
    EXPECT_EQ(from_stream.current_token(), common::JSON_parser::end_object);
  }
  // Comparing the two results above would not notice if both readers overlooked the escaped name,
  // so the style itself is checked here.
  const auto escaped =
      read_as<mr::Simple_line_symbol>(R"({"type":"wexoSLS","st\u0079le":"wexoSLSDot"})");
  ASSERT_TRUE(escaped);
  EXPECT_EQ(escaped->style(), mr::Simple_line_symbol::Style::dot);
}

TEST(Symbol_json_writers, StyleOutsideTheTableThrows)
{
  auto fill = mr::Simple_fill_symbol::create();
  // The setter takes the value without complaint; the failure comes when the writer has no name
  // for it.
  fill->set_style(static_cast<mr::Simple_fill_symbol::Style>(8));
  try {
    (void)fill->to_JSON();
    ADD_FAILURE();
  } catch (const common::Invalid_argument_exception& e) {
    EXPECT_STREQ(e.message(), "Invalid JSON. style unknown");
  }
}

} // namespace

namespace {

TEST(Symbol_json_readers, ReadingChangesDropWhatWasBuilt)
{
  auto marker = mr::Simple_marker_symbol::create();
  const auto before = marker->get_internal_symbol(mr::Symbol::display);
  // The text has no "type": that member is needed to choose a class, not to read into an existing
  // symbol. The style differs from the default circle, so the layered form built before must no
  // longer be handed out.
  marker->from_JSON(std::string(R"({"style":"wexoSMSX"})"));
  EXPECT_NE(marker->get_internal_symbol(mr::Symbol::display), before);

  auto fill = mr::Simple_fill_symbol::create();
  const auto built = fill->get_internal_symbol(mr::Symbol::display);
  fill->from_JSON(std::string(R"({"style":"wexoSFSCross"})"));
  EXPECT_NE(fill->get_internal_symbol(mr::Symbol::display), built);

  auto lined = mr::Simple_marker_symbol::create();
  const auto plain = lined->get_internal_symbol(mr::Symbol::display);
  // An outline arriving by JSON has to drop the cached form as well, or the marker would go on
  // drawing without it.
  lined->from_JSON(std::string(R"({"outline":{"width":1}})"));
  EXPECT_NE(lined->get_internal_symbol(mr::Symbol::display), plain);
}

} // namespace
