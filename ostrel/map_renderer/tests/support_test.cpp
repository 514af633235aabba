// Renderer settings, spatial-reference equivalence and factory, wrap-around
// splitting and copying, and skipping to a JSON field.

#include <gtest/gtest.h>

#include "support_fixture.h"

#include <limits>

namespace {

using map_renderer_test::fake_sr;
using Wexo_ostrel::Common::JSON_parser;
using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Geometry;
using Wexo_ostrel::Geometry::Point;
using Wexo_ostrel::Geometry::Polyline;

TEST(Spatial_reference_equivalence, RulesInOrder)
{
  auto merc = fake_sr(3857);
  EXPECT_TRUE(mr::are_spatial_references_equivalent(merc, merc));
  for (int other : {3785, 102100, 102113, 3857})
    EXPECT_TRUE(mr::are_spatial_references_equivalent(merc, fake_sr(other))) << other;
  EXPECT_TRUE(mr::are_spatial_references_equivalent(fake_sr(102113), fake_sr(3785)));
  EXPECT_FALSE(mr::are_spatial_references_equivalent(merc, fake_sr(4326)));
  EXPECT_FALSE(mr::are_spatial_references_equivalent(merc, nullptr));
  EXPECT_FALSE(mr::are_spatial_references_equivalent(nullptr, nullptr));
  // One with an ID and one without: only equals can join them.
  EXPECT_FALSE(
      mr::are_spatial_references_equivalent(fake_sr(4326, "GEOGCS[x]"), fake_sr(0, "GEOGCS[x]")));
  EXPECT_TRUE(mr::are_spatial_references_equivalent(fake_sr(4326, "", 7), fake_sr(0, "", 7)));
  // Without IDs: texts equal but for case, same length.
  EXPECT_TRUE(mr::are_spatial_references_equivalent(fake_sr(0, "PROJCS[\"a\"]"),
                                                    fake_sr(-1, "projcs[\"A\"]")));
  EXPECT_FALSE(
      mr::are_spatial_references_equivalent(fake_sr(0, "PROJCS[a]"), fake_sr(0, "PROJCS[a] ")));
}

TEST(Spatial_reference_factory, InstallsASourceOnlyWhereNoneIs)
{
  auto first = std::make_shared<Counting_source>();
  auto second = std::make_shared<Counting_source>();
  mr::Spatial_reference_factory::set_source(nullptr);
  EXPECT_TRUE(mr::Spatial_reference_factory::set_source_if_none(first));
  EXPECT_FALSE(mr::Spatial_reference_factory::set_source_if_none(second));
  mr::Spatial_reference_factory::create(3857);
  EXPECT_EQ(first->calls, 1);
  EXPECT_EQ(second->calls, 0);
  // Taken away, it can be installed again.
  mr::Spatial_reference_factory::set_source(nullptr);
  EXPECT_TRUE(mr::Spatial_reference_factory::set_source_if_none(second));
  mr::Spatial_reference_factory::create(3857);
  EXPECT_EQ(second->calls, 1);
  mr::Spatial_reference_factory::set_source(nullptr);
}

TEST(Wrap_around, NormalizeEnvelopeCases)
{
  const struct {
    Envelope_2D in;
    double w;
    std::vector<Envelope_2D> out;
  } cases[] = {
      {Envelope_2D(170, 0, 190, 5),
       360,
       {Envelope_2D(-180, 0, -170, 5), Envelope_2D(170, 0, 180, 5)}},
      {Envelope_2D(530, 0, 540, 5), 360, {Envelope_2D(170, 0, 180, 5)}},
      {Envelope_2D(-500, -1, 500, 1), 360, {Envelope_2D(-180, -1, 180, 1)}},
      {Envelope_2D(-190, 0, -185, 1), 360, {Envelope_2D(170, 0, 175, 1)}},
      {Envelope_2D(10, 0, 20, 1), 0, {Envelope_2D(10, 0, 20, 1)}},
      {Envelope_2D(10, 0, 20, 1), -5, {Envelope_2D(10, 0, 20, 1)}},
      // Far beyond a 32-bit world count.
      {Envelope_2D(1e12 + 10, 0, 1e12 + 20, 1), 360, {Envelope_2D(-70, 0, -60, 1)}},
  };
  for (const auto& c : cases) {
    const auto got = mr::normalize_envelope(c.in, c.w);
    ASSERT_EQ(got.size(), c.out.size()) << c.in.xmin;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].xmin, c.out[i].xmin) << c.in.xmin;
      EXPECT_DOUBLE_EQ(got[i].xmax, c.out[i].xmax) << c.in.xmin;
      EXPECT_DOUBLE_EQ(got[i].ymin, c.out[i].ymin);
      EXPECT_DOUBLE_EQ(got[i].ymax, c.out[i].ymax);
    }
  }
  const auto empty = mr::normalize_envelope(Envelope_2D(), 360);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_TRUE(empty[0].is_empty());
}

std::shared_ptr<Geometry> line(double x0, double x1)
{
  auto l = std::make_shared<Polyline>();
  l->start_path(x0, 0);
  l->line_to(x1, 0);
  return l;
}

Envelope_2D envelope_of(const std::shared_ptr<Geometry>& g)
{
  Envelope_2D e;
  g->query_envelope(e);
  return e;
}

TEST(Wrap_around, NullOrEmptyGeometry)
{
  EXPECT_TRUE(mr::is_null_or_empty(nullptr));
  EXPECT_TRUE(mr::is_null_or_empty(std::make_shared<Polyline>()));
  EXPECT_FALSE(mr::is_null_or_empty(line(0, 1)));
}

TEST(Wrap_around, NormalizeGeometryCopiesVisibleWorlds)
{
  std::vector<std::shared_ptr<Geometry>> out;
  const Envelope_2D no_margin;
  auto p = std::shared_ptr<Geometry>(new Point(370, 5));
  EXPECT_TRUE(mr::normalize_geometry(out, p, 360, Envelope_2D(0, 0, 40, 10), no_margin));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0], p);
  EXPECT_DOUBLE_EQ(envelope_of(out[0]).xmin, 10.0);
  EXPECT_DOUBLE_EQ(envelope_of(p).xmin, 370.0); // the original is untouched

  out.clear();
  auto l = line(170, 190);
  EXPECT_TRUE(mr::normalize_geometry(out, l, 360, Envelope_2D(-180, -10, 180, 10), no_margin));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], l);
  EXPECT_DOUBLE_EQ(envelope_of(out[1]).xmin, -190.0);
  EXPECT_DOUBLE_EQ(envelope_of(out[1]).xmax, -170.0);

  // Nothing visible: false on an empty vector, true when it held something.
  out.clear();
  EXPECT_FALSE(
      mr::normalize_geometry(out, line(50, 60), 360, Envelope_2D(100, -1, 120, 1), no_margin));
  out.push_back(l);
  EXPECT_TRUE(
      mr::normalize_geometry(out, line(50, 60), 360, Envelope_2D(100, -1, 120, 1), no_margin));
  EXPECT_EQ(out.size(), 1u);

  // The symbol margin grows the envelope into the view.
  out.clear();
  EXPECT_TRUE(mr::normalize_geometry(out, line(50, 60), 360, Envelope_2D(62, -1, 70, 1),
                                     Envelope_2D(-5, -5, 5, 5)));
  EXPECT_EQ(out.size(), 1u);

  // Without a world width only the geometry itself can be shown.
  out.clear();
  EXPECT_FALSE(mr::normalize_geometry(out, p, 0, Envelope_2D(0, 0, 40, 10), no_margin));
  EXPECT_FALSE(mr::normalize_geometry(out, std::make_shared<Polyline>(), 360,
                                      Envelope_2D(0, 0, 40, 10), no_margin));
  EXPECT_FALSE(mr::normalize_geometry(out, nullptr, 360, Envelope_2D(0, 0, 40, 10), no_margin));
}

TEST(Wrap_around, NormalizeGeometryMatchesTheFullScanOfWorldCopies)
{
  // Reference: every copy from the first to the last world the envelope
  // touches, tested one by one.
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> x(-2000, 2000), len(0, 1500), vlen(1, 1200);
  for (int k = 0; k < 500; ++k) {
    const double x0 = x(rng), x1 = x0 + len(rng), v0 = x(rng), v1 = v0 + vlen(rng);
    const Envelope_2D view(v0, -1, v1, 1);
    std::vector<double> expect;
    if (Envelope_2D(x0, 0, x1, 0).is_intersecting(view))
      expect.push_back(x0);
    for (int i = static_cast<int>(std::floor((180 + x0) / 360)); i <= std::floor((180 + x1) / 360);
         ++i)
      if (i != 0 && Envelope_2D(x0 - i * 360.0, 0, x1 - i * 360.0, 0).is_intersecting(view))
        expect.push_back(x0 - i * 360.0);
    std::vector<std::shared_ptr<Geometry>> out;
    EXPECT_EQ(mr::normalize_geometry(out, line(x0, x1), 360, view, Envelope_2D()), !expect.empty());
    ASSERT_EQ(out.size(), expect.size()) << x0 << " " << x1 << " " << v0 << " " << v1;
    for (std::size_t i = 0; i < out.size(); ++i)
      EXPECT_DOUBLE_EQ(envelope_of(out[i]).xmin, expect[i]);
  }
}

TEST(Wrap_around, NormalizeGeometryFarAwayAndOverWideViews)
{
  std::vector<std::shared_ptr<Geometry>> out;
  // 2.7e12 worlds out: a 32-bit world count overflows.
  auto p = std::shared_ptr<Geometry>(new Point(1e15, 0));
  EXPECT_TRUE(mr::normalize_geometry(out, p, 360, Envelope_2D(-180, -1, 180, 1), Envelope_2D()));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_DOUBLE_EQ(envelope_of(out[0]).xmin, -80.0);

  // A line two and a half worlds wide is seen in the view itself and in
  // the copies one world to each side.
  out.clear();
  auto l = line(-450, 450);
  EXPECT_TRUE(mr::normalize_geometry(out, l, 360, Envelope_2D(-180, -1, 180, 1), Envelope_2D()));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_DOUBLE_EQ(envelope_of(out[1]).xmin, -90.0);
  EXPECT_DOUBLE_EQ(envelope_of(out[2]).xmin, -810.0);
}

TEST(Wrap_around, NormalizeGeometryBoundsTheCopiesOfAGeometryWiderThanAnyWorld)
{
  // A line reaching 1e300 or an infinity spans more worlds than memory could
  // hold copies of; before the bound its copies grew until allocation failed.
  const Envelope_2D view(-180, -1, 180, 1);
  for (double far : {1e300, std::numeric_limits<double>::infinity(), 1e20}) {
    std::vector<std::shared_ptr<Geometry>> out;
    EXPECT_TRUE(mr::normalize_geometry(out, line(0, far), 360, view, Envelope_2D())) << far;
    ASSERT_EQ(out.size(), 1025u) << far; // the line itself and its first 1,024 copies
    for (std::size_t i = 1; i < out.size(); ++i)
      EXPECT_DOUBLE_EQ(envelope_of(out[i]).xmin, -360.0 * static_cast<double>(i)) << far;
  }
}

TEST(Skip_json, FindsExactFieldNamesOrStopsAtTheEnd)
{
  using Token = Wexo_ostrel::Common::JSON_iterator::JSON_token;
  const std::string doc = R"({"a":1,"b":{"x":[1,{"c":2}]},"C":3,"c":"z"})";
  {
    JSON_parser p(doc);
    p.next_token();
    ASSERT_TRUE(mr::skip_json(p, "c"));
    EXPECT_EQ(p.current_token(), Token::field_name);
    p.next_token();
    EXPECT_EQ(p.current_string(), "z");
  }
  {
    JSON_parser p(doc);
    p.next_token();
    EXPECT_FALSE(mr::skip_json(p, "missing"));
    EXPECT_EQ(p.current_token(), Token::end_object);
  }
  {
    // Standing on a field name already: that field counts.
    JSON_parser p(doc);
    p.next_token();
    p.next_token();
    EXPECT_TRUE(mr::skip_json(p, "a"));
    EXPECT_FALSE(mr::skip_json(p, "x")); // nested names are not fields of this object
  }
  {
    JSON_parser p("{}");
    p.next_token();
    EXPECT_FALSE(mr::skip_json(p, "a"));
  }
}

} // namespace
