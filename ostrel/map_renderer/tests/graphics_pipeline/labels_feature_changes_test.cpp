// What becomes of the labels on a real map when their graphics change: a
// moved graphic's label follows it, a new name is shown in place of the
// old, and a removed graphic takes its label with it and, from the next
// view on, frees the place its point held for a label it kept out. The real label engine and label
// layer do the work; the tests read back what the label layer shows (the
// engine's own tests see the same changes through a layer that records
// calls).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "geometry/point.h"
#include "label_test_support.h"
#include "labeling/label_class.h"
#include "map_renderer/graphics_layer.h"
#include "real_labels_fixture.h"

namespace {

using namespace real_labels;
namespace L = Wexo_ostrel::Labeling;
using Texts = std::multiset<std::string>;

// The tests' name class at a fixed place beside its point.
std::shared_ptr<L::Label_class> fixed_names()
{
  auto cls = label_test::json_class("names.json");
  cls->set_deconfliction_type(L::Label_class::deconfliction_fixed_position);
  cls->set_overlap_point_features(L::overlap_none);
  return cls;
}

std::map<std::string, geo::Point_2D> anchors(const std::vector<Shown_label>& labels)
{
  std::map<std::string, geo::Point_2D> out;
  for (const Shown_label& l : labels)
    out[l.text] = l.anchor;
  return out;
}

using Labels_after_changes = Labels_end_to_end;

TEST_F(Labels_after_changes, a_moved_graphic_takes_its_label_along)
{
  const auto layer = labelled_layer({fixed_names()});
  const int id = layer->add_graphic(named(std::make_shared<geo::Point>(800, 800), dot(), "Rover"));
  layer->add_graphic(named(std::make_shared<geo::Point>(5600, 4000), dot(), "Still"));
  pulse_until_settled();
  auto before = anchors(shown());
  ASSERT_EQ(before.size(), 2u);
  EXPECT_NEAR(before["Rover"].x, 800, 1e-6);
  EXPECT_NEAR(before["Rover"].y, 800, 1e-6);

  layer->move_graphic(id, 4000, 1600);
  pulse_until_settled();
  auto after = anchors(shown());
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NEAR(after["Rover"].x, 4000, 1e-6);
  EXPECT_NEAR(after["Rover"].y, 1600, 1e-6);
  EXPECT_NEAR(after["Still"].x, 5600, 1e-6) << "the other label stays";
  EXPECT_NEAR(after["Still"].y, 4000, 1e-6);
}

TEST_F(Labels_after_changes, a_new_name_replaces_the_shown_text)
{
  const auto layer = labelled_layer({fixed_names()});
  const int id = layer->add_graphic(named(std::make_shared<geo::Point>(800, 800), dot(), "Old"));
  pulse_until_settled();
  ASSERT_EQ(shown_texts(), (Texts{"Old"}));
  layer->set_attribute(id, "NAME", mr::Variant(std::string("Renamed")),
                       mr::Graphics_container::symbology_unchanged);
  pulse_until_settled();
  EXPECT_EQ(shown_texts(), (Texts{"Renamed"}));
}

TEST_F(Labels_after_changes, removing_a_graphic_frees_the_place_its_point_held)
{
  // Short's point lies on the place beside Long's point where Long's label
  // goes (map units: 10 a pixel; the label is above right of its point):
  // while Short is there, Long's label has no room and stays hidden.
  auto cls = label_test::json_class("names.json");
  cls->set_deconfliction_type(L::Label_class::deconfliction_fixed_position);
  const auto layer = labelled_layer({cls});
  const int blocker =
      layer->add_graphic(named(std::make_shared<geo::Point>(3300, 2460), dot(), "Short"));
  pulse_until_settled();
  layer->add_graphic(named(std::make_shared<geo::Point>(3200, 2400), dot(), "Long name"));
  pulse_until_settled();
  ASSERT_EQ(shown_texts(), (Texts{"Short"}));

  // The removal takes Short's label with it. Long's label gets the freed
  // place when the labels are next reviewed: the update a layer reports
  // for a removed graphic drops that graphic's labels only, and the next
  // view (here a pan of a few pixels) reviews every label.
  layer->remove_graphic(blocker);
  pulse_until_settled();
  EXPECT_EQ(shown_texts().count("Short"), 0u);
  ASSERT_TRUE(map->pan(8, 0));
  pulse_until_settled();
  EXPECT_EQ(shown_texts(), (Texts{"Long name"}));
  for (const int id : labels->get_graphics_ids())
    if (labels->is_graphic_visible(id)) {
      EXPECT_EQ(labels->graphic(id)->alpha(), 255) << "faded in completely";
    }
}

} // namespace
