// The renderer base: which kind a renderer JSON object makes, the rotation
// read from an attribute field, and which attributes a renderer reads.
#include "map_renderer/renderer.h"

#include "attribute_graphic.h"
#include "map_renderer/graphics_pipeline/cim_symbol.h"
#include "map_renderer/graphics_pipeline/class_breaks_renderer.h"
#include "map_renderer/graphics_pipeline/composite_symbol.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/graphics_pipeline/unique_value_renderer.h"

#include "cim_rasterizer/fill_layer.h"
#include "common/json_value.h"

#include "common/exception.h"
#include "common/json_parser.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace {

namespace cm = Wexo_ostrel::Common;
namespace mr = Wexo_ostrel::Map_renderer;
using renderer_test::Attribute_graphic;

// Runs the call and returns the message of the Exception it throws, so that a test can compare the
// wording with a plain EXPECT_EQ. Exception can't be deduced from the argument, so callers name
// it.
template <typename Exception, typename Call>
std::string message_of(Call call)
{
  // Only the named type is caught. An exception of an unrelated type passes through and fails the
  // test, so a matching message also proves the exception's class.
  try {
    call();
  } catch (const Exception& e) {
    return e.message();
  }
  // A call that returns normally gives this text, which matches none of the expected messages, so
  // the failure says at once that nothing was thrown.
  return "(no exception)";
}

TEST(Renderer, dispatch_compares_the_objects_own_type_exactly)
{
  // For rows with made false the type is a filler: the loop compares it only when a renderer came
  // back.
  struct Case {
    const char* json;
    bool made;
    mr::Renderer_type type;
  } cases[] = {
      {R"({"type":"simple"})", true, mr::Renderer_type::simple},
      {R"({"type":"uniqueValue","field1":"kind"})", true, mr::Renderer_type::unique_value},
      {R"({"field":"pop","type":"classBreaks"})", true, mr::Renderer_type::class_breaks},
      {R"({"type":"dictionary"})", true, mr::Renderer_type::dictionary},
      // The core compares exactly; the public API is the one that ignores case.
      {R"({"type":"Simple"})", false, mr::Renderer_type::simple},
      {R"({"type":null})", false, mr::Renderer_type::simple},
      {R"({"type":7})", false, mr::Renderer_type::simple},
      {R"({"type":"heatmap"})", false, mr::Renderer_type::simple},
      // A nested "type" is the symbol's, not the renderer's.
      {R"({"symbol":{"type":"simple"}})", false, mr::Renderer_type::simple},
      {"{}", false, mr::Renderer_type::simple},
      {R"(["simple"])", false, mr::Renderer_type::simple},
  };
  for (const auto& c : cases) {
    const auto renderer = mr::Renderer::create(std::string(c.json));
    // An assertion rather than an expectation: the first row whose outcome is wrong ends the test,
    // and the parser checks below are then not run.
    ASSERT_EQ(renderer != nullptr, c.made) << c.json;
    if (renderer) {
      EXPECT_EQ(renderer->renderer_type(), c.type) << c.json;
    }
  }

  // Unknown kinds leave the parser on the object's start for another reader.
  cm::JSON_parser parser(std::string(R"({"a":[1,{"type":"simple"}],"type":"heatmap"})"));
  // The "type" stands last here, after an array that holds a "type" of its own, so the reader has
  // to look through the whole object before it can refuse "heatmap". The parser must nevertheless
  // be back at the opening brace.
  EXPECT_EQ(mr::Renderer::create(parser), nullptr);
  EXPECT_EQ(parser.current_token(), cm::JSON_iterator::start_object);
  // The next token being the first member's name shows that the parser really replays the object,
  // and doesn't merely report an old current token.
  EXPECT_EQ(parser.next_token(), cm::JSON_iterator::field_name);
  EXPECT_EQ(parser.current_string(), "a");
}

TEST(Renderer, a_type_after_nested_members_is_found_and_the_reader_sees_the_whole_object)
{
  // Two decoys, "x" inside an array and "classBreaks" inside an object, come before the real
  // "type". "label" stands before it and "description" after it, so a reader that started only
  // where the type was found would lose the label.
  const auto renderer = mr::Renderer::create(std::string(
      R"({"label":"all","extra":[1,{"type":"x"}],"nested":{"type":"classBreaks"},"type":"simple","description":"d"})"));
  ASSERT_TRUE(renderer);
  // The cast is to a reference, so a renderer of another kind throws std::bad_cast here instead of
  // giving a null to check.
  const auto& simple = dynamic_cast<const mr::Simple_renderer&>(*renderer);
  EXPECT_EQ(simple.label(), "all");
  EXPECT_EQ(simple.description(), "d");
}

TEST(Renderer, the_public_reading_ignores_case_and_gives_nothing_for_bad_json)
{
  // The refused rows fail at different depths: JSON cut short, a rotation expression with an open
  // bracket, a symbol that is an array, and no text at all. Each must come back as null.
  struct Case {
    const char* json;
    bool made;
    mr::Renderer_type type;
  } cases[] = {
      {R"({"type":"UNIQUEVALUE","field1":"kind"})", true, mr::Renderer_type::unique_value},
      {R"({"type":"Simple","label":"a"})", true, mr::Renderer_type::simple},
      {R"({"type":"simple")", false, mr::Renderer_type::simple},
      {R"({"type":"simple","rotationExpression":"[a"})", false, mr::Renderer_type::simple},
      {R"({"type":"simple","symbol":[1]})", false, mr::Renderer_type::simple},
      {"", false, mr::Renderer_type::simple},
  };
  for (const auto& c : cases) {
    // There is no try block around this call, so an exception that got out for one of the bad rows
    // would fail the test too.
    const auto renderer = mr::Renderer::create_from_JSON(c.json);
    ASSERT_EQ(renderer != nullptr, c.made) << c.json;
    if (renderer) {
      EXPECT_EQ(renderer->renderer_type(), c.type) << c.json;
    }
  }
}

// Renderers and their symbols come from services: 200,000 levels of
// nesting in any member, where a symbol, a colour or an unknown value
// stands, end in a renderer or in none, never in a crash.
TEST(Renderer, nesting_200000_deep_in_any_member_reads_or_fails_cleanly)
{
  // Balanced brackets, 400,000 characters in all, with an empty array at the centre. The JSON is
  // well formed, so a refusal comes from the depth or from the kind of value, not from a missing
  // bracket.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // Objects nested through one member each, an empty object innermost.
  const auto nested = [](const std::string& opening) {
    std::string text;
    text.reserve(200000 * (opening.size() + 1) + 2);
    // Each opening leaves one object open, so the same count of closing braces has to follow the
    // innermost "{}".
    for (int i = 0; i < 200000; ++i)
      text += opening;
    return text + "{}" + std::string(200000, '}');
  };
  // With this 10-character opening the text is 200,000 * (10 + 1) + 2 = 2,200,002 characters long.
  // None of its objects has a "type", so no level names a kind of symbol.
  const std::string untyped = nested(R"({"symbol":)");
  struct Case {
    std::string json;
    bool made;
  };
  // Whether a renderer is made depends on the member that holds the nesting. An array as a line's
  // colour still leaves a renderer, while an array as its style loses the renderer altogether.
  const Case cases[] = {
      {R"({"type":"simple","extra":)" + deep + "}", true},
      {R"({"type":"simple","symbol":)" + deep + "}", false},
      {R"({"type":"simple","symbol":{"type":"wexoSLS","color":)" + deep + "}}", true},
      {R"({"type":"simple","symbol":{"type":"wexoSLS","style":)" + deep + "}}", false},
      // Entries that are not objects are passed over.
      {R"({"type":"uniqueValue","field1":"a","uniqueValueInfos":)" + deep + "}", true},
      {deep, false},
      // A symbol member naming no kind is passed over in one go, not
      // looked through again at every level.
      {R"({"type":"uniqueValue","field1":"a","defaultSymbol":)" + untyped + "}", true},
      {R"({"type":"uniqueValue","field1":"a","uniqueValueInfos":[{"value":"v","symbol":)" +
           untyped + "}]}",
       true},
      {R"({"type":"classBreaks","field":"a","backgroundFillSymbol":)" + untyped + "}", true},
      {R"({"type":"classBreaks","field":"a","classBreakInfos":[{"classMaxValue":1,"symbol":)" +
           untyped + "}]}",
       true},
      // Fills outlined by fills are refused at the first outline.
      {R"({"type":"simple","symbol":)" + nested(R"({"type":"wexoSFS","outline":)") + "}", false},
      {R"({"type":"simple","symbol":)" + nested(R"({"type":"wexoPFS","outline":)") + "}", false},
  };
  for (const Case& c : cases) {
    std::shared_ptr<mr::Renderer> renderer;
    // Null and a library exception both count as "not made" here, because the pointer stays null
    // when the call throws. Other exceptions still fail the test.
    try {
      renderer = mr::Renderer::create_from_JSON(c.json);
    } catch (const Wexo_ostrel::Common::Exception&) {
    }
    // Some of these texts run to millions of characters, so a failure prints only the first 80,
    // enough to tell the member under test.
    EXPECT_EQ(c.made, renderer != nullptr) << c.json.substr(0, 80);
  }
}

// A symbol member that makes no symbol is passed over whole: the members
// inside it are not the renderer's or the entry's, and the members after it
// are still read.
TEST(Renderer, a_symbol_member_naming_no_kind_leaves_the_members_around_it_to_their_object)
{
  // The inner "field1" comes before the renderer's own, so a reader that stepped into the symbol
  // would pick up "inner". The cast gives null both for a failed read and for another kind of
  // renderer, and the assertion below catches either.
  const auto values = std::dynamic_pointer_cast<
      mr::Unique_value_renderer>(mr::Renderer::create_from_JSON(
      R"({"type":"uniqueValue","defaultSymbol":{"field1":"inner","type":"none"},"field1":"outer",)"
      R"("uniqueValueInfos":[{"value":"v","symbol":{"label":"inner"},"label":"outer"},{"value":"w"}]})"));
  ASSERT_TRUE(values);
  EXPECT_EQ(values->attribute_fields(), std::vector<std::string>{"outer"});
  // The entry for "w" follows the one with the unusable symbol, so a count of 2 shows that reading
  // went on past it.
  ASSERT_EQ(values->unique_value_infos().size(), 2u);
  // Only the entry for "v" has a label. Its symbol's "label" comes first in the text and must not
  // be taken for the entry's.
  EXPECT_EQ(values->unique_value_infos().begin()->second.label, "outer");
  EXPECT_FALSE(values->unique_value_infos().begin()->second.symbol);
  EXPECT_FALSE(values->default_symbol());

  // The same rule with other shapes: the default symbol is an array that holds an object, the
  // background an object without a type. Both carry a "field" ahead of the real one.
  const auto breaks = std::dynamic_pointer_cast<
      mr::Class_breaks_renderer>(mr::Renderer::create_from_JSON(
      R"({"type":"classBreaks","defaultSymbol":[{"field":"inner"}],"backgroundFillSymbol":{"field":"inner"},)"
      R"("field":"outer","classBreakInfos":[{"classMaxValue":1,"symbol":{"label":"inner"},"label":"outer"}]})"));
  ASSERT_TRUE(breaks);
  EXPECT_EQ(breaks->attribute_field(), "outer");
  std::list<mr::Class_break_info> infos;
  breaks->query_class_break_infos(infos);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos.front().label, "outer");
  EXPECT_FALSE(infos.front().symbol);
}

TEST(Renderer, type_names_and_kind_values)
{
  EXPECT_EQ(mr::Renderer::type_from_string("simple"), mr::Renderer_type::simple);
  EXPECT_EQ(mr::Renderer::type_from_string("uniqueValue"), mr::Renderer_type::unique_value);
  EXPECT_EQ(mr::Renderer::type_from_string("classBreaks"), mr::Renderer_type::class_breaks);
  EXPECT_EQ(mr::Renderer::type_from_string("dictionary"), mr::Renderer_type::dictionary);
  // "temporal" is refused as a name although the enumeration has that kind and create() makes it
  // from the value below. Unlike the JSON readers, which give null for an unknown type, this
  // lookup throws.
  for (const char* name : {"Simple", "temporal", ""})
    EXPECT_EQ(
        message_of<cm::Invalid_argument_exception>([&] { mr::Renderer::type_from_string(name); }),
        "Unrecognized renderer type.")
        << name;

  // 9 matches no enumerator, and create() answers such a value with an exception, not with null.
  EXPECT_EQ(message_of<cm::Invalid_argument_exception>(
                [] { mr::Renderer::create(mr::Renderer_type(9)); }),
            "Invalid renderer type.");
  for (auto type :
       {mr::Renderer_type::simple, mr::Renderer_type::unique_value, mr::Renderer_type::class_breaks,
        mr::Renderer_type::dictionary, mr::Renderer_type::temporal})
    EXPECT_EQ(mr::Renderer::create(type)->renderer_type(), type);
}

// Follows one drawing order into two renderers: one holds a layered symbol directly, the other a
// composite with a fill inside. The numbers must reach what is drawn while the symbol objects
// shared with others stay as they were.
TEST(Renderer, symbol_layer_drawing_order_numbers_listed_layers_without_changing_shared_ones)
{
  namespace cim = Wexo_ostrel::Cim_rasterizer;
  auto part_symbol = std::make_shared<cim::Symbol>();
  // Entries of the drawing order find a layer by this name together with the layer's own, so "ref"
  // and "a" below point to the first layer.
  part_symbol->m_name = "ref";
  for (const char* name : {"a", "b", "c"}) {
    auto layer = std::make_shared<cim::Fill_layer>();
    layer->m_name = name;
    part_symbol->add_layer(layer);
  }
  auto layered = mr::CIM_symbol::create(mr::CIM_symbol::multi_part);
  layered->append_symbol_part({"p", part_symbol, nullptr, 1, 1.0f});
  auto fill = mr::Simple_fill_symbol::create();
  fill->set_color({0, 128, 0, 255});
  auto outline = mr::Simple_line_symbol::create();
  fill->set_outline(outline);
  auto composite = mr::Composite_symbol::create();
  composite->add_symbol(fill);
  auto renderer = mr::Simple_renderer::create();
  renderer->set_symbol(layered);
  const auto other = mr::Simple_renderer::create();
  other->set_symbol(composite);
  // Lists the layer numbers in the symbol's own layer order. A layer that no entry names shows -1.
  const auto numbers = [](const cim::Symbol& symbol) {
    std::vector<int> out;
    for (unsigned i = 0; i < symbol.get_layer_count(); ++i)
      out.push_back(symbol.get_layer(i)->m_layer_id);
    return out;
  };

  // The second entry lacks its layer name and takes no number.
  const auto info = std::make_shared<cm::JSON_object>(std::string(
      R"({"symbolLayers":[{"symbolReferenceName":"ref","symbolLayerName":"a"},{"symbolReferenceName":"ref"},)"
      R"({"symbolReferenceName":"ref","symbolLayerName":"c"},{"symbolReferenceName":"ref","symbolLayerName":"a"},)"
      R"(7,{"symbolReferenceName":"","symbolLayerName":""}]})"));
  // Earlier entries get higher numbers: "a" 6, "c" 5. The repeated "a" uses up 4 but leaves the
  // layer at 6, and the pair of empty names gets 3. The bare 7 is not an object and takes no
  // number, like the entry without a layer name.
  renderer->set_symbol_layer_drawing_info(info);
  mr::CIM_symbol::Part_list parts;
  // The numbers are read from the parts handed out for drawing, because the symbol in the list is
  // a numbered copy and not part_symbol itself.
  layered->push_parts(parts, 0, mr::Symbol::display);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(numbers(*parts[0].first), (std::vector<int>{6, -1, 5}));
  // The part's own layered symbol, shared with whoever made it, is as it was.
  EXPECT_EQ(numbers(*part_symbol), (std::vector<int>{-1, -1, -1}));
  // Three and not four: the repeated "a" adds no second entry to the order.
  EXPECT_EQ(renderer->symbol_layer_drawing_order()->size(), 3u);

  // Built layered symbols take the order when they are built again;
  // composites hand it to their members.
  EXPECT_EQ(numbers(*fill->get_internal_symbol(mr::Symbol::display)), (std::vector<int>{-1, -1}));
  // The fill was already built by the line above, so this also checks that a new order makes a
  // built symbol out of date. The order gets there through the composite.
  other->set_symbol_layer_drawing_info(info);
  // Both layers of the built fill get 3, the number of the entry whose two names are empty.
  EXPECT_EQ(numbers(*fill->get_internal_symbol(mr::Symbol::display)), (std::vector<int>{3, 3}));
  // The outline's own layers, which the fill shares, keep their numbers.
  EXPECT_EQ(numbers(*outline->get_internal_symbol(mr::Symbol::display)), (std::vector<int>{-1}));

  // Without a list, or with none naming a layer, nothing changes.
  const auto before = renderer->symbol_layer_drawing_order();
  // Three inputs that hold no usable entry: no "symbolLayers" at all, an entry without its
  // "symbolReferenceName", and null. None of them clears the order set earlier.
  renderer->set_symbol_layer_drawing_info(
      std::make_shared<cm::JSON_object>(std::string(R"({"x":1})")));
  renderer->set_symbol_layer_drawing_info(std::make_shared<cm::JSON_object>(
      std::string(R"({"symbolLayers":[{"symbolLayerName":"a"}]})")));
  renderer->set_symbol_layer_drawing_info(nullptr);
  EXPECT_EQ(renderer->symbol_layer_drawing_order(), before);
}

TEST(Renderer, rotation_fields_are_the_bracketed_names)
{
  // Only the brackets count: text outside them is ignored, "[]" gives one field with an empty
  // name, and a closing bracket without an opening one gives none.
  struct Case {
    const char* expression;
    std::vector<std::string> fields;
  } cases[] = {
      {"[a]+[b]", {"a", "b"}},
      {"rotate by [heading] * 2", {"heading"}},
      {"heading", {}},
      {"[]", {""}},
      {"a]", {}},
  };
  for (const auto& c : cases) {
    auto renderer = mr::Simple_renderer::create();
    renderer->set_rotation_expression(c.expression);
    EXPECT_EQ(renderer->rotation_expression(), c.expression);
    EXPECT_EQ(renderer->rotation_fields(), c.fields) << c.expression;
    // The list starts with "shape" to show that the query appends to what the caller already has.
    // For "[a]+[b]" it ends as shape, a, b.
    std::vector<std::string> required{"shape"};
    renderer->query_required_fields(required);
    std::vector<std::string> expected{"shape"};
    expected.insert(expected.end(), c.fields.begin(), c.fields.end());
    EXPECT_EQ(required, expected) << c.expression;
  }

  // The rotation reads the first field only.
  auto renderer = mr::Simple_renderer::create();
  // The sum in the expression is not worked out: with a = 30 and b = 100 the result is 30, not
  // 130.
  renderer->set_rotation_expression("[a]+[b]");
  EXPECT_FLOAT_EQ(
      renderer->evaluate_rotation_expression(Attribute_graphic::make({{"a", 30.0}, {"b", 100.0}})),
      30.0f);
}

TEST(Renderer, an_open_bracket_is_refused_and_the_previous_expression_stays)
{
  auto renderer = mr::Simple_renderer::create();
  // A good expression is set first, so that there is something to lose when the next two are
  // refused.
  renderer->set_rotation_expression("[heading]");
  // Both bad expressions begin with a complete "[x]". In this one the second bracket is still open
  // at the end of the text; in the next, another bracket opens before the second has closed. Each
  // case has its own message.
  EXPECT_EQ(message_of<cm::Internal_error_exception>(
                [&] { renderer->set_rotation_expression("[x] [a"); }),
            "There is no closing bracket to match the opening bracket of the renderer rotation "
            "expression.");
  EXPECT_EQ(message_of<cm::Internal_error_exception>(
                [&] { renderer->set_rotation_expression("[x][a[b]"); }),
            "the renderer rotation expression is missing a closing bracket.");
  // The text and the parsed fields must stay together: neither the refused text nor the "x" found
  // before the error may be stored.
  EXPECT_EQ(renderer->rotation_expression(), "[heading]");
  EXPECT_EQ(renderer->rotation_fields(), std::vector<std::string>{"heading"});
  // A copy parses its expression again.
  const auto copy = std::dynamic_pointer_cast<mr::Simple_renderer>(renderer->clone());
  EXPECT_EQ(copy->rotation_fields(), std::vector<std::string>{"heading"});
}

TEST(Renderer, rotation_is_degrees_clockwise_from_north_in_0_to_360)
{
  // Geographic values are only wrapped into the range: 370 - 360 = 10 and -30 + 360 = 330.
  // Arithmetic ones are first taken from 90: 180 gives 90 - 180 = -90, which wraps to 270. The
  // range leaves out its upper end, so 360 and 720 both give 0.
  struct Case {
    mr::Renderer::Rotation_type type;
    double value;
    float rotation;
  } cases[] = {
      {mr::Renderer::Rotation_type::geographic, 370, 10},
      {mr::Renderer::Rotation_type::geographic, -30, 330},
      {mr::Renderer::Rotation_type::geographic, 540, 180},
      {mr::Renderer::Rotation_type::geographic, -180, 180},
      {mr::Renderer::Rotation_type::geographic, 360, 0},
      {mr::Renderer::Rotation_type::geographic, 720, 0},
      {mr::Renderer::Rotation_type::geographic, 45.5, 45.5},
      {mr::Renderer::Rotation_type::arithmetic, 0, 90},
      {mr::Renderer::Rotation_type::arithmetic, 90, 0},
      {mr::Renderer::Rotation_type::arithmetic, 180, 270},
      {mr::Renderer::Rotation_type::arithmetic, -90, 180},
  };
  for (const auto& c : cases) {
    auto renderer = mr::Simple_renderer::create();
    renderer->set_rotation_type(c.type);
    renderer->set_rotation_expression("[angle]");
    EXPECT_FLOAT_EQ(
        renderer->evaluate_rotation_expression(Attribute_graphic::make({{"angle", c.value}})),
        c.rotation)
        << c.value;
  }
}

TEST(Renderer, rotation_is_zero_without_a_value_to_read)
{
  auto renderer = mr::Simple_renderer::create();
  // The graphic has usable numbers under "angle" and "Heading", so a zero below means that no
  // value was looked up, not that a zero was read.
  const auto graphic = Attribute_graphic::make({{"angle", 45}, {"Heading", 10}});
  EXPECT_EQ(renderer->evaluate_rotation_expression(graphic), 0.0f);

  renderer->set_rotation_expression("[heading]");
  EXPECT_EQ(renderer->evaluate_rotation_expression(nullptr), 0.0f);
  // Attribute names are exact: "Heading" is another attribute.
  EXPECT_EQ(renderer->evaluate_rotation_expression(graphic), 0.0f);
  // An attribute that is there but holds null counts the same as a missing one.
  EXPECT_EQ(renderer->evaluate_rotation_expression(
                Attribute_graphic::make({{"heading", mr::Variant::Null{}}})),
            0.0f);

  // The name is compared exactly, and an unknown one is ignored without an exception, so the type
  // stays at its geographic default.
  renderer->set_rotation_type("Arithmetic");
  EXPECT_EQ(renderer->rotation_type(), mr::Renderer::Rotation_type::geographic);
  renderer->set_rotation_type("arithmetic");
  EXPECT_EQ(renderer->rotation_type(), mr::Renderer::Rotation_type::arithmetic);
}

TEST(Renderer, uses_an_attribute_that_begins_a_rotation_field_ignoring_case)
{
  auto renderer = mr::Simple_renderer::create();
  // Without a rotation field nothing is used, not even the empty name, which does count once there
  // is a field to begin.
  EXPECT_FALSE(renderer->uses_attribute(""));
  renderer->set_rotation_expression("[heading]");
  // The name given must be a beginning of the field, not the other way round: "HEAD" begins
  // "heading", while "headings" is longer than it and "eading" starts too late. This is looser
  // than the evaluation, which needs the exact name.
  struct Case {
    const char* name;
    bool used;
  } cases[] = {{"heading", true},   {"HEAD", true},    {"", true},
               {"headings", false}, {"eading", false}, {"x", false}};
  for (const auto& c : cases)
    EXPECT_EQ(renderer->uses_attribute(c.name), c.used) << c.name;

  // One matching name among those given is enough, wherever it stands, and an empty set matches
  // nothing.
  EXPECT_TRUE(renderer->uses_attributes({{"name", 1}, {"HEADING", 2}}));
  EXPECT_FALSE(renderer->uses_attributes({{"name", 1}, {"speed", 2}}));
  EXPECT_FALSE(renderer->uses_attributes({}));
}

} // namespace
