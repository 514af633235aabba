// The renderer base: which kind a renderer JSON object makes, the rotation
// read from an attribute field, and which attributes a renderer reads.
#include "map_renderer/renderer.h"

#include "attribute_graphic.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"

#include "common/exception.h"
#include "common/json_parser.h"

#include <gtest/gtest.h>

namespace {

namespace cm = Wexo_ostrel::Common;
namespace mr = Wexo_ostrel::Map_renderer;
using renderer_test::Attribute_graphic;

template <typename Exception, typename Call>
std::string message_of(Call call)
{
  try {
    call();
  } catch (const Exception& e) {
    return e.message();
  }
  return "(no exception)";
}

TEST(Renderer, dispatch_compares_the_objects_own_type_exactly)
{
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
    ASSERT_EQ(renderer != nullptr, c.made) << c.json;
    if (renderer) {
      EXPECT_EQ(renderer->renderer_type(), c.type) << c.json;
    }
  }

  // Unknown kinds leave the parser on the object's start for another reader.
  cm::JSON_parser parser(std::string(R"({"a":[1,{"type":"simple"}],"type":"heatmap"})"));
  EXPECT_EQ(mr::Renderer::create(parser), nullptr);
  EXPECT_EQ(parser.current_token(), cm::JSON_iterator::start_object);
  EXPECT_EQ(parser.next_token(), cm::JSON_iterator::field_name);
  EXPECT_EQ(parser.current_string(), "a");
}

TEST(Renderer, a_type_after_nested_members_is_found_and_the_reader_sees_the_whole_object)
{
  const auto renderer = mr::Renderer::create(std::string(
      R"({"label":"all","extra":[1,{"type":"x"}],"nested":{"type":"classBreaks"},"type":"simple","description":"d"})"));
  ASSERT_TRUE(renderer);
  const auto& simple = dynamic_cast<const mr::Simple_renderer&>(*renderer);
  EXPECT_EQ(simple.label(), "all");
  EXPECT_EQ(simple.description(), "d");
}

TEST(Renderer, the_public_reading_ignores_case_and_gives_nothing_for_bad_json)
{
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
    const auto renderer = mr::Renderer::create_from_JSON(c.json);
    ASSERT_EQ(renderer != nullptr, c.made) << c.json;
    if (renderer) {
      EXPECT_EQ(renderer->renderer_type(), c.type) << c.json;
    }
  }
}

TEST(Renderer, type_names_and_kind_values)
{
  EXPECT_EQ(mr::Renderer::type_from_string("simple"), mr::Renderer_type::simple);
  EXPECT_EQ(mr::Renderer::type_from_string("uniqueValue"), mr::Renderer_type::unique_value);
  EXPECT_EQ(mr::Renderer::type_from_string("classBreaks"), mr::Renderer_type::class_breaks);
  EXPECT_EQ(mr::Renderer::type_from_string("dictionary"), mr::Renderer_type::dictionary);
  for (const char* name : {"Simple", "temporal", ""})
    EXPECT_EQ(message_of<cm::Invalid_argument_exception>([&] { mr::Renderer::type_from_string(name); }),
              "Unrecognized renderer type.")
        << name;

  EXPECT_EQ(message_of<cm::Invalid_argument_exception>([] { mr::Renderer::create(mr::Renderer_type(9)); }),
            "Invalid renderer type.");
  for (auto type : {mr::Renderer_type::simple, mr::Renderer_type::unique_value, mr::Renderer_type::class_breaks,
                    mr::Renderer_type::dictionary, mr::Renderer_type::temporal})
    EXPECT_EQ(mr::Renderer::create(type)->renderer_type(), type);
}

TEST(Renderer, kinds_not_choosing_symbols_yet_keep_their_object_text)
{
  const std::string json = R"({"type":"dictionary","field":"sic","labelsVisible":true})";
  const auto renderer = mr::Renderer::create("  " + json + "  ");
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->to_JSON(), json);
  EXPECT_EQ(mr::Renderer::create(mr::Renderer_type::class_breaks)->to_JSON(), R"({"type":"classBreaks"})");
  EXPECT_EQ(mr::Renderer::create(mr::Renderer_type::temporal)->to_JSON(), "{}");

  const auto copy = renderer->clone();
  EXPECT_NE(copy.get(), renderer.get());
  EXPECT_EQ(copy->to_JSON(), json);
  copy->from_JSON(R"({"type":"dictionary","field":"b"})");
  EXPECT_TRUE(copy->changed());
  EXPECT_EQ(renderer->to_JSON(), json);
  EXPECT_THROW(copy->from_JSON("[1]"), cm::Invalid_argument_exception);
  EXPECT_EQ(copy->to_JSON(), R"({"type":"dictionary","field":"b"})");
}

TEST(Renderer, rotation_fields_are_the_bracketed_names)
{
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
    std::vector<std::string> required{"shape"};
    renderer->query_required_fields(required);
    std::vector<std::string> expected{"shape"};
    expected.insert(expected.end(), c.fields.begin(), c.fields.end());
    EXPECT_EQ(required, expected) << c.expression;
  }

  // The rotation reads the first field only.
  auto renderer = mr::Simple_renderer::create();
  renderer->set_rotation_expression("[a]+[b]");
  EXPECT_FLOAT_EQ(renderer->evaluate_rotation_expression(Attribute_graphic::make({{"a", 30.0}, {"b", 100.0}})),
                  30.0f);
}

TEST(Renderer, an_open_bracket_is_refused_and_the_previous_expression_stays)
{
  auto renderer = mr::Simple_renderer::create();
  renderer->set_rotation_expression("[heading]");
  EXPECT_EQ(message_of<cm::Internal_error_exception>([&] { renderer->set_rotation_expression("[x] [a"); }),
            "There is no closing bracket to match the opening bracket of the renderer rotation expression.");
  EXPECT_EQ(message_of<cm::Internal_error_exception>([&] { renderer->set_rotation_expression("[x][a[b]"); }),
            "the renderer rotation expression is missing a closing bracket.");
  EXPECT_EQ(renderer->rotation_expression(), "[heading]");
  EXPECT_EQ(renderer->rotation_fields(), std::vector<std::string>{"heading"});
  // A copy parses its expression again.
  const auto copy = std::dynamic_pointer_cast<mr::Simple_renderer>(renderer->clone());
  EXPECT_EQ(copy->rotation_fields(), std::vector<std::string>{"heading"});
}

TEST(Renderer, rotation_is_degrees_clockwise_from_north_in_0_to_360)
{
  struct Case {
    mr::Renderer::Rotation_type type;
    double value;
    float rotation;
  } cases[] = {
      {mr::Renderer::Rotation_type::geographic, 370, 10},   {mr::Renderer::Rotation_type::geographic, -30, 330},
      {mr::Renderer::Rotation_type::geographic, 540, 180},  {mr::Renderer::Rotation_type::geographic, -180, 180},
      {mr::Renderer::Rotation_type::geographic, 360, 0},    {mr::Renderer::Rotation_type::geographic, 720, 0},
      {mr::Renderer::Rotation_type::geographic, 45.5, 45.5}, {mr::Renderer::Rotation_type::arithmetic, 0, 90},
      {mr::Renderer::Rotation_type::arithmetic, 90, 0},     {mr::Renderer::Rotation_type::arithmetic, 180, 270},
      {mr::Renderer::Rotation_type::arithmetic, -90, 180},
  };
  for (const auto& c : cases) {
    auto renderer = mr::Simple_renderer::create();
    renderer->set_rotation_type(c.type);
    renderer->set_rotation_expression("[angle]");
    EXPECT_FLOAT_EQ(renderer->evaluate_rotation_expression(Attribute_graphic::make({{"angle", c.value}})),
                    c.rotation)
        << c.value;
  }
}

TEST(Renderer, rotation_is_zero_without_a_value_to_read)
{
  auto renderer = mr::Simple_renderer::create();
  const auto graphic = Attribute_graphic::make({{"angle", 45}, {"Heading", 10}});
  EXPECT_EQ(renderer->evaluate_rotation_expression(graphic), 0.0f);

  renderer->set_rotation_expression("[heading]");
  EXPECT_EQ(renderer->evaluate_rotation_expression(nullptr), 0.0f);
  // Attribute names are exact: "Heading" is another attribute.
  EXPECT_EQ(renderer->evaluate_rotation_expression(graphic), 0.0f);
  EXPECT_EQ(renderer->evaluate_rotation_expression(Attribute_graphic::make({{"heading", mr::Variant::Null{}}})), 0.0f);

  renderer->set_rotation_type("Arithmetic");
  EXPECT_EQ(renderer->rotation_type(), mr::Renderer::Rotation_type::geographic);
  renderer->set_rotation_type("arithmetic");
  EXPECT_EQ(renderer->rotation_type(), mr::Renderer::Rotation_type::arithmetic);
}

TEST(Renderer, uses_an_attribute_that_begins_a_rotation_field_ignoring_case)
{
  auto renderer = mr::Simple_renderer::create();
  EXPECT_FALSE(renderer->uses_attribute(""));
  renderer->set_rotation_expression("[heading]");
  struct Case {
    const char* name;
    bool used;
  } cases[] = {{"heading", true}, {"HEAD", true}, {"", true}, {"headings", false}, {"eading", false}, {"x", false}};
  for (const auto& c : cases)
    EXPECT_EQ(renderer->uses_attribute(c.name), c.used) << c.name;

  EXPECT_TRUE(renderer->uses_attributes({{"name", 1}, {"HEADING", 2}}));
  EXPECT_FALSE(renderer->uses_attributes({{"name", 1}, {"speed", 2}}));
  EXPECT_FALSE(renderer->uses_attributes({}));
}

} // namespace
