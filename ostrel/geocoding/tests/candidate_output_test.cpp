// What a candidate carries out of the match: its rank read from a record
// field (directly or through the rank table), its match text joined by the
// candidate formatter from its own and its source candidates' records, and
// the mapping schema's lookup of data fields by name.
#include "engine/candidate.h"
#include "engine/candidate_formatter.h"
#include "engine/mapping_schema.h"
#include "engine/ranking_strategy.h"
#include "engine/virtual_row.h"

#include "geometry/point.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Checks the output side of a match with hand-built records in place of a database. Test_record
// maps field indexes to texts and candidate_on wraps a record in a Candidate, so a test feeds the
// engine known values and reads back a rank or a text. In the formatter tests, add_entry takes a
// value, a separator, a null text and a source path, and format_candidate evaluates each entry
// against the candidate its path leads to. Other tests look at what is left afterwards: bindings
// after an exception, and the host pointers of values after copies and moves.
class Test_record final : public Database_record {
public:
  Test_record(std::uint32_t id, std::map<std::uint32_t, std::wstring> values)
      : id_(id), values_(std::move(values))
  {
  }
  std::uint32_t get_id() override { return id_; }
  bool get_value(std::uint32_t field, std::wstring& text) override
  {
    const auto it = values_.find(field);
    // An absent field returns false and leaves text untouched, which keeps it distinct from a
    // field holding an empty string.
    if (it == values_.end())
      return false;
    text = it->second;
    return true;
  }
  bool get_geometry(std::shared_ptr<Geometry::Geometry>&) override { return false; }

private:
  std::uint32_t id_;
  std::map<std::uint32_t, std::wstring> values_;
};

// Records made here have id 1 and a value under field 0 alone, so the strategies and database
// values below are set up with index 0.
std::shared_ptr<Database_record> record(std::wstring field0)
{
  return std::make_shared<Test_record>(
      1, std::map<std::uint32_t, std::wstring>{{0, std::move(field0)}});
}

// Null is accepted for tests that need no record of the candidate's own: calculate_rank gets its
// record as an argument, and variant entries carry their value themselves.
std::shared_ptr<Candidate> candidate_on(std::shared_ptr<Database_record> r)
{
  auto c = std::make_shared<Candidate>();
  c->set_record(std::move(r));
  return c;
}

TEST(Ranking_strategy, ranks_from_the_field_text_or_the_rank_table)
{
  Ranking_strategy ranking;
  // Field 0 is the one record() fills. After this call ranking_order() reads false, while the
  // default-built strategy in the next test reads true.
  ranking.initialize(0, false, true);
  ranking.map(L"HWY", L"7");
  // Mapping HWY again replaces the first entry, so the rank is 2 and not 7.
  ranking.map(L"HWY", L"2");
  ranking.map(L"ST ", L"x5");
  // The table is looked up by exact text, so "hwy" misses it and, not being a number, ranks 0. A
  // text outside the table is read as a number itself: " 12 lanes" skips the leading space and
  // stops after 12. "ST " is found, but its mapped text "x5" does not start with a number and
  // gives 0.
  const struct {
    const wchar_t* value;
    double rank;
  } cases[] = {
      {L"HWY", 2}, {L"hwy", 0},        {L"3.5", 3.5},   {L"", 0},
      {L"ST ", 0}, {L" 12 lanes", 12}, {L"-1e2", -100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto candidate = candidate_on(nullptr);
    // The preset 99 makes the expected zeros meaningful: calculate_rank has to write 0, not just
    // leave the rank alone.
    candidate->set_rank(99);
    ranking.calculate_rank(record(c.value), candidate);
    EXPECT_EQ(candidate->get_rank(), c.rank);
  }
  EXPECT_FALSE(ranking.ranking_order());
}

TEST(Ranking_strategy, without_a_field_or_a_record_the_rank_is_zero)
{
  // Without initialize the field index is the largest 32-bit value, meaning no field, so the
  // record's "4" is not used and the rank becomes 0.
  Ranking_strategy unset;
  const auto candidate = candidate_on(nullptr);
  candidate->set_rank(5);
  unset.calculate_rank(record(L"4"), candidate);
  EXPECT_EQ(candidate->get_rank(), 0);
  EXPECT_EQ(unset.field_index(), 0xFFFFFFFFu);
  EXPECT_TRUE(unset.ranking_order());

  Ranking_strategy ranked;
  ranked.initialize(0, true, false);
  // Set to 5 again because the first half left 0 behind, which would hide a missing write.
  candidate->set_rank(5);
  ranked.calculate_rank(nullptr, candidate);
  EXPECT_EQ(candidate->get_rank(), 0);
}

// One formatter setup as data: the entries in the order they are added, and the text they must
// join to. A separator belongs to the entry it stands in front of.
struct Entry_case {
  struct Entry {
    Variant value;
    const wchar_t* separator;
    const wchar_t* null_text;
  };
  std::vector<Entry> entries;
  const wchar_t* expected;
};

// Expected texts worked out by hand from the joining rules: a separator
// only between two non-empty values, null texts matched ignoring case.
const Entry_case& entry_case(std::size_t i)
{
  // Built on first use and kept, so the returned references stay valid. With A, None (null text
  // NONE) and B, the middle entry vanishes together with its "/", and B brings its own "-", giving
  // "A-B". Null texts must match the whole value, so "Nonesuch" stays, and one character is not
  // folded into two, so the sharp s does not match SS. Doubles print with six significant digits:
  // 1234567.0 becomes 1.23457e+06.
  static const std::vector<Entry_case> cases = {
      {{{Variant(L"MAIN ST"), L", ", L""},
        {Variant(L"SPRINGFIELD"), L", ", L""},
        {Variant(L"IL"), L" ", L""}},
       L"MAIN ST, SPRINGFIELD IL"},
      {{{Variant(L"MAIN ST"), L", ", L""}, {Variant(L""), L", ", L""}, {Variant(L"IL"), L" ", L""}},
       L"MAIN ST IL"},
      {{{Variant(L""), L", ", L""}, {Variant(L"X"), L", ", L""}}, L"X"},
      {{{Variant(L"X"), L"--", L""}}, L"X"},
      {{}, L""},
      {{{Variant(), L", ", L""}, {Variant(), L" ", L""}}, L""},
      {{{Variant(L"None"), L" ", L"NONE"}}, L""},
      {{{Variant(L"A"), L" ", L""}, {Variant(L"None"), L"/", L"NONE"}, {Variant(L"B"), L"-", L""}},
       L"A-B"},
      {{{Variant(L"NONE"), L" ", L"none"}, {Variant(L"B"), L", ", L""}}, L"B"},
      {{{Variant(L"Nonesuch"), L" ", L"NONE"}}, L"Nonesuch"},
      {{{Variant(L"A"), L" ", L"NONE"}, {Variant(L"NON"), L" ", L"NONE"}}, L"A NON"},
      {{{Variant(std::int32_t{123}), L"", L""}, {Variant(L"MAIN"), L" ", L""}}, L"123 MAIN"},
      {{{Variant(std::int32_t{0}), L"", L"0"}, {Variant(L"MAIN"), L" ", L""}}, L"MAIN"},
      {{{Variant(2.5), L"", L""}, {Variant(L"MI"), L" ", L""}}, L"2.5 MI"},
      {{{Variant(1234567.0), L"", L""}}, L"1.23457e+06"},
      {{{Variant(true), L"", L""}, {Variant(false), L"|", L""}}, L"true|false"},
      {{{Variant(false), L"", L"FALSE"}, {Variant(L"Y"), L"|", L""}}, L"Y"},
      {{{Variant(L"A"), L"", L""}, {Variant(L"B"), L"", L""}}, L"AB"},
      {{{Variant(L"A"), L" ", L""}, {Variant(L" "), L",", L""}}, L"A, "},
      {{{Variant(L"A"), L", ", L""}, {Variant(L"B"), L", ", L""}, {Variant(L"C"), L", ", L""}},
       L"A, B, C"},
      {{{Variant(L""), L"#", L""}, {Variant(L""), L"#", L""}, {Variant(L"C"), L"#", L""}}, L"C"},
      {{{Variant(L"A"), L"#", L""}, {Variant(L""), L"#", L""}, {Variant(L""), L"#", L""}}, L"A"},
      {{{Variant(L"eCOLE"), L"", L"Ecole"}, {Variant(L"Z"), L" ", L""}}, L"Z"},
      {{{Variant(L"stra\u00dfe"), L"", L"STRASSE"}}, L"stra\u00dfe"},
      {{{Variant(L"UNIT"), L"", L""}, {Variant(std::int32_t{-4}), L" ", L""}}, L"UNIT -4"},
      {{{Variant(L"N"), L"", L""}, {Variant(L"n/a"), L" ", L"N/A"}, {Variant(L"ELM"), L" ", L""}},
       L"N ELM"},
      {{{Variant(L"1"), L"", L""}, {Variant(0.1), L".", L""}}, L"1.0.1"},
      {{{Variant(L"x"), L"", L"X"}, {Variant(L"y"), L"", L"X"}}, L"y"},
      {{{Variant(L"PO BOX"), L"", L""},
        {Variant(std::int32_t{12}), L" ", L""},
        {Variant(L"DC"), L", ", L""}},
       L"PO BOX 12, DC"},
      {{{Variant(L"A"), L"\u2013", L""}, {Variant(L"B"), L"\u2013", L""}}, L"A\u2013B"},
  };
  // The checked access throws std::out_of_range if the caller's loop runs past the table.
  return cases.at(i);
}

TEST(Candidate_formatter, joins_entry_values_with_their_separators)
{
  // The bound repeats the number of cases in entry_case: a case added there is not run until this
  // number is raised too.
  for (std::size_t i = 0; i < 30; ++i) {
    const Entry_case& c = entry_case(i);
    SCOPED_TRACE(c.expected);
    Candidate_formatter formatter;
    for (const auto& e : c.entries)
      formatter.add_entry(new Virtual_value_variant(e.value), e.separator, e.null_text, {});
    const auto candidate = candidate_on(nullptr);
    // This overload stores the joined text in the candidate itself; the two-argument one used
    // further down writes to the caller's string.
    formatter.format_candidate(candidate);
    EXPECT_EQ(candidate->get_text(), c.expected);
  }
}

// A candidate made of two sources, the first itself made of one.
struct Source_tree {
  // Each candidate's field 0 names it, so the formatted text shows which one a path reached.
  Source_tree()
  {
    root = candidate_on(record(L"ROOT"));
    first = candidate_on(record(L"FIRST"));
    nested = candidate_on(record(L"NESTED"));
    second = candidate_on(record(L"SECOND"));
    first->add_source_candidate(nested);
    // The order of these two calls fixes the paths: first becomes {1} and second {2}.
    root->add_source_candidate(first);
    root->add_source_candidate(second);
  }
  std::shared_ptr<Candidate> root, first, nested, second;
};

TEST(Candidate_formatter, source_paths_read_the_source_candidates_records)
{
  // Each path step is a 1-based source number, and the empty path is the candidate itself. {1, 1}
  // goes from ROOT to FIRST to NESTED. {3} and {0} are outside ROOT's two sources, and {2, 1} and
  // {1, 1, 1} ask for sources of candidates that have none; these give an empty text, not an
  // error.
  const struct {
    std::vector<std::uint32_t> path;
    const wchar_t* expected;
  } cases[] = {
      {{}, L"ROOT"}, {{1}, L"FIRST"}, {{2}, L"SECOND"}, {{1, 1}, L"NESTED"},
      {{3}, L""},    {{0}, L""},      {{2, 1}, L""},    {{1, 1, 1}, L""},
  };
  Source_tree tree;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    Candidate_formatter formatter;
    formatter.add_entry(new Virtual_value_db(0), L"", L"", c.path);
    // Starting from "old" shows that the result replaces the string, even when the path leads
    // nowhere and the result is empty.
    std::wstring text = L"old";
    formatter.format_candidate(tree.root, text);
    EXPECT_EQ(text, c.expected);
  }
  // A path that leaves the sources drops only its own entry.
  Candidate_formatter formatter;
  formatter.add_entry(new Virtual_value_db(0), L"", L"", {});
  // ROOT has no fifth source, so this entry and its separator both disappear and " / " is not
  // doubled.
  formatter.add_entry(new Virtual_value_db(0), L" / ", L"", {5});
  formatter.add_entry(new Virtual_value_db(0), L" / ", L"", {1, 1});
  formatter.add_entry(new Virtual_value_db(0), L" / ", L"", {2});
  std::wstring text;
  formatter.format_candidate(tree.root, text);
  EXPECT_EQ(text, L"ROOT / NESTED / SECOND");
}

// Reports the id of the record a virtual row is bound to while it is
// evaluated, and which property set the formatter gave it.
class Row_probe final : public Virtual_value_impl<Row_probe> {
public:
  explicit Row_probe(const Virtual_row_impl* row) : row_(row) {}
  bool get_value(Variant& v) override
  {
    // The id stands in for the bound record: the row passes on the id of whatever record it holds
    // at this moment. The cast is needed because get_id() is not const.
    v = Variant(static_cast<std::int32_t>(const_cast<Virtual_row_impl*>(row_)->get_id()));
    // Has to be noted during evaluation, since the formatter's current property set changes from
    // one entry to the next.
    seen_properties = get_host()->get_current_properties();
    return true;
  }
  bool get_value(std::wstring& t) override
  {
    // Goes through the other overload so that the property set is recorded whichever one the
    // formatter calls.
    Variant v;
    get_value(v);
    t = static_cast<std::wstring>(v);
    return true;
  }
  Property_set* seen_properties = nullptr;

private:
  const Virtual_row_impl* row_;
};

TEST(Candidate_formatter, entries_bind_the_row_and_the_formatter_for_their_candidate)
{
  Source_tree tree;
  // The source already holds a record with id 1 from Source_tree, so reading 42 proves that the
  // original record was chosen.
  tree.first->set_original_record(
      std::make_shared<Test_record>(42, std::map<std::uint32_t, std::wstring>{}));
  tree.root->set_record(std::make_shared<Test_record>(7, std::map<std::uint32_t, std::wstring>{}));
  auto row = std::make_shared<Virtual_row_impl>();
  // The row is given to the root alone, yet the source entry is evaluated through it as well.
  tree.root->set_virtual_row(row);
  Candidate_formatter formatter;
  // These pointers are used after add_entry to read seen_properties, so the formatter holding the
  // values must still be alive then.
  auto* own = new Row_probe(row.get());
  auto* source = new Row_probe(row.get());
  formatter.add_entry(own, L"", L"", {});
  formatter.add_entry(source, L" ", L"", {1});
  std::wstring text;
  formatter.format_candidate(tree.root, text);
  // The row reads the candidate's record, then the source's original one;
  // the formatter's values read the candidate's, then the source's properties.
  EXPECT_EQ(text, L"7 42");
  EXPECT_EQ(own->seen_properties, tree.root->get_properties());
  EXPECT_EQ(source->seen_properties, tree.first->get_properties());
  // Zero is the id of a row with no record bound, so formatting has released it.
  EXPECT_EQ(row->get_id(), 0u);
}

TEST(Candidate_formatter, bindings_are_reset_after_an_error)
{
  Source_tree tree;
  auto row = std::make_shared<Virtual_row_impl>();
  tree.root->set_virtual_row(row);
  Candidate_formatter formatter;
  formatter.add_entry(new Virtual_value_db(0), L"", L"", {});
  // A geometry has no text form, so this entry throws while the row and the formatter are still
  // bound for the candidate.
  formatter.add_entry(new Virtual_value_variant(Variant(std::shared_ptr<Geometry::Geometry>(
                          std::make_shared<Geometry::Point>(1.0, 2.0)))),
                      L" ", L"", {});
  std::wstring text = L"before";
  try {
    formatter.format_candidate(tree.root, text);
    // FAIL leaves the test function, so the checks after the handler run only when the exception
    // was thrown.
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Variant casting issue");
  }
  // The entry ahead of the failing one reads "ROOT", yet none of it reaches the caller's string.
  EXPECT_EQ(text, L"before");
  EXPECT_EQ(row->get_id(), 0u);
  std::wstring field;
  EXPECT_FALSE(formatter.get_db_value(0, field));
  EXPECT_EQ(formatter.get_current_properties(), nullptr);
}

TEST(Candidate_formatter, copied_entries_hold_their_own_value_with_the_same_host)
{
  Candidate_formatter formatter;
  formatter.add_entry(new Virtual_value_db(0), L", ", L"", {1});
  // Copying an entry duplicates its value object, while the host stays the formatter the entry
  // came from.
  const Candidate_formatter::Entry copy(formatter.entries()[0]);
  EXPECT_NE(copy.value, formatter.entries()[0].value);
  EXPECT_EQ(copy.value->get_host(), &formatter);
  EXPECT_EQ(copy.source_path, std::vector<std::uint32_t>{1});
}

TEST(Candidate_formatter, a_moved_formatter_hosts_its_entries)
{
  std::vector<Candidate_formatter> formatters(1);
  formatters[0].add_entry(new Virtual_value_db(0), L"", L"", {});
  // Growing the list moves the formatter; its value must read the new one.
  formatters.resize(8);
  EXPECT_EQ(formatters[0].entries()[0].value->get_host(), &formatters[0]);
  std::wstring text;
  formatters[0].format_candidate(candidate_on(record(L"OAK")), text);
  EXPECT_EQ(text, L"OAK");
}

TEST(Mapping_schema, data_fields_are_found_ignoring_case)
{
  Mapping_schema schema;
  EXPECT_EQ(schema.find_datasource_field("Street"), -1);
  // StreetName and STREETNAME differ only in case, so a lookup of either finds the first, index 1.
  // The last literal is split because the "e" would otherwise be read as another digit of the hex
  // escape.
  for (const char* name : {"Zone", "StreetName", "STREETNAME",
                           "Stra\xc3\x9f"
                           "e"}) {
    Mapping_schema::Datasource_field field;
    field.name = name;
    schema.datasource_fields.push_back(std::move(field));
  }
  // Whole names are compared, so "Zon" and "Zones" both miss "Zone". The sharp s has to be present
  // as itself: the spelling with SS is not found.
  const struct {
    const char* name;
    std::int32_t index;
  } cases[] = {
      {"STREETNAME", 1},
      {"streetname", 1},
      {"StreetName", 1},
      {"zone", 0},
      {"Zon", -1},
      {"Zones", -1},
      {"", -1},
      {"STRA\xc3\x9f"
       "E",
       3},
      {"STRASSE", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(schema.find_datasource_field(c.name), c.index);
  }
}

TEST(Mapping_schema, releases_what_it_owns_and_moves_keep_output_values_readable)
{
  Mapping_schema schema;
  EXPECT_EQ(schema.geometry_method, nullptr);
  EXPECT_EQ(schema.ranking_strategy, nullptr);
  Mapping_schema::Datasource_field field;
  field.name = "Street";
  field.method = std::make_unique<Virtual_value_method>();
  schema.datasource_fields.push_back(std::move(field));
  schema.virtual_fields["Side"] = std::make_unique<Virtual_value_method>();
  schema.ranking_strategy = std::make_unique<Ranking_strategy>();
  Mapping_schema::Output_field output;
  // A new output field belongs to both outputs, is not enabled, and has -1 for no source field.
  EXPECT_TRUE(output.in_output_a && output.in_output_b);
  EXPECT_FALSE(output.enabled);
  EXPECT_EQ(output.source_field, -1);
  output.value = std::make_unique<Virtual_value_db>(0);
  // The host is a member inside the schema, so its address changes when the schema is moved.
  output.value->set_host(&schema.record_base);
  schema.output_fields.push_back(std::move(output));

  auto moved = std::make_unique<Mapping_schema>(std::move(schema));
  // The moved-from schema is read on purpose: its lists must be empty and its strategy pointer
  // null.
  EXPECT_TRUE(schema.datasource_fields.empty());
  EXPECT_TRUE(schema.output_fields.empty());
  EXPECT_EQ(schema.ranking_strategy, nullptr);
  Virtual_value& value = *moved->output_fields[0].value;
  EXPECT_EQ(value.get_host(), &moved->record_base);
  // Binding a record to the new schema's record_base and reading it through the value shows that
  // the host link works, not just that the addresses match.
  moved->record_base.set_data(record(L"ELM"), nullptr);
  std::wstring text;
  EXPECT_TRUE(value.get_value(text));
  EXPECT_EQ(text, L"ELM");
  EXPECT_EQ(moved->find_datasource_field("street"), 0);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
