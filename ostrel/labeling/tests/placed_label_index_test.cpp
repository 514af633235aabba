// The index of placed labels as a pass fills it, one label at a time: each
// minimum scale it gives must be what the walk over the labels added so far
// gives, with the array of cells over the whole map, over a corner of it
// (most labels then in the cells found by key) and with cells so small that
// the search goes past its rings into growing boxes.
#include "engine_fakes.h"
#include "placed_label_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace engine_fakes;

TEST(Placed_label_index, minimum_scales_while_labels_are_added_match_the_plain_walk)
{
  Recording_layer layer;
  L::Label_engine_2D_ engine{layer};
  engine.schedule_reload_extent(extent(0, 0, 1000, 1000));
  auto cls = make_class();
  cls->set_deconfliction_type(L::Label_class::deconfliction_alternative_positions);
  cls->set_overlap_point_features(L::overlap_none);
  const int id = engine.schedule_add_label_class(cls);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> c(0.0, 1000.0);
  for (std::int64_t i = 0; i < 300; ++i)
    engine.schedule_add_feature(L::Feature_id(-1, i + 1), G::Point_2D(c(random), c(random)), 4, id,
                                std::string(1 + i % 6, 'A' + static_cast<char>(i % 26)));
  engine.update_labels();
  const std::vector<L::ref_ptr<L::Label_2D>> placed = engine.m_placed_labels;
  ASSERT_GT(placed.size(), 150u);

  struct Case {
    const char* name;
    double cell;
    G::Envelope_2D likely;
  };
  const Case cases[] = {
      {"array over the map", 128.0, G::Envelope_2D(0, 0, 1000, 1000)},
      {"array over a corner", 32.0, G::Envelope_2D(0, 0, 150, 150)},
      {"no array", 64.0, G::Envelope_2D()},
      {"tiny cells", 4.0, G::Envelope_2D(0, 0, 1000, 1000)},
  };
  for (const Case& k : cases) {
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
    for (const L::ref_ptr<L::Label_2D>& l : placed) {
      const L::Label_family& f = *l->m_label_family;
      const G::Point_2D size(f.m_width, f.m_height);
      EXPECT_EQ(index.minscale(l->m_footprint, size, 0.0, 1.0),
                L::calc_label_visiblity_minscale(l->m_footprint, size, kept, 0.0, 1.0))
          << k.name;
    }
  }
}
