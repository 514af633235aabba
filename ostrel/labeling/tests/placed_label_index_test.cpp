// The index of placed labels as a pass fills it, one label at a time: each
// minimum scale it gives must be what the walk over the labels added so far
// gives, with the array of cells over the whole map, over a corner of it
// (most labels then in the cells found by key) and with cells so small that
// the search goes past its first cells into growing boxes or blocks of
// cells; also for labels centred away from every placed one (outside the
// array, far beyond the labels, in an empty part of the map, just beside
// the labels round a hole) and for labels filling only part of the array;
// over a field where the nearest label is often not the one that decides
// (classes gone at different scales, sizes from none to wide); as labels
// centred on cell sides are taken out and placed again; and, with its
// collision answers too, over so many labels added one by one that the
// index lays its cells out anew during the pass.
#include "engine_fakes.h"
#include "family_fixture.h"
#include "placed_label_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace engine_fakes;

namespace {

// Labels placed by a pass over 300 point features in a 1000 x 1000 view.
struct Placed_points {
  Recording_layer layer;
  L::Label_engine_2D_ engine{layer};
  std::vector<L::ref_ptr<L::Label_2D>> placed;
  explicit Placed_points(double keep_out = -1.0)
  {
    engine.schedule_reload_extent(extent(0, 0, 1000, 1000));
    auto cls = make_class();
    cls->set_deconfliction_type(L::Label_class::deconfliction_alternative_positions);
    cls->set_overlap_point_features(L::overlap_none);
    const int id = engine.schedule_add_label_class(cls);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> c(0.0, 1000.0);
    for (std::int64_t i = 0; i < 300; ++i) {
      const G::Point_2D p(c(random), c(random));
      // A hole in the middle of the map, when asked for.
      if ((p - G::Point_2D(500, 500)).length() < keep_out)
        continue;
      engine.schedule_add_feature(L::Feature_id(-1, i + 1), p, 4, id,
                                  std::string(1 + i % 6, 'A' + static_cast<char>(i % 26)));
    }
    engine.update_labels();
    placed = engine.m_placed_labels;
  }
};

// An index's cells: their size and the area of the array.
struct Index_case {
  const char* name;
  double cell;
  G::Envelope_2D likely;
};

// Moves the label so that its text's box is centred at c.
void centre_at(L::Label_2D& label, const G::Point_2D& c)
{
  const L::Label_family& f = *label.m_label_family;
  label.m_footprint.envelope = G::Envelope_2D(c.x - 0.5 * f.m_width, c.y - 0.5 * f.m_height,
                                              c.x + 0.5 * f.m_width, c.y + 0.5 * f.m_height);
}

// Labels of point features made one by one, each alone in its family,
// with a text of the given size centred on its point.
struct Point_labels {
  std::vector<std::unique_ptr<L::Feature_family>> features;
  std::vector<std::shared_ptr<L::Label_family>> families;
  std::vector<L::ref_ptr<L::Label_2D>> labels;
  void add(const G::Point_2D& c, L::Label_class_& cls, double width, double height)
  {
    features.push_back(label_fakes::feature_family({{c}}));
    families.push_back(label_fakes::label_family(*features.back(), cls, "A"));
    L::Label_family& f = *families.back();
    f.m_width = width;
    f.m_height = height;
    f.resize_labels(1, [](int) {});
    L::Label_2D& l = f.get_labels()[0];
    centre_at(l, c);
    labels.emplace_back(l);
  }
};

// The minimum scale of a label of each size centred at each probe, for
// each own minimum scale and scale factor: what the walk over the added
// labels gives.
void expect_probes_match_the_walk(const L::Placed_label_index& index,
                                  const std::vector<L::ref_ptr<L::Label_2D>>& added,
                                  const std::vector<G::Point_2D>& probes,
                                  const std::vector<G::Point_2D>& sizes,
                                  const std::vector<double>& minscales,
                                  const std::vector<double>& factors, const char* name)
{
  for (const G::Point_2D& at : probes)
    for (const G::Point_2D& size : sizes) {
      L::Footprint footprint;
      footprint.envelope = G::Envelope_2D(at.x - 0.5 * size.x, at.y - 0.5 * size.y,
                                          at.x + 0.5 * size.x, at.y + 0.5 * size.y);
      for (double minscale : minscales)
        for (double factor : factors)
          EXPECT_EQ(index.minscale(footprint, size, minscale, factor),
                    L::calc_label_visiblity_minscale(footprint, size, added, minscale, factor))
              << name << ", at " << at.x << " " << at.y << ", size " << size.x << ", minscale "
              << minscale << ", factor " << factor;
    }
}

// The minimum scale of each of the labels, own minimum scale none, at
// scale factor 1: what the walk over the held labels gives.
void expect_labels_match_the_walk(const L::Placed_label_index& index,
                                  const std::vector<L::ref_ptr<L::Label_2D>>& labels,
                                  const std::vector<L::ref_ptr<L::Label_2D>>& held,
                                  const char* name)
{
  for (const L::ref_ptr<L::Label_2D>& l : labels) {
    const L::Label_family& f = *l->m_label_family;
    const G::Point_2D size(f.m_width, f.m_height);
    const G::Point_2D at = l->m_footprint.envelope.get_center();
    EXPECT_EQ(index.minscale(l->m_footprint, size, 0.0, 1.0),
              L::calc_label_visiblity_minscale(l->m_footprint, size, held, 0.0, 1.0))
        << name << ", at " << at.x << " " << at.y;
  }
}

} // namespace

TEST(Placed_label_index, minimum_scales_away_from_the_placed_labels_match_the_plain_walk)
{
  const Placed_points points(300.0);
  ASSERT_GT(points.placed.size(), 100u);
  struct Case {
    const char* name;
    double cell;
    G::Envelope_2D likely;
    // Only the labels centred here are added.
    G::Envelope_2D part;
  };
  const G::Envelope_2D map(0, 0, 1000, 1000);
  const Case cases[] = {
      {"array over the map", 16.0, map, map},
      {"tiny cells", 2.0, map, map},
      // Wide enough for every label to be in the array.
      {"tiny cells, all in the array", 2.0, G::Envelope_2D(-100, -100, 1100, 1100), map},
      {"array over a corner", 32.0, G::Envelope_2D(0, 0, 150, 150), map},
      // The labels fill a small part of a wide array: searches start
      // outside them, beside them and far off.
      {"labels in a corner of the array", 16.0, map, G::Envelope_2D(0, 0, 260, 240)},
      {"labels in a strip of the array", 8.0, map, G::Envelope_2D(0, 600, 1000, 700)},
  };
  const G::Point_2D probes[] = {{500, 500},      {480, 530},   {-4000, 500}, {500, 1e6},
                                {-1e9, -1e9},    {1000, 1000}, {0, 0},       {1010, -10},
                                {250.5, 740.25}, {130, 120},   {270, 100},   {500, 650}};
  const std::vector<G::Point_2D> sizes = {{0, 0}, {30, 12}, {200, 40}};
  for (const Case& k : cases) {
    L::Placed_label_index index;
    index.clear(k.cell, k.likely);
    std::vector<L::ref_ptr<L::Label_2D>> added;
    for (const L::ref_ptr<L::Label_2D>& l : points.placed)
      if (k.part.contains(l->m_footprint.envelope.get_center())) {
        index.add(*l);
        added.push_back(l);
      }
    ASSERT_GT(added.size(), 5u) << k.name;
    // Also inside the hole, nine cells across or up from the side of the
    // labels nearest its middle: the search goes past its first cells and
    // meets those labels only in the cells just beyond them.
    std::vector<G::Point_2D> at_points(std::begin(probes), std::end(probes));
    const G::Point_2D middle(500, 500);
    std::vector<G::Envelope_2D> nearest;
    for (const L::ref_ptr<L::Label_2D>& l : added)
      nearest.push_back(l->m_footprint.envelope);
    auto off_middle = [&](const G::Envelope_2D& e) { return (e.get_center() - middle).length(); };
    std::sort(nearest.begin(), nearest.end(),
              [&](const G::Envelope_2D& a, const G::Envelope_2D& b) {
                return off_middle(a) < off_middle(b);
              });
    nearest.resize(std::min<std::size_t>(nearest.size(), 12));
    const double d = 9.0 * k.cell;
    for (const G::Envelope_2D& e : nearest) {
      const G::Point_2D c = e.get_center();
      at_points.emplace_back(c.x < middle.x ? e.xmax + d : e.xmin - d, c.y);
      at_points.emplace_back(c.x, c.y < middle.y ? e.ymax + d : e.ymin - d);
    }
    expect_probes_match_the_walk(index, added, at_points, sizes, {0.0, 2.0, 1e9}, {1.0}, k.name);
  }
}

TEST(Placed_label_index, minimum_scales_while_labels_are_added_match_the_plain_walk)
{
  const Placed_points points;
  const std::vector<L::ref_ptr<L::Label_2D>>& placed = points.placed;
  ASSERT_GT(placed.size(), 150u);

  const Index_case cases[] = {
      {"array over the map", 128.0, G::Envelope_2D(0, 0, 1000, 1000)},
      {"array over a corner", 32.0, G::Envelope_2D(0, 0, 150, 150)},
      {"no array", 64.0, G::Envelope_2D()},
      {"tiny cells", 4.0, G::Envelope_2D(0, 0, 1000, 1000)},
  };
  for (const Index_case& k : cases) {
    L::Placed_label_index index;
    index.clear(k.cell, k.likely);
    std::vector<L::ref_ptr<L::Label_2D>> added;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      L::Label_2D& label = *placed[i];
      index.add(label);
      added.push_back(placed[i]);
      // The newest label and one far back in the order, against every
      // label added so far.
      for (std::size_t q : {i, i / 3}) {
        const L::Label_2D& l = *placed[q];
        const L::Label_family& f = *l.m_label_family;
        const G::Point_2D size(f.m_width, f.m_height);
        for (double minscale : {0.0, 40.0})
          ASSERT_EQ(index.minscale(l.m_footprint, size, minscale, 1.0),
                    L::calc_label_visiblity_minscale(l.m_footprint, size, added, minscale, 1.0))
              << k.name << ", after " << i + 1 << " labels, label " << q;
      }
    }
    // Every other label taken out again.
    std::vector<L::ref_ptr<L::Label_2D>> kept;
    for (std::size_t i = 0; i < placed.size(); ++i)
      if (i % 2 == 0)
        index.remove(*placed[i]);
      else
        kept.push_back(placed[i]);
    expect_labels_match_the_walk(index, placed, kept, k.name);
  }
}

TEST(Placed_label_index, minimum_scales_over_mixed_classes_and_sizes_match_the_plain_walk)
{
  // Labels of four classes, gone from 0 (never), 0.5, 2 and 8 on, with
  // sizes from none to 400 pixels wide, in clusters and scattered: the
  // nearest centre is often skipped for its class, or beaten by a farther,
  // wider label.
  using namespace label_fakes;
  const double class_minscales[] = {0.0, 0.5, 2.0, 8.0};
  std::vector<std::unique_ptr<L::Label_class_>> classes;
  for (double m : class_minscales) {
    classes.push_back(label_class(L::Wexo_server_point_placement_above_right));
    classes.back()->set_scale_range(0.0, m);
  }
  std::mt19937 random(23);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Point_labels made;
  const G::Point_2D clusters[] = {{200, 200}, {700, 300}, {450, 800}};
  for (std::size_t i = 0; i < 500; ++i) {
    G::Point_2D c(1000.0 * unit(random), 1000.0 * unit(random));
    if (i % 3 != 0) {
      const G::Point_2D& m = clusters[i % 3 == 1 ? (i / 3) % 3 : (i / 3 + 1) % 3];
      c = G::Point_2D(m.x + 60.0 * (unit(random) - 0.5), m.y + 60.0 * (unit(random) - 0.5));
    }
    // Mostly small, some wide, a few without size.
    const double r = unit(random);
    const double width = i % 37 == 0 ? 0.0 : r < 0.8 ? 4.0 + 40.0 * r : 400.0 * r;
    const double height = i % 37 == 0 ? 0.0 : 3.0 + 20.0 * unit(random);
    made.add(c, *classes[i % 4], width, height);
  }
  const std::vector<L::ref_ptr<L::Label_2D>>& labels = made.labels;
  const Index_case cases[] = {
      {"array over the map", 16.0, G::Envelope_2D(0, 0, 1000, 1000)},
      {"wide cells", 128.0, G::Envelope_2D(0, 0, 1000, 1000)},
      {"tiny cells", 2.0, G::Envelope_2D(0, 0, 1000, 1000)},
      {"array over a corner", 32.0, G::Envelope_2D(0, 0, 150, 150)},
      {"no array", 64.0, G::Envelope_2D()},
  };
  std::vector<G::Point_2D> probes;
  for (int i = 0; i < 60; ++i)
    probes.emplace_back(1200.0 * unit(random) - 100.0, 1200.0 * unit(random) - 100.0);
  const std::vector<G::Point_2D> sizes = {{0, 0}, {10, 6}, {300, 30}};
  for (const Index_case& k : cases) {
    L::Placed_label_index index;
    index.clear(k.cell, k.likely);
    std::vector<L::ref_ptr<L::Label_2D>> added;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      index.add(*labels[i]);
      added.push_back(labels[i]);
      // Each label as it is added, against those before it.
      const L::Label_family& f = *labels[i]->m_label_family;
      const G::Point_2D size(f.m_width, f.m_height);
      for (double factor : {1.0, 0.25})
        ASSERT_EQ(
            index.minscale(labels[i]->m_footprint, size, 0.0, factor),
            L::calc_label_visiblity_minscale(labels[i]->m_footprint, size, added, 0.0, factor))
            << k.name << ", label " << i << ", factor " << factor;
    }
    // Also own minimum scales no term can go below (an infinite one stays
    // when nothing is nearer) and scale factors that make every term 0,
    // negative or infinite: none of them counts.
    expect_probes_match_the_walk(
        index, added, probes, sizes, {0.0, 1.0, 1e9, -1.0, std::numeric_limits<double>::infinity()},
        {1.0, 3.0, 0.0, -2.0, std::numeric_limits<double>::infinity()}, k.name);
    // An own minimum scale that is not a number stays one, as in the walk
    // (no term is below it).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const G::Point_2D& at : probes) {
      L::Footprint footprint;
      footprint.envelope = G::Envelope_2D(at.x - 5, at.y - 3, at.x + 5, at.y + 3);
      EXPECT_TRUE(std::isnan(
          L::calc_label_visiblity_minscale(footprint, G::Point_2D(10, 6), added, nan, 1.0)));
      EXPECT_TRUE(std::isnan(index.minscale(footprint, G::Point_2D(10, 6), nan, 1.0)))
          << k.name << ", at " << at.x << " " << at.y;
    }
  }
}

TEST(Placed_label_index, a_bound_that_overflows_before_any_label_is_met_stops_nothing)
{
  // A scale factor near the largest double over a tiny label's reach makes
  // the search's bound infinite: before any label is met it must not end
  // the search, with an own minimum scale of 0 or an infinite one.
  using namespace label_fakes;
  auto cls = label_class(L::Wexo_server_point_placement_above_right);
  Point_labels made;
  made.add(G::Point_2D(1.2, 0.5), *cls, 0.3, 0.3);
  L::Placed_label_index index;
  index.clear(1.0, G::Envelope_2D(0, 0, 100, 100));
  index.add(*made.labels[0]);
  L::Footprint footprint;
  footprint.envelope = G::Envelope_2D(0.99, 0.5, 0.99, 0.5);
  for (const double own : {0.0, std::numeric_limits<double>::infinity()})
    for (const double k : {1.0, 1e300, 1e308})
      EXPECT_EQ(index.minscale(footprint, G::Point_2D(0, 0), own, k),
                L::calc_label_visiblity_minscale(footprint, G::Point_2D(0, 0), made.labels, own, k))
          << "own " << own << ", k " << k;
}

TEST(Placed_label_index, minimum_scales_as_labels_are_placed_again_match_the_plain_walk)
{
  // Labels centred on the sides and corners of cells (multiples of 64
  // map units, a side of every cell size below), in a dense patch and
  // sparse beyond it, so that some searches must go many cells out. A
  // third of them are taken out, and half of those placed again somewhere
  // else, some moved and added once more: an index that kept a label's
  // old place answers differently from the walk over the labels held.
  auto cls = label_fakes::label_class(L::Wexo_server_point_placement_above_right);
  std::vector<G::Point_2D> centres;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      centres.emplace_back(64.0 * i, 64.0 * j);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      centres.emplace_back(640.0 + 384.0 * i, 640.0 + 320.0 * j);
  Point_labels made;
  for (std::size_t i = 0; i < centres.size(); ++i)
    made.add(centres[i], *cls, 10.0 + static_cast<double>(i % 5) * 6.0, 8.0);
  const std::vector<L::ref_ptr<L::Label_2D>>& labels = made.labels;
  const Index_case cases[] = {
      {"cells of 64", 64.0, G::Envelope_2D(0, 0, 2000, 2000)},
      {"cells of 32", 32.0, G::Envelope_2D(0, 0, 2000, 2000)},
      {"cells of 16", 16.0, G::Envelope_2D(0, 0, 2000, 2000)},
      {"array over a corner", 64.0, G::Envelope_2D(0, 0, 300, 300)},
  };
  std::vector<G::Point_2D> probes;
  for (int i = -1; i < 34; i += 3)
    for (int j = -1; j < 34; j += 5)
      probes.emplace_back(64.0 * i, 64.0 * j);
  const std::vector<G::Point_2D> sizes = {{0, 0}, {12, 8}};
  for (const Index_case& k : cases) {
    for (std::size_t i = 0; i < labels.size(); ++i)
      centre_at(*labels[i], centres[i]);
    L::Placed_label_index index;
    index.clear(k.cell, k.likely);
    for (const L::ref_ptr<L::Label_2D>& l : labels)
      index.add(*l);
    std::vector<L::ref_ptr<L::Label_2D>> held;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (i % 3 != 0) {
        held.push_back(labels[i]);
        continue;
      }
      index.remove(*labels[i]);
      if (i % 2 != 0)
        continue;
      // Placed again half a cell of 64 over, on another cell side; every
      // fourth one moved once more while held and added again, which
      // leaves only its last place.
      centre_at(*labels[i], centres[i] + G::Point_2D(32.0, 96.0));
      index.add(*labels[i]);
      if (i % 4 == 0) {
        centre_at(*labels[i], centres[i] + G::Point_2D(-64.0, 32.0));
        index.add(*labels[i]);
      }
      held.push_back(labels[i]);
    }
    expect_labels_match_the_walk(index, labels, held, k.name);
    expect_probes_match_the_walk(index, held, probes, sizes, {0.0, 2.0}, {1.0, 0.5}, k.name);
  }
}

TEST(Placed_label_index,
     answers_across_layouts_of_many_labels_added_one_by_one_match_the_plain_walk)
{
  // Enough labels added one by one (each filed in one to nine cells, more
  // than 16,384 entries several times over) for the index to lay its
  // cells' entries out anew several times during the pass, also after
  // settled labels were laid out at once. Labels are taken out, moved and
  // added again before the first new layout, between them and after the
  // last: an index that lost an entry, kept a stale one or
  // mixed up two cells' entries answers differently from the walks over
  // the labels held. Half the centres lie on cell sides and corners.
  auto cls = label_fakes::label_class(L::Wexo_server_point_placement_above_right);
  std::mt19937 random(31);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const std::size_t count = 16000;
  std::vector<G::Point_2D> centres;
  Point_labels made;
  for (std::size_t i = 0; i < count; ++i) {
    G::Point_2D c(2000.0 * unit(random), 2000.0 * unit(random));
    if (i % 2 == 0)
      c = G::Point_2D(16.0 * std::round(c.x / 16.0), 16.0 * std::round(c.y / 16.0));
    // Labels in or just beyond the map's corners, kept throughout: the
    // first and the last of them each alone in a corner cell of the array
    // just over the map.
    const G::Point_2D corners[] = {{8, 8}, {2000, 0}, {2008, 2008}, {0, 2000}};
    if (i >= 1 && i <= 4)
      c = corners[i - 1];
    centres.push_back(c);
    made.add(c, *cls, 6.0 + static_cast<double>(i % 7) * 3.0,
             4.0 + static_cast<double>(i % 3) * 6.0);
  }
  const std::vector<L::ref_ptr<L::Label_2D>>& labels = made.labels;
  struct Case {
    const char* name;
    double cell;
    G::Envelope_2D likely;
    // The labels laid out at once, right after clearing, before the rest
    // are added one by one.
    std::size_t settled;
  };
  const G::Envelope_2D map(0, 0, 2000, 2000);
  const Case cases[] = {
      {"cells of 16", 16.0, map, 0},
      {"cells of 16, some settled", 16.0, map, 1500},
      {"cells of 8", 8.0, map, 0},
      // The array's first and last cells hold labels.
      {"array just over the map", 16.0, G::Envelope_2D(64, 64, 1936, 1936), 0},
  };
  std::vector<G::Point_2D> probes;
  for (int i = 0; i < 40; ++i)
    probes.emplace_back(2100.0 * unit(random) - 50.0, 2100.0 * unit(random) - 50.0);
  for (int i = 0; i < 10; ++i)
    probes.emplace_back(16.0 * (11 * i + 3), 16.0 * (7 * i + 5));
  for (const G::Point_2D& p : {G::Point_2D(2006, 2004), G::Point_2D(2010, 2009),
                               G::Point_2D(-5, -6), G::Point_2D(2003, -2)})
    probes.push_back(p);
  const std::vector<G::Point_2D> sizes = {{0, 0}, {14, 9}};
  for (const Case& k : cases) {
    for (std::size_t i = 0; i < labels.size(); ++i)
      centre_at(*labels[i], centres[i]);
    L::Placed_label_index index;
    index.clear(k.cell, k.likely);
    // The labels in the order the index took them in; null once taken
    // out or added again.
    std::vector<L::Label_2D*> order;
    std::vector<bool> held(labels.size(), false);
    auto add = [&](std::size_t i) {
      std::replace(order.begin(), order.end(), labels[i].get(), static_cast<L::Label_2D*>(nullptr));
      index.add(*labels[i]);
      order.push_back(labels[i].get());
      held[i] = true;
    };
    auto remove = [&](std::size_t i) {
      std::replace(order.begin(), order.end(), labels[i].get(), static_cast<L::Label_2D*>(nullptr));
      index.remove(*labels[i]);
      held[i] = false;
    };
    // Out, or moved by half a cell and a bit and added again while held
    // (some twice), for some of the labels from .. to.
    auto churn = [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to; ++i) {
        if (!held[i])
          continue;
        if (i % 7 == 0) {
          remove(i);
        } else if (i % 5 == 0) {
          centre_at(*labels[i], centres[i] + G::Point_2D(8.0, -24.0));
          add(i);
          if (i % 3 == 0) {
            centre_at(*labels[i], centres[i] + G::Point_2D(-40.0, 9.5));
            add(i);
          }
        } else if (i % 11 == 0) {
          remove(i);
          centre_at(*labels[i], centres[i] + G::Point_2D(16.0, 16.0));
          add(i);
        }
      }
    };
    auto check = [&](const char* when) {
      std::vector<L::ref_ptr<L::Label_2D>> kept;
      for (std::size_t i = 0; i < labels.size(); ++i)
        if (held[i])
          kept.push_back(labels[i]);
      const std::string name = std::string(k.name) + ", " + when;
      expect_probes_match_the_walk(index, kept, probes, sizes, {0.0, 2.0}, {1.0}, name.c_str());
      // Each held label's own minimum scale, for a sample of them.
      std::vector<L::ref_ptr<L::Label_2D>> sample;
      for (std::size_t i = 0; i < kept.size(); i += 97)
        sample.push_back(kept[i]);
      expect_labels_match_the_walk(index, sample, kept, name.c_str());
      // The earliest held label meeting a box round each probe, of all
      // and of the wide ones only.
      auto wide = [](const L::Label_2D& l) { return l.m_label_family->m_width > 15.0; };
      auto any = [](const L::Label_2D&) { return true; };
      for (const G::Point_2D& at : probes) {
        const G::Envelope_2D box(at.x - 20.0, at.y - 13.0, at.x + 20.0, at.y + 13.0);
        L::Label_2D* first_any = nullptr;
        L::Label_2D* first_wide = nullptr;
        for (L::Label_2D* l : order) {
          if (l == nullptr || !l->m_footprint.envelope.is_intersecting(box))
            continue;
          if (first_any == nullptr)
            first_any = l;
          if (first_wide == nullptr && wide(*l))
            first_wide = l;
        }
        EXPECT_EQ(index.first(box, any), first_any) << name << ", at " << at.x << " " << at.y;
        EXPECT_EQ(index.first(box, wide), first_wide) << name << ", at " << at.x << " " << at.y;
      }
    };
    std::vector<L::Label_2D*> settled;
    for (std::size_t i = 0; i < k.settled; ++i)
      settled.push_back(labels[i].get());
    index.add_all(settled);
    for (std::size_t i = 0; i < k.settled; ++i) {
      order.push_back(labels[i].get());
      held[i] = true;
    }
    // Too few entries for a new layout yet, then enough for one, then for
    // several more.
    for (std::size_t i = k.settled; i < 1500; ++i)
      add(i);
    churn(0, 1500);
    check("before any new layout");
    for (std::size_t i = 1500; i < 6000; ++i)
      add(i);
    check("after a new layout");
    churn(0, 6000);
    for (std::size_t i = 6000; i < count; ++i)
      add(i);
    check("after several new layouts");
    churn(1000, count);
    check("after labels laid out anew were taken out and moved");
  }
}

TEST(Placed_label_index, labels_a_few_ulps_inside_a_cell_side_far_out_count)
{
  // Millions of cells from the origin an ulp of a coordinate is more than
  // any relative margin on a distance of half a cell: a label of no width
  // an ulp inside a cell's side may be filed in the next cell, and the
  // search must still reach it. Two labels: one an ulp left of the side
  // i x cell, level with the probe, the other up and to the left of the
  // probe, a little farther than the first and nearer than the side. The
  // probe sits `from_side` cells left of the side, `up` cells above the
  // row's bottom; each case is also tried with x and y swapped, and with
  // the labels in an array round them and in keyed cells (no array).
  using namespace label_fakes;
  auto cls = label_class(L::Wexo_server_point_placement_above_right);
  struct Case {
    double cell, i, from_side, up, height;
  };
  const Case cases[] = {
      {550.0815358599785, 436420000, 0.74, 0.76, 10.0},
      {1.5001966355192289e-05, 11098595, 0.74, 0.76, 1.5001966355192289e-06},
      {3.851274803531372e-06, 39733722, 0.74, 0.76, 3.851274803531372e-07},
      {157.69447097996434, 409210079, 0.2, 0.5, 10.0},
      {817.5829106458044, 639364387, 0.2, 0.5, 10.0},
      {57.943928606254154, 34551705, 0.2, 0.5, 10.0},
  };
  for (const Case& c : cases)
    for (const bool swapped : {false, true})
      for (const bool keyed : {false, true}) {
        const double side = c.i * c.cell;
        const double inside = std::nextafter(side, -std::numeric_limits<double>::infinity());
        const G::Point_2D at(side - c.from_side * c.cell, c.up * c.cell);
        const double near = inside - at.x;
        const double between = 0.5 * (near + (side - at.x) * (1.0 - 1e-9));
        const G::Point_2D up_left(at.x - near, at.y + std::sqrt(between * between - near * near));
        const G::Point_2D level(inside, at.y);
        auto put = [swapped](const G::Point_2D& p) { return swapped ? G::Point_2D(p.y, p.x) : p; };
        Point_labels made;
        made.add(put(up_left), *cls, swapped ? c.height : 0.0, swapped ? 0.0 : c.height);
        made.add(put(level), *cls, swapped ? c.height : 0.0, swapped ? 0.0 : c.height);
        L::Placed_label_index index;
        G::Envelope_2D likely(up_left.x, 0.0, level.x, up_left.y);
        if (swapped)
          likely = G::Envelope_2D(0.0, up_left.x, up_left.y, level.x);
        index.clear(c.cell, keyed ? G::Envelope_2D() : likely);
        for (const L::ref_ptr<L::Label_2D>& l : made.labels)
          index.add(*l);
        const G::Point_2D probe = put(at);
        L::Footprint footprint;
        footprint.envelope = G::Envelope_2D(probe.x, probe.y, probe.x, probe.y);
        for (const double k : {1.0, 2.5})
          EXPECT_EQ(
              index.minscale(footprint, G::Point_2D(0, 0), 0.0, k),
              L::calc_label_visiblity_minscale(footprint, G::Point_2D(0, 0), made.labels, 0.0, k))
              << "cell " << c.cell << ", side " << c.i << (swapped ? ", swapped" : "")
              << (keyed ? ", keyed cells" : "") << ", k " << k;
      }
}
