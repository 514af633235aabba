// What a label class's settings make of the labels on a real map: the real
// label engine places them and the real label layer shows them, and the
// tests read back which texts the layer shows (the engine's own tests see
// the same settings through a layer that records calls). Covered: the
// priority that wins a contested place, the deconfliction types, duplicate
// removal among points and among the parts of one polygon, and the class
// settings that keep a class's labels off the map (visibility, where
// clause, scale range).
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "label_test_support.h"
#include "labeling/label_class.h"
#include "real_labels_fixture.h"

namespace {

using namespace real_labels;
namespace L = Wexo_ostrel::Labeling;
using Texts = std::multiset<std::string>;
using Class = std::shared_ptr<L::Label_class>;

// The tests' name class, placed at its point without trying elsewhere and
// competing with labels only (not with the points under them).
Class name_class(int priority = 1)
{
  Class cls = label_test::json_class("names.json");
  cls->set_label_priority(priority);
  cls->set_deconfliction_type(L::Label_class::deconfliction_fixed_position);
  cls->set_overlap_point_features(L::overlap_none);
  return cls;
}

std::shared_ptr<geo::Point> at(double x, double y)
{
  return std::make_shared<geo::Point>(x, y);
}

// A square ring of side `size` map units with its lower left corner at x, y.
void add_square(geo::Polygon& polygon, double x, double y, double size)
{
  polygon.start_path(x, y);
  polygon.line_to(x, y + size);
  polygon.line_to(x + size, y + size);
  polygon.line_to(x + size, y);
}

using Layer = std::shared_ptr<mr::Graphics_layer>;

// Two points 2 pixels apart (map units: 10 per pixel), whose labels at
// their fixed places overlap.
void crowded_pair(const Layer& layer, const std::string& first, const std::string& second)
{
  layer->add_graphic(named(at(3200, 2400), dot(), first));
  layer->add_graphic(named(at(3220, 2420), dot(), second));
}

// Two points far apart.
void far_pair(const Layer& layer, const std::string& first, const std::string& second)
{
  layer->add_graphic(named(at(800, 800), dot(), first));
  layer->add_graphic(named(at(5600, 4000), dot(), second));
}

Class with_deconfliction(L::Label_class::Label_deconfliction_type type)
{
  Class cls = name_class();
  cls->set_deconfliction_type(type);
  return cls;
}

Class with_duplicates(Class cls, L::Label_class::Remove_duplicates mode)
{
  cls->set_remove_duplicates(mode);
  return cls;
}

// The class of the world map's country names: horizontal inside polygons.
Class area_class()
{
  Class cls = label_test::json_class("names.json");
  cls->set_placement_position(L::get_label_position("wexoServerPolygonPlacementAlwaysHorizontal"));
  return cls;
}

// One polygon of two square parts 1200 map units wide, far apart.
void two_part_polygon(const Layer& layer, const std::string& name)
{
  auto isles = std::make_shared<geo::Polygon>();
  add_square(*isles, 400, 400, 1200);
  add_square(*isles, 4400, 3000, 1200);
  layer->add_graphic(named(isles, mr::Simple_fill_symbol::create(), name));
}

Class where(Class cls, const std::string& clause)
{
  cls->set_where_clause(clause);
  return cls;
}

Class scaled(Class cls, double maxscale, double minscale)
{
  cls->set_scale_range(maxscale, minscale);
  return cls;
}

Class hidden(Class cls)
{
  cls->set_visibility(false);
  return cls;
}

struct Case {
  const char* name;
  // Adds the labelled layer and its graphics to the map.
  void (*build)(Labels_end_to_end&);
  Texts shown;
};

// The map's scale is about 1:37,800 (10 map units per pixel at 96 dpi).
const Case cases[] = {
    // Whichever class comes first, the smaller priority number wins.
    {"priority_5_added_first",
     [](Labels_end_to_end& t) {
       crowded_pair(t.labelled_layer({where(name_class(5), "NAME = 'FIVE'"),
                                      where(name_class(12), "NAME = 'TWELVE'")}),
                    "TWELVE", "FIVE");
     },
     {"FIVE"}},
    {"priority_5_added_last",
     [](Labels_end_to_end& t) {
       crowded_pair(t.labelled_layer({where(name_class(12), "NAME = 'TWELVE'"),
                                      where(name_class(5), "NAME = 'FIVE'")}),
                    "FIVE", "TWELVE");
     },
     {"FIVE"}},
    // Without deconfliction both overlap; at a fixed position one gives
    // way; with alternative positions the second moves round its point.
    // (Texts alike, since which of the two gives way is the engine's
    // feature order.)
    {"deconfliction_none",
     [](Labels_end_to_end& t) {
       crowded_pair(t.labelled_layer({with_deconfliction(L::Label_class::deconfliction_none)}),
                    "Pair", "Pair");
     },
     {"Pair", "Pair"}},
    {"deconfliction_fixed_position",
     [](Labels_end_to_end& t) {
       crowded_pair(
           t.labelled_layer({with_deconfliction(L::Label_class::deconfliction_fixed_position)}),
           "Pair", "Pair");
     },
     {"Pair"}},
    {"deconfliction_alternative_positions",
     [](Labels_end_to_end& t) {
       crowded_pair(t.labelled_layer(
                        {with_deconfliction(L::Label_class::deconfliction_alternative_positions)}),
                    "Pair", "Pair");
     },
     {"Pair", "Pair"}},
    // Two points named alike, and the two parts of one polygon: each is
    // labelled unless the class removes duplicates.
    {"points_alike_kept",
     [](Labels_end_to_end& t) {
       far_pair(t.labelled_layer(
                    {with_duplicates(name_class(), L::Label_class::remove_duplicates_none)}),
                "Twin", "Twin");
     },
     {"Twin", "Twin"}},
    {"points_alike_removed",
     [](Labels_end_to_end& t) {
       far_pair(t.labelled_layer({with_duplicates(
                    name_class(), L::Label_class::remove_duplicates_by_feature_type)}),
                "Twin", "Twin");
     },
     {"Twin"}},
    {"polygon_parts_each_labelled",
     [](Labels_end_to_end& t) {
       two_part_polygon(t.labelled_layer({with_duplicates(area_class(),
                                                          L::Label_class::remove_duplicates_none)}),
                        "Isles");
     },
     {"Isles", "Isles"}},
    {"polygon_labelled_once",
     [](Labels_end_to_end& t) {
       two_part_polygon(t.labelled_layer({with_duplicates(
                            area_class(), L::Label_class::remove_duplicates_by_feature_type)}),
                        "Isles");
     },
     {"Isles"}},
    // What keeps a class's labels off the map, and what does not.
    {"shown",
     [](Labels_end_to_end& t) { far_pair(t.labelled_layer({name_class()}), "Alder", "Birch"); },
     {"Alder", "Birch"}},
    {"class_hidden",
     [](Labels_end_to_end& t) {
       far_pair(t.labelled_layer({hidden(name_class())}), "Alder", "Birch");
     },
     {}},
    {"where_clause",
     [](Labels_end_to_end& t) {
       far_pair(t.labelled_layer({where(name_class(), "NAME LIKE 'B%'")}), "Alder", "Birch");
     },
     {"Birch"}},
    {"not_at_this_scale",
     [](Labels_end_to_end& t) {
       far_pair(t.labelled_layer({scaled(name_class(), 0, 10000)}), "Alder", "Birch");
     },
     {}},
    {"at_this_scale",
     [](Labels_end_to_end& t) {
       far_pair(t.labelled_layer({scaled(name_class(), 0, 100000)}), "Alder", "Birch");
     },
     {"Alder", "Birch"}},
};

void PrintTo(const Case& c, std::ostream* out)
{
  *out << c.name;
}

class Label_class_settings : public Labels_end_to_end, public testing::WithParamInterface<Case> {};

TEST_P(Label_class_settings, shown_texts)
{
  GetParam().build(*this);
  pulse_until_settled();
  EXPECT_EQ(shown_texts(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Real_engine, Label_class_settings, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST_F(Labels_end_to_end, a_label_moved_by_alternative_positions_does_not_cover_the_other)
{
  const auto layer =
      labelled_layer({with_deconfliction(L::Label_class::deconfliction_alternative_positions)});
  crowded_pair(layer, "AAAA", "BBBB");
  pulse_until_settled();
  const std::vector<Shown_label> labels_shown = shown();
  ASSERT_EQ(labels_shown.size(), 2u);
  // Upright texts: their bounds are their footprints. Sharing an edge is
  // not an overlap.
  geo::Envelope_2D common = labels_shown[0].bounds;
  const bool overlap = common.intersect(labels_shown[1].bounds) && common.get_width() > 0.0 &&
                       common.get_height() > 0.0;
  EXPECT_FALSE(overlap) << labels_shown[0].footprint << " and " << labels_shown[1].footprint;
}

} // namespace
