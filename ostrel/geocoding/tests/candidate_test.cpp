// A candidate's built-in values as formatters, plugins and the locator read
// and write them by name, its geometry copies and its reads through the
// virtual row.
#include "candidate_test_support.h"

#include "common/exception.h"
#include "geocoding/variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using candidate_test::candidate;
using candidate_test::Counting_row;
using candidate_test::line;
using candidate_test::point;

// Sets values on a Candidate and checks that the different ways of reading them agree. The read
// helper looks a name up, checks that the name is known or unknown as expected, and returns the
// value. Built-in names are matched ignoring case and answered from the score, text, component
// scores or geometry, but a property stored as "Y" or "component_score.City" hides the built-in
// value. The last tests use Scripted_record and Counting_row to follow reads through a virtual
// row, which is bound to the record for a read and released afterwards.
Variant read(const Candidate& c, const std::string& name, bool expect_known = true)
{
  Variant v;
  EXPECT_EQ(c.get_property(name, v), expect_known) << name;
  return v;
}

TEST(Candidate, score_reads_in_percent_and_writes_in_percent)
{
  Candidate c;
  // The score is kept as a fraction and multiplied by 100 when read by name, without rounding:
  // 0.87654 reads as 87.654.
  c.set_score(0.87654);
  EXPECT_DOUBLE_EQ(static_cast<double>(read(c, "Score")), 87.654);
  EXPECT_DOUBLE_EQ(static_cast<double>(read(c, "SCORE")), 87.654);

  // Written as it is read: 87 reads back as 87, not 8700.
  const struct {
    Variant value;
    double score;
  } cases[] = {
      {Variant(std::int32_t{87}), 0.87},
      {Variant(87.0), 0.87},
      {Variant(L"50"), 0.5},
      {Variant(true), 0.01},
      {Variant(), 0.0},
      {Variant(L"x"), 0.0},
  };
  // Values are converted to a number and divided by 100: true counts as 1 and gives 0.01, while an
  // empty value and the text "x" give 0.
  for (const auto& k : cases) {
    c.set_property("score", k.value);
    EXPECT_DOUBLE_EQ(c.get_score(), k.score);
    Variant moved = k.value;
    // Moves the score away from the expected result, so the second write, which passes an rvalue,
    // must set it again by itself.
    c.set_score(0.3);
    c.set_property("Score", std::move(moved));
    EXPECT_DOUBLE_EQ(c.get_score(), k.score);
  }
  c.set_property("Score", Variant(std::int32_t{87}));
  EXPECT_DOUBLE_EQ(static_cast<double>(read(c, "Score")), 87.0);

  // The stale key shows that the list is replaced. It comes back empty because writing Score
  // changes the score and stores no property.
  std::vector<std::string> keys{"stale"};
  c.get_property_keys(keys);
  EXPECT_TRUE(keys.empty());
}

TEST(Candidate, match_address_is_the_text)
{
  Candidate c;
  // Any of these values is turned into text when written: an empty value becomes an empty string,
  // false its word, and a double six significant digits.
  const struct {
    Variant value;
    const wchar_t* text;
  } cases[] = {
      {Variant(L"1 MAIN ST"), L"1 MAIN ST"},
      {Variant(), L""},
      {Variant(false), L"false"},
      {Variant(std::int32_t{-12}), L"-12"},
      {Variant(2.5), L"2.5"},
      {Variant(1234567.0), L"1.23457e+06"},
  };
  for (const auto& k : cases) {
    c.set_property("MATCH_ADDR", k.value);
    EXPECT_EQ(c.get_text(), k.text);
    EXPECT_EQ(read(c, "match_addr").get_text(), k.text);
  }
}

TEST(Candidate, values_of_other_kinds_are_refused_for_score_and_match_address)
{
  Candidate c;
  // Known values are set first, so the end of the test can show that a refused write changed
  // neither.
  c.set_score(0.5);
  c.set_text(L"kept");
  for (const char* name : {"Score", "Match_addr"}) {
    for (const Variant& bad : {Variant(std::shared_ptr<Geometry::Geometry>(point(1, 2))),
                               Variant(std::vector<Variant>{Variant(1.0)})}) {
      try {
        c.set_property(name, bad);
        // ADD_FAILURE does not leave the test, so the remaining name and value pairs are still
        // tried.
        ADD_FAILURE() << name;
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Variant casting issue");
      }
    }
  }
  EXPECT_EQ(c.get_score(), 0.5);
  EXPECT_EQ(c.get_text(), L"kept");
}

TEST(Candidate, component_scores_in_percent_to_two_decimals)
{
  Candidate c;
  c.get_component_scores().push_back({"StreetName", L"MAIN", 0.912345, 1.0});
  c.get_component_scores().push_back({"City", L"X", 0.5, 1.0});
  // Chosen to tell rounding from truncation: 12.9951 rounds to 13.0 but would be cut to 12.99.
  c.get_component_scores().push_back({"Zone", L"X", 0.129951, 1.0});
  const struct {
    const char* name;
    Variant expected;
  } cases[] = {
      {"component_score.StreetName", Variant(91.23)},
      {"COMPONENT_SCORE.streetname", Variant(91.23)},
      {"Component_Score.CITY", Variant(50.0)},
      {"component_score.Zone", Variant(13.0)},
      {"component_score.Nowhere", Variant()},
      {"component_score.", Variant()},
  };
  for (const auto& k : cases) {
    // An unmatched component name still returns true and clears the value, so "given" must be gone
    // afterwards.
    Variant v(L"given");
    EXPECT_TRUE(c.get_property(k.name, v));
    EXPECT_EQ(v, k.expected) << k.name;
  }
  // A component stored under the name itself wins.
  c.set_property("component_score.City", Variant(L"own"));
  EXPECT_EQ(read(c, "component_score.City").get_text(), L"own");
}

TEST(Candidate, coordinates_of_point_candidates_and_unknown_names)
{
  Candidate at;
  at.set_geometry(point(3.5, -7.25));
  // A line has no single position, so X and Y read as 0, just as for a candidate without geometry.
  Candidate along;
  along.set_geometry(line(1, 2, 3, 4));
  EXPECT_EQ(static_cast<double>(read(at, "x")), 3.5);
  EXPECT_EQ(static_cast<double>(read(at, "Y")), -7.25);
  EXPECT_EQ(static_cast<double>(read(along, "X")), 0.0);
  EXPECT_EQ(static_cast<double>(read(along, "y")), 0.0);
  Candidate nowhere;
  EXPECT_EQ(static_cast<double>(read(nowhere, "X")), 0.0);

  Variant v(L"given");
  // The return value does not tell whether something was written: "shape" gives false and
  // "Nothing_here" gives true, and both leave the caller's value as it was.
  EXPECT_FALSE(at.get_property("shape", v));
  EXPECT_EQ(v.get_text(), L"given");
  EXPECT_TRUE(at.get_property("Nothing_here", v));
  EXPECT_EQ(v.get_text(), L"given");

  // A plugin's own "X" (a house placed along the street) is what reads back.
  along.set_property("X", Variant(9.0));
  EXPECT_EQ(static_cast<double>(read(along, "X")), 9.0);
  std::vector<std::string> keys;
  along.get_property_keys(keys);
  // Only the stored property is listed; built-in names such as Score are not among the keys.
  EXPECT_EQ(keys, std::vector<std::string>{"X"});
}

// A candidate with a value behind every kind of name: a point, a score, a
// text, a component score, an own property and one hiding a coordinate.
void give_every_kind_of_value(Candidate& c)
{
  c.set_geometry(point(3.5, -7.25));
  c.set_score(0.875);
  c.set_text(L"12 MAIN ST");
  c.get_component_scores().push_back({"StreetName", L"MAIN", 0.912345, 1.0});
  c.set_property("Side", Variant(L"R"));
  // Hides the point's y of -7.25, while x still comes from the geometry.
  c.set_property("Y", Variant(L"own y"));
}

// A name examined once answers exactly as the name itself, for every kind
// of built-in name, an own property hiding one, and unknown names.
TEST(Candidate, names_examined_once_answer_as_the_names)
{
  Candidate c;
  give_every_kind_of_value(c);
  // Changes the candidate's text, so the Match_addr spellings below must answer "13 MAIN ST".
  c.set_property("match_addr", Variant(L"13 MAIN ST"));
  const char* names[] = {"Score",
                         "SCORE",
                         "Match_addr",
                         "match_ADDR",
                         "x",
                         "Y",
                         "z",
                         "Shape",
                         "component_score.streetname",
                         "component_score.City",
                         "Side",
                         "side",
                         "Nothing_here",
                         "XY"};
  for (const char* name : names) {
    // Both start from the same text, so names that leave the value alone must do so in both forms.
    Variant by_text(L"given"), examined(L"given");
    const bool known = c.get_property(name, by_text);
    EXPECT_EQ(c.get_property(Candidate::Property_name(name), examined), known) << name;
    EXPECT_EQ(examined, by_text) << name;
  }
  // Case is ignored, but the whole name must match: one extra character and it is no longer the
  // text name.
  EXPECT_TRUE(Candidate::Property_name("MATCH_addr").is_text());
  EXPECT_FALSE(Candidate::Property_name("Match_addr2").is_text());
}

// A name written straight as text gives what its value's text would be,
// and the names it cannot write are left to get_property.
TEST(Candidate, names_written_as_text_answer_as_their_values)
{
  Candidate c;
  give_every_kind_of_value(c);
  c.set_property("Count", Variant(std::int32_t{42}));
  c.set_property("Ratio", Variant(0.1234567));
  struct Case {
    const char* name;
    bool written; // else the caller asks get_property
    bool number;  // number is the score or a coordinate
  };
  // Y is marked as no number because the stored "own y" hides the coordinate. "side" is not
  // written because stored names are matched with their case, unlike built-in ones.
  const Case cases[] = {
      {"Score", true, true},
      {"SCORE", true, true},
      {"x", true, true},
      {"z", true, true},
      {"Y", true, false},
      {"Side", true, false},
      {"Count", true, false},
      {"Ratio", true, false},
      {"Match_addr", false, false},
      {"Shape", false, false},
      {"side", false, false},
      {"component_score.streetname", false, false},
      {"Nothing_here", false, false},
  };
  for (const Case& k : cases) {
    const Candidate::Property_name name(k.name);
    std::string text;
    // No score or coordinate here is -1, so a number still at -1 afterwards shows that the call
    // did not set it.
    double number = -1.0;
    ASSERT_EQ(c.get_property_utf8(name, text, number), k.written) << k.name;
    if (!k.written)
      continue;
    Variant value;
    ASSERT_TRUE(c.get_property(name, value)) << k.name;
    // The direct text must equal what the value itself prints, so callers can use either way and
    // get the same output.
    EXPECT_EQ(text, value.utf8_text()) << k.name;
    EXPECT_EQ(number, k.number ? static_cast<double>(value) : -1.0) << k.name;
  }
}

TEST(Candidate, geometry_copies_are_read_once_through_the_row)
{
  auto row = std::make_shared<Counting_row>();
  // The helper makes the row both the candidate's record and its virtual row, with the scripted
  // record as the original one.
  auto c = candidate(1.0, {{0, L"MAIN"}}, point(1, 2), row);
  const auto first = c->get_geometry_copy();
  const auto second = c->get_geometry_copy();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(static_cast<Geometry::Point&>(*second).get_x(), 1.0);
  // Changes a copy the caller owns; the next copy must still have x at 1.0.
  static_cast<Geometry::Point&>(*first).set_xy(50, 50);
  EXPECT_EQ(static_cast<Geometry::Point&>(*c->get_geometry_copy()).get_x(), 1.0);
  // Three copies cost one bind, so the geometry is kept after the first read. The row is also
  // released with no properties left.
  EXPECT_EQ(row->binds, 1);
  EXPECT_FALSE(row->bound);
  EXPECT_EQ(row->properties(), nullptr);
}

TEST(Candidate, geometry_copies_keep_every_attribute_and_kind)
{
  // Points take a copying path of their own: it must carry more than x and
  // y, and other kinds still come back whole.
  auto measured = point(3, 4);
  measured->set_z(5.5);
  measured->set_m(-2.0);
  auto c = std::make_shared<Candidate>();
  c->set_geometry(measured);
  const auto copy = std::dynamic_pointer_cast<Geometry::Point>(c->get_geometry_copy());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), measured.get());
  EXPECT_TRUE(copy->equals(*measured));
  EXPECT_EQ(copy->get_z(), 5.5);
  EXPECT_EQ(copy->get_m(), -2.0);
  // The source's z must stay 5.5, which proves that the copy shares no state with it.
  copy->set_z(9.0);
  EXPECT_EQ(measured->get_z(), 5.5);

  auto empty = std::make_shared<Candidate>();
  // A point without coordinates must stay empty when copied and not turn into one at the origin.
  empty->set_geometry(std::make_shared<Geometry::Point>());
  EXPECT_TRUE(empty->get_geometry_copy()->is_empty());

  auto street = std::make_shared<Candidate>();
  street->set_geometry(candidate_test::line(0, 0, 1, 1));
  const auto line_copy = street->get_geometry_copy();
  EXPECT_EQ(line_copy->get_geometry_type(), Geometry::Geometry::enum_polyline);
  EXPECT_TRUE(line_copy->equals(*street->get_geometry()));
}

TEST(Candidate, the_geometry_by_reference_is_the_shared_one)
{
  // Its own geometry first, else the record's; none without either.
  const auto own = point(7, 8);
  auto with_own = std::make_shared<Candidate>();
  // The record's point differs from the candidate's own (7, 8), so a mix-up of the two would show.
  with_own->set_record(std::make_shared<candidate_test::Scripted_record>(
      std::map<std::uint32_t, std::wstring>{}, point(1, 1)));
  with_own->set_geometry(own);
  auto from_record = std::make_shared<Candidate>();
  from_record->set_record(std::make_shared<candidate_test::Scripted_record>(
      std::map<std::uint32_t, std::wstring>{}, point(1, 1)));
  auto record_without = std::make_shared<Candidate>();
  record_without->set_record(std::make_shared<candidate_test::Scripted_record>(
      std::map<std::uint32_t, std::wstring>{}, nullptr));
  // Covers the four combinations: own geometry over a record's, the record's alone, a record
  // without one, and no record at all. The view must agree with get_geometry in each, including
  // when both are null.
  for (const auto& c : {with_own, from_record, record_without, std::make_shared<Candidate>()}) {
    std::shared_ptr<Geometry::Geometry> scratch;
    EXPECT_EQ(c->get_geometry_view(scratch).get(), c->get_geometry().get());
  }
  std::shared_ptr<Geometry::Geometry> scratch;
  EXPECT_EQ(with_own->get_geometry_view(scratch).get(), own.get());
  // The caller's pointer is left empty when the candidate has a geometry of its own.
  EXPECT_FALSE(scratch);
  EXPECT_NE(from_record->get_geometry_view(scratch), nullptr);
}

TEST(Candidate, geometry_failures)
{
  // True only for an internal error raised by the geocoding component. A call that succeeds
  // returns false, and an exception of another type escapes and fails the test.
  const auto internal = [](const std::shared_ptr<Candidate>& c) {
    try {
      c->get_geometry_copy();
    } catch (const Common::Internal_error_exception& e) {
      return e.component() == Common::component_geocoding;
    }
    return false;
  };
  auto without_row = std::make_shared<Candidate>();
  without_row->set_record(std::make_shared<candidate_test::Scripted_record>(
      std::map<std::uint32_t, std::wstring>{}, point(1, 1)));
  EXPECT_TRUE(internal(without_row));
  // The same candidate, still without a virtual row, now yields its geometry: with this flag set
  // the copy no longer depends on a row.
  without_row->set_use_original_values(true);
  EXPECT_NE(without_row->get_geometry_copy(), nullptr);

  // A bound row is not enough: a record without geometry fails like a candidate with no record at
  // all.
  EXPECT_TRUE(internal(candidate(1.0, {}, nullptr)));
  EXPECT_TRUE(internal(std::make_shared<Candidate>()));
}

TEST(Candidate, values_read_through_the_bound_row)
{
  auto row = std::make_shared<Counting_row>();
  auto c = candidate(1.0, {{2, L"SPRINGFIELD"}}, point(1, 2), row);
  Variant v;
  EXPECT_TRUE(c->get_value(2, v));
  EXPECT_EQ(v.get_text(), L"SPRINGFIELD");
  // A field the record lacks returns false and empties the value, so "SPRINGFIELD" from the read
  // before does not linger.
  EXPECT_FALSE(c->get_value(5, v));
  EXPECT_EQ(v.type(), Variant_type::empty);
  // The largest 32-bit index asks for the geometry instead of a text field.
  EXPECT_TRUE(c->get_value(0xFFFFFFFFu, v));
  EXPECT_EQ(v.type(), Variant_type::geometry);
  // Each of the three reads binds the row once, the one that found nothing included, and leaves it
  // released.
  EXPECT_EQ(row->binds, 3);
  EXPECT_FALSE(row->bound);
  EXPECT_EQ(c->size(), 0u);
  // Compares addresses: the result is the shared null value itself, not a copy of it.
  EXPECT_EQ(&c->get_value_ex(0), &s_null);

  Candidate empty;
  // With no record or row to read from, get_value throws instead of returning false as it does for
  // an absent field.
  EXPECT_THROW(empty.get_value(0, v), Common::Internal_error_exception);
  EXPECT_THROW(empty.get_source_candidate(0), std::out_of_range);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
