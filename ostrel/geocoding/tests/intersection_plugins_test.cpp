// Intersection and ReverseGeocodeIntersections: small streets that show
// each rule, then a generated grid of 1,000 segments against an end-point
// join and 60 reverse queries against a brute-force nearest-vertex search
// (tools/intersection_cases.py); and the value equality that compares
// street names.
#include "engine/plugins/intersection_plugin.h"
#include "engine/plugins/reverse_intersection_plugin.h"

#include "plugin_test_support.h"

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <sstream>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using plugin_test::Geometry_reads;
using plugin_test::Record;
using plugin_test::throws_casting_issue;
using plugin_test::throws_internal_error;
using plugin_test::throws_invalid_properties;
using plugin_test::Value_list;

std::shared_ptr<Geometry::Geometry> line(const std::vector<Geometry::Point_2D>& points)
{
  auto path = std::make_shared<Geometry::Polyline>();
  path->start_path(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i)
    path->line_to(points[i]);
  return path;
}

// A street segment as the search gives it: a candidate over a record whose
// field 0 is the street name.
std::shared_ptr<Candidate> segment(std::shared_ptr<Geometry::Geometry> geometry,
                                   const std::wstring& text, double score = 100.0,
                                   const std::wstring& name = L"",
                                   Geometry_reads reads = Geometry_reads::shared)
{
  auto c = std::make_shared<Candidate>();
  c->set_record(std::make_shared<Record>(std::map<std::uint32_t, std::wstring>{{0, name}},
                                         std::move(geometry), reads));
  c->set_text(text);
  c->set_score(score);
  return c;
}

Variant street(const std::vector<std::shared_ptr<Candidate>>& segments)
{
  std::vector<Variant> elements;
  for (const auto& s : segments)
    elements.emplace_back(s);
  return Variant(std::move(elements));
}

Variant intersect(const Variant& first, const Variant& second, Variant result = Variant())
{
  Plugin_intersection plugin;
  Property_set_impl none;
  plugin.initialize(none, nullptr, {});
  Value_list values({first, second});
  plugin.calculate(&values, nullptr, result);
  return result;
}

Geometry::Point_2D xy(const std::shared_ptr<Candidate>& c)
{
  return static_cast<const Geometry::Point&>(*c->get_geometry()).get_xy();
}

double pct_along(const std::shared_ptr<Candidate>& c)
{
  // A name the candidate has no value for leaves the value as given.
  Variant v(-1.0);
  c->get_properties()->get_property("Pct_along", v);
  return static_cast<double>(v);
}

TEST(Intersection_plugin, pairs_of_segment_ends_in_point_order)
{
  // Two segments of Main St end at (1, 1); one of Oak Ave starts there.
  const auto m1 = segment(line({{0, 0}, {1, 1}}), L"Main 1", 80);
  const auto m2 = segment(line({{1, 1}, {2, 2}}), L"Main 2", 60);
  const auto o1 = segment(line({{1, 1}, {1, 5}}), L"Oak", 90);
  const Variant result = intersect(street({m1, m2}), street({o1}));
  const auto& out = result.get_array();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].get_candidate()->get_text(), L"Main 1 & Oak");
  EXPECT_EQ(out[1].get_candidate()->get_text(), L"Main 2 & Oak");
  EXPECT_DOUBLE_EQ(out[0].get_candidate()->get_score(), 85.0);
  EXPECT_DOUBLE_EQ(out[1].get_candidate()->get_score(), 75.0);
  EXPECT_EQ(xy(out[0].get_candidate()), Geometry::Point_2D(1, 1));
  // Plain x, y vertices make a plain point.
  EXPECT_EQ(out[1].get_candidate()->get_geometry()->get_description(),
            Geometry::Vertex_description_designer::get_default_description_2D());
  EXPECT_EQ(out[0].get_candidate()->get_source_candidate(0), m1);
  EXPECT_EQ(out[0].get_candidate()->get_source_candidate(1), o1);
  EXPECT_EQ(pct_along(m1), 100.0);
  EXPECT_EQ(pct_along(m2), 0.0);
  EXPECT_EQ(pct_along(o1), 0.0);
}

TEST(Intersection_plugin, no_shared_end_gives_an_empty_array_and_an_empty_street_nothing)
{
  const Variant a = street({segment(line({{0, 0}, {1, 0}}), L"A")});
  const Variant b = street({segment(line({{5, 5}, {6, 5}}), L"B")});
  const Variant none = intersect(a, b, Variant(7));
  ASSERT_EQ(none.type(), Variant_type::array);
  EXPECT_TRUE(none.get_array().empty());
  // An empty street leaves whatever result held.
  EXPECT_EQ(static_cast<std::int32_t>(intersect(a, Variant(std::vector<Variant>()), Variant(7))),
            7);
  EXPECT_EQ(static_cast<std::int32_t>(intersect(Variant(std::vector<Variant>()), b, Variant(7))),
            7);
}

TEST(Intersection_plugin, both_ends_and_closed_rings_meet_once_per_end)
{
  // A segment of A touching B at both of its ends: one candidate per end,
  // and its "Pct_along" is that of the end later in point order.
  const auto a = segment(line({{0, 0}, {3, 0}}), L"A");
  const auto b1 = segment(line({{0, 0}, {0, 3}}), L"B1");
  const auto b2 = segment(line({{3, 0}, {3, 3}}), L"B2");
  const Variant both = intersect(street({a}), street({b2, b1}));
  ASSERT_EQ(both.get_array().size(), 2u);
  EXPECT_EQ(both.get_array()[0].get_candidate()->get_text(), L"A & B1");
  EXPECT_EQ(both.get_array()[1].get_candidate()->get_text(), L"A & B2");
  EXPECT_EQ(pct_along(a), 100.0);

  // A closed ring meeting B where it closes: two equal candidates.
  const auto ring = segment(line({{5, 5}, {6, 5}, {6, 6}, {5, 5}}), L"Ring");
  const auto b = segment(line({{5, 5}, {9, 9}}), L"B");
  const Variant ringed = intersect(street({ring}), street({b}));
  ASSERT_EQ(ringed.get_array().size(), 2u);
  EXPECT_EQ(ringed.get_array()[0].get_candidate()->get_text(),
            ringed.get_array()[1].get_candidate()->get_text());
  EXPECT_EQ(pct_along(ring), 100.0);
}

TEST(Intersection_plugin, coincidence_is_within_two_to_the_minus_52_on_every_axis)
{
  struct Case {
    Geometry::Point_2D other;
    bool meets;
  } cases[] = {{{1e-16, 0}, true},
               {{-1e-16, 1e-16}, true},
               {{1e-15, 0}, false},
               {{0, 1e-15}, false},
               {{0, 0}, true}};
  for (const Case& c : cases) {
    const Variant a = street({segment(line({{0, 0}, {-1, -1}}), L"A")});
    const Variant b = street({segment(line({c.other, {4, 4}}), L"B")});
    EXPECT_EQ(intersect(a, b).get_array().size(), c.meets ? 1u : 0u)
        << c.other.x << " " << c.other.y;
  }
  // z takes part too: the same x and y at different heights do not meet.
  auto low = std::make_shared<Geometry::Polyline>();
  low->start_path(Geometry::Point(0, 0, 0));
  low->line_to(Geometry::Point(1, 0, 0));
  auto high = std::make_shared<Geometry::Polyline>();
  high->start_path(Geometry::Point(0, 0, 5));
  high->line_to(Geometry::Point(0, 1, 5));
  EXPECT_TRUE(
      intersect(street({segment(low, L"A")}), street({segment(high, L"B")})).get_array().empty());
  // Where they meet, the point keeps the first street's vertex whole:
  // its z, and its measure when it has one.
  auto up = std::make_shared<Geometry::Polyline>();
  up->start_path(Geometry::Point(0, 0, 5));
  up->line_to(Geometry::Point(0, -1, 5));
  const Variant at_height = intersect(street({segment(high, L"A")}), street({segment(up, L"B")}));
  ASSERT_EQ(at_height.get_array().size(), 1u);
  const auto& p = static_cast<const Geometry::Point&>(
      *at_height.get_array()[0].get_candidate()->get_geometry());
  ASSERT_TRUE(p.has_attribute(Geometry::Vertex_description::enum_z));
  EXPECT_EQ(p.get_z(), 5.0);
  auto measured = std::make_shared<Geometry::Polyline>();
  measured->add_attribute(Geometry::Vertex_description::enum_m);
  measured->start_path(Geometry::Point_2D(0, 0));
  measured->line_to(Geometry::Point_2D(2, 0));
  measured->set_attribute(Geometry::Vertex_description::enum_m, 0, 0, 7.5);
  // Also from a record that makes its geometry afresh on every request.
  for (const Geometry_reads reads : {Geometry_reads::shared, Geometry_reads::in_place,
                                     Geometry_reads::afresh, Geometry_reads::ends_kept}) {
    const Variant with_m = intersect(street({segment(measured, L"A", 100.0, L"", reads)}),
                                     street({segment(line({{0, 0}, {0, 3}}), L"B")}));
    ASSERT_EQ(with_m.get_array().size(), 1u);
    const auto& q =
        static_cast<const Geometry::Point&>(*with_m.get_array()[0].get_candidate()->get_geometry());
    ASSERT_TRUE(q.has_attribute(Geometry::Vertex_description::enum_m));
    EXPECT_EQ(q.get_m(), 7.5);
  }
}

TEST(Intersection_plugin, a_geometry_set_on_the_candidate_outranks_the_ends_its_record_keeps)
{
  // A's record keeps the ends of a segment far away; the candidate's own
  // geometry meets B at the origin, and is the one that counts.
  const auto a = segment(line({{5, 5}, {6, 6}}), L"A", 100.0, L"", Geometry_reads::ends_kept);
  a->set_geometry(line({{1, 0}, {0, 0}}));
  const Variant result = intersect(street({a}), street({segment(line({{0, 0}, {0, 1}}), L"B")}));
  ASSERT_EQ(result.get_array().size(), 1u);
  EXPECT_EQ(xy(result.get_array()[0].get_candidate()), Geometry::Point_2D(0, 0));
}

TEST(Intersection_plugin, any_number_of_segments_end_at_one_point)
{
  // Forty spokes of A and three of B at the origin: 120 pairs, A's spokes
  // outer in array order.
  std::vector<std::shared_ptr<Candidate>> a;
  for (int i = 0; i < 40; ++i)
    a.push_back(segment(line({{std::cos(i * 0.1) + 2, std::sin(i * 0.1) + 2}, {0, 0}}),
                        L"A" + std::to_wstring(i)));
  std::vector<std::shared_ptr<Candidate>> b;
  for (int j = 0; j < 3; ++j)
    b.push_back(segment(line({{0, 0}, {-1.0 - j, -3}}), L"B" + std::to_wstring(j)));
  const Variant result = intersect(street(a), street(b));
  ASSERT_EQ(result.get_array().size(), 120u);
  EXPECT_EQ(result.get_array()[0].get_candidate()->get_text(), L"A0 & B0");
  EXPECT_EQ(result.get_array()[2].get_candidate()->get_text(), L"A0 & B2");
  EXPECT_EQ(result.get_array()[119].get_candidate()->get_text(), L"A39 & B2");
}

TEST(Intersection_plugin, failures_leave_result_and_segments_unchanged)
{
  const auto a = segment(line({{0, 0}, {1, 0}}), L"A");
  const auto b = segment(line({{0, 0}, {0, 1}}), L"B");
  auto no_record = std::make_shared<Candidate>();
  no_record->set_geometry(line({{0, 0}, {2, 2}}));
  const auto point = segment(std::make_shared<Geometry::Point>(0, 0), L"P");
  const auto nothing = segment(nullptr, L"N");
  const Variant good = street({a});
  Plugin_intersection plugin;
  struct Case {
    std::vector<Variant> parameters;
    int kind; // 0 settings, 1 internal, 2 casting
  } cases[] = {
      {{good}, 0},
      {{good, good, good}, 0},
      {{good, Variant(3)}, 1},
      {{Variant(a), good}, 1},
      // A bad segment after one that meets: nothing written before failing.
      {{good, street({b, segment(line({{0, 0}, {9, 9}}), L"C"), point})}, 1},
      {{good, street({b, no_record})}, 1},
      {{good, Variant(std::vector<Variant>{Variant(b), Variant(L"Oak")})}, 2},
      {{good, street({b, nothing})}, 2},
  };
  for (Case& c : cases) {
    Value_list values(c.parameters);
    Variant result(5);
    const auto call = [&] { plugin.calculate(&values, nullptr, result); };
    const bool raised = c.kind == 0   ? throws_invalid_properties(call)
                        : c.kind == 1 ? throws_internal_error(call)
                                      : throws_casting_issue(call);
    EXPECT_TRUE(raised) << c.kind;
    EXPECT_EQ(static_cast<std::int32_t>(result), 5);
    EXPECT_EQ(pct_along(a), -1.0);
    EXPECT_EQ(pct_along(b), -1.0);
  }
}

// The fixture, read as whitespace-separated tokens.
std::istringstream fixture(const char* name)
{
  gzFile file = gzopen((std::string(GAVLIN_TEST_DATA_DIR) + "/" + name).c_str(), "rb");
  EXPECT_NE(file, nullptr) << name;
  std::string text;
  char buffer[65536];
  int n;
  while (file && (n = gzread(file, buffer, sizeof buffer)) > 0)
    text.append(buffer, n);
  if (file)
    gzclose(file);
  return std::istringstream(text);
}

std::vector<Geometry::Point_2D> read_points(std::istream& in)
{
  int count;
  in >> count;
  std::vector<Geometry::Point_2D> points(count);
  for (auto& p : points)
    in >> p.x >> p.y;
  return points;
}

// Scaled by 2^-10 every coordinate lies below 1, where near values could
// coincide within the tolerance: the ends are then sorted and merged rather
// than hashed, and must meet the same way.
TEST(Intersection_plugin, generated_grid_matches_an_end_point_join)
{
  // Records that share, lend or copy their geometry, or keep its ends
  // beside it, give one answer.
  for (const auto& [scale, reads] : {std::pair{1.0, Geometry_reads::shared},
                                     {1.0, Geometry_reads::in_place},
                                     {1.0, Geometry_reads::afresh},
                                     {1.0, Geometry_reads::ends_kept},
                                     {1.0 / 1024, Geometry_reads::shared},
                                     {1.0 / 1024, Geometry_reads::afresh},
                                     {1.0 / 1024, Geometry_reads::ends_kept}}) {
    std::istringstream in = fixture("intersection_cases.txt.gz");
    std::string word;
    int count;
    in >> word;
    ASSERT_EQ(word, "join");
    std::vector<std::shared_ptr<Candidate>> streets[2];
    for (auto& s : streets) {
      in >> word >> count;
      for (int i = 0; i < count; ++i) {
        const std::wstring tag = (&s == &streets[0] ? L"A" : L"B") + std::to_wstring(i);
        std::vector<Geometry::Point_2D> points = read_points(in);
        for (auto& p : points)
          p = Geometry::Point_2D(p.x * scale, p.y * scale);
        s.push_back(segment(line(points), tag, i % 100, L"", reads));
      }
    }
    const Variant result = intersect(street(streets[0]), street(streets[1]));
    in >> word >> count;
    ASSERT_EQ(result.get_array().size(), static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
      double x, y;
      int i, j;
      in >> x >> y >> i >> j;
      const auto& c = result.get_array()[k].get_candidate();
      ASSERT_EQ(c->get_text(), L"A" + std::to_wstring(i) + L" & B" + std::to_wstring(j)) << k;
      EXPECT_EQ(xy(c), Geometry::Point_2D(x * scale, y * scale));
      EXPECT_EQ(c->get_score(), (i % 100 + j % 100) * 0.5);
    }
    for (auto& s : streets) {
      in >> word >> count;
      std::vector<double> expected(s.size(), -1.0);
      for (int k = 0; k < count; ++k) {
        int i;
        in >> i;
        in >> expected[i];
      }
      for (std::size_t i = 0; i < s.size(); ++i)
        EXPECT_EQ(pct_along(s[i]), expected[i]) << word << i << " scale " << scale;
    }
  }
}

// Reverse intersections ---------------------------------------------------

struct Reverse_fixture {
  Plugin_reverse_intersection plugin;
  explicit Reverse_fixture(bool with_names = true, int wkid = 4326)
  {
    Property_set_impl settings;
    settings.set_property("Locator.SpatialReference",
                          Variant(Geometry::Spatial_reference::create(wkid)));
    if (with_names)
      settings.set_property("FeatureNameFields", Variant(L" Name "));
    plugin.initialize(settings, nullptr, {{"Name", 0}});
  }
  void start(double x, double y, const Variant& distance)
  {
    Value_list values(
        {Variant(std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(x, y))),
         distance});
    plugin.start_session(&values);
  }
  void feed(const std::shared_ptr<Candidate>& c)
  {
    Value_list values({Variant(c)});
    Variant unused;
    plugin.calculate(&values, nullptr, unused);
  }
  Variant finish()
  {
    Variant result(-1);
    plugin.finish_session(nullptr, result);
    return result;
  }
};

std::shared_ptr<Candidate> named(const std::wstring& name,
                                 const std::vector<Geometry::Point_2D>& points,
                                 Geometry_reads reads = Geometry_reads::shared)
{
  return segment(line(points), name, 0.0, name, reads);
}

TEST(Reverse_intersection_plugin, nearest_end_where_two_names_meet)
{
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<Candidate>> features;
    double distance;
    bool found;
    Geometry::Point_2D at;
    int first;
    int second;
  };
  const auto main1 = named(L"Main", {{0, 0}, {0.001, 0}});
  const auto main2 = named(L"Main", {{0.001, 0}, {0.002, 0}});
  const auto oak = named(L"Oak", {{0.001, 0}, {0.001, 0.001}});
  // A segment of Elm with both ends on Pine's ends: the one at (0, 0.002)
  // is the nearer to the location (0, 0.0019).
  const auto pine = named(L"Pine", {{0, 0.002}, {0.003, 0.002}});
  const auto elm_far_first = named(L"Elm", {{0.003, 0.002}, {0, 0.002}});
  const auto elm_near_first = named(L"Elm", {{0, 0.002}, {0.003, 0.002}});
  const auto blank = named(L"  ", {{0.001, 0}, {0.001, -0.001}});
  Case cases[] = {
      {"equal names never intersect", {main1, main2}, 1.0, false, {}, 0, 0},
      {"different names meet", {main1, main2, oak}, 1.0, true, {0.001, 0}, 0, 2},
      {"a blank name takes no part", {main1, blank}, 1.0, false, {}, 0, 0},
      {"the nearer end replaces the farther", {pine, elm_far_first}, 1.0, true, {0, 0.002}, 0, 1},
      {"the nearer end comes first", {pine, elm_near_first}, 1.0, true, {0, 0.002}, 0, 1},
  };
  for (Case& c : cases) {
    Reverse_fixture f;
    f.start(0, c.at.x == 0 && c.at.y == 0.002 ? 0.0019 : 0.0, Variant(c.distance));
    for (const auto& feature : c.features)
      f.feed(feature);
    const Variant result = f.finish();
    if (!c.found) {
      EXPECT_EQ(static_cast<std::int32_t>(result), -1) << c.what;
      continue;
    }
    ASSERT_EQ(result.type(), Variant_type::candidate) << c.what;
    const auto& answer = result.get_candidate();
    EXPECT_EQ(xy(answer), c.at) << c.what;
    ASSERT_EQ(answer->get_source_candidates_count(), 2u) << c.what;
    EXPECT_EQ(answer->get_source_candidate(0), c.features[c.first]) << c.what;
    EXPECT_EQ(answer->get_source_candidate(1), c.features[c.second]) << c.what;
  }
}

TEST(Reverse_intersection_plugin, distances_ties_and_the_search_distance)
{
  // Two intersections 0.001 from the location, left and right: the first
  // found stays.
  {
    Reverse_fixture f(true, 3857);
    f.start(0, 0, Variant(0.001));
    const auto a1 = named(L"A", {{-0.001, 0}, {-0.001, 1}});
    const auto b1 = named(L"B", {{-0.001, 0}, {-0.001, -1}});
    const auto a2 = named(L"A", {{0.001, 0}, {0.001, 1}});
    const auto b2 = named(L"B", {{0.001, 0}, {0.001, -1}});
    for (const auto& s : {a1, b1, a2, b2})
      f.feed(s);
    const Variant result = f.finish();
    ASSERT_EQ(result.type(), Variant_type::candidate);
    EXPECT_EQ(xy(result.get_candidate()).x, -0.001) << "d equal to the search distance counts";
  }
  // Just beyond the search distance: nothing.
  {
    Reverse_fixture f(true, 3857);
    f.start(0, 0, Variant(L"0.000999"));
    f.feed(named(L"A", {{0.001, 0}, {0.001, 1}}));
    f.feed(named(L"B", {{0.001, 0}, {0.001, -1}}));
    EXPECT_EQ(static_cast<std::int32_t>(f.finish()), -1);
  }
  // At latitude 60 an x difference of 0.02 counts as 0.01: within 0.0101,
  // not within 0.0099.
  for (const double distance : {0.0101, 0.0099}) {
    Reverse_fixture f;
    f.start(10.0, 60.0, Variant(distance));
    f.feed(named(L"A", {{10.02, 60.0}, {10.02, 61}}));
    f.feed(named(L"B", {{10.02, 60.0}, {11, 60}}));
    EXPECT_EQ(f.finish().type() == Variant_type::candidate, distance > 0.01) << distance;
  }
  // Ends 1e-12 apart do not coincide.
  {
    Reverse_fixture f;
    f.start(0, 0, Variant(1.0));
    f.feed(named(L"A", {{0.5, 0.5}, {1, 1}}));
    f.feed(named(L"B", {{0.5 + 1e-12, 0.5}, {1, 2}}));
    EXPECT_EQ(static_cast<std::int32_t>(f.finish()), -1);
  }
}

TEST(Reverse_intersection_plugin, without_name_fields_nothing_is_recorded)
{
  Reverse_fixture f(false);
  f.start(0, 0, Variant(1.0));
  f.feed(named(L"A", {{0.5, 0.5}, {1, 1}}));
  f.feed(named(L"B", {{0.5, 0.5}, {1, 2}}));
  EXPECT_EQ(static_cast<std::int32_t>(f.finish()), -1);
}

TEST(Reverse_intersection_plugin, a_failed_request_leaves_nothing_for_the_next)
{
  Reverse_fixture f;
  f.start(0, 0, Variant(1.0));
  f.feed(named(L"A", {{0.5, 0.5}, {1, 1}}));
  f.feed(named(L"B", {{0.5, 0.5}, {1, 2}}));
  // The request fails before its session is finished.
  EXPECT_TRUE(throws_internal_error(
      [&] { f.feed(segment(std::make_shared<Geometry::Point>(), L"", 0, L"C")); }));
  // The next request, far away, must not see the old intersection, nor
  // a failed start's half-read location and distance.
  EXPECT_TRUE(throws_internal_error([&] {
    Value_list bad(
        {Variant(std::shared_ptr<Geometry::Geometry>(line({{0, 0}, {1, 1}}))), Variant(5.0)});
    f.plugin.start_session(&bad);
  }));
  f.feed(named(L"A", {{0.5, 0.5}, {1, 1}}));
  f.feed(named(L"B", {{0.5, 0.5}, {1, 2}}));
  EXPECT_EQ(static_cast<std::int32_t>(f.finish()), -1);
  f.start(50, 50, Variant(1.0));
  f.feed(named(L"C", {{50.5, 50.5}, {51, 51}}));
  EXPECT_EQ(static_cast<std::int32_t>(f.finish()), -1);
}

TEST(Reverse_intersection_plugin, failures)
{
  Property_set_impl unknown;
  unknown.set_property("FeatureNameFields",
                       Variant(std::vector<Variant>{Variant(L"Name"), Variant(L"Other")}));
  Property_set_impl bad_sr;
  bad_sr.set_property("Locator.SpatialReference", Variant(L"WGS84"));
  Plugin_reverse_intersection plugin;
  EXPECT_TRUE(throws_invalid_properties([&] {
    plugin.initialize(unknown, nullptr, {{"Name", 0}});
  }));
  EXPECT_TRUE(throws_casting_issue([&] { plugin.initialize(bad_sr, nullptr, {}); }));

  Reverse_fixture f;
  const Variant point(std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(0, 0)));
  struct Start_case {
    std::vector<Variant> parameters;
    bool internal;
  } starts[] = {
      {{point}, true},
      {{Variant(L"0 0"), Variant(1.0)}, false},
      {{point, point}, false},
      {{Variant(std::shared_ptr<Geometry::Geometry>(line({{0, 0}, {1, 1}}))), Variant(1.0)}, true}};
  for (Start_case& c : starts) {
    Value_list values(c.parameters);
    const auto call = [&] { f.plugin.start_session(&values); };
    EXPECT_TRUE(c.internal ? throws_internal_error(call) : throws_casting_issue(call));
  }
  f.start(0, 0, Variant(1.0));
  Variant unused;
  Value_list two({Variant(named(L"A", {{0, 0}, {1, 1}})), Variant(1)});
  EXPECT_TRUE(throws_internal_error([&] { f.plugin.calculate(&two, nullptr, unused); }));
  Value_list text({Variant(L"A")});
  EXPECT_TRUE(throws_casting_issue([&] { f.plugin.calculate(&text, nullptr, unused); }));
}

TEST(Reverse_intersection_plugin, queries_match_a_brute_force_search)
{
  // Records that share, lend or copy their geometry, tell their ends
  // without one or keep them beside it, give one answer.
  for (const Geometry_reads reads :
       {Geometry_reads::shared, Geometry_reads::in_place, Geometry_reads::afresh,
        Geometry_reads::ends_told, Geometry_reads::ends_kept}) {
    SCOPED_TRACE(static_cast<int>(reads));
    std::istringstream in = fixture("intersection_cases.txt.gz");
    std::string word;
    while (in >> word && word != "reverse") {
    }
    int count;
    in >> count;
    std::vector<std::shared_ptr<Candidate>> features;
    for (int i = 0; i < count; ++i) {
      std::string name;
      in >> name;
      features.push_back(named(std::wstring(name.begin(), name.end()), read_points(in), reads));
    }
    in >> word >> count;
    ASSERT_EQ(word, "queries");
    Reverse_fixture f;
    int found = 0;
    for (int q = 0; q < count; ++q) {
      double x, y, distance;
      in >> x >> y >> distance >> word;
      f.start(x, y, Variant(distance));
      for (const auto& feature : features)
        f.feed(feature);
      const Variant result = f.finish();
      if (word == "none") {
        EXPECT_EQ(result.type(), Variant_type::integer) << q;
        continue;
      }
      Geometry::Point_2D at(std::stod(word), 0);
      int first, second;
      in >> at.y >> first >> second;
      ASSERT_EQ(result.type(), Variant_type::candidate) << q;
      const auto& answer = result.get_candidate();
      EXPECT_EQ(xy(answer), at) << q;
      EXPECT_EQ(answer->get_source_candidate(0), features[first]) << q;
      EXPECT_EQ(answer->get_source_candidate(1), features[second]) << q;
      ++found;
    }
    EXPECT_GT(found, 20);
    // Segments passed over by their told ends make no geometry: only those
    // with an end near enough to be stored or to meet one do (about one
    // request in 200 here; reading every geometry makes one per request).
    if (reads == Geometry_reads::ends_told) {
      int made = 0;
      for (const auto& feature : features)
        made += static_cast<Record&>(*feature->get_record()).made();
      EXPECT_LT(made, count * static_cast<int>(features.size()) / 20);
    }
  }
}

TEST(Reverse_intersection_plugin, kept_ends_follow_a_geometry_set_again)
{
  // Within 0.001 of (0.0015, 0) only Main's end (0.002, 0) lies. Oak's
  // record is given a segment far from it, then one meeting Main there,
  // then one leaving from beyond the search distance: each session judges
  // the ends of the geometry the record holds then, so the meeting is not
  // passed over by the ends of the segment held before.
  const auto main = named(L"Main", {{0, 0}, {0.002, 0}}, Geometry_reads::ends_kept);
  const auto oak = named(L"Oak", {{0.003, 0.001}, {0.003, 0.002}}, Geometry_reads::ends_kept);
  auto& oak_record = static_cast<Record&>(*oak->get_record());
  struct Step {
    std::vector<Geometry::Point_2D> oak;
    bool found;
  } steps[] = {{{{0.003, 0.001}, {0.003, 0.002}}, false},
               {{{0.002, 0.0005}, {0.002, 0}}, true},
               {{{0.003, 0}, {0.003, 0.001}}, false},
               {{{0.002, 0}, {0.0025, 0.0005}}, true}};
  for (const Step& step : steps) {
    oak_record.set_geometry(line(step.oak));
    Reverse_fixture f(true, 3857);
    f.start(0.0015, 0, Variant(0.001));
    f.feed(main);
    f.feed(oak);
    const Variant result = f.finish();
    ASSERT_EQ(result.type() == Variant_type::candidate, step.found) << step.oak[0].x;
    if (step.found) {
      EXPECT_EQ(xy(result.get_candidate()), Geometry::Point_2D(0.002, 0));
    }
  }
}

TEST(Variant_equality, kinds_values_and_identity)
{
  const auto p = std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(1, 2));
  const auto q = std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(1, 2));
  const auto c = std::make_shared<Candidate>();
  struct Case {
    Variant a;
    Variant b;
    bool equal;
  } cases[] = {
      {Variant(), Variant(), true},
      {Variant(1), Variant(1.0), false},
      {Variant(1), Variant(1), true},
      {Variant(0.5), Variant(0.5), true},
      {Variant(true), Variant(1), false},
      {Variant(L"Main"), Variant(L"Main"), true},
      {Variant(L"Main"), Variant(L"main"), false},
      {Variant(p), Variant(p), true},
      {Variant(p), Variant(q), false},
      {Variant(c), Variant(c), true},
      {Variant(std::vector<Variant>{Variant(1), Variant(L"a")}),
       Variant(std::vector<Variant>{Variant(1), Variant(L"a")}), true},
      {Variant(std::vector<Variant>{Variant(1), Variant(L"a")}),
       Variant(std::vector<Variant>{Variant(1)}), false},
      {Variant(std::vector<Variant>{Variant(p)}), Variant(std::vector<Variant>{Variant(q)}), false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.a == k.b, k.equal) << static_cast<int>(k.a.type());
    EXPECT_EQ(k.b == k.a, k.equal);
  }
  const Variant nan(std::nan(""));
  EXPECT_TRUE(nan == nan) << "the same object";
  EXPECT_FALSE(nan == Variant(std::nan("")));
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
