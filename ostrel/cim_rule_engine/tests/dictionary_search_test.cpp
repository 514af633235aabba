// Searches and attribute reads over the hand-written test dictionary: the
// committed expected names of each keyword, filter and text condition,
// literal matching of "%", "_" and quotes, the filters a search takes, the
// filter values and keywords offered, and the attributes of one symbol's
// row.

#include <gtest/gtest.h>

#include "dictionary_search_fixture.h"

namespace {

TEST_F(Dictionary_search_test, each_condition_finds_the_names_the_script_derived)
{
  const auto search = dictionary_->create_search();
  const auto expected = dictionary_test::expected();
  ASSERT_GT(expected.searches.size(), 20u);
  for (const auto& c : expected.searches) {
    SCOPED_TRACE(c.label);
    for (const auto& keyword : c.keywords)
      search->add_keyword(keyword);
    for (const auto& filter : c.filters)
      search->add_filter(filter.first, filter.second);
    std::vector<std::string> names{"left over"};
    search->search(c.text, names);
    EXPECT_EQ(names, c.names);
    search->clear();
  }
  // Nothing of the last case lingers after clear().
  std::vector<std::string> names;
  search->search("", names);
  EXPECT_EQ(names, expected.searches.front().names);
}

TEST_F(Dictionary_search_test, filters_take_only_their_names_and_the_values_on_offer)
{
  const auto search = dictionary_->create_search();
  const auto everything = dictionary_test::expected().searches.front().names;
  std::vector<std::string> names;
  // Neither a column of a statement nor a condition: applied as nothing.
  search->add_filter("COLOUR", "Red");
  search->add_filter("Category", "Air");
  search->add_filter("CATEGORY", "Nope");
  search->add_filter("CATEGORY", "");
  search->add_keyword(""); // adds no condition
  EXPECT_TRUE(search->applied_filters().filters.empty());
  EXPECT_TRUE(search->applied_keywords().empty());
  search->search("", names);
  EXPECT_EQ(names, everything);

  search->add_filter("CATEGORY", "Air");
  search->add_filter("CATEGORY", "Air"); // kept twice, still one alternative
  EXPECT_EQ(search->applied_filters().filters.at("CATEGORY"),
            (std::vector<std::string>{"Air", "Air"}));
  search->search("", names);
  EXPECT_EQ(names, (std::vector<std::string>{"Fighter", "Bomber", "Helicopter"}));
  search->remove_filter("COLOUR", "");      // no such filter: nothing happens
  search->remove_filter("CATEGORY", "Air"); // every occurrence, and with them the filter
  EXPECT_TRUE(search->applied_filters().filters.empty());
  search->search("", names);
  EXPECT_EQ(names, everything);

  search->add_filter("CLASS", "Line Symbol");
  search->add_filter("CLASS", "Polygon Symbol");
  search->remove_filter("CLASS", "Line Symbol");
  EXPECT_EQ(search->applied_filters().filters.at("CLASS"),
            (std::vector<std::string>{"Polygon Symbol"}));
  search->remove_filter("CLASS", ""); // the whole filter
  EXPECT_TRUE(search->applied_filters().filters.empty());

  search->add_keyword("Air");
  search->add_keyword("Air");
  EXPECT_EQ(search->applied_keywords(), (std::set<std::string>{"Air"}));
  search->remove_keyword("Air");
  search->remove_keyword("absent");
  EXPECT_TRUE(search->applied_keywords().empty());
}

TEST_F(Dictionary_search_test, filters_values_and_keywords_on_offer)
{
  const auto search = dictionary_->create_search();
  const auto expected = dictionary_test::expected();
  EXPECT_EQ(search->available_filters(), (std::vector<std::string>{"CATEGORY", "CLASS"}));
  std::vector<std::string> values;
  search->valid_values_for_filter("CATEGORY", values);
  EXPECT_EQ(values, expected.categories);
  values.clear();
  search->valid_values_for_filter("CLASS", values);
  EXPECT_EQ(values, expected.classes);
  search->valid_values_for_filter("COLOUR", values);
  EXPECT_EQ(values, expected.classes); // nothing appended
  EXPECT_EQ(search->all_available_keywords(), expected.keywords);
}

TEST_F(Dictionary_search_test, attributes_of_a_symbols_row)
{
  using F = rule::Symbol_dictionary;
  const struct {
    const char* name;
    F::Database_field field;
    const char* value;
  } cases[] = {
      {"Armour Friend", F::Name, "Armour Friend"},
      {"Armour Friend", F::Key, "SFGPUCA----"},
      {"Armour Friend", F::Category, "Land Unit"},
      {"Armour Friend", F::Class, "Point Symbol"},
      {"Armour Friend", F::Tags, " Armour ; Friend ;Land;"},
      {"Fuel 100% Point", F::Key, "GFSPPF%----"},
      {"Quote's Point", F::Tags, "It's;Quote"},
      {"Label Text", F::Class, "Text Symbol"},
      {"Orphan Class", F::Class, ""}, // its class has no row
      {"Untagged", F::Tags, ""},
      {"Null Tags", F::Category, ""},
      {"Fuel % Point", F::Key, ""}, // names match exactly, "%" included
      {"armour friend", F::Key, ""},
      {"Nobody", F::Name, ""},
      {"Armour Friend", static_cast<F::Database_field>(7), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.field));
    std::string value = "stale";
    EXPECT_EQ(dictionary_->get_symbol_attribute(c.name, c.field, value), *c.value != '\0');
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(Dictionary_search_test, several_attributes_of_a_symbols_row_in_one_read)
{
  using F = rule::Symbol_dictionary;
  const struct {
    const char* name;
    std::vector<F::Database_field> fields;
    std::vector<std::string> values;
  } cases[] = {
      {"Armour Friend",
       {F::Key, F::Class, F::Name},
       {"SFGPUCA----", "Point Symbol", "Armour Friend"}},
      {"Armour Friend",
       {F::Tags, F::Category, F::Tags},
       {" Armour ; Friend ;Land;", "Land Unit", " Armour ; Friend ;Land;"}},
      // A null column reads as the empty text; the row is still found.
      {"Null Tags", {F::Name, F::Category}, {"Null Tags", ""}},
      {"Orphan Class", {F::Name}, {"Orphan Class"}},
      // The class is joined: a class without a row leaves the symbol none.
      {"Orphan Class", {F::Name, F::Class}, {}},
      {"Nobody", {F::Name}, {}},
      {"Armour Friend", {}, {}},
      // A value of no known field is refused rather than read as a blank column.
      {"Armour Friend", {F::Key, static_cast<F::Database_field>(7)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.fields.size()) + " fields");
    std::vector<std::string> values{"stale"};
    EXPECT_EQ(dictionary_->get_symbol_attributes(c.name, c.fields, values), !c.values.empty());
    EXPECT_EQ(values, c.values);
  }
}

TEST_F(Dictionary_search_test, files_that_are_no_dictionary_answer_empty)
{
  // A file that is no database gives no dictionary: every connection the
  // library opens carries the spatial SQL functions, whose set-up reads the
  // schema, so such a file does not open.
  EXPECT_FALSE(rule::Symbol_dictionary::get_instance_by_name("notadb", folder()));
  // A database without the tables opens: it gives no version, and every
  // search and read finds nothing.
  for (const char* name : {"tableless"}) {
    SCOPED_TRACE(name);
    const auto dictionary = rule::Symbol_dictionary::get_instance_by_name(name, folder());
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(dictionary->data_provider()->database_version(), "0000000000");
    const auto search = dictionary->create_search();
    std::vector<std::string> names{"left over"};
    search->search("", names);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(search->search("", 0, 10, names));
    EXPECT_TRUE(search->all_available_keywords().empty());
    EXPECT_TRUE(search->available_keywords(0, 10).empty());
    std::string value = "stale";
    EXPECT_FALSE(dictionary->get_symbol_attribute("a", rule::Symbol_dictionary::Key, value));
    EXPECT_EQ(value, "");
    std::vector<std::string> values{"stale"};
    EXPECT_FALSE(dictionary->get_symbol_attributes("a", {rule::Symbol_dictionary::Class}, values));
    EXPECT_TRUE(values.empty());
  }
}

TEST(Dictionary_tags, split_on_semicolons_trimmed_keeping_empty_parts)
{
  const struct {
    const char* tags;
    std::vector<std::string> parts;
  } cases[] = {
      {"a;b", {"a", "b"}},
      {" a ; b\t;c", {"a", "b", "c"}},
      {"a;;b", {"a", "", "b"}},
      {"a;", {"a", ""}},
      {";", {"", ""}},
      {"  ", {""}},
      {"", {}},
      {"Rotary wing", {"Rotary wing"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rule::split_tags(c.tags), c.parts) << '"' << c.tags << '"';
}

} // namespace
