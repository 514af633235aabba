// Dictionaries by name: the rule engines registered for names, the files
// they open (path + name + ".dat", or the name's folder in the runtime's
// symbol folder), dictionaries kept open while held, names refused because
// they could be paths, and the pieces, labels and attributes a dictionary
// builds from what its engine names, over the generated symbol table.
#include "cim_rule_engine/symbol_dictionary.h"

#include "common/exception.h"
#include "common/runtime_environment.h"

#include "generated_dictionary.h"
#include "scripted_rule_engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

// Reaches the dictionary's private steps.
class Symbol_dictionary_test_access {
public:
  // Passes the call on to the private member. That access hangs on the name and namespace of this
  // class, so neither can change alone.
  static void symbol_attributes_to_jsons(const Symbol_dictionary& dictionary,
                                         const Symbol_attributes& attributes,
                                         std::vector<std::string>& jsons)
  {
    dictionary.symbol_attributes_to_jsons_(attributes, jsons);
  }
};

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel

namespace {

namespace rule = Wexo_ostrel::Cim_rule_engine;
namespace fs = std::filesystem;
using dictionary_test::Scripted_rule_engine;

// Lays out the files and engines that the tests pair up: names with both, a file that is no
// database, and an engine whose name is a path. The engines go into a registry of the whole
// process and outlive the fixture, while the files go with it.
class Symbol_dictionary_files : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Asking for an empty file name gives the folder with a separator at its end; parent_path
    // takes that off.
    folder_ = fs::path(scratch_.path("")).parent_path();
    // Has to come before the copies, as copying a file does not create the folders above it.
    fs::create_directories(folder_ / "symbols" / "beta");
    for (const char* file : {"Alpha.dat", "beta.dat", "symbols/beta/beta.dat"})
      scratch_.copy("symbols", file);
    std::ofstream(folder_ / "broken.dat") << "this is not a database, only a text of some length";
    // An empty file opens as a database without tables. Its name is what "symbols" and "beta" give
    // when joined without a separator.
    std::ofstream(folder_ / "symbolsbeta.dat") << "";
    // Runs again for each test, which only replaces the factories. There is no engine "Alpha",
    // only "alpha", so opening Alpha.dat depends on the name being put in lower case.
    for (const char* engine : {"alpha", "broken", "beta", "../escape"})
      rule::Symbol_dictionary::register_rule_engine(
          engine, [] { return std::make_shared<Scripted_rule_engine>(); });
  }

  // The separator at the end is needed, because the dictionary puts path and name together as they
  // are.
  std::string folder() const { return folder_.string() + "/"; }

  dictionary_test::Scratch_dictionaries scratch_;
  fs::path folder_;
};

TEST_F(Symbol_dictionary_files, opens_path_name_dat_with_the_engine_of_the_lower_case_name)
{
  // The counter runs on through all tests of the process, so only the difference from here means
  // anything.
  const int given = Scripted_rule_engine::providers_given;
  const auto alpha = rule::Symbol_dictionary::get_instance_by_name("Alpha", folder());
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->name(), "Alpha");
  EXPECT_EQ(alpha->version(), "2026.12.1");
  EXPECT_EQ(alpha->dictionary_database_path(), folder() + "Alpha.dat");
  // The engine got the dictionary's own reader, once.
  EXPECT_EQ(Scripted_rule_engine::providers_given, given + 1);
  // Taken down to the scripted type to reach the provider it was given, which must be the very
  // object the dictionary reads with.
  const auto* engine = dynamic_cast<Scripted_rule_engine*>(alpha->rule_engine().get());
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->provider(), alpha->data_provider());

  // Held: found again by its exact name, whatever the path.
  EXPECT_EQ(rule::Symbol_dictionary::get_instance_by_name("Alpha", "/elsewhere/"), alpha);
  EXPECT_EQ(Scripted_rule_engine::providers_given, given + 1);
  // Dictionaries held are matched by exact name: "alpha" is not the held "Alpha", so a file of its
  // own is looked for and not found.
  EXPECT_EQ(rule::Symbol_dictionary::get_instance_by_name("alpha", folder()),
            nullptr); // no alpha.dat
}

TEST_F(Symbol_dictionary_files, the_path_is_a_prefix_and_an_empty_one_the_runtimes_folder)
{
  // No separator is added: the folder without one names another file.
  auto prefixed =
      rule::Symbol_dictionary::get_instance_by_name("beta", folder_.string() + "/symbols");
  ASSERT_TRUE(prefixed);
  EXPECT_EQ(prefixed->dictionary_database_path(), folder_.string() + "/symbolsbeta.dat");
  EXPECT_EQ(prefixed->version(), "0000000000"); // an empty file has no version
  // Must be let go first: a held "beta" is returned whatever the path, and the request below would
  // never reach the runtime's folder.
  prefixed.reset();

  Wexo_ostrel::Common::Runtime_environment::query_instance()->set_resource_path(folder_.string());
  // With an empty path the file is found from the resource path, as symbols/beta/beta.dat, and not
  // from the working folder.
  const auto beta = rule::Symbol_dictionary::get_instance_by_name("beta", "");
  ASSERT_TRUE(beta);
  EXPECT_EQ(beta->dictionary_database_path(), folder_.string() + "/symbols/beta/beta.dat");
}

TEST_F(Symbol_dictionary_files, a_dictionary_no_one_holds_is_opened_afresh)
{
  auto first = rule::Symbol_dictionary::get_instance_by_name("beta", folder());
  ASSERT_TRUE(first);
  // Read after the first opening, so that the one step counted below belongs to the second.
  const int given = Scripted_rule_engine::providers_given;
  // This was the only holder. The registry itself must not keep the dictionary alive, or the
  // second request would get the old one and the count would stand still.
  first.reset();
  const auto again = rule::Symbol_dictionary::get_instance_by_name("beta", folder());
  ASSERT_TRUE(again);
  EXPECT_EQ(Scripted_rule_engine::providers_given, given + 1);
}

TEST_F(Symbol_dictionary_files, failures_register_nothing_and_a_later_request_can_succeed)
{
  // The two failures differ: "broken" has an engine but no usable file, "gamma" a good file but at
  // first no engine.
  EXPECT_EQ(rule::Symbol_dictionary::get_instance_by_name("broken", folder()),
            nullptr); // no database
  scratch_.copy("symbols", "gamma.dat");
  EXPECT_EQ(rule::Symbol_dictionary::get_instance_by_name("gamma", folder()), nullptr); // no engine
  rule::Symbol_dictionary::register_rule_engine(
      "gamma", [] { return std::make_shared<Scripted_rule_engine>(); });
  // The same request failed a moment ago. It succeeds now only if that failure was not remembered.
  EXPECT_TRUE(rule::Symbol_dictionary::get_instance_by_name("gamma", folder()));
}

TEST_F(Symbol_dictionary_files, each_registered_name_is_listed_once)
{
  // Registering again replaces the factory; the list does not grow.
  const auto before = rule::Symbol_dictionary::get_available_rule_engines();
  for (int i = 0; i < 3; ++i)
    rule::Symbol_dictionary::register_rule_engine(
        "beta", [] { return std::make_shared<Scripted_rule_engine>(); });
  const auto names = rule::Symbol_dictionary::get_available_rule_engines();
  // Compares the whole list, so a repeat may not move a name either.
  EXPECT_EQ(names, before);
  EXPECT_EQ(std::count(names.begin(), names.end(), "beta"), 1);
}

TEST_F(Symbol_dictionary_files, names_that_could_be_paths_are_refused_before_anything_opens)
{
  // The file the name would reach exists, and an engine answers to it.
  std::ofstream(folder_ / "symbols" / ".." / "escape.dat") << "";
  const int given = Scripted_rule_engine::providers_given;
  // The explicit length keeps the zero byte inside "be\0ta"; built from a plain literal, the
  // string would end at "be" and be a good name.
  for (const std::string& name :
       {std::string("../escape"), std::string("symbols/../beta"), std::string("a\\b"),
        std::string(".."), std::string("be\0ta", 5), std::string()}) {
    EXPECT_FALSE(rule::Symbol_dictionary::is_acceptable_name(name)) << name;
    // With this path "../escape" would lead to symbols/../escape.dat, which was just created. A
    // null answer therefore comes from the name and not from a missing file.
    EXPECT_EQ(rule::Symbol_dictionary::get_instance_by_name(name, folder() + "symbols/"), nullptr)
        << name;
  }
  // The name is good here and the path holds the zero byte, so the path is checked as well.
  EXPECT_EQ(rule::Symbol_dictionary::get_instance_by_name("beta", std::string("/tmp\0", 5)),
            nullptr);
  EXPECT_EQ(Scripted_rule_engine::providers_given, given);
  // A dot within a name is fine; what is refused above is "..", the separators, a zero byte and
  // the empty name.
  for (const char* name : {"mil2525c", "app6b", "a.b", "x-1"})
    EXPECT_TRUE(rule::Symbol_dictionary::is_acceptable_name(name)) << name;
  EXPECT_EQ(rule::Symbol_dictionary::rule_engine_name("Mil2525C"), "mil2525c");
}

// Pieces and labels over the generated symbol table.
class Symbol_construction : public ::testing::Test {
protected:
  // The previous test's dictionary went with its fixture, so the name is free and this call opens
  // the copy made here. Were it still held, the old one would come back with its folder gone.
  void SetUp() override
  {
    scratch_.copy("symbols", "scripted.dat");
    rule::Symbol_dictionary::register_rule_engine(
        "scripted", [] { return std::make_shared<Scripted_rule_engine>(); });
    dictionary_ = rule::Symbol_dictionary::get_instance_by_name("scripted", scratch_.path(""));
    ASSERT_TRUE(dictionary_);
  }

  // Declared before the dictionary and so destroyed after it: the file is closed before its folder
  // is removed.
  dictionary_test::Scratch_dictionaries scratch_;
  std::shared_ptr<rule::Symbol_dictionary> dictionary_;
};

TEST_F(Symbol_construction, pieces_follow_the_engines_keys_and_only_the_first_has_labels)
{
  // Three keys give three pieces, the unknown one included, so that positions still match the
  // engine's keys. Of the four label ids only 1 and 2 come through, and only on the first piece.
  const auto pieces =
      dictionary_->construct_cim_symbol({{"keys", std::string("SFGPUCI---,EX_F,NOSUCHKEY")},
                                         {"labels", std::string("1,2,7,99")},
                                         {"uniqueDesignation", std::string("A1")}});
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].first, "SFGPUCI---");
  EXPECT_EQ(pieces[0].second->main_symbol_str(), R"({"type":"test","key":"SFGPUCI---"})");
  EXPECT_EQ(pieces[1].second->main_symbol_str(), R"({"type":"test","key":"EX_F"})");
  EXPECT_EQ(pieces[2].second->main_symbol_str(), ""); // not in the file
  EXPECT_TRUE(pieces[1].second->labels().empty());
  EXPECT_TRUE(pieces[2].second->labels().empty());

  // Rule 7 is given twice and 99 not at all: neither can be drawn.
  const auto& labels = pieces[0].second->labels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].label_id, "1");
  EXPECT_EQ(labels[0].symbol_json, R"({"type":"text","rule":1})");
  EXPECT_EQ(labels[0].expression, "[uniqueDesignation]");
  EXPECT_EQ(labels[0].placement_json, R"({"type":"placement","rule":1})");
  EXPECT_EQ(labels[0].text, "A1");
  EXPECT_EQ(labels[1].label_id, "2");
  EXPECT_EQ(labels[1].text, " x"); // the literal stays, the absent attribute gives nothing

  // Without attributes the engine names no keys, and no keys means no pieces.
  EXPECT_TRUE(dictionary_->construct_cim_symbol({}).empty());
}

TEST_F(Symbol_construction, label_texts_take_attribute_values_through_the_text_table)
{
  // Labels 3 to 6 are rows of the generated text table. A text of blanks alone becomes empty, as
  // in label 5, but a blank next to a word stays, as in "Line ". A bracket left open puts *ERROR*
  // in the text and does not fail the call.
  const struct {
    const char* label;
    boost::any value;
    const char* text;
  } cases[] = {
      {"3", 12.5, "12.5"}, // [Speed] matches SPEED below
      {"3", true, "1"},
      {"3", static_cast<std::int16_t>(-7), "-7"},
      {"3", std::string("fast"), "fast"},
      {"3", boost::any(), ""},      // an empty value is no value
      {"5", boost::any(), ""},      // "[a] [b]" with neither: only a blank, dropped
      {"4", boost::any(), "Line "}, // a word stays with an absent value
      {"6", boost::any(), "unclosed *ERROR*"},
  };
  for (const auto& c : cases) {
    const auto pieces = dictionary_->construct_cim_symbol({{"keys", std::string("SUGPU-----")},
                                                           {"labels", std::string(c.label)},
                                                           {"SPEED", c.value}});
    ASSERT_EQ(pieces.size(), 1u);
    // The label is there even when its text is empty; checking the count first also guards the
    // index below.
    ASSERT_EQ(pieces[0].second->labels().size(), 1u) << c.label;
    EXPECT_EQ(pieces[0].second->labels()[0].text, c.text) << c.label << " " << c.text;
  }
  // A value that cannot be turned into text throws and is not treated as absent. The key is in
  // lower case this time and still matches [Speed].
  EXPECT_THROW(dictionary_->construct_cim_symbol({{"keys", std::string("SUGPU-----")},
                                                  {"labels", std::string("3")},
                                                  {"speed", std::vector<int>{1}}}),
               Wexo_ostrel::Common::Conversion_failed_exception);
}

TEST_F(Symbol_construction, jsons_follow_the_engines_keys_leaving_out_keys_without_json)
{
  using Access = rule::Symbol_dictionary_test_access;
  // Here a key without a row is left out, whereas building pieces keeps an empty piece for it.
  // Positions in this list therefore need not match those of the keys.
  const struct {
    const char* keys;
    std::vector<std::string> jsons;
  } cases[] = {
      {"SFGPUCI---,NOSUCHKEY,EX_F",
       {R"({"type":"test","key":"SFGPUCI---"})", R"({"type":"test","key":"EX_F"})"}},
      // The engine's order and repeats are kept.
      {"EX_F,SFGPUCI---,EX_F",
       {R"({"type":"test","key":"EX_F"})", R"({"type":"test","key":"SFGPUCI---"})",
        R"({"type":"test","key":"EX_F"})"}},
      // Keys are the Key column, never the row's number or name.
      {"1,Modifier EX_F,NOSUCHKEY", {}},
  };
  for (const auto& c : cases) {
    // The old entry has to go: the output is replaced, also when nothing is found.
    std::vector<std::string> jsons{"left from before"};
    Access::symbol_attributes_to_jsons(*dictionary_, {{"keys", std::string(c.keys)}}, jsons);
    EXPECT_EQ(jsons, c.jsons) << c.keys;
  }
  // An engine naming no key empties the output.
  std::vector<std::string> jsons{"left from before"};
  Access::symbol_attributes_to_jsons(*dictionary_, {}, jsons);
  EXPECT_TRUE(jsons.empty());
}

TEST(Symbol_dictionary_expressions, parse_into_literal_and_attribute_parts)
{
  using Part = rule::Symbol_dictionary::Expression_part;
  // Writes the parts as one string, attributes in braces and a bar after each part, so that the
  // borders between parts are compared too.
  const auto text_of = [](const std::vector<Part>& parts) {
    std::string text;
    for (const auto& part : parts)
      text += (part.is_attribute ? "{" + part.text + "}" : part.text) + "|";
    return text;
  };
  // "x [a] y [b]" gives four parts, with the blanks kept in the literals. An unclosed bracket
  // drops what follows it and gives the literal *ERROR*, while a closing bracket on its own is
  // plain text. "[]" is an attribute with an empty name, not nothing.
  const struct {
    const char* expression;
    const char* parts;
  } cases[] = {
      {"", ""},
      {"plain", "plain|"},
      {"[a]", "{a}|"},
      {"x [a] y [b]", "x |{a}| y |{b}|"},
      {"[]", "{}|"},
      {"a [b", "a |*ERROR*|"},
      {"[a] [b] c]", "{a}| |{b}| c]|"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text_of(rule::Symbol_dictionary::parse_expression(c.expression)), c.parts)
        << c.expression;
}

TEST_F(Symbol_construction, attributes_by_symbol_name_with_the_class_through_the_join)
{
  std::string value;
  EXPECT_TRUE(
      dictionary_->get_symbol_attribute("Icon GFGPGLB---", rule::Symbol_dictionary::Class, value));
  EXPECT_EQ(value, "Line Symbol");
  EXPECT_TRUE(
      dictionary_->get_symbol_attribute("Icon GFGPGLB---", rule::Symbol_dictionary::Key, value));
  EXPECT_EQ(value, "GFGPGLB---");
  // A modifier has no class row.
  value = "stale";
  // A failed request also empties the output, so a caller does not go on with the value from
  // before.
  EXPECT_FALSE(
      dictionary_->get_symbol_attribute("Modifier EX_F", rule::Symbol_dictionary::Class, value));
  EXPECT_EQ(value, "");
  // A name holding a quote is bound, never part of the statement.
  EXPECT_FALSE(
      dictionary_->get_symbol_attribute("x' OR 1=1 --", rule::Symbol_dictionary::Key, value));

  std::vector<std::string> values;
  // The values come back in the order the fields are asked for, not in that of the table, so they
  // can be matched up by position.
  EXPECT_TRUE(dictionary_->get_symbol_attributes("Icon GFFPACSR--",
                                                 {rule::Symbol_dictionary::Key,
                                                  rule::Symbol_dictionary::Class,
                                                  rule::Symbol_dictionary::Category},
                                                 values));
  EXPECT_EQ(values, (std::vector<std::string>{"GFFPACSR--", "Polygon Symbol", "Icon"}));
  // Asking for no fields counts as a failure and clears the three values left by the call above.
  EXPECT_FALSE(dictionary_->get_symbol_attributes("Icon GFFPACSR--", {}, values));
  EXPECT_TRUE(values.empty());
  EXPECT_FALSE(dictionary_->get_symbol_attributes(
      "Icon GFFPACSR--", {static_cast<rule::Symbol_dictionary::Database_field>(9)}, values));
}

} // namespace
