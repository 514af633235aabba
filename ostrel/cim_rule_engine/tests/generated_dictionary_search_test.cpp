// Searches over the generated dictionary against the names, pages and
// keyword lists that make_expected.py decided in Python from the rules of
// the search; each list's own change flag; splitting and ranking tokens;
// and hostile texts that must match literally and leave the file as it was.
#include "cim_rule_engine/dictionary_search.h"

#include "generated_dictionary.h"

#include <gtest/gtest.h>

namespace {

namespace rule = Wexo_ostrel::Cim_rule_engine;
using Names = std::vector<std::string>;

// Each test gets its own copy of the generated dictionary and one provider opened on it, which the
// searches it builds take by shared pointer. Expected names come either from the Python cases or
// from literals in the tests, so a change to the generated data has to be followed in both.
class Generated_dictionary_search : public ::testing::Test {
protected:
  void SetUp() override
  {
    path_ = scratch_.copy("dictionary", "app6b.dat");
    provider_ = std::make_shared<rule::Dictionary_data_provider>();
    // A fatal failure in SetUp makes the test framework skip the test body, so no search runs on a
    // provider that did not open.
    ASSERT_TRUE(provider_->set_database_source(path_));
  }

  // Clearing first lets one search object serve many cases in a row: without it the keywords and
  // filters of an earlier case would narrow the later ones.
  void apply(rule::Dictionary_search& search, const dictionary_test::Generated_case& c)
  {
    search.clear();
    for (const auto& keyword : c.keywords)
      search.add_keyword(keyword);
    for (const auto& filter : c.filters)
      search.add_filter(filter.first, filter.second);
  }

  // Members are destroyed in reverse order, so this one stays first: the provider is let go before
  // the folder with its file is removed.
  dictionary_test::Scratch_dictionaries scratch_;
  std::string path_;
  std::shared_ptr<rule::Dictionary_data_provider> provider_;
};

TEST_F(Generated_dictionary_search, every_case_gives_what_the_python_rules_decided)
{
  const auto expected = dictionary_test::generated_expected();
  rule::Dictionary_search search(provider_);
  // Counts the cases run of each kind. The loop alone would pass on an expected file that had lost
  // its cases.
  int kinds[3] = {0, 0, 0};
  for (const auto& c : expected.cases) {
    SCOPED_TRACE(c.kind + " " + c.label);
    apply(search, c);
    // The stale entry shows that both forms of search replace the output: if they appended, "left
    // over" would still lead the list.
    Names names{"left over"};
    if (c.kind == "search") {
      search.search(c.text, names);
      EXPECT_EQ(names, c.names);
      ++kinds[0];
    } else if (c.kind == "page") {
      EXPECT_EQ(search.search(c.text, c.start, c.count, names), c.answer);
      EXPECT_EQ(names, c.names);
      ++kinds[1];
    } else {
      EXPECT_EQ(search.available_keywords(c.start, c.count), c.names);
      ++kinds[2];
    }
  }
  EXPECT_GT(kinds[0], 10);
  EXPECT_GT(kinds[1], 5);
  EXPECT_GT(kinds[2], 3);

  EXPECT_EQ(search.all_available_keywords(), expected.all_keywords);
  // Unlike a search, this call appends: "kept" has to survive in front of the categories.
  Names values{"kept"};
  search.valid_values_for_filter("CATEGORY", values);
  Names categories{"kept"};
  categories.insert(categories.end(), expected.categories.begin(), expected.categories.end());
  EXPECT_EQ(values, categories);
  values.clear();
  search.valid_values_for_filter("CLASS", values);
  EXPECT_EQ(values, expected.classes);
  // A filter name that is not known adds nothing and does not clear the list either, so the
  // classes of the call before are still there.
  search.valid_values_for_filter("COLOUR", values);
  EXPECT_EQ(values, expected.classes);
}

TEST_F(Generated_dictionary_search, all_keywords_are_read_once_whatever_the_filters)
{
  rule::Dictionary_search search(provider_);
  // The keyword is set before the first read, when a list narrowed by it would show. The list has
  // to equal the one expected for the whole file.
  search.add_keyword("belt");
  const Names all = search.all_available_keywords();
  EXPECT_EQ(all, dictionary_test::generated_expected().all_keywords);
  // The last part of a tags text is its key, never offered; a text of one
  // part offers nothing.
  for (const char* absent : {"GFMPOB01", "Lonely", ""})
    EXPECT_FALSE(rule::Dictionary_search::contains(all, absent)) << absent;
  // The trailing blanks in "Padded " and "Tags " matter: tokens are offered as they stand in the
  // file, not trimmed.
  for (const char* present : {"Padded ", "Tags ", "a'", "DROP TABLE ITEMS", "100%"})
    EXPECT_TRUE(rule::Dictionary_search::contains(all, present)) << present;
  search.clear();
  // Equal addresses mean that the call hands out a reference to one kept list and does not build a
  // new one each time.
  EXPECT_EQ(&search.all_available_keywords(), &search.all_available_keywords());
  EXPECT_EQ(search.all_available_keywords(), all);
}

TEST_F(Generated_dictionary_search, the_page_and_the_keyword_ranking_refresh_on_their_own_changes)
{
  rule::Dictionary_search search(provider_);
  Names names;
  // With no keyword or filter the ranking covers the whole file. This first call also leaves a
  // ranking behind that the next steps must find outdated.
  const Names whole_file_top = search.available_keywords(0, 3);
  ASSERT_EQ(whole_file_top, (Names{"Damaged", "Planned", "Present"}));

  // A keyword added, then the page refreshed: the ranking must still see
  // the change.
  search.add_keyword("belt");
  // With one change flag for both lists, this page would clear it, and the ranking below would
  // still answer "Damaged", "Planned" instead of "Belt", "Obstacle".
  EXPECT_TRUE(search.search("", 0, 2, names));
  EXPECT_EQ(names, (Names{"Obstacle Belt 01", "Obstacle Belt 02"}));
  EXPECT_EQ(search.available_keywords(0, 2), (Names{"Belt", "Obstacle"}));

  // And the other way round.
  search.add_filter("CLASS", "Line Symbol");
  // The ranking comes out the same with the filter, so the proof is in the page after it: it moves
  // from belts 01 and 02 to 02 and 04.
  EXPECT_EQ(search.available_keywords(0, 2), (Names{"Belt", "Obstacle"}));
  EXPECT_TRUE(search.search("", 0, 2, names));
  EXPECT_EQ(names, (Names{"Obstacle Belt 02", "Obstacle Belt 04"}));

  // The page reads again for a new text; the unpaged search reads always.
  EXPECT_TRUE(search.search("belt 1", 0, 2, names));
  EXPECT_EQ(names, (Names{"Obstacle Belt 10", "Obstacle Belt 12"}));
  // The keyword and the class filter still apply. Three names come back where the pages above were
  // held to two.
  search.search("belt 2", names);
  EXPECT_EQ(names, (Names{"Obstacle Belt 20", "Obstacle Belt 22", "Obstacle Belt 24"}));
}

TEST_F(Generated_dictionary_search, hostile_texts_match_literally_and_change_nothing)
{
  // Taken before any search, so that the comparison at the end covers all that the cases below do.
  const std::string before = dictionary_test::file_bytes(path_);
  rule::Dictionary_search search(provider_);
  // Keywords are looked up in the tags and the text is not: the DROP TABLE string finds its marker
  // as a keyword but nothing as a text. Two keywords must both match, so the pair of hostile ones
  // finds nothing. Unescaped, "%" would match any run of characters and "_" any single one, and
  // far more than one name would come back.
  const struct {
    std::vector<std::string> keywords;
    std::string text;
    Names names;
  } cases[] = {
      {{"x' OR 1=1 --"}, "", {"Gate x' OR 1=1 -- marker"}},
      {{}, "x' OR 1=1 --", {"Gate x' OR 1=1 -- marker"}},
      {{"a';DROP TABLE ITEMS;--"}, "", {"Dropped table marker"}},
      {{}, "a';DROP TABLE ITEMS;--", {}},
      {{"a';DROP TABLE ITEMS;--", "x' OR 1=1 --"}, "", {}},
      {{"' OR '1'='1"}, "'; DELETE FROM ITEMS; --", {}},
      {{"%"}, "", {"Fuel 100% Point"}},
      {{"_"}, "", {"Supply_Point"}},
      {{"\\"}, "\\", {"Back\\slash Point"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    search.clear();
    for (const auto& keyword : c.keywords)
      search.add_keyword(keyword);
    Names names;
    search.search(c.text, names);
    EXPECT_EQ(names, c.names);
    // The result is not looked at. The call sends the same hostile keywords through the ranking
    // too, before the file is compared.
    search.available_keywords(0, 5);
  }
  search.clear();
  search.add_filter("CATEGORY", "x' OR 1=1 --"); // not on offer
  search.add_filter("CLASS", "Point Symbol') OR ('1'='1");
  // Values that are not on offer for their filter are dropped when added, so neither text gets as
  // far as a statement.
  EXPECT_TRUE(search.applied_filters().filters.empty());
  EXPECT_EQ(provider_->get_scalar_value("SELECT count(*) FROM ITEMS"), "302");
  // The row count would miss a changed value; comparing the bytes does not.
  EXPECT_EQ(dictionary_test::file_bytes(path_), before);
}

TEST_F(Generated_dictionary_search, conditions_of_filters_name_only_their_two_columns)
{
  // One condition goes through all the calls and collects their parameters. The four unknown names
  // and the empty value must take no number, or the first accepted value would not be :v1.
  rule::Sql_condition condition;
  // The lower-case "category" is refused as well: the filter name has to match the column name
  // exactly.
  for (const char* filter : {"NAME", "Key) OR (1", "category", ""})
    EXPECT_EQ(rule::Search_parameters::get_where_clause_(filter, "x", condition), "") << filter;
  EXPECT_EQ(rule::Search_parameters::get_where_clause_("CLASS", "", condition), "");
  EXPECT_TRUE(condition.parameters.empty());
  EXPECT_EQ(rule::Search_parameters::get_where_clause_("CATEGORY", "it's", condition),
            "CATEGORY = :v1");
  EXPECT_EQ(condition.parameters, (rule::Sql_parameters{{":v1", "it's"}}));

  // Straight into the parameters, a filter of another name adds nothing.
  rule::Search_parameters parameters;
  parameters.filters["NAME"] = {"Supply_Point"};
  EXPECT_EQ(parameters.get_where_clause().text, "");
  // The empty value is skipped without using up a number: Air is :v1, Sea :v2 and the keyword :v3.
  // The keyword a%b is bound as %a\%b%, where the outer signs are wildcards and the inner one is a
  // plain character. The NAME filter is still in the map and still adds nothing.
  parameters.filters["CATEGORY"] = {"Air", "", "Sea"};
  parameters.keywords = {"a%b"};
  const auto where = parameters.get_where_clause();
  EXPECT_EQ(where.text, "(CATEGORY = :v1 OR CATEGORY = :v2) AND TAGS LIKE :v3 ESCAPE '\\'");
  EXPECT_EQ(where.parameters,
            (rule::Sql_parameters{{":v1", "Air"}, {":v2", "Sea"}, {":v3", "%a\\%b%"}}));
  parameters.clear();
  EXPECT_TRUE(parameters.filters.empty() && parameters.keywords.empty());
}

TEST(Dictionary_search_tokens, split_reads_tokens_as_lines)
{
  // What follows the last delimiter counts only if it is not empty. So ";" gives one empty token,
  // ";;" gives two, and an empty text gives none.
  const struct {
    const char* text;
    Names tokens;
  } cases[] = {
      {"a;b", {"a", "b"}},
      {"a;;b", {"a", "", "b"}},
      {"a;", {"a"}}, // a delimiter at the end gives no token
      {";", {""}},
      {";;", {"", ""}},
      {" a ; b", {" a ", " b"}},
      {"", {}},
      {"one", {"one"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rule::Dictionary_search::split(c.text, ';'), c.tokens) << '"' << c.text << '"';
    // This form appends to the caller's list, hence one more entry than the tokens.
    Names out{"kept"};
    rule::Dictionary_search::split_(c.text, ';', out);
    EXPECT_EQ(out.size(), c.tokens.size() + 1);
  }
}

// The using-declaration repeats the inherited member as public, so the ranking can be tested
// without a dictionary.
struct Ranking : rule::Dictionary_search {
  using rule::Dictionary_search::quash_like_lucene_;
};

TEST(Dictionary_search_tokens, ranking_by_frequency_then_byte_order)
{
  // In the first row b occurs twice and leads, while a and c tie at one and go by their bytes. In
  // the third, Z and a tie at two, and Z (0x5A) sorts before a (0x61). Counted, the three empty
  // tokens of the second row would have come first.
  const struct {
    Names tokens;
    Names ranked;
  } cases[] = {
      {{"b", "a", "b", "c"}, {"b", "a", "c"}},
      {{"b", "", "a", "", ""}, {"a", "b"}}, // empty tokens are dropped
      {{"Z", "a", "z", "a", "Z"}, {"Z", "a", "z"}},
      {{"x"}, {"x"}},
      {{""}, {""}}, // fewer than two come back as they are
      {{}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Ranking::quash_like_lucene_(c.tokens), c.ranked);
}

} // namespace
