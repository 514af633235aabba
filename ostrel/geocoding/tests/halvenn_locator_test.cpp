// The index-based locator over a scripted address search: what it opens
// with, its score thresholds and exact presearch, the attributes of the
// address candidates it makes (also of intersections), reprojection of
// extents and results, reverse geocoding and its refusals.

#include <gtest/gtest.h>

#include "halvenn_locator_fixture.h"
#include "test_data_dir.h"

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using locator_test::properties;
using locator_test::scored;
using locator_test::Scripted_search;

std::vector<std::string> names(const std::vector<Field>& fields)
{
  std::vector<std::string> out;
  for (const Field& f : fields)
    out.push_back(f.name);
  return out;
}

// True only when the call throws E with this code, the geocoding component and an empty message. A
// call that returns normally gives false, and an exception of another type is not caught here but
// travels on and fails the test.
template <typename E>
bool raises(const std::function<void()>& call, std::int32_t code)
{
  try {
    call();
  } catch (const E& e) {
    return e.code() == code && e.component() == Common::component_geocoding &&
           std::string(e.message()).empty();
  }
  return false;
}

TEST(Halvenn_locator, opens_with_the_fields_and_settings_of_its_configuration)
{
  Opened o;
  Halvenn_locator& l = o.open();
  ASSERT_EQ(l.get_address_fields().size(), 2u);
  EXPECT_EQ(l.get_address_fields()[0].name, "Street");
  EXPECT_EQ(l.get_address_fields()[0].alias, "Street Address");
  EXPECT_TRUE(l.get_address_fields()[0].required);
  EXPECT_EQ(l.get_address_fields()[1].type, Field_type::string);
  ASSERT_NE(l.get_single_line_field(), nullptr);
  EXPECT_EQ(l.get_single_line_field()->name, "SingleLine");
  EXPECT_EQ(l.get_single_line_field()->alias, "Full Address");
  // Built-in names, hidden and disabled fields are no candidate fields.
  EXPECT_EQ(names(l.get_candidate_fields()), (std::vector<std::string>{"Side", "X"}));
  // Positions follow the list checked above: index 0 is Side and index 1 is X.
  EXPECT_EQ(l.get_candidate_fields()[0].length, 1);
  EXPECT_EQ(l.get_candidate_fields()[1].type, Field_type::number);
  EXPECT_FALSE(l.get_candidate_fields()[0].required);
  EXPECT_TRUE(l.get_intersection_candidate_fields().empty());
  EXPECT_EQ(l.get_geocoder_description(), "Plain test locator");
  // Both thresholds are in percent, while the scripted search scores its candidates from 0 to 1.
  EXPECT_EQ(l.min_match_score(), 90.0);
  EXPECT_EQ(l.min_candidate_score(), 10.0);
  EXPECT_FALSE(l.exact_presearch());
  // 10 m in the degrees of WGS 84.
  EXPECT_DOUBLE_EQ(l.side_offset(), get_distance_in_units(Geometry::Spatial_reference::create(4326),
                                                          Unit_type::meters, 10.0));
  EXPECT_NE(l.get_spatial_reference(), nullptr);

  // Entries of the description file override the configuration's.
  Opened overridden(properties({{"MinimumMatchScore", L"75"},
                                {"MinimumCandidateScore", L"30.5"},
                                {"ExactPresearch", L"TRUE"},
                                {"Description", L"mine"},
                                {"SideOffset", L"3"},
                                {"SideOffsetUnits", L"ReferenceDataUnits"},
                                {"ShowOff", L"true"}}));
  Halvenn_locator& m = overridden.open();
  EXPECT_EQ(m.min_match_score(), 75.0);
  EXPECT_EQ(m.min_candidate_score(), 30.5);
  EXPECT_TRUE(m.exact_presearch());
  EXPECT_EQ(m.get_geocoder_description(), "mine");
  // With ReferenceDataUnits the 3 is taken as it stands, whereas the default offset above is
  // converted from meters into degrees.
  EXPECT_EQ(m.side_offset(), 3.0);
  // ShowOff turns on the field Off, which is missing from the default list above; it comes last,
  // after Side and X.
  EXPECT_EQ(names(m.get_candidate_fields()), (std::vector<std::string>{"Side", "X", "Off"}));
}

TEST(Halvenn_locator, refuses_a_search_without_spatial_reference_and_an_empty_address)
{
  Opened o;
  // The search has to be swapped before open(), which hands it to the locator's constructor. The
  // null stands for a search that knows no spatial reference.
  o.search = std::make_shared<Scripted_search>(nullptr);
  // The refusal comes out of the constructor, so no locator is ever assigned to the fixture.
  EXPECT_TRUE(raises<Unsupported_spatial_reference_exception>([&] { o.open(); }, 4002));

  Opened e;
  Halvenn_locator& l = e.open();
  ASSERT_NE(l.get_single_line_field(), nullptr);
  // Two leftover candidates go in, to show that a refused call empties the vector and does not
  // leave an earlier answer behind.
  std::vector<Address_candidate> out(2);
  EXPECT_TRUE(raises<Required_field_missing_exception>(
      [&] { l.geocode_address({}, false, false, nullptr, nullptr, nullptr, out); }, 4008));
  EXPECT_TRUE(out.empty());
  // The missing address is noticed before the search is asked: no forward call was recorded.
  EXPECT_TRUE(e.search->forward_calls.empty());
}

TEST(Halvenn_locator, thresholds_and_exact_presearch)
{
  // Each row scripts up to two searches and names the scores that remain. The limits are
  // inclusive: when matching, 0.9 gives 90 and stays while 0.8999 gives 89.99 and goes; when
  // listing candidates, 0.1 gives 10 and stays while 0.0999 gives 9.99 and goes. With the
  // presearch on, a match that finds a 1.0 stops after one search. In the last row candidates are
  // listed, so the second search is made although the first held a 1.0, and only its 0.3 is
  // answered.
  const struct {
    bool presearch;
    bool match;
    std::vector<double> first_run; // empty: the first run finds nothing
    std::vector<double> second_run;
    std::size_t runs;
    std::vector<double> kept; // scores of the results, in percent
  } cases[] = {
      {false, true, {0.9, 0.8999, 0.95}, {}, 1, {90, 95}},
      {false, false, {0.9, 0.1, 0.0999}, {}, 1, {90, 10}},
      {false, false, {1.0}, {}, 1, {100}},
      {true, true, {0.99}, {0.99, 0.91}, 2, {99, 91}},
      {true, true, {1.0, 0.5}, {0.2}, 1, {100}},
      {true, false, {}, {0.5}, 2, {50}},
      {true, false, {0.5, 1.0}, {0.3}, 2, {30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.presearch) + " " + std::to_string(c.match) + " " +
                 std::to_string(c.first_run.size()));
    // The description file turns the setting on with "1" here and with "TRUE" in the test of the
    // settings; both are read as true.
    Opened o(properties({{"ExactPresearch", c.presearch ? L"1" : L"0"}}));
    // Both runs are scripted even where one search is expected, so a needless second search would
    // be seen in the number of recorded calls.
    for (const auto* run : {&c.first_run, &c.second_run}) {
      Candidate_list list;
      for (double s : *run)
        list.push_back(scored(s));
      o.search->forward_runs.push_back(list);
    }
    o.open();
    const auto out = o.geocode(c.match);
    // This has to stop the test on a mismatch, because the next checks index into the recorded
    // calls.
    ASSERT_EQ(o.search->forward_calls.size(), c.runs);
    // The first search is exact just when the presearch is on; the search that follows an exact
    // one is the ordinary inexact one.
    EXPECT_EQ(o.search->forward_calls[0].exact, c.presearch);
    if (c.runs == 2) {
      EXPECT_FALSE(o.search->forward_calls[1].exact);
    }
    ASSERT_EQ(out.size(), c.kept.size());
    // Results keep the order in which the search gave them, so they are compared by position. The
    // tolerance absorbs the rounding from turning a fraction into percent.
    for (std::size_t i = 0; i < out.size(); ++i)
      EXPECT_NEAR(out[i].score, c.kept[i], 1e-9);
  }
}

TEST(Halvenn_locator, attributes_of_wanted_and_built_in_fields)
{
  // The blank and the tab around the name are dropped before it is looked up, so this asks for
  // Side.
  const std::vector<std::string> side{" Side\t"};
  // An unknown name is ignored without an error, and a star anywhere in the list asks for every
  // candidate field.
  const std::vector<std::string> all{"nothing", "*"};
  // An empty list is answered like a null one: Match_addr and Score come back in either case.
  const std::vector<std::string> none;
  // None of these four names adds an attribute: asking for a field by name does not bring out one
  // that the locator does not list among its candidate fields.
  const std::vector<std::string> hidden{"Hidden", "Off", "Status", "Shape"};
  const struct {
    const std::vector<std::string>* wanted;
    std::vector<std::string> keys;
  } cases[] = {
      {nullptr, {"Match_addr", "Score"}},       {&none, {"Match_addr", "Score"}},
      {&side, {"Match_addr", "Score", "Side"}}, {&all, {"Match_addr", "Score", "Side", "X"}},
      {&hidden, {"Match_addr", "Score"}},
  };
  for (const auto& c : cases) {
    Opened o;
    o.search->forward_runs = {{scored(0.87654, L"12 ELM ST", candidate_test::point(5.5, 6))}};
    o.open();
    const auto out = o.geocode(false, c.wanted);
    ASSERT_EQ(out.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& a : out[0].attributes)
      keys.push_back(a.first);
    // Sorted so that the comparison does not hang on the order in which the attributes are stored.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(out[0].address, "12 ELM ST");
    EXPECT_EQ(out[0].attributes.at("Match_addr"), "12 ELM ST");
    // The search's 0.87654 becomes 87.654 percent. The score member holds it as a number, the
    // Score attribute as text with the same digits.
    EXPECT_DOUBLE_EQ(out[0].score, 87.654);
    EXPECT_EQ(out[0].attributes.at("Score"), "87.654");
    // X and Side exist only in the rows that asked for them, so their values are checked under a
    // condition; the list of keys above has already proved which rows have them.
    if (out[0].attributes.count("X")) {
      // X is the x coordinate of the scripted point, 5.5, written as text.
      EXPECT_EQ(out[0].attributes.at("X"), "5.5");
    }
    if (out[0].attributes.count("Side")) {
      EXPECT_EQ(out[0].attributes.at("Side"), "R");
    }
    ASSERT_NE(out[0].location, nullptr);
    EXPECT_EQ(static_cast<const Geometry::Point&>(*out[0].location).get_x(), 5.5);
  }
}

TEST(Halvenn_locator, results_and_extents_in_the_callers_spatial_reference)
{
  // The first line of the cs2cs fixture.
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/webmercator_points.txt");
  std::string line;
  // Skips the leading comment lines and stops with the first data line in hand. On an empty line,
  // line[0] reads the string's terminating null, which ends the loop too.
  while (std::getline(in, line) && line[0] == '#') {
  }
  std::istringstream fields(line);
  double lon, lat, x, y;
  // The columns are longitude, latitude, then the same place as Web Mercator x and y, so the file
  // supplies the expected projection independently of the locator.
  fields >> lon >> lat >> x >> y;

  Opened o;
  o.search->forward_runs = {{scored(1.0, L"A", candidate_test::point(lon, lat))}};
  o.open();
  const auto mercator = Geometry::Spatial_reference::create(3857);
  // A square of 2000 m around the point, given in the caller's Mercator coordinates and not in the
  // locator's degrees.
  const auto extent = std::make_shared<Geometry::Envelope>(x - 1000, y - 1000, x + 1000, y + 1000);
  const auto out = o.geocode(true, nullptr, mercator, extent);
  ASSERT_EQ(out.size(), 1u);
  const auto& at = static_cast<const Geometry::Point&>(*out[0].location);
  EXPECT_NEAR(at.get_x(), x, 1e-6);
  EXPECT_NEAR(at.get_y(), y, 1e-6);
  // The extent that reached the search must already be in degrees. In Web Mercator 1000 m along x
  // is about 0.009 degrees, so the edges lie just either side of the longitude, well inside the
  // 0.1 allowed below.
  const auto& seen = o.search->forward_calls.at(0).extent;
  ASSERT_NE(seen, nullptr);
  EXPECT_LT(seen->get_xmin(), lon);
  EXPECT_GT(seen->get_xmax(), lon);
  EXPECT_GT(seen->get_xmin(), lon - 0.1);
  // The caller's extent is left as it was.
  EXPECT_EQ(extent->get_xmin(), x - 1000);

  // A line among the results: every location is projected on its own.
  o.search->forward_runs = {{scored(1.0, L"A", candidate_test::point(lon, lat)),
                             scored(1.0, L"B", candidate_test::line(lon, lat, lon, lat))}};
  // Clearing the record restarts the count of calls along with the new script.
  o.search->forward_calls.clear();
  const auto mixed = o.geocode(true, nullptr, mercator);
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_NEAR(static_cast<const Geometry::Point&>(*mixed[0].location).get_x(), x, 1e-6);
  // The line comes back as a polyline, so only the first result may be cast to a point.
  EXPECT_EQ(mixed[1].location->get_geometry_type(), Geometry::Geometry::enum_polyline);
  EXPECT_NE(mixed[1].location->get_geometry_type(), Geometry::Geometry::enum_point);
  o.search->forward_runs = {{scored(1.0, L"A", candidate_test::point(lon, lat))}};
  // The count restarts here: the call with an extent below becomes number 0 and the one without a
  // reference number 1, which is the entry examined at the end of the test.
  o.search->forward_calls.clear();
  o.geocode(true, nullptr, mercator, extent);

  // Without an output reference the locator's own coordinates come back.
  const auto own = o.geocode(true);
  // Compared exactly, since without an output reference nothing is projected and the longitude
  // comes back unchanged.
  EXPECT_EQ(static_cast<const Geometry::Point&>(*own.at(0).location).get_x(), lon);
  EXPECT_EQ(o.search->forward_calls.at(1).extent, nullptr);
}

TEST(Halvenn_locator, a_failing_candidate_keeps_earlier_results_and_releases_the_locator)
{
  Opened o;
  // A candidate without geometry cannot be given a location, which is what makes the call fail
  // halfway through the list.
  auto no_geometry = candidate_test::candidate(1.0, {}, nullptr);
  o.search->forward_runs = {{scored(1.0, L"FIRST"), no_geometry, scored(1.0)}};
  Halvenn_locator& l = o.open();
  std::vector<Address_candidate> out;
  // Calls the locator directly, because the fixture's geocode() would lose its vector in the throw
  // and the kept result could not be looked at.
  EXPECT_THROW(l.geocode_address({{"Street", "x"}}, true, false, nullptr, nullptr, nullptr, out),
               Common::Internal_error_exception);
  // The first candidate was finished before the failure and stays; the third, though sound, is no
  // longer reached.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].address, "FIRST");
  // The mutex was released: another thread can use the locator.
  o.search->forward_runs = {{scored(1.0)}};
  // A mutex still held after the exception would make this thread wait for ever, so the test would
  // hang in join() instead of reporting a failed check.
  std::thread([&] { EXPECT_EQ(o.geocode(true).size(), 1u); }).join();
}

// Fails every forward search, as an index that cannot be read would.
class Failing_search final : public Address_search {
public:
  void find_address(const Address&, bool, bool, const std::shared_ptr<Geometry::Envelope>&,
                    Candidate_list&) override
  {
    throw std::runtime_error("index unreadable");
  }
  void find_location(const Geometry::Point&, double, double, const std::string&,
                     Candidate_list&) override
  {
  }
  // The reference must not be null: the locator refuses such a search in its constructor, and the
  // failing find_address would never be reached.
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() const override
  {
    return Geometry::Spatial_reference::create(4326);
  }
};

TEST(Halvenn_locator, each_answer_replaces_the_last_and_a_failure_leaves_none)
{
  // The caller's vector is reused: the previous answer is released late,
  // yet must never show through a smaller answer or a failure.
  Opened o;
  // The second answer is smaller than the first on purpose: of A, B and C nothing may remain once
  // D is the only result.
  o.search->forward_runs = {{scored(1.0, L"A"), scored(1.0, L"B"), scored(1.0, L"C")},
                            {scored(1.0, L"D")}};
  Halvenn_locator& l = o.open();
  const auto mercator = Geometry::Spatial_reference::create(3857);
  std::vector<Address_candidate> out;
  l.geocode_address({{"Street", "x"}}, true, false, nullptr, nullptr, mercator, out);
  ASSERT_EQ(out.size(), 3u);
  l.geocode_address({{"Street", "x"}}, true, false, nullptr, nullptr, mercator, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].address, "D");

  // Built on the same configuration as the first locator, with only the search exchanged. The
  // vector still holds D when the failing call begins.
  Halvenn_locator failing(o.configuration, std::make_shared<Failing_search>());
  // The search's own exception reaches the caller with its type unchanged.
  EXPECT_THROW(
      failing.geocode_address({{"Street", "x"}}, true, false, nullptr, nullptr, mercator, out),
      std::runtime_error);
  // Here the failure strikes before any candidate is made, so the vector is empty; in the test
  // before, it struck after one was finished, and that one was kept.
  EXPECT_TRUE(out.empty());
}

TEST(Halvenn_locator, reverse_geocoding)
{
  Opened o;
  o.search->reverse_answer = {scored(0.42, L"9 OAK AVE"), scored(0.1, L"11 OAK AVE")};
  Halvenn_locator& l = o.open();
  // One leftover candidate, to show that even a call that does not search empties the vector.
  std::vector<Address_candidate> out(1);
  // A distance of zero is not an error: the answer is empty and the search is not asked.
  l.reverse_geocode(Geometry::Point(1, 2), 0.0, false, nullptr, nullptr, out);
  EXPECT_TRUE(out.empty());
  // A default point has no coordinates and is treated the same way, even with a usable distance.
  l.reverse_geocode(Geometry::Point(), 100.0, false, nullptr, nullptr, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(o.search->reverse_calls.empty());
  // Intersections are refused before the distance is looked at.
  EXPECT_TRUE(raises<Intersections_not_supported_exception>(
      [&] { l.reverse_geocode(Geometry::Point(1, 2), 0.0, true, nullptr, nullptr, out); }, 4005));

  const std::vector<std::string> all{"*"};
  l.reverse_geocode(Geometry::Point(1, 2), 100.0, false, &all, nullptr, out);
  ASSERT_EQ(out.size(), 2u);
  // The search scored these 0.42 and 0.1, yet both come back as 100: a reverse result carries a
  // fixed score and not the search's.
  for (const auto& c : out)
    EXPECT_EQ(c.score, 100.0);
  EXPECT_EQ(out[1].address, "11 OAK AVE");
  // The reverse mode's own fields, chosen by their reverse visibility (its
  // Side is hidden from forward candidates only).
  EXPECT_EQ(out[0].attributes.size(), 2u);
  EXPECT_EQ(out[0].attributes.at("Side"), "R");
  EXPECT_EQ(out[0].attributes.count("Match_addr"), 1u);
  ASSERT_EQ(o.search->reverse_calls.size(), 1u);
  const auto& call = o.search->reverse_calls[0];
  // The caller's 100 are meters, while the search is given distances in the units of the locator's
  // reference, here degrees.
  const double within = get_distance_in_units(l.get_spatial_reference(), Unit_type::meters, 100.0);
  EXPECT_EQ(call.mode, "Address");
  EXPECT_DOUBLE_EQ(call.max_distance, within);
  // The search looks further than the caller's distance by the side offset, while max_distance
  // stays at the distance asked for.
  EXPECT_DOUBLE_EQ(call.search_distance, within + l.side_offset());
  EXPECT_EQ(call.x, 1.0);

  // A locator with intersections but no reverse mode for them.
  Opened i(properties({{"supportsIntersections", L"true"}}));
  Halvenn_locator& crossing = i.open();
  // With intersections supported the call gets past the refusal 4005 seen above and fails later
  // with 4007, as the configuration describes no such mode.
  EXPECT_TRUE(raises<Invalid_locator_properties_exception>(
      [&] { crossing.reverse_geocode(Geometry::Point(1, 2), 10.0, true, nullptr, nullptr, out); },
      4007));
  // The search had already been asked once when the exception came, so the missing mode is noticed
  // only after the search.
  ASSERT_EQ(i.search->reverse_calls.size(), 1u);
  EXPECT_EQ(i.search->reverse_calls[0].mode, "Intersection");
}

// Adds a datasource field Street with an output field reading it, and a
// computed Pct_along, to the plain configuration.
void add_street_fields(Halvenn_configuration& configuration)
{
  // A reference and not a copy: the fields have to be added to the configuration's own schema for
  // the locator to see them.
  Mapping_schema& schema = configuration.mapping_schema();
  Mapping_schema::Datasource_field street;
  street.name = "Street";
  street.mapped = true;
  schema.datasource_fields.push_back(std::move(street));
  Mapping_schema::Output_field read;
  read.type = 1;
  read.name = "Street";
  read.alias = "Street name";
  // Both zeros are the position of Street among the datasource fields, which holds only while the
  // list was empty before the field was added above.
  read.source_field = 0;
  read.enabled = true;
  read.value = std::make_unique<Virtual_value_db>(0);
  // The host is an address inside the schema. Pushing the field moves only the pointer to the
  // value, so the value set up here remains the same object.
  read.value->set_host(&schema.record_base);
  schema.output_fields.push_back(std::move(read));
  Mapping_schema::Output_field pct;
  pct.type = 3;
  pct.name = "Pct_along";
  pct.alias = "Along";
  pct.enabled = true;
  // No source field is set for this one: it takes its value from the candidate's property of the
  // same name, which the test below sets.
  pct.value = std::make_unique<Virtual_value_component>("Pct_along", Variant());
  pct.value->set_host(&schema.record_base);
  schema.output_fields.push_back(std::move(pct));
}

TEST(Halvenn_locator, intersections_carry_both_streets_under_numbered_names)
{
  Opened o(properties({{"supportsIntersections", L"true"}}));
  // Done before open(), so that the locator is built from a configuration that already has the two
  // fields.
  add_street_fields(*o.configuration);
  // The street of this candidate reads MAIN, as the checks at the end show.
  auto first = scored(1.0);
  first->set_property("Pct_along", Variant(100.0));
  auto second = candidate_test::candidate(1.0, {{0, L"OAK"}}, candidate_test::line(0, 0, 1, 1));
  second->set_property("Pct_along", Variant(0.0));
  // The crossing has a score, text and point of its own. Its two source candidates supply the
  // streets, and the order in which they are added decides which becomes number 1 and which number
  // 2.
  auto crossing = std::make_shared<Candidate>();
  crossing->set_score(0.95);
  crossing->set_text(L"MAIN & OAK");
  crossing->set_geometry(candidate_test::point(3, 4));
  // Side is set on the crossing itself, so it is answered under its plain name and never as Side1.
  crossing->set_property("Side", Variant(L"L"));
  crossing->add_source_candidate(first);
  crossing->add_source_candidate(second);
  // A crossing and an ordinary candidate share one answer, so the field list must be chosen for
  // each candidate and not once for the whole call.
  o.search->forward_runs = {{crossing, scored(0.93)}};
  Halvenn_locator& l = o.open();
  // Side and X stay single, while the fields added above are repeated for each street, grouped by
  // street and not by field.
  EXPECT_EQ(
      names(l.get_intersection_candidate_fields()),
      (std::vector<std::string>{"Side", "X", "Street1", "Pct_along1", "Street2", "Pct_along2"}));
  // The number is put at the end of the alias too, without a space.
  EXPECT_EQ(l.get_intersection_candidate_fields()[2].alias, "Street name1");
  EXPECT_EQ(names(l.get_candidate_fields()),
            (std::vector<std::string>{"Side", "X", "Street", "Pct_along"}));

  const std::vector<std::string> all{"*"};
  const auto out = o.geocode(false, &all);
  ASSERT_EQ(out.size(), 2u);
  const auto& a = out[0].attributes;
  EXPECT_EQ(a.at("Side"), "L");
  EXPECT_EQ(a.at("Street1"), "MAIN");
  EXPECT_EQ(a.at("Street2"), "OAK");
  EXPECT_EQ(a.at("Pct_along1"), "100");
  EXPECT_EQ(a.at("Pct_along2"), "0");
  // The plain name must be absent, as it would not say which of the two streets it means.
  EXPECT_EQ(a.count("Street"), 0u);
  EXPECT_EQ(a.count("Side1"), 0u);
  EXPECT_EQ(out[0].address, "MAIN & OAK");
  EXPECT_DOUBLE_EQ(out[0].score, 95.0);
  // An ordinary candidate reads the street under its plain name.
  EXPECT_EQ(out[1].attributes.at("Street"), "MAIN");
  EXPECT_EQ(out[1].attributes.count("Street1"), 0u);
}

TEST(Halvenn_locator, file_names_beside_the_description_file)
{
  // Only a dot after the last separator starts an extension, and a backslash counts as a separator
  // as well. So v1.2/City has none and gets .locb appended, while City.tar.loc loses only .loc.
  // The name .. counts as having no extension, so both of its dots stay.
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"a/b/City.loc", "a/b/City.locb"}, {"City", "City.locb"},
      {"v1.2/City", "v1.2/City.locb"},   {"City.tar.loc", "City.tar.locb"},
      {"a\\b.c\\d", "a\\b.c\\d.locb"},   {"dir/..", "dir/...locb"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(replace_extension(c.path, ".locb"), c.expected) << c.path;
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
