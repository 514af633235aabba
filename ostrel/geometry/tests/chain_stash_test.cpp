// The buffer's cleanup simplifies its raw rings with small loops cut off
// and isolated stretches stood in by their chords. Whatever it cuts and
// stashes, the restored result must be the winding simplify of the rings
// as they are: these cases put rings across, inside and near each other's
// arcs, and loops inside and outside a ring, and compare the two outcomes
// vertex for vertex.

#include <gtest/gtest.h>

#include "chain_stash_fixture.h"

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr double pi = 3.14159265358979323846;

// A 96-gon walked clockwise (the buffer's own direction), or the other way.
void add_circle(Polygon& rings, const Point_2D& c, double r, bool clockwise = true)
{
  std::vector<Point_2D> v;
  for (int i = 0; i < 96; ++i) {
    const double a = (clockwise ? -1.0 : 1.0) * 2.0 * pi * i / 96.0;
    v.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
  }
  rings.add_path(v.data(), static_cast<int>(v.size()), true);
}

void add_ring(Polygon& rings, const std::vector<Point_2D>& v)
{
  rings.add_path(v.data(), static_cast<int>(v.size()), true);
}

// A ring that winds round twice with loops where its lobes cross.
std::vector<Point_2D> looped_ring(const Point_2D& c, double r, int lobes, int n)
{
  std::vector<Point_2D> v;
  for (int i = 0; i < n; ++i) {
    const double t = -4.0 * pi * i / n;
    const double rho = r * (1.0 + 0.35 * std::sin(lobes * t * 0.5));
    v.emplace_back(c.x + rho * std::cos(t), c.y + rho * std::sin(t));
  }
  return v;
}

// A 20 x 10 rectangle, 10 vertices to a side, whose bottom edge folds over
// itself into a square loop at (9.5, 0): above the edge (inside) when side
// is 1, below it (outside) when -1. Reversed, the ring and its loop run
// clockwise.
std::vector<Point_2D> folded_rectangle(double side, bool reversed, bool gentle = false)
{
  std::vector<Point_2D> v;
  for (int i = 0; i < 4; ++i)
    v.emplace_back(2.0 * i, 0.0);
  if (gentle) {
    // The loop as a widening spiral of 30° turns, on the left of the
    // bottom edge; its eleventh segment crosses the edge. No single turn
    // is sharp: only their sum tells that the path comes back.
    Point_2D p(8.0, 0.0);
    v.push_back(p);
    for (int k = 1; k <= 13; ++k) {
      const double a = 3.14159265358979323846 / 6.0 * k, l = 0.5 + 0.03 * k;
      p = Point_2D(p.x + l * std::cos(a), p.y + l * std::sin(a));
      v.push_back(p);
    }
  } else {
    v.emplace_back(11.0, 0.0);
    v.emplace_back(11.0, side);
    v.emplace_back(9.5, side);
    v.emplace_back(9.5, -side);
    v.emplace_back(12.5, -side);
  }
  for (int i = 0; i < 4; ++i)
    v.emplace_back(13.0 + 7.0 * i / 4.0, 0.0);
  for (int i = 0; i < 10; ++i)
    v.emplace_back(20.0, i);
  for (int i = 0; i < 10; ++i)
    v.emplace_back(20.0 - 2.0 * i, 10.0);
  for (int i = 0; i < 10; ++i)
    v.emplace_back(0.0, 10.0 - i);
  if (reversed)
    std::reverse(v.begin(), v.end());
  return v;
}

void expect_same(const Outcome& o, const std::string& name)
{
  SCOPED_TRACE(name);
  const Multi_path& d = *o.direct;
  const Multi_path& t = *o.stashed;
  const bool closed = d.get_geometry_type() == Geometry::enum_polygon;
  auto close = [](const Point_2D& a, const Point_2D& b) { return Point_2D::distance(a, b) < 1e-9; };
  if (!closed) {
    // Paths may be cut differently where they meet themselves: the same
    // segments are the same point set.
    auto edges = [](const Multi_path& g) {
      std::vector<std::pair<Point_2D, Point_2D>> e;
      for (int p = 0; p < g.get_path_count(); ++p)
        for (int k = g.get_path_start(p); k + 1 < g.get_path_end(p); ++k) {
          Point_2D a = g.get_xy(k), b = g.get_xy(k + 1);
          if (b.x < a.x || (b.x == a.x && b.y < a.y))
            std::swap(a, b);
          e.emplace_back(a, b);
        }
      std::sort(e.begin(), e.end(), [](const auto& u, const auto& v) {
        return std::tie(u.first.x, u.first.y, u.second.x, u.second.y) <
               std::tie(v.first.x, v.first.y, v.second.x, v.second.y);
      });
      return e;
    };
    const auto de = edges(d), te = edges(t);
    ASSERT_EQ(de.size(), te.size());
    for (std::size_t k = 0; k < de.size(); ++k)
      ASSERT_TRUE(close(de[k].first, te[k].first) && close(de[k].second, te[k].second))
          << "edge " << k;
    return;
  }
  ASSERT_EQ(d.get_path_count(), t.get_path_count());
  EXPECT_NEAR(d.calculate_area_2D(), t.calculate_area_2D(),
              1e-9 * std::fabs(d.calculate_area_2D()));
  // Each ring has its match, the same vertices in the same cyclic order;
  // neither the order of the rings nor their first vertices need agree.
  for (int p = 0; p < d.get_path_count(); ++p) {
    const int n = d.get_path_size(p), a = d.get_path_start(p);
    bool matched = false;
    for (int q = 0; q < t.get_path_count() && !matched; ++q) {
      if (t.get_path_size(q) != n)
        continue;
      const int b = t.get_path_start(q);
      for (int shift = 0; shift < n && !matched; ++shift) {
        matched = true;
        for (int k = 0; k < n && matched; ++k)
          matched = close(d.get_xy(a + k), t.get_xy(b + (k + shift) % n));
      }
    }
    EXPECT_TRUE(matched) << "ring " << p << " of " << n << " vertices has no match";
  }
}

} // namespace

TEST(Chain_stash, restores_the_simplify_of_the_raw_rings)
{
  struct Case {
    std::string name;
    std::shared_ptr<Polygon> rings;
    bool stashes; // whether some stretch is free to be kept out
  };
  std::vector<Case> cases;
  auto make = [](const std::string& name, bool stashes, auto fill) {
    auto rings = std::make_shared<Polygon>();
    fill(*rings);
    return Case{name, rings, stashes};
  };
  cases.push_back(make("disjoint circles", true, [](Polygon& r) {
    add_circle(r, {0, 0}, 2);
    add_circle(r, {10, 0}, 3);
  }));
  cases.push_back(make("overlapping circles", true, [](Polygon& r) {
    add_circle(r, {0, 0}, 2);
    add_circle(r, {3, 0.5}, 2);
    add_circle(r, {1.5, 2.5}, 1.5);
  }));
  // Between an arc and its chord: a chord standing in for the arc would
  // leave the square outside and keep it as a ring of its own.
  cases.push_back(make("square inside a circle next to its rim", true, [](Polygon& r) {
    add_circle(r, {0, 0}, 5);
    add_ring(r, {{4.5, -0.2}, {4.5, 0.2}, {4.9, 0.2}, {4.9, -0.2}});
  }));
  // A circle whose rim passes just outside another's: within reach of the
  // snapping, nothing near the gap may be kept out.
  cases.push_back(make("circles nearly touching", true, [](Polygon& r) {
    add_circle(r, {0, 0}, 2);
    add_circle(r, {4.0 + 1e-11, 0}, 2);
  }));
  cases.push_back(make("self-crossing ring", true, [](Polygon& r) {
    add_ring(r, looped_ring({0, 0}, 3, 5, 700));
  }));
  // A frame with rings walked the other way: the holes come out walking
  // their chords backwards.
  cases.push_back(make("frame with holes", true, [](Polygon& r) {
    add_ring(r, {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}});
    add_circle(r, {-4, 0}, 3, false);
    add_circle(r, {3, 1}, 4, false);
  }));
  cases.push_back(make("counter-clockwise circle", true, [](Polygon& r) {
    add_circle(r, {0, 0}, 2, false);
  }));
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int k = 0; k < 12; ++k)
    cases.push_back(make("random circles " + std::to_string(k), false, [&](Polygon& r) {
      const int count = 3 + static_cast<int>(u(rng) * 5);
      for (int i = 0; i < count; ++i)
        add_circle(r, {u(rng) * 8.0, u(rng) * 8.0}, 0.5 + u(rng) * 2.5, u(rng) < 0.8);
      if (u(rng) < 0.5)
        add_ring(r, looped_ring({u(rng) * 8.0, u(rng) * 8.0}, 2.0, 3 + k % 4, 400));
    }));

  int kept_out = 0;
  for (const Case& c : cases) {
    const Outcome o = run(c.rings);
    if (c.stashes) {
      EXPECT_GT(o.kept_out, 0) << c.name;
    }
    kept_out += o.kept_out;
    expect_same(o, c.name);
  }
  EXPECT_GT(kept_out, 0);
}

// The buffer's own rings: random walks that cross themselves now and then,
// offset at distances below, near and above their step.
TEST(Chain_stash, restores_the_simplify_of_offset_rings)
{
  bool any_cut = false;
  int kept_out = 0;
  for (unsigned seed = 1; seed <= 6; ++seed)
    for (double r : {0.3, 2.0, 6.0}) {
      std::mt19937_64 rng(seed);
      std::uniform_real_distribution<double> u(-1.0, 1.0);
      std::vector<Point_2D> walk;
      Point_2D p(0.0, 0.0);
      for (int i = 0; i < 150; ++i) {
        walk.push_back(p);
        p = Point_2D(p.x + 1.0 + 0.5 * u(rng), p.y + 1.5 * u(rng));
      }
      const Outcome o = run(Bufferer_raw_rings_probe::walk_rings(walk, r));
      any_cut = any_cut || o.cut;
      kept_out += o.kept_out;
      expect_same(o, "seed " + std::to_string(seed) + ", r " + std::to_string(r));
    }
  EXPECT_TRUE(any_cut);
  EXPECT_GT(kept_out, 0);
}

// Polylines: walks that cross themselves and each other, cracked at the
// crossings with their isolated stretches kept out.
TEST(Chain_stash, restores_the_simplify_of_polylines)
{
  int kept_out = 0;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    auto lines = std::make_shared<Polyline>();
    for (int path = 0; path < 2; ++path) {
      std::vector<Point_2D> walk;
      Point_2D p(0.0, 5.0 * path);
      for (int i = 0; i < 200; ++i) {
        walk.push_back(p);
        p = Point_2D(p.x + 0.2 + 0.5 * u(rng), p.y + 0.8 * u(rng));
      }
      lines->add_path(walk.data(), static_cast<int>(walk.size()), false);
    }
    const Outcome o = run(lines);
    kept_out += o.kept_out;
    EXPECT_FALSE(o.cut);
    expect_same(o, "seed " + std::to_string(seed));
  }
  EXPECT_GT(kept_out, 0);
}

// A loop inside the ring (winding 2 within it) goes; a loop outside is an
// island of its own and stays, as does a loop with another ring inside it.
TEST(Chain_stash, cuts_only_loops_that_change_nothing)
{
  struct Case {
    std::string name;
    double side;
    bool reversed;
    bool with_ring_inside_loop;
    bool cut;
    bool gentle = false;
    // Far rings ahead of the folded one, which the cut rings must carry
    // over as they are: one too small to look at and one that loses nothing.
    bool after_other_rings = false;
  };
  const Case cases[] = {
      {"inside, counter-clockwise", 1.0, false, false, true},
      {"inside, clockwise", 1.0, true, false, true},
      {"outside, counter-clockwise ring", -1.0, false, false, false},
      {"outside, clockwise ring", -1.0, true, false, false},
      // Without the loop the triangle would be a hole.
      {"inside with a triangle walked the other way", 1.0, false, true, false},
      {"inside, a spiral of gentle turns", 1.0, false, false, true, true},
      {"inside, after other rings", 1.0, false, false, true, false, true},
      {"outside, after other rings", -1.0, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    auto rings = std::make_shared<Polygon>();
    if (c.after_other_rings) {
      add_ring(*rings, {{200.0, 0.0}, {204.0, 0.0}, {202.0, 3.0}});
      std::vector<Point_2D> octagon;
      for (int k = 0; k < 8; ++k)
        octagon.emplace_back(100.0 + 5.0 * std::cos(-pi / 4.0 * k), 5.0 * std::sin(-pi / 4.0 * k));
      add_ring(*rings, octagon);
    }
    add_ring(*rings, folded_rectangle(c.side, c.reversed, c.gentle));
    if (c.with_ring_inside_loop)
      add_ring(*rings, {{10.0, 0.3}, {10.2, 0.7}, {10.4, 0.3}});
    const Outcome o = run(rings);
    EXPECT_EQ(o.cut, c.cut) << c.name;
    expect_same(o, c.name);
  }
}

// A star-shaped ring of n vertices whose radius wobbles by up to noise:
// the boundary zigzags across any chord of a few of its segments.
std::vector<Point_2D> noisy_ring(const Point_2D& c, double r, int n, double noise, unsigned seed)
{
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Point_2D> v;
  for (int i = 0; i < n; ++i) {
    const double a = -2.0 * pi * i / n;
    const double rho = r * (1.0 + 0.25 * std::sin(5.0 * a)) + noise * u(rng);
    v.emplace_back(c.x + rho * std::cos(a), c.y + rho * std::sin(a));
  }
  return v;
}

// Areas merged as a union merges them: stretches may wind across their
// chords, and nothing is cut. Where the boundaries come near each other,
// cross, touch or double back, the restored merge is the merge itself.
TEST(Chain_stash, restores_the_merge_of_areas_with_noisy_boundaries)
{
  struct Case {
    std::string name;
    std::shared_ptr<Polygon> rings;
  };
  std::vector<Case> cases;
  auto make = [](const std::string& name, auto fill) {
    auto rings = std::make_shared<Polygon>();
    fill(*rings);
    return Case{name, rings};
  };
  for (unsigned seed = 1; seed <= 4; ++seed) {
    cases.push_back(make("two noisy rings crossing, seed " + std::to_string(seed), [&](Polygon& r) {
      add_ring(r, noisy_ring({0, 0}, 10, 600, 0.3, seed));
      add_ring(r, noisy_ring({4, 1.5}, 10, 600, 0.3, seed + 10));
    }));
  }
  cases.push_back(make("noisy ring inside a circle, near its rim", [](Polygon& r) {
    add_circle(r, {0, 0}, 14.6);
    add_ring(r, noisy_ring({0, 0}, 10, 400, 0.4, 3));
  }));
  // Its rim passes within the snapping distance of the circle's.
  cases.push_back(make("noisy ring touching a circle", [](Polygon& r) {
    std::vector<Point_2D> v = noisy_ring({0, 0}, 10, 400, 0.4, 5);
    v[0] = Point_2D(20.0 - 1e-11, 0.0);
    add_ring(r, v);
    add_circle(r, {26, 0}, 6);
  }));
  // Vertices that double back along the ring: a stretch over them would
  // not be a graph over its chord.
  cases.push_back(make("ring with spikes", [](Polygon& r) {
    std::vector<Point_2D> v = noisy_ring({0, 0}, 10, 300, 0.2, 7);
    for (std::size_t k = 20; k + 2 < v.size(); k += 37) {
      v[k] = v[k] * 1.3;
      v[k + 1] = v[k - 1] * 0.9 + v[k + 2] * 0.1;
    }
    add_ring(r, v);
    add_ring(r, noisy_ring({15, 3}, 6, 300, 0.2, 8));
  }));
  // The edge after a wobbling stretch turns back through the band the
  // stretch sweeps, crossing it again and again.
  cases.push_back(make("hairpin back along a wobbling edge", [](Polygon& r) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(-0.1, 0.1);
    std::vector<Point_2D> v;
    for (int i = 0; i <= 40; ++i)
      v.emplace_back(0.25 * i, i == 0 || i == 40 ? 0.0 : u(rng));
    v.insert(v.end(), {{-5, 0.05}, {-5, 6}, {-1, 6}});
    add_ring(r, v);
  }));
  // A hole walked the other way beside an overlapping area.
  cases.push_back(make("noisy hole and an overlapping area", [](Polygon& r) {
    add_ring(r, {{-20, -20}, {-20, 20}, {20, 20}, {20, -20}});
    std::vector<Point_2D> hole = noisy_ring({0, 0}, 10, 500, 0.3, 9);
    std::reverse(hole.begin(), hole.end());
    add_ring(r, hole);
    add_ring(r, noisy_ring({6, 0}, 5, 300, 0.3, 10));
  }));

  int kept_out = 0, vertices = 0;
  for (const Case& c : cases) {
    const Outcome o = run(c.rings, true);
    EXPECT_FALSE(o.cut) << c.name;
    EXPECT_GT(o.kept_out, 0) << c.name;
    kept_out += o.kept_out;
    vertices += c.rings->get_point_count();
    expect_same(o, c.name);
  }
  // Most of the boundaries run far from one another.
  EXPECT_GT(kept_out, vertices / 2);
}

TEST(Chain_stash, small_or_crowded_rings_stay_as_they_are)
{
  Chain_stash stash;
  auto square = std::make_shared<Polygon>();
  add_ring(*square, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  EXPECT_EQ(stash.stash(*square, 16.0 * tolerance), nullptr);

  // Every stretch of a ring traced twice lies on another edge.
  auto twice = std::make_shared<Polygon>();
  add_circle(*twice, {0, 0}, 2);
  add_circle(*twice, {0, 0}, 2);
  EXPECT_EQ(stash.stash(*twice, 16.0 * tolerance), nullptr);
}
