// Every template the library carries builds: each string of each
// language document, over the style its document belongs to, becomes a
// generator tree without an error. A template that refers to itself, an
// unknown token or a malformed group in a shipped document would only show
// when a route first asks for that text, so all of them are built here.
//
// Each is then worded both by its flat form and by walking its tree, over
// data with names and measures missing, empty, tiny and long, and the two
// texts and successes must agree: a flat form that words one case
// otherwise changes a maneuver's text.
#include "directions_configuration.h"
#include "directions_resources.h"
#include "embedded_resources.h"
#include "text_generator_factory.h"

#include "text_generator_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace text_generator_test;

using Styles = std::map<std::string, std::unique_ptr<Directions_configuration::Style>>;

// Calls visit(style, language) for each language document the library
// carries, with its path as trace and its style made once in styles; the
// count of documents.
template <class Visit>
std::size_t for_each_document(Styles& styles, const Visit& visit)
{
  const std::string prefix = ":/routing/res/tn/";
  std::size_t documents = 0;
  for (const Embedded_resource& resource : embedded_resources()) {
    if (resource.path.substr(0, prefix.size()) != prefix)
      continue;
    SCOPED_TRACE(std::string(resource.path));
    ++documents;
    const auto language = Directions_resources::load_from_string(std::string(resource.text));
    if (language == nullptr) {
      ADD_FAILURE() << "not read";
      continue;
    }
    auto& style = styles[language->style_id];
    if (!style)
      style = Directions_configuration::create_by_id(language->style_id);
    if (style == nullptr) {
      ADD_FAILURE() << language->style_id;
      continue;
    }
    visit(*style, *language);
  }
  return documents;
}

TEST(Built_in_templates, every_string_of_every_document_builds_for_its_style)
{
  Styles styles;
  // Building reads no values; the keys only have to be looked up.
  Data_set set;
  set.add("RECORDS_COUNT");
  std::size_t strings = 0;
  const std::size_t documents =
      for_each_document(styles, [&](const Directions_configuration::Style& style,
                                    const Directions_resources::Language& language) {
        Text_generator_factory factory(style, language);
        for (const auto& entry : language.strings) {
          try {
            EXPECT_NE(nullptr, factory.create(entry.first, set.data())) << entry.first;
          } catch (const std::runtime_error& error) {
            ADD_FAILURE() << entry.first << " = " << entry.second << ": " << error.what();
          }
          ++strings;
        }
      });
  EXPECT_EQ(51u, documents);
  EXPECT_EQ(3u, styles.size());
  // 17 documents of each style, the English counts give the scale.
  EXPECT_GT(strings, 17u * (183u + 180u + 249u) - 100u);
}

// The data of one wording: names, measures and extra values.
struct Filling {
  const char* what;
  std::string name;
  std::string alt_name;
  double length;
  double time;
  std::vector<double> numbers;
  std::vector<std::string> texts;
};

void fill(Route_data& route, const Filling& filling)
{
  for (Table_evaluator* names : {&route.name, &route.alt_name, &route.exit_name, &route.branch,
                                 &route.destination, &route.stop_name}) {
    names->texts.clear();
    names->stop_texts.clear();
    names->from_junction_texts.clear();
    names->to_junction_texts.clear();
  }
  for (Table_evaluator* measures : {&route.length, &route.time, &route.cumulative})
    measures->doubles.clear();
  route.stop_name.stop_texts.clear();
  route.stops.int_lists.clear();
  for (int record = 0; record < 10; ++record) {
    route.length.doubles[record] = filling.length;
    route.time.doubles[record] = filling.time;
    route.cumulative.doubles[record] = filling.length * record;
    if (filling.name != "-") {
      route.name.texts[record] = filling.name;
      route.name.from_junction_texts[record] = filling.name;
      route.name.to_junction_texts[record] = filling.name;
      route.alt_name.texts[record] = filling.alt_name;
      route.exit_name.texts[record] = filling.alt_name;
      route.branch.texts[record] = filling.name;
      route.destination.texts[record] = filling.alt_name;
    }
  }
  if (filling.name != "-") {
    route.stops.int_lists[0] = {0, 1};
    route.stop_name.stop_texts[0] = filling.name;
    route.stop_name.stop_texts[1] = filling.alt_name;
  }
}

// Calls word(entry, flat, tree) for each string of the language, its
// template built as the factory builds it and, as the reference, kept as
// its tree.
template <class Word>
void for_each_template_both_ways(const Directions_configuration::Style& style,
                                 const Directions_resources::Language& language,
                                 const Recognition_data& data, const Word& word)
{
  Text_generator_factory factory(style, language);
  std::unique_ptr<Text_generator_factory> tree_factory;
  {
    const Sequence_tree_form tree_form;
    tree_factory = std::make_unique<Text_generator_factory>(style, language);
  }
  for (const auto& entry : language.strings) {
    const Text_generator_ptr generator = factory.create(entry.first, data);
    Text_generator_ptr tree;
    {
      const Sequence_tree_form tree_form;
      tree = tree_factory->create(entry.first, data);
    }
    ASSERT_NE(nullptr, generator) << entry.first;
    ASSERT_NE(nullptr, tree) << entry.first;
    word(entry, *generator, *tree);
  }
}

TEST(Built_in_templates, every_template_words_by_its_flat_form_as_by_its_tree)
{
  const std::string long_name(300, 'x');
  const Filling fillings[] = {
      {"nothing read", "-", "-", 0.0, 0.0, {}, {}},
      {"empty names, zero measures", "", "", 0.0, 0.0, {0.0}, {""}},
      {"tiny measures", "Main St", "", 1e-9, 0.01, {1e-7, 0.0}, {"", "Oak Ave"}},
      {"plain", "Main St", "Old Rd", 2.5, 90.0, {2.5, 3.0, 1.0}, {"Oak Ave", "Elm St"}},
      {"long texts", long_name, long_name, 1e7, 1e6, {1e7, 86399.0}, {long_name, long_name}},
  };
  // Without a time unit every time falls silent, and the optional groups
  // around it (laid out before the time speaks) must go as the tree's do.
  Units no_time;
  no_time.time = Attribute_units::unknown;
  const Units unit_sets[] = {Units(), no_time};
  Styles styles;
  Route_data route;
  const Recognition_data& data = route.set.data();
  std::size_t worded = 0;
  std::size_t texts = 0;
  const auto word_both_ways = [&](const Directions_configuration::Style& style,
                                  const Directions_resources::Language& language) {
    for_each_template_both_ways(
        style, language, data,
        [&](const auto& entry, const Text_generator& generator, const Text_generator& tree) {
          for (const Filling& filling : fillings) {
            fill(route, filling);
            for (const auto type : {Recognition_result::Result_type::maneuver,
                                    Recognition_result::Result_type::route_start,
                                    Recognition_result::Result_type::stop_arrive})
              for (const Units& units : unit_sets) {
                auto result = make_result(1, 0.5, 4, 0.25, type);
                const Generated by_tree =
                    generate(tree, result, data, units, filling.numbers, filling.texts);
                const Generated flat =
                    generate(generator, result, data, units, filling.numbers, filling.texts);
                EXPECT_EQ(flat.text, by_tree.text)
                    << entry.first << " = " << entry.second << ", " << filling.what << ", type "
                    << static_cast<int>(type) << ", time unit " << static_cast<int>(units.time);
                EXPECT_EQ(flat.ok, by_tree.ok) << entry.first << ", " << filling.what;
                texts += by_tree.text.empty() ? 0 : 1;
                ++worded;
              }
          }
        });
  };
  EXPECT_EQ(51u, for_each_document(styles, word_both_ways));
  // Not every template words something over this data, but most do.
  EXPECT_GT(texts, worded / 2);
}

// A junction's cross street names: where it adds none, the names'
// template is not run at all when its tree shows that it would say
// nothing (see Cross_names); the trees run it always. Every template of
// every document words the same text either way, over junctions whose
// ways have no names, only the names of the roads arrived and left on,
// or names of their own.
TEST(Built_in_templates, every_template_words_a_junction_adding_no_cross_name_as_its_tree)
{
  struct Junction {
    const char* what;
    std::vector<std::int32_t> ways;
    std::vector<std::string> names;
  };
  const Junction junctions[] = {
      {"no ways", {}, {}},
      {"unnamed ways", {0, 1}, {"", ""}},
      {"the roads arrived and left on", {0, 1, 2}, {"Main St", "Oak Ave", "Main St"}},
      {"a name of its own", {0, 1}, {"Main St", "Elm St"}},
      {"two names and a repeat", {0, 1, 2, 3}, {"Elm St", "Oak Ave", "Pine Rd", "Elm St"}},
  };
  Styles styles;
  Route_data route;
  route.name.texts = {{2, "Main St"}, {3, "Oak Ave"}};
  route.length.doubles = {{2, 0.4}, {3, 0.6}};
  route.time.doubles = {{2, 1.0}, {3, 1.5}};
  const Recognition_data& data = route.set.data();
  std::size_t crossing = 0;
  const auto word_both_ways = [&](const Directions_configuration::Style& style,
                                  const Directions_resources::Language& language) {
    for_each_template_both_ways(
        style, language, data,
        [&](const auto& entry, const Text_generator& generator, const Text_generator& tree) {
          for (const Junction& junction : junctions) {
            route.adjacencies.lists = {{2, junction.ways}};
            route.name.adjacent_texts.clear();
            for (std::size_t way = 0; way < junction.names.size(); ++way)
              route.name.adjacent_texts[{2, static_cast<int>(way)}] = junction.names[way];
            auto result = make_result(3, 0.0, 3, 1.0);
            result->set_extra(Recognition_result::Extra_data_type::junction_record, 3);
            const Generated by_tree = generate(tree, result, data);
            const Generated flat = generate(generator, result, data);
            EXPECT_EQ(flat.text, by_tree.text)
                << entry.first << " = " << entry.second << ", " << junction.what;
            EXPECT_EQ(flat.ok, by_tree.ok) << entry.first << ", " << junction.what;
            if (junction.names.size() == 4 && by_tree.text.find("Pine Rd") != std::string::npos)
              ++crossing;
          }
        });
  };
  EXPECT_EQ(51u, for_each_document(styles, word_both_ways));
  // The junctions reach the names' template: some texts name the
  // crossing roads.
  EXPECT_GT(crossing, 0u);
}

} // namespace
