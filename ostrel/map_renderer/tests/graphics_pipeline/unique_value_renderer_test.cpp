// The unique value renderer: keys from joined field values, numeric matching
// of floating-point values, and a JSON form that reads back what it writes.
#include "map_renderer/graphics_pipeline/unique_value_renderer.h"

#include "attribute_graphic.h"
#include "map_renderer/graphics_pipeline/graphic_2d.h"
#include "map_renderer/symbol.h"

#include "common/exception.h"
#include "common/json_parser.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace cm = Wexo_ostrel::Common;
namespace mr = Wexo_ostrel::Map_renderer;
using renderer_test::Attribute_graphic;

// Takes both arguments by value and moves them into the info, so callers can pass brace lists and
// temporaries. The label and description stay at their defaults. A null symbol is accepted, which
// the matching test below uses.
mr::Unique_value_info info(std::vector<std::string> values, std::shared_ptr<mr::Symbol> symbol)
{
  mr::Unique_value_info made;
  made.values = std::move(values);
  made.symbol = std::move(symbol);
  return made;
}

TEST(Unique_value_renderer, split_string_keeps_empty_parts_and_survives_an_empty_delimiter)
{
  // The expected parts follow from one rule: n delimiters give n + 1 parts. "a,,b," has three
  // commas and so four parts, the second and the last empty, and an empty text still gives one
  // empty part.
  struct Case {
    const char* text;
    const char* delimiter;
    std::vector<std::string> parts;
  } cases[] = {
      {"a,b", ",", {"a", "b"}}, {"a,,b,", ",", {"a", "", "b", ""}},
      {"abc", ",", {"abc"}},    {"a::b", "::", {"a", "b"}},
      {"", ",", {""}},          {"a,b", "", {"a,b"}},
  };
  for (const auto& c : cases) {
    // The vector starts with an entry of its own because split_string must append, not clear. If
    // it cleared first, the erase below would drop the first real part and the comparison would
    // fail.
    std::vector<std::string> parts{"kept"};
    mr::split_string(c.text, c.delimiter, parts);
    parts.erase(parts.begin());
    EXPECT_EQ(parts, c.parts) << c.text << " / " << c.delimiter;
  }
}

TEST(Unique_value_renderer, floating_point_values_match_within_their_written_precision)
{
  // Expected outcomes checked against Python: abs(float(text) - value) < 10**-max(decimals).
  struct Case {
    // Text from the info against the value from a graphic. The finer precision of the two sides
    // counts: "2.45" and 2.5 differ by 0.05, which is within 0.1 but not within 0.01, so they do
    // not match in either direction. "10" against 10.4 fails likewise, as 0.4 exceeds the 0.1 that
    // 10.4 is written to. An integer value is compared as text, so "7.0" does not match 7.
    const char* text;
    mr::Variant value;
    bool match;
  } cases[] = {
      {"2.5", 2.5, true},
      {"2.50", 2.5, true},
      {"2.45", 2.5, false},
      {"2.5", 2.45, false},
      {"10", 10.0, true},
      {"10", 10.4, false},
      {"1234567", 1234567.0, true},
      {"1234567", 1234567.4, false},
      {"2.5", 2.5f, true},
      {"abc", 0.5, false},
      {"7.0", 7, false},
      {"7", 7, true},
      {"true", true, true},
  };
  // is_match needs no symbol, so the infos here carry null. Text that is no number, such as "abc",
  // must give a plain mismatch with a floating-point value and not throw.
  for (const auto& c : cases)
    EXPECT_EQ(info({c.text}, nullptr).is_match({c.value}), c.match)
        << c.text << " ~ " << c.value.value_as_string();

  // More values than fields never match; no values match anything.
  EXPECT_FALSE(info({"1", "2"}, nullptr).is_match({1.0}));
  EXPECT_TRUE(info({}, nullptr).is_match({1.0}));
}

TEST(Unique_value_renderer, chooses_by_the_joined_values_of_its_fields)
{
  auto renderer = mr::Unique_value_renderer::create();
  // The three marker symbols are made alike and told apart by pointer: EXPECT_EQ on shared
  // pointers compares identity, so each expectation proves which info was chosen, not merely a
  // similar symbol.
  const auto ab = mr::Simple_marker_symbol::create();
  const auto missing = mr::Simple_marker_symbol::create();
  const auto empty_text = mr::Simple_marker_symbol::create();
  const auto fallback = mr::Simple_line_symbol::create();
  renderer->set_attribute_fields({"kind", "size"});
  renderer->set_default_symbol(fallback);
  renderer->add_unique_value_info(info({"a", "b"}, ab));
  renderer->add_unique_value_info(info({"a", "<Null>"}, missing));
  renderer->add_unique_value_info(info({"a", ""}, empty_text));
  // A present key keeps the first info.
  renderer->add_unique_value_info(info({"a", "b"}, fallback));
  // Like the add before it, this call carries fallback for the key of "a" and "b", and the first
  // lookup below still expects ab. Neither call displaces the symbol of the info added first.
  renderer->replace_unique_value_info(info({"a", "b"}, fallback));

  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make({{"kind", "a"}, {"size", "b"}})), ab);
  // An absent attribute keys as "<Null>", a null one as the empty text.
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make({{"kind", "a"}})), missing);
  EXPECT_EQ(
      renderer->get_symbol(Attribute_graphic::make({{"kind", "a"}, {"size", mr::Variant::Null{}}})),
      empty_text);
  // No info has "x" as its first value, so the choice falls to the default symbol. A null graphic
  // is different: it gives a null symbol even though a default is set.
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make({{"kind", "x"}, {"size", "b"}})),
            fallback);
  EXPECT_EQ(renderer->get_symbol(nullptr), nullptr);

  // Infos are removed by their list of values, the same list that formed the key. Afterwards the
  // graphic that gave ab gets the default.
  renderer->remove_unique_value_infos({"a", "b"});
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make({{"kind", "a"}, {"size", "b"}})),
            fallback);

  // A double among the values compares every info numerically.
  const auto two_and_a_half = mr::Simple_marker_symbol::create();
  renderer->set_attribute_fields({"kind", "size"});
  // "2.50" and 2.5 differ as texts, so a lookup by joined key would miss; this info is found by
  // numeric comparison. 2.6 is 0.1 away, more than the 0.01 that two decimals allow, and gets the
  // default.
  renderer->add_unique_value_info(info({"c", "2.50"}, two_and_a_half));
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make({{"kind", "c"}, {"size", 2.5}})),
            two_and_a_half);
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make({{"kind", "c"}, {"size", 2.6}})),
            fallback);
}

// Many fields, some missing: each value is read from its own field, an
// absent one keys as "<Null>", and a double among them still compares the
// others as texts and itself as a number.
TEST(Unique_value_renderer, chooses_over_many_fields_and_absent_ones)
{
  auto renderer = mr::Unique_value_renderer::create();
  const auto all = mr::Simple_marker_symbol::create();
  const auto with_number = mr::Simple_marker_symbol::create();
  const auto fallback = mr::Simple_line_symbol::create();
  renderer->set_default_symbol(fallback);
  std::vector<std::string> fields;
  std::vector<std::string> values;
  mr::Graphic_attributes attributes;
  for (int i = 0; i < 11; ++i) {
    // Names out of their map order, every third one absent.
    fields.push_back("f" + std::to_string((i * 7) % 11));
    // fields and values stay parallel, index by index. Multiplying by 7 modulo 11 visits each
    // number once, giving f0, f7, f3, f10 and so on, so no name repeats. Indexes 2, 5 and 8 (f3,
    // f2 and f1) get "<Null>" here and no entry in attributes.
    values.push_back(i % 3 == 2 ? "<Null>" : "v" + std::to_string(i));
    if (i % 3 != 2)
      attributes[fields.back()] = values.back();
  }
  renderer->set_attribute_fields(fields);
  renderer->add_unique_value_info(info(values, all));
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make(attributes)), all);

  // Exchanges v0 and v1 between f0 and f7. The graphic still holds the same set of values, so a
  // renderer that ignored which field a value came from would wrongly match. The second swap
  // restores the attributes for the steps below.
  std::swap(attributes[fields[0]], attributes[fields[1]]);
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make(attributes)), fallback);
  std::swap(attributes[fields[0]], attributes[fields[1]]);

  // Index 4 is field f6, which is present. With a double there, the first info must fail since
  // "v4" is no number, while the new one must match 2.5 numerically and its three "<Null>" values
  // as texts.
  values[4] = "2.50";
  attributes[fields[4]] = 2.5;
  renderer->add_unique_value_info(info(values, with_number));
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make(attributes)), with_number);
  // With f0 gone its value reads as "<Null>", which differs from "v0", so the mismatch is found in
  // the numeric comparison too.
  attributes.erase(fields[0]);
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make(attributes)), fallback);
}

TEST(Unique_value_renderer, a_remembered_choice_follows_every_change_of_graphic_and_renderer)
{
  // One graphic chosen for again after each change: the choice it
  // remembers must give way to every change the choice depends on.
  auto renderer = mr::Unique_value_renderer::create();
  auto other_renderer = mr::Unique_value_renderer::create();
  const auto red = mr::Simple_marker_symbol::create();
  const auto blue = mr::Simple_marker_symbol::create();
  const auto green = mr::Simple_marker_symbol::create();
  const auto fallback = mr::Simple_line_symbol::create();
  const auto other_fallback = mr::Simple_line_symbol::create();
  renderer->set_attribute_fields({"kind", "size"});
  renderer->set_default_symbol(fallback);
  renderer->add_unique_value_info(info({"a", "1"}, red));
  renderer->add_unique_value_info(info({"b", "1"}, blue));
  // Uses one field where the first renderer uses two, so the same graphic yields another key and
  // another symbol. A choice remembered without regard to the renderer would show up as the wrong
  // one.
  other_renderer->set_attribute_fields({"kind"});
  other_renderer->set_default_symbol(other_fallback);
  other_renderer->add_unique_value_info(info({"a"}, green));
  auto graphic = Attribute_graphic::make({{"kind", "a"}, {"size", "1"}});

  // A null expected symbol marks a step whose symbol is created while reading text, so there is no
  // pointer to name in advance; the loop then looks it up in the renderer.
  struct Step {
    const char* what;
    std::function<void()> change;
    std::shared_ptr<mr::Symbol> expected;
  };
  // The steps build on each other and their order matters: each starts from the graphic and
  // renderer left by the one before. Removing "size", for example, turns the values into "b" and
  // "<Null>", and the next step must set both attributes again before red can be chosen.
  const Step steps[] = {
      {"first choice", [] {}, red},
      {"chosen again unchanged", [] {}, red},
      {"another renderer between", [&] { EXPECT_EQ(other_renderer->get_symbol(graphic), green); },
       red},
      {"one attribute set", [&] { graphic->set_attribute("kind", "b"); }, blue},
      {"an attribute removed", [&] { graphic->remove_attribute("size"); }, fallback},
      {"all attributes set",
       [&] {
         graphic->set_attributes({{"kind", "a"}, {"size", "1"}});
       },
       red},
      {"the info removed",
       [&] {
         renderer->remove_unique_value_infos({"a", "1"});
       },
       fallback},
      {"an info added for it",
       [&] {
         // The step before left the default as the choice for these values. A remembered miss must
         // therefore be dropped as well as a remembered hit, or blue would not appear.
         renderer->add_unique_value_info(info({"a", "1"}, blue));
       },
       blue},
      {"all infos replaced",
       [&] {
         // Replaces the whole set, so the infos for "b", "1" and "a", "1" added earlier are gone
         // and green stands for "a", "1".
         renderer->set_unique_value_infos({info({"a", "1"}, green)});
       },
       green},
      {"the fields changed",
       [&] {
         // The graphic is unchanged, but its values are now joined as "1", "a", for which no info
         // exists yet.
         renderer->set_attribute_fields({"size", "kind"});
       },
       fallback},
      {"an info under the new fields",
       [&] {
         // Sets up the next step too: once the delimiter becomes "|", this info is no longer found
         // for the same graphic, so infos have to be set again after a delimiter change.
         renderer->add_unique_value_info(info({"1", "a"}, red));
       },
       red},
      {"the delimiter changed", [&] { renderer->set_field_delimiter("|"); }, fallback},
      {"a new default", [&] { renderer->set_default_symbol(other_fallback); }, other_fallback},
      {"read from its own text",
       [&] {
         // The text names "kind" as the single field, so the graphic now keys as "a" and its
         // "size" no longer counts.
         renderer->from_JSON(R"({"type":"uniqueValue","field1":"kind","fieldDelimiter":",",)"
                             R"("uniqueValueInfos":[{"value":"a","label":"",)"
                             R"("symbol":{"type":"wexoSMS","style":"wexoSMSCircle"}}]})");
       },
       nullptr},
  };
  for (const Step& step : steps) {
    step.change();
    if (step.expected) {
      EXPECT_EQ(renderer->get_symbol(graphic), step.expected) << step.what;
    } else {
      // A symbol read from the text: the one the renderer holds for "a".
      const auto chosen = renderer->get_symbol(graphic);
      // Without this check a null choice would equal a null symbol held in the info and the
      // comparison below would pass for nothing.
      ASSERT_NE(chosen, nullptr) << step.what;
      EXPECT_EQ(chosen, renderer->unique_value_infos().at("a").symbol) << step.what;
    }
  }

  // A renderer copied from one that chose keeps choosing by its own infos.
  auto copied = std::static_pointer_cast<mr::Unique_value_renderer>(renderer->clone());
  // The graphic last chose through the original. The copy is checked against its own infos, and
  // then the original once more, so that neither takes over the choice made through the other.
  EXPECT_EQ(copied->get_symbol(graphic), copied->unique_value_infos().at("a").symbol);
  EXPECT_EQ(renderer->get_symbol(graphic), renderer->unique_value_infos().at("a").symbol);
  // A drawn graphic takes another's attributes by assignment or from text.
  auto drawn = mr::Graphic_2D::create(nullptr, nullptr);
  auto unlisted = mr::Graphic_2D::create(nullptr, nullptr);
  drawn->set_attributes({{"kind", "a"}});
  unlisted->set_attributes({{"kind", "z"}});
  // Choosing here, before the assignment, gives the graphic something to remember; the checks
  // after it would otherwise prove nothing about a stale choice. The two reads from text then go
  // from an unlisted value to a listed one and back.
  EXPECT_EQ(renderer->get_symbol(drawn), renderer->unique_value_infos().at("a").symbol);
  *drawn = *unlisted;
  EXPECT_EQ(renderer->get_symbol(drawn), renderer->default_symbol());
  drawn->from_JSON(R"({"kind":"a"})", {});
  EXPECT_EQ(renderer->get_symbol(drawn), renderer->unique_value_infos().at("a").symbol);
  drawn->from_JSON(R"({"kind":"y"})", {});
  EXPECT_EQ(renderer->get_symbol(drawn), renderer->default_symbol());
}

TEST(Unique_value_renderer, reports_its_fields_and_symbols)
{
  auto renderer = mr::Unique_value_renderer::create();
  renderer->set_attribute_fields({"kind", "Size"});
  renderer->set_rotation_expression("[dir]");
  // The name asked for matches when it is contained in a used name, ignoring case: "KIN" is part
  // of "kind" and "di" is part of the rotation expression's "dir", but "kinds" is longer than
  // "kind" and fails. An empty list of names counts as used.
  EXPECT_TRUE(renderer->uses_attribute("KIN"));
  EXPECT_TRUE(renderer->uses_attribute("size"));
  EXPECT_TRUE(renderer->uses_attribute("di"));
  EXPECT_FALSE(renderer->uses_attribute("kinds"));
  EXPECT_TRUE(renderer->uses_attributes({}));
  std::vector<std::string> fields;
  renderer->query_required_fields(fields);
  // The fields keep their order and spelling, and the name in the rotation expression follows them
  // without its brackets.
  EXPECT_EQ(fields, (std::vector<std::string>{"kind", "Size", "dir"}));

  const auto wide = mr::Simple_line_symbol::create();
  wide->set_width_points(10);
  const auto narrow = mr::Simple_line_symbol::create();
  renderer->add_unique_value_info(info({"b"}, narrow));
  renderer->add_unique_value_info(info({"a"}, nullptr));
  renderer->set_default_symbol(wide);
  std::list<std::shared_ptr<mr::Symbol>> symbols;
  renderer->get_symbols_(symbols);
  // The info without a symbol adds no entry, and the default symbol comes after those of the
  // infos. These are the renderer's own pointers, not copies.
  EXPECT_EQ(symbols, (std::list<std::shared_ptr<mr::Symbol>>{narrow, wide}));
  const auto envelope = renderer->get_symbol_envelope();
  // The default symbol counts towards the envelope, and the null symbol of info "a" must not break
  // the calculation.
  EXPECT_EQ(envelope.xmax, wide->get_inflate_envelope().xmax);

  std::vector<mr::Unique_value_info> infos;
  renderer->get_unique_value_infos(infos);
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0].values, std::vector<std::string>{"a"});
  // Infos are handed out in key order, so "b" is second although it was added first. Its symbol is
  // a copy: a different pointer with the same content, hence the comparison by JSON.
  EXPECT_NE(infos[1].symbol, narrow);
  EXPECT_EQ(infos[1].symbol->to_JSON(), narrow->to_JSON());
}

TEST(Unique_value_renderer, json_reads_back_what_it_writes)
{
  const std::string json =
      R"({"type":"uniqueValue","field1":"a","field2":"b","field3":"c",)"
      R"("uniqueValueInfos":[{"value":"x|y|z","label":"XYZ","symbol":{"type":"wexoSMS"}},{"value":1.0},)"
      R"({"value":1234567.0,"description":"big"},{"value":7}],)"
      R"("defaultSymbol":{"type":"wexoSLS"},"defaultLabel":"other","fieldDelimiter":"|"})";
  // The factory picks the class from "type"; the cast gives null for any other renderer, which the
  // assertion below catches.
  const auto renderer =
      std::dynamic_pointer_cast<mr::Unique_value_renderer>(mr::Renderer::create(json));
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->attribute_fields(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(renderer->field_delimiter(), "|");
  EXPECT_EQ(renderer->default_label(), "other");
  ASSERT_TRUE(renderer->default_symbol());
  std::vector<mr::Unique_value_info> infos;
  renderer->get_unique_value_infos(infos);
  ASSERT_EQ(infos.size(), 4u);
  // Keys in byte order; the delimiter given after the infos still split them.
  EXPECT_EQ(infos[0].values, std::vector<std::string>{"1"});
  // Numbers in the text become key texts with six significant digits, so 1234567.0 turns into
  // "1.23457e+06" and 1.0 into "1".
  EXPECT_EQ(infos[1].values, std::vector<std::string>{"1.23457e+06"});
  EXPECT_EQ(infos[1].description, "big");
  EXPECT_EQ(infos[2].values, std::vector<std::string>{"7"});
  EXPECT_EQ(infos[3].values, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(infos[3].label, "XYZ");

  const std::string written = renderer->to_JSON();
  const auto again = mr::Renderer::create(written);
  ASSERT_TRUE(again);
  // The second writing is compared with the first and not with the input, whose infos are not in
  // key order.
  EXPECT_EQ(again->to_JSON(), written);

  // Every field written is read, also a fourth.
  auto four = mr::Unique_value_renderer::create();
  four->set_attribute_fields({"a", "b", "c", "d"});
  const auto four_again =
      std::dynamic_pointer_cast<mr::Unique_value_renderer>(mr::Renderer::create(four->to_JSON()));
  EXPECT_EQ(four_again->attribute_fields(), four->attribute_fields());
}

TEST(Unique_value_renderer, reading_stops_at_its_own_object_inside_a_layer)
{
  // After the deferred infos the parser must stand on the renderer's own
  // closing brace, not on the default symbol's.
  cm::JSON_parser parser(std::string(
      R"({"renderer":{"type":"uniqueValue","field1":"k","uniqueValueInfos":[{"value":"a"}],)"
      R"("defaultSymbol":{"type":"wexoSMS"}},"transparency":40})"));
  ASSERT_EQ(parser.next_token(), cm::JSON_iterator::start_object);
  ASSERT_EQ(parser.next_token(), cm::JSON_iterator::field_name);
  parser.next_token();
  // The parser must already stand on the opening brace of the renderer's value, which the three
  // token reads above ensure.
  const auto renderer = mr::Renderer::create(parser);
  ASSERT_TRUE(renderer);
  EXPECT_EQ(parser.current_token(), cm::JSON_iterator::end_object);
  // This is what tells the two closing braces apart: after the default symbol's brace the next
  // token would be another end_object, not a field name.
  ASSERT_EQ(parser.next_token(), cm::JSON_iterator::field_name);
  EXPECT_EQ(parser.current_string(), "transparency");
}

TEST(Unique_value_renderer, a_failed_read_leaves_the_renderer_as_it_was)
{
  auto renderer = mr::Unique_value_renderer::create();
  renderer->from_JSON(R"({"field1":"k","uniqueValueInfos":[{"value":"a"}]})");
  // The written text serves as a snapshot of the state. The failing inputs use other fields and
  // values, "j" and "b", so anything taken over from them would change it.
  const std::string before = renderer->to_JSON();
  for (const char* json :
       {"[1]", R"({"field1":"j","uniqueValueInfos":[{"value":"b"}],"rotationExpression":"[x"})",
        R"({"field1":"j","uniqueValueInfos":[{"value":"b"}])"}) {
    // The inputs fail at different points: at once, as the text is no object; at an unclosed
    // bracket in the rotation expression, after the fields and infos; and at the end of the text,
    // where the closing brace is absent. The later failures require that nothing is stored before
    // the whole read succeeds, or that it is undone.
    EXPECT_THROW(renderer->from_JSON(json), cm::Exception) << json;
    EXPECT_EQ(renderer->to_JSON(), before) << json;
  }
}

} // namespace
