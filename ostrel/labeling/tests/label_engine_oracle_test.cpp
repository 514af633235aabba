// The placement pass judged by GEOS on generated data: in every view no two
// shown footprints share interior, none meets a point feature, and every
// point label left hidden had each of its candidate places taken by a
// shown label or a point feature: the pass leaves no free room unused.
#include "engine_fakes.h"
#include "geos_oracle.h"
#include "layout.h"

#include <gtest/gtest.h>

#include <random>

using namespace engine_fakes;

namespace {

// One entry per footprint rectangle, so a label with several rectangles has several entries. The
// label pointer lets a query skip the rectangles of the label it asks about.
struct Shown_rect {
  const L::Label_2D* label;
  GEOSGeometry* polygon;
};

geos_oracle::Pts corners(const L::Rect& r)
{
  return {r.pts[0], r.pts[1], r.pts[2], r.pts[3]};
}

// The leading T asks for a common interior point and the stars leave the rest open, so rectangles
// that only share an edge or a corner do not count.
bool interiors_meet(geos_oracle::Context& geos, const GEOSGeometry* a, const GEOSGeometry* b)
{
  return GEOSRelatePattern_r(geos.handle(), a, b, "T********") == 1;
}

// The distance is 0 when the centre lies inside the polygon. The comparison is strict, so a circle
// that just touches the polygon does not count.
bool within_circle(geos_oracle::Context& geos, const GEOSGeometry* polygon, GEOSGeometry* centre,
                   double radius)
{
  double d = 0.0;
  GEOSDistance_r(geos.handle(), polygon, centre, &d);
  return d < radius;
}

} // namespace

TEST(Label_engine_oracle, no_overlaps_and_no_unused_room)
{
  // A fixed seed repeats the same data on each run with the same standard library, so a failing
  // view can be run again.
  std::mt19937 random(20261227);
  std::uniform_real_distribution<double> coordinate(0.0, 4000.0);
  std::uniform_real_distribution<double> step(-150.0, 150.0);
  Engine_fixture t;
  auto point_class = make_class();
  point_class->set_deconfliction_type(L::Label_class::deconfliction_alternative_positions);
  point_class->set_label_priority(2);
  auto line_class = make_class(L::Wexo_server_line_placement_center_along);
  line_class->set_deconfliction_type(L::Label_class::deconfliction_alternative_positions);
  line_class->set_label_priority(1);
  const int pc = t.engine->schedule_add_label_class(point_class, t.source_id);
  const int lc = t.engine->schedule_add_label_class(line_class, t.source_id);
  for (int i = 0; i < 5000; ++i) {
    Row r = point_row(i, coordinate(random), coordinate(random), "P" + std::to_string(i));
    // Both classes read the same source, so each row names its class; otherwise points would also
    // be offered to the line class.
    r.class_id = pc;
    t.source->rows.push_back(r);
  }
  for (int i = 0; i < 1000; ++i) {
    std::vector<G::Point_2D> line = {G::Point_2D(coordinate(random), coordinate(random))};
    // Each step goes 50 to 350 to the right and up to 150 up or down, so the four points never
    // fold back. Line ids start at 10000, clear of the point ids 0 to 4999.
    for (int k = 0; k < 3; ++k)
      line.push_back(line.back() + G::Point_2D(step(random) + 200.0, step(random)));
    Row r = line_row(10000 + i, line, "L" + std::to_string(i));
    r.class_id = lc;
    t.source->rows.push_back(r);
  }

  // The largest corner plus the view's side is 2500 + 1500 = 4000, so every view stays within the
  // range the points are drawn from.
  std::uniform_real_distribution<double> corner(0.0, 2500.0);
  for (int view = 0; view < 3; ++view) {
    SCOPED_TRACE(view);
    const double x = corner(random), y = corner(random);
    const auto e = extent(x, y, x + 1500.0, y + 1500.0);
    t.engine->schedule_reload_extent(e);
    t.engine->update_labels();

    geos_oracle::Context geos;
    std::vector<Shown_rect> shown;
    GEOSSTRtree* tree = GEOSSTRtree_create_r(geos.handle(), 10);
    for (const auto& feature : t.engine->m_feature_families)
      for (const auto& family : feature->m_label_families)
        for (const L::Label_2D& label : family->get_labels())
          if (label.is_visible())
            for (const L::Rect& r : label.m_footprint.rects)
              shown.push_back(Shown_rect{&label, geos.polygon(corners(r))});
    // The tree keeps the address of each entry, so inserting has to wait until the vector is
    // complete: a later push_back could move the entries.
    for (Shown_rect& s : shown)
      GEOSSTRtree_insert_r(geos.handle(), tree, s.polygon, &s);
    // Keeps the checks below from passing merely because hardly anything was shown.
    ASSERT_GT(shown.size(), 100u);

    // The point features the pass avoided: loaded points, radius 3.
    struct Point_feature {
      const L::Feature_family* family;
      GEOSGeometry* centre;
    };
    std::vector<Point_feature> points;
    for (const auto& feature : t.engine->m_feature_families)
      if (feature->m_feature_type == L::Feature_family::type_point)
        points.push_back({feature.get(), geos.point(feature->m_pntss[0][0])});
    const double radius = 4.0 * 1.5 * 0.5;

    // Carries the query's state through the void pointer of the GEOS callback: a lambda passed as
    // a C function pointer cannot capture.
    struct Query {
      geos_oracle::Context* geos;
      const GEOSGeometry* polygon;
      const L::Label_2D* self;
      int hits = 0;
    };
    // The tree finds entries by bounding box only, so the callback tests the real polygons before
    // it counts a hit.
    auto query_hits = [&](const GEOSGeometry* polygon, const L::Label_2D* self) {
      Query q{&geos, polygon, self};
      GEOSSTRtree_query_r(
          geos.handle(), tree, polygon,
          [](void* item, void* data) {
            auto* s = static_cast<Shown_rect*>(item);
            auto* q = static_cast<Query*>(data);
            if (s->label != q->self && interiors_meet(*q->geos, s->polygon, q->polygon))
              ++q->hits;
          },
          &q);
      return q.hits;
    };
    // A label may lie close to its own feature's point, so that one is left out.
    auto meets_point = [&](const GEOSGeometry* polygon, const L::Feature_family* own) {
      for (const Point_feature& p : points)
        if (p.family != own && within_circle(geos, polygon, p.centre, radius))
          return true;
      return false;
    };

    int overlaps = 0, on_points = 0;
    for (const Shown_rect& s : shown) {
      // An overlapping pair is counted from both sides and adds 2, which does no harm as only zero
      // passes.
      overlaps += query_hits(s.polygon, s.label);
      on_points += meets_point(s.polygon, &s.label->m_label_family->get_feature_family());
    }
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(on_points, 0);

    // Hidden point labels: every candidate inside the view was taken.
    int free_room = 0, hidden = 0;
    const G::Point_2D rotation(1.0, 0.0);
    for (const auto& feature : t.engine->m_feature_families)
      for (const auto& family : feature->m_label_families) {
        // Compared by address with the class the engine holds, which leaves the line labels out.
        if (&family->get_label_class() != &t.held(pc))
          continue;
        for (L::Label_2D& label : family->get_labels()) {
          if (label.is_visible())
            continue;
          ++hidden;
          // The class's preferred place comes first, followed by the alternatives derived from it.
          std::vector<L::Label_position> candidates = {L::Wexo_server_point_placement_above_right};
          for (const auto& c : L::alternative_candidates(candidates[0]))
            candidates.push_back(c.first);
          // Each place is laid out with the engine's own functions, so the rectangles match its
          // geometry and only the verdict on overlaps comes from GEOS.
          for (L::Label_position p : candidates) {
            L::Layout_spec spec;
            L::calc_layout_spec(*family, p, feature->m_pntss[0], spec);
            L::Render_position_2D_ rp(&label);
            L::Footprint fp;
            // A place that cannot be laid out, or whose footprint is centred outside the view, is
            // no candidate and must not count as free room.
            if (!L::calc_layout(label, *family, spec, rotation, 1.0, p, rp) ||
                !L::calc_footprint(*family, 1.0, 0.0, rotation, rp, fp) ||
                !e->contains(fp.envelope.get_center()))
              continue;
            bool taken = false;
            for (const L::Rect& r : fp.rects) {
              GEOSGeometry* polygon = geos.polygon(corners(r));
              // One blocked rectangle is enough to take the whole place, and once it is taken the
              // remaining queries are skipped.
              taken =
                  taken || query_hits(polygon, &label) > 0 || meets_point(polygon, feature.get());
            }
            free_room += !taken;
          }
        }
      }
    // With no hidden label the free room check would have nothing to judge.
    EXPECT_GT(hidden, 0) << "the data should crowd some labels out";
    EXPECT_EQ(free_room, 0);
    // Done while the context is alive, since the tree is released through its handle.
    GEOSSTRtree_destroy_r(geos.handle(), tree);
  }
}
