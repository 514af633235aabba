// The dictionary file's reader over generated dictionaries: file names of
// paths, the version and the log lines of files without one or that do not
// open, one source for good, every lookup with its argument checks, long
// statements, and the texts of every statement stepped, which hold no
// value of a caller.
#include "cim_rule_engine/dictionary_data_provider.h"
#include "cim_rule_engine/dictionary_search.h"

#include "platform/system_log.h"

#include "generated_dictionary.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

namespace rule = Wexo_ostrel::Cim_rule_engine;
namespace platform = Wexo_ostrel::Platform;
using Rows = std::vector<std::vector<std::string>>;

// The error lines logged under "Ostrel" while it lives.
class Captured_log {
public:
  // The hook captures this, so the object must stay where it was built until the destructor takes
  // the hook away. The destructor sets no hook rather than an earlier one, so two captures must
  // not overlap.
  Captured_log()
  {
    platform::set_log_hook(
        [this](int priority, const std::string& tag, const std::string& message) {
          // Other priorities and tags are dropped, which lets the tests compare the whole list
          // with what they expect.
          if (priority == platform::log_error && tag == "Ostrel")
            lines.push_back(message);
        });
  }
  ~Captured_log() { platform::set_log_hook(nullptr); }
  std::vector<std::string> lines;
};

// The name runs from after the last separator of either kind to the last dot behind it.
// "archive.tar.gz" therefore loses only ".gz", and "/data/.hidden", whose only dot comes first,
// leaves nothing.
TEST(Dictionary_data_provider_names, file_name_of_a_path)
{
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/data/symbols/mil2525c/mil2525c.dat", "mil2525c"},
      {"C:\\symbols\\app6b.dat", "app6b"},
      {"/data/mixed\\folder/app6b.dat", "app6b"},
      {"mil2525c.dat", "mil2525c"}, // no separator: from the start
      {"/data/symbols/noextension", "noextension"},
      {"/data/sym.bols/noextension", "noextension"}, // a dot of a folder is no extension
      {"/data/archive.tar.gz", "archive.tar"},
      {"/data/.hidden", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rule::Dictionary_data_provider::file_name_of(c.path), c.name) << c.path;
}

// A fresh provider is opened on a copied dictionary for each test. If the file does not open, the
// fatal assertion in SetUp keeps the test body from running.
class Dictionary_data_provider_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    path_ = scratch_.copy("dictionary", "mil2525c.dat");
    ASSERT_TRUE(provider_.set_database_source(path_));
  }

  // Members are destroyed in reverse order, so the provider goes before the scratch dictionaries
  // whose file it has open.
  dictionary_test::Scratch_dictionaries scratch_;
  std::string path_;
  rule::Dictionary_data_provider provider_;
};

TEST_F(Dictionary_data_provider_test, version_and_the_log_of_files_without_one_or_that_do_not_open)
{
  EXPECT_EQ(provider_.database_source(), path_);
  EXPECT_EQ(provider_.database_file_name(), "mil2525c");
  EXPECT_EQ(provider_.database_version(), "2026.12.1");

  Captured_log log;
  // Asked before any source is set, the version is already the ten zeros. That question logs
  // nothing, since the list compared below holds one line only, which comes from opening the file.
  rule::Dictionary_data_provider unversioned;
  EXPECT_EQ(unversioned.database_version(), "0000000000");
  EXPECT_TRUE(unversioned.set_database_source(scratch_.copy("noversion", "app6b.dat")));
  EXPECT_EQ(unversioned.database_version(), "0000000000");
  EXPECT_EQ(unversioned.database_file_name(), "app6b");
  EXPECT_EQ(unversioned.get_field_for_symbol("Fuel 100% Point", "NAME", "Key"),
            "GFSPPF%--------"); // still usable
  ASSERT_EQ(log.lines, (std::vector<std::string>{
                           "Database is possibly corrupt. Could not determine version string"}));

  // Emptied so that the next comparison sees only the lines of the absent file.
  log.lines.clear();
  rule::Dictionary_data_provider missing;
  const std::string absent = scratch_.path("absent.dat");
  EXPECT_FALSE(missing.set_database_source(absent));
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"Could not find or open Sqlite database " + absent}));
  // With no file open the lookups answer with empty results or false instead of throwing, so
  // callers need no check of their own before asking.
  EXPECT_EQ(missing.database_version(), "0000000000");
  EXPECT_EQ(missing.get_field_for_symbol("Fuel 100% Point", "NAME", "Key"), "");
  EXPECT_TRUE(missing.custom_query("SELECT 1").empty());
  std::vector<std::string> fields;
  EXPECT_FALSE(missing.get_symbol_fields(fields));
  // A source that did not open may be replaced by one that does.
  EXPECT_TRUE(missing.set_database_source(path_));
  EXPECT_EQ(missing.database_version(), "2026.12.1");
}

// The first source that opens stays for the provider's whole use, so what was read from it cannot
// come to mix with another file's content.
TEST_F(Dictionary_data_provider_test, a_second_source_is_refused_while_the_first_is_open)
{
  Captured_log log;
  const std::string other = scratch_.copy("noversion", "app6b.dat");
  // True here means that a source is open, not that the one passed was taken. A caller who needs
  // to know which it is has to ask database_source().
  EXPECT_TRUE(provider_.set_database_source(other));
  EXPECT_TRUE(provider_.read_from_sqlite_data_source());
  EXPECT_EQ(provider_.database_source(), path_);
  EXPECT_EQ(provider_.database_file_name(), "mil2525c");
  EXPECT_EQ(provider_.database_version(), "2026.12.1");
  EXPECT_EQ(provider_.get_scalar_value("SELECT Version FROM DatabaseVersion"),
            "2026.12.1"); // still the first file
  // A single line for both calls: the refused source is logged, while reading the open source
  // again is not.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(other), std::string::npos);
}

TEST_F(Dictionary_data_provider_test, lookups_follow_their_argument_checks)
{
  // The apostrophe would end a quoted SQL text if the name were pasted into the statement, so
  // finding this row depends on the value being bound.
  const std::string quoted = "Quote's Point";
  EXPECT_EQ(provider_.get_field_for_symbol(quoted, "NAME", "Key"), "GFSPPQ'--------");
  EXPECT_EQ(provider_.get_field_for_symbol(quoted, "NAME", "ITEMS.CATEGORY"), "Other");
  EXPECT_EQ(provider_.get_field_for_symbol("nobody", "NAME", "Key"), "");
  EXPECT_EQ(provider_.get_field_for_symbol("Null tags", "NAME", "TAGS"), "");
  // An empty argument and a column that does not exist give the same empty answer, so a caller
  // cannot tell a mistaken request from a symbol without a value.
  for (const auto& args : std::vector<std::vector<std::string>>{{"", "NAME", "Key"},
                                                                {quoted, "", "Key"},
                                                                {quoted, "NAME", ""},
                                                                {quoted, "NAME", "NOPE"}}) {
    EXPECT_EQ(provider_.get_field_for_symbol(args[0], args[1], args[2]), "")
        << args[0] << args[1] << args[2];
    EXPECT_TRUE(provider_.get_fields_for_symbol(args[0], args[1], args[2]).empty());
  }
  // The columns travel as one comma-separated text and the values return in that order. CLASS
  // gives the number stored with the item, not the name of the class.
  EXPECT_EQ(provider_.get_fields_for_symbol(quoted, "NAME", "Key,CATEGORY,CLASS"),
            (std::vector<std::string>{"GFSPPQ'--------", "Other", "1"}));

  // The same method serves both kinds of lookup that the dictionary makes: by ID for the parts of
  // a label rule, and by Key for a symbol.
  EXPECT_EQ(provider_.get_content("CONTENT", "ITEMS", "ID", "293"),
            R"({"type":"CIMTextSymbol","height":8,"fontFamilyName":"DejaVu Sans"})");
  EXPECT_EQ(
      provider_.get_content("CONTENT", "ITEMS", "Key", "GFSPPQ'--------"),
      R"({"type":"CIMPointSymbol","symbolLayers":[{"type":"CIMVectorMarker","size":9,"markerGraphics":[]}]})");
  EXPECT_EQ(provider_.get_content("CONTENT", "ITEMS", "Key", "NOSUCHKEY"), "");
  EXPECT_EQ(provider_.get_content("CONTENT", "ITEMS", "", "GFSPPQ'--------"),
            ""); // does not prepare
  EXPECT_EQ(provider_.get_content("", "ITEMS", "Key", "GFSPPQ'--------"), "");
  EXPECT_EQ(provider_.get_content("CONTENT", "", "Key", "GFSPPQ'--------"), "");

  // The parts are symbol id, expression and placement id, in the order in which the dictionary's
  // label code reads them.
  EXPECT_EQ(provider_.get_label_tuple("1"),
            (std::vector<std::string>{"293", "[uniqueDesignation]", "294"}));
  EXPECT_EQ(provider_.get_label_tuple("5"),
            (std::vector<std::string>{"301", "Alt [altitudeDepth]", "302"}));
  // A duplicate id counts as no rule at all rather than as the first one found, and looks to the
  // caller just like an id that is absent.
  EXPECT_TRUE(provider_.get_label_tuple("7").empty()); // two rules have the id
  EXPECT_TRUE(provider_.get_label_tuple("99").empty());
  EXPECT_TRUE(provider_.get_label_tuple("").empty());

  // The id is bound as a text and still matches the rule, and the values come back as texts
  // whatever the columns hold.
  EXPECT_EQ(
      provider_.custom_query("SELECT ID, Version FROM LabelRules, DatabaseVersion WHERE ID = :id",
                             {{":id", "2"}}),
      (Rows{{"2", "2026.12.1"}}));
  // Binding a name that the statement does not contain fails the whole query instead of being
  // ignored.
  EXPECT_TRUE(
      provider_.custom_query("SELECT ID FROM LabelRules WHERE ID = :id", {{":unknown", "2"}})
          .empty());
  // Two statements in one text give no rows, not even those of the first.
  EXPECT_TRUE(provider_.custom_query("SELECT 1; SELECT 2").empty());
}

TEST_F(Dictionary_data_provider_test, lists_replace_or_append_as_each_says)
{
  // The vector starts filled to show that the names replace its content. A statement that fails
  // empties it as well, so old names cannot pass for a result.
  std::vector<std::string> names{"left over"};
  provider_.get_symbol_names("WHERE CATEGORY = :v1 AND length(Key) > 0", names,
                             {{":v1", "Sustainment"}});
  EXPECT_EQ(names, (std::vector<std::string>{"Fuel 100% Point", "Fuel 1000 Point", "Supply_Point",
                                             "SupplyXPoint"}));
  provider_.get_symbol_names("WHERE no_such_column = 1", names);
  EXPECT_TRUE(names.empty());

  const std::vector<std::string> classes{"Point Symbol", "Line Symbol", "Polygon Symbol"};
  // A bare column is turned into a distinct SELECT over the items, while an expression that is
  // already a SELECT runs with DISTINCT added where it is lacking. In the UNION ALL case that
  // reaches only the first half: classes 1 and 2 come from the left, 2 and 3 from the right, so
  // "Line Symbol" appears twice.
  const struct {
    const char* expression;
    std::vector<std::string> values;
  } cases[] = {
      {"CLASS", {"1", "2", "3", ""}},
      {"SELECT NAME FROM CLASSES", classes},
      {"SELECT DISTINCT NAME FROM CLASSES", classes}, // already distinct: run as it is
      {"SELECT NAME FROM CLASSES WHERE ID < 3 UNION ALL SELECT NAME FROM CLASSES WHERE ID > 1",
       {"Point Symbol", "Line Symbol", "Line Symbol",
        "Polygon Symbol"}}, // the first SELECT made distinct
      {"", {}},
      {"NO_SUCH_COLUMN", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    // Starting with one entry shows that this method appends, unlike get_symbol_names, and that an
    // empty or failing expression leaves the list as it was.
    std::vector<std::string> values{"kept"};
    provider_.get_unique_attribute_list(c.expression, values);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.values.begin(), c.values.end());
    EXPECT_EQ(values, expected);
  }

  // The column names are appended too, in the order of the table's columns.
  std::vector<std::string> fields{"kept"};
  EXPECT_TRUE(provider_.get_symbol_fields(fields));
  EXPECT_EQ(fields, (std::vector<std::string>{"kept", "ID", "NAME", "Key", "CATEGORY", "CLASS",
                                              "TAGS", "CONTENT", "LabelRules"}));
  // The caller's rows come back exactly as they were, with none added.
  Rows table{{"kept"}};
  provider_.get_symbol_table(table);
  EXPECT_EQ(table, (Rows{{"kept"}}));
}

TEST_F(Dictionary_data_provider_test, long_statements_are_never_cut)
{
  // Well beyond 512 bytes of statement text: a cut text would not prepare,
  // or would prepare another query.
  std::string columns;
  // The first column takes 9 characters and the other 79 take 10 each with their comma, so the
  // list alone is 799 characters long.
  for (int i = 0; i < 80; ++i)
    columns += (i ? ",ITEMS.Key" : "ITEMS.Key");
  const auto values = provider_.get_fields_for_symbol("Quote's Point", "ITEMS.NAME", columns);
  ASSERT_EQ(values.size(), 80u);
  EXPECT_EQ(values.back(), "GFSPPQ'--------");
  // The padding puts the column name itself beyond the first 600 characters. SQL ignores the
  // spaces, so the lookup must still find its row.
  EXPECT_EQ(provider_.get_field_for_symbol("Quote's Point", std::string(600, ' ') + "NAME", "Key"),
            "GFSPPQ'--------");

  auto shared = std::make_shared<rule::Dictionary_data_provider>();
  ASSERT_TRUE(shared->set_database_source(path_));
  rule::Dictionary_search long_search(shared);
  // Repeating one filter lengthens the statement without changing which rows match, so the
  // expected names are those of a single filter.
  for (int i = 0; i < 40; ++i)
    long_search.add_filter("CATEGORY", "Sustainment");
  long_search.add_keyword("point");
  std::vector<std::string> names;
  long_search.search("", names);
  EXPECT_EQ(names, (std::vector<std::string>{"Fuel 100% Point", "Fuel 1000 Point", "Supply_Point",
                                             "SupplyXPoint"}));
}

// The texts of every statement stepped on the connection.
int record_statement(unsigned, void* context, void* statement, void*)
{
  // sqlite3_sql gives the statement as it was prepared, with its placeholders and without the
  // bound values. The text is copied into the vector because SQLite's own ends with the statement.
  static_cast<std::vector<std::string>*>(context)->push_back(
      sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
  return 0;
}

// Records the statements of each kind of lookup and compares them as one list, so an additional
// query or a changed order fails as well as a changed text.
TEST_F(Dictionary_data_provider_test, statements_have_their_fixed_texts_and_values_travel_bound)
{
  std::vector<std::string> texts;
  // Tracing starts only now, so the version query made while SetUp opened the file is not in the
  // list, and the first entry comes from the explicit call below.
  sqlite3_trace_v2(provider_.database().connection(), SQLITE_TRACE_STMT, &record_statement, &texts);
  // Pasted into a statement, this value would close the quoted text, add a condition that holds
  // for any row and comment out the rest.
  const std::string hostile = "x' OR 1=1 --";
  provider_.read_sqlite_database_version();
  provider_.get_field_for_symbol(hostile, "NAME", "Key");
  provider_.get_fields_for_symbol(hostile, "NAME", "Key,CATEGORY");
  provider_.get_content("CONTENT", "ITEMS", "Key", hostile);
  provider_.get_label_tuple(hostile);
  std::vector<std::string> values;
  provider_.get_unique_attribute_list("CATEGORY", values);
  provider_.get_symbol_names("WHERE length(Key) > 0", values);

  // The deleter does nothing because the provider is a member of the fixture, which destroys it.
  // An ordinary shared pointer would delete it a second time.
  auto search_provider = std::shared_ptr<rule::Dictionary_data_provider>(&provider_, [](auto*) {});
  rule::Dictionary_search search(search_provider);
  search.add_filter("CATEGORY", "Other");
  search.add_filter("CLASS", "Point Symbol");
  search.add_keyword(hostile);
  // The underscore and the percent sign are wildcards of LIKE. The ESCAPE clauses expected below
  // allow them to be matched as plain characters.
  search.add_keyword("50_50%");
  search.search(hostile, values);
  // The keywords on offer follow the filters and keywords set so far, but not the text given to
  // search(), so their statement has no NAME condition. all_available_keywords leaves the filters
  // out too.
  search.available_keywords(0, 5);
  search.all_available_keywords();
  // Tracing ends before texts goes out of scope, since the connection belongs to the fixture and
  // outlives the vector it was writing to.
  sqlite3_trace_v2(provider_.database().connection(), 0, nullptr, nullptr);

  // Placeholders are numbered in the order of filters, then keywords, then the search text. With
  // two of each of the first, the text is :v5, and it is absent from the statement for the
  // keywords on offer.
  const std::vector<std::string> expected{
      "SELECT Version FROM DatabaseVersion",
      "SELECT Key FROM ITEMS WHERE NAME = :value",
      "SELECT Key,CATEGORY FROM ITEMS WHERE NAME == :value",
      "SELECT CONTENT FROM ITEMS WHERE Key = :filter_value",
      "SELECT Symbol, Expression, Placement FROM LabelRules WHERE ID = :label_id",
      "SELECT DISTINCT CATEGORY FROM ITEMS",
      "SELECT NAME FROM ITEMS WHERE length(Key) > 0",
      // add_filter checks its value against the values on offer
      "SELECT DISTINCT CATEGORY FROM ITEMS",
      "SELECT DISTINCT NAME FROM CLASSES",
      "SELECT NAME FROM ITEMS WHERE length(Key) > 0 AND (CATEGORY = :v1) AND "
      "(CLASS = (SELECT ID FROM CLASSES WHERE NAME = :v2)) AND TAGS LIKE :v3 ESCAPE '\\' AND "
      "TAGS LIKE :v4 ESCAPE '\\' AND NAME LIKE :v5 ESCAPE '\\'",
      "SELECT DISTINCT TAGS FROM ITEMS WHERE (CATEGORY = :v1) AND "
      "(CLASS = (SELECT ID FROM CLASSES WHERE NAME = :v2)) AND TAGS LIKE :v3 ESCAPE '\\' AND "
      "TAGS LIKE :v4 ESCAPE '\\'",
      "SELECT DISTINCT TAGS FROM ITEMS WHERE length(TAGS) <> 0",
  };
  EXPECT_EQ(texts, expected);
  // Looks for the values themselves as well, so that rewriting the expected list to fit a changed
  // statement cannot let a caller's value slip in. It is enough to search for a distinctive piece,
  // such as "50_50".
  for (const auto& text : texts)
    for (const std::string value : {"x'", "50_50", "Other", "Point Symbol"})
      EXPECT_EQ(text.find(value), std::string::npos) << text;
}

} // namespace
