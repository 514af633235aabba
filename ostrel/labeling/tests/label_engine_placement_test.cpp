// The placement pass and its alternatives: what is placed first, the
// deconfliction types, duplicates, classes and sources that hide their
// labels, the calls the label layer receives, minimum scales, line labels
// shown at the end of the pass, the candidate order and the collision test.
#include "engine_fakes.h"
#include "family_fixture.h"
#include "layout.h"
#include "placed_label_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <limits>
#include <random>

using namespace engine_fakes;

namespace {

using Strings = std::vector<std::string>;
using Texts = std::multiset<std::string>;

// Features added directly for classes bound to no data source.
struct Direct {
  Recording_layer layer;
  L::Label_engine_2D_ engine{layer};
  std::int64_t next_id = 1;

  Direct() { view(0, 0, 1000, 1000); }
  void view(double xmin, double ymin, double xmax, double ymax, double scale = 1000.0,
            double upp = 1.0)
  {
    engine.schedule_reload_extent(extent(xmin, ymin, xmax, ymax, scale, upp));
    engine.update_labels();
  }
  int add_class(std::shared_ptr<L::Label_class_> cls)
  {
    const int id = engine.schedule_add_label_class(cls);
    engine.update_labels();
    return id;
  }
  L::Feature_id point(double x, double y, int cls, const std::string& text)
  {
    const L::Feature_id id(-1, next_id++);
    engine.schedule_add_feature(id, G::Point_2D(x, y), 4, cls, text);
    return id;
  }
  L::Feature_id line(std::vector<G::Point_2D> points, int cls, const std::string& text)
  {
    const L::Feature_id id(-1, next_id++);
    engine.schedule_line_add_feature(id, points, 0, cls, text);
    return id;
  }
  L::Label_2D& label(const L::Feature_id& id, std::size_t family = 0)
  {
    return (*engine.find_feature_family(id))->m_label_families[family]->get_labels()[0];
  }
};

std::shared_ptr<L::Label_class_> decon_class(L::Label_class::Label_deconfliction_type type,
                                             int priority = 1)
{
  auto cls = make_class();
  cls->set_deconfliction_type(type);
  cls->set_label_priority(priority);
  // Only the labels compete here, not the points under them.
  cls->set_overlap_point_features(L::overlap_none);
  return cls;
}

} // namespace

TEST(Label_engine_pass, nothing_without_a_view_or_when_cancelled)
{
  {
    Recording_layer layer;
    L::Label_engine_2D_ engine(layer);
    const int cls = engine.schedule_add_label_class(make_class());
    engine.schedule_add_feature(L::Feature_id(-1, 1), G::Point_2D(1, 1), 4, cls, "A");
    engine.update_labels();
    EXPECT_TRUE(engine.place_labels());
    EXPECT_TRUE(layer.calls_of("add").empty());
  }
  {
    Direct t;
    const int cls = t.add_class(make_class());
    const auto a = t.point(100, 100, cls, "A");
    t.engine.update_labels();
    t.layer.calls.clear();
    t.engine.review_label_positions();
    t.engine.cancel_update_labels();
    EXPECT_FALSE(t.engine.place_labels());
    EXPECT_TRUE(t.layer.calls.empty());
    EXPECT_TRUE(t.label(a).m_needs_review);
  }
}

TEST(Label_engine_pass, placement_order)
{
  {
    // The smaller priority number wins the space, whatever the order.
    Direct t;
    const int late = t.add_class(decon_class(L::Label_class::deconfliction_fixed_position, 12));
    const int early = t.add_class(decon_class(L::Label_class::deconfliction_fixed_position, 5));
    t.point(100, 100, late, "TWELVE");
    t.point(100, 100, early, "FIVE");
    t.engine.update_labels();
    EXPECT_EQ(t.layer.shown(), (Texts{"FIVE"}));
  }
  {
    // Within one priority a label on screen keeps its place before a
    // hidden one earlier in the feature order is tried.
    Direct t;
    auto first_class = decon_class(L::Label_class::deconfliction_fixed_position);
    first_class->set_visibility(false);
    const int first = t.add_class(first_class);
    const int second = t.add_class(decon_class(L::Label_class::deconfliction_fixed_position));
    t.point(100, 100, first, "FIRST");
    t.point(100, 100, second, "SECOND");
    t.engine.update_labels();
    ASSERT_EQ(t.layer.shown(), (Texts{"SECOND"}));
    auto shown_again = std::make_shared<L::Label_class_>(*first_class);
    shown_again->set_visibility(true);
    t.engine.schedule_update_label_class(first, shown_again);
    t.engine.update_labels();
    EXPECT_EQ(t.layer.shown(), (Texts{"SECOND"}));
  }
}

TEST(Label_engine_pass, each_family_takes_its_own_classes_visibility_and_priority_in_any_order)
{
  // Shown classes of priorities 5 and 1, a hidden class and one out of the
  // view's scale, their features in runs and mixed. Each class's features
  // lie in their own column; the last row puts a feature of every class on
  // one spot, where the priority 1 label must win.
  struct Case {
    const char* name;
    const char* order; // the class of each feature: S, P, H or O
  };
  const Case cases[] = {
      {"in runs", "SSSPPPHHHOOO"},
      {"mixed", "SHOPSHOPSHOP"},
      {"hidden first", "HHOSPOSHPSOP"},
      {"pairs", "SSHHPPOOSPHO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Direct t;
    auto hidden = decon_class(L::Label_class::deconfliction_fixed_position, 5);
    hidden->set_visibility(false);
    auto out_of_scale = decon_class(L::Label_class::deconfliction_fixed_position, 1);
    out_of_scale->set_scale_range(5000, 0);
    std::map<char, int> classes;
    classes['S'] = t.add_class(decon_class(L::Label_class::deconfliction_fixed_position, 5));
    classes['P'] = t.add_class(decon_class(L::Label_class::deconfliction_fixed_position, 1));
    classes['H'] = t.add_class(hidden);
    classes['O'] = t.add_class(out_of_scale);
    const std::string columns = "SPHO";
    std::map<char, int> rows;
    Texts expected;
    for (const char k : std::string(c.order)) {
      const double x = 100.0 + 200.0 * static_cast<double>(columns.find(k));
      const std::string text = std::string(1, k) + std::to_string(rows[k]);
      t.point(x, 100.0 + 150.0 * rows[k]++, classes[k], text);
      if (k == 'S' || k == 'P')
        expected.insert(text);
    }
    for (const char k : columns)
      t.point(500, 800, classes[k], std::string("spot ") + k);
    expected.insert("spot P");
    t.engine.update_labels();
    EXPECT_EQ(t.layer.shown(), expected);
  }
}

TEST(Label_engine_pass, deconfliction_types)
{
  using D = L::Label_class::Label_deconfliction_type;
  struct Case {
    D class_type;
    D engine_type;
    Texts shown;
  };
  const std::vector<Case> cases = {
      {L::Label_class::deconfliction_none, L::Label_class::deconfliction_alternative_positions,
       Texts{"AAAA", "BBBB"}},
      {L::Label_class::deconfliction_fixed_position,
       L::Label_class::deconfliction_alternative_positions, Texts{"AAAA"}},
      {L::Label_class::deconfliction_alternative_positions,
       L::Label_class::deconfliction_alternative_positions, Texts{"AAAA", "BBBB"}},
      // The engine's type caps the class's.
      {L::Label_class::deconfliction_alternative_positions,
       L::Label_class::deconfliction_fixed_position, Texts{"AAAA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.class_type << " under " << c.engine_type);
    Direct t;
    t.engine.schedule_set_deconfliction_type(c.engine_type);
    const int cls = t.add_class(decon_class(c.class_type));
    const auto a = t.point(100, 100, cls, "AAAA");
    const auto b = t.point(102, 102, cls, "BBBB");
    t.engine.update_labels();
    EXPECT_EQ(t.layer.shown(), c.shown);
    EXPECT_EQ(t.label(a).m_label_position, L::Wexo_server_point_placement_above_right);
    if (c.shown.size() == 2 && c.class_type != L::Label_class::deconfliction_none) {
      EXPECT_NE(t.label(b).m_label_position, L::Wexo_server_point_placement_above_right);
    }
  }
  {
    // Without deconfliction a label still needs its centre in the view.
    Direct t;
    const int cls = t.add_class(decon_class(L::Label_class::deconfliction_none));
    t.point(995, 500, cls, "EDGE");
    t.engine.update_labels();
    EXPECT_TRUE(t.layer.shown().empty());
  }
}

TEST(Label_engine_pass, duplicates)
{
  using R = L::Label_class::Remove_duplicates;
  struct Case {
    R mode;
    std::size_t points_shown; // two points "X"
    std::size_t mixed_shown;  // a point and a line "X"
  };
  const std::vector<Case> cases = {
      {L::Label_class::remove_duplicates_none, 2, 2},
      {L::Label_class::remove_duplicates_by_feature_type, 1, 2},
      {L::Label_class::remove_duplicates_by_feature_type_alt, 1, 2},
      // Any other value compares every settled label.
      {static_cast<R>(4), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    {
      Direct t;
      auto cls = make_class();
      cls->set_remove_duplicates(c.mode);
      const int id = t.add_class(cls);
      t.point(100, 100, id, "X");
      t.point(500, 500, id, "X");
      t.engine.update_labels();
      EXPECT_EQ(t.layer.shown().size(), c.points_shown);
    }
    {
      Direct t;
      auto point_class = make_class();
      auto line_class = make_class(L::Wexo_server_line_placement_above_after);
      point_class->set_remove_duplicates(c.mode);
      line_class->set_remove_duplicates(c.mode);
      line_class->set_label_priority(point_class->label_priority());
      const int p = t.add_class(point_class);
      const int l = t.add_class(line_class);
      t.point(100, 100, p, "X");
      t.engine.update_labels();
      t.line({G::Point_2D(300, 300), G::Point_2D(600, 300)}, l, "X");
      t.engine.update_labels();
      EXPECT_EQ(t.layer.shown().size(), c.mixed_shown);
    }
  }
}

TEST(Label_engine_pass, labels_of_hidden_classes_sources_and_scales)
{
  struct Case {
    const char* name;
    std::function<void(Engine_fixture&, int cls)> hide;
  };
  const std::vector<Case> cases = {
      {"class hidden",
       [](Engine_fixture& t, int cls) {
         auto u = std::make_shared<L::Label_class_>(t.held(cls));
         u->set_visibility(false);
         t.engine->schedule_update_label_class(cls, u);
       }},
      {"source hidden",
       [](Engine_fixture& t, int) {
         t.engine->schedule_set_data_source_visibility(t.source_id, false);
       }},
      {"out of scale",
       [](Engine_fixture& t, int cls) {
         t.engine->schedule_set_label_class_scale_range(cls, 5000, 0);
       }},
      {"all labels off",
       [](Engine_fixture& t, int) { t.engine->schedule_set_all_label_visibility(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_fixture t;
    const int cls = t.engine->schedule_add_label_class(make_class(), t.source_id);
    t.source->rows = {point_row(1, 100, 100, "A")};
    t.engine->schedule_reload_extent(extent(0, 0, 1000, 1000));
    t.engine->update_labels();
    ASSERT_EQ(t.layer.calls_of("add"), (Strings{"add 1 A"})) << "a first show is one call";
    t.layer.calls.clear();
    c.hide(t, cls);
    t.engine->update_labels();
    Strings graphic_calls;
    for (const std::string& call : t.layer.calls)
      if (call.find("_add_update") == std::string::npos)
        graphic_calls.push_back(call);
    EXPECT_EQ(graphic_calls, (Strings{"minscale 1 1", "maxscale 1 2", "visibility 1 false"}));
    for (L::Label_2D* l : t.labels())
      EXPECT_FALSE(l->m_needs_review);
  }
}

TEST(Label_engine_pass, a_moved_label_sends_only_what_changed)
{
  Direct t;
  const int cls = t.add_class(make_class());
  const auto a = t.point(100, 100, cls, "A");
  t.engine.update_labels();
  ASSERT_EQ(t.layer.calls_of("add"), (Strings{"add 1 A"}));
  t.layer.calls.clear();
  t.engine.schedule_set_feature_location(a, G::Point_2D(300, 100));
  t.engine.update_labels();
  EXPECT_EQ(t.layer.calls, (Strings{"position 1 300,100"}));
  t.layer.calls.clear();
  t.engine.schedule_set_feature_text(a, "AB");
  t.engine.update_labels();
  EXPECT_EQ(t.layer.calls, (Strings{"text 1 AB"}));
}

TEST(Label_engine_pass, minimum_scales)
{
  using namespace label_fakes;
  auto cls = label_class(L::Wexo_server_point_placement_above_right);
  auto neighbour_class = label_class(L::Wexo_server_point_placement_above_right);
  auto neighbour_feature = feature_family({{G::Point_2D(200, 0)}});
  auto neighbour = label_family(*neighbour_feature, *neighbour_class, "B");
  neighbour->resize_labels(1, [](int) {});
  L::Label_2D& q = neighbour->get_labels()[0];
  // Both labels 60 x 80 pixels: half diagonals of 50 each.
  neighbour->m_width = 60;
  neighbour->m_height = 80;
  q.m_footprint.envelope = G::Envelope_2D(170, -40, 230, 40);
  L::Footprint own;
  own.envelope = G::Envelope_2D(-30, -40, 30, 40);
  const std::vector<L::ref_ptr<L::Label_2D>> placed = {L::ref_ptr<L::Label_2D>(q)};
  const G::Point_2D size(60, 80);

  EXPECT_EQ(L::calc_label_visiblity_minscale(own, size, {}, 3000.0, 1.0), 3000.0);
  EXPECT_DOUBLE_EQ(L::calc_label_visiblity_minscale(own, size, placed, 0.0, 1.0), 2.0);
  EXPECT_DOUBLE_EQ(L::calc_label_visiblity_minscale(own, size, placed, 0.0, 10.0), 20.0);
  EXPECT_DOUBLE_EQ(L::calc_label_visiblity_minscale(own, size, placed, 10.0, 1.0), 2.0);
  // The neighbour is gone before the two would touch.
  neighbour_class->set_scale_range(0.0, 1.5);
  EXPECT_EQ(L::calc_label_visiblity_minscale(own, size, placed, 0.0, 1.0), 0.0);
  neighbour_class->set_scale_range(0.0, 0.0);
  // Two labels without size never touch: no infinite or NaN scale.
  neighbour->m_width = neighbour->m_height = 0;
  EXPECT_EQ(L::calc_label_visiblity_minscale(own, G::Point_2D(0, 0), placed, 0.0, 1.0), 0.0);
  // The label itself (same centre) does not count.
  L::Footprint same = q.m_footprint;
  EXPECT_EQ(L::calc_label_visiblity_minscale(same, size, placed, 0.0, 1.0), 0.0);
}

TEST(Label_engine_pass, line_labels_show_when_the_pass_completes)
{
  Direct t;
  auto line_class = make_class(L::Wexo_server_line_placement_above_after);
  line_class->set_label_priority(1);
  auto point_class = make_class();
  point_class->set_label_priority(2);
  const int l = t.add_class(line_class);
  const int p = t.add_class(point_class);
  t.line({G::Point_2D(100, 500), G::Point_2D(400, 500)}, l, "ROAD");
  t.point(800, 800, p, "P");
  t.engine.update_labels();
  EXPECT_EQ(t.layer.calls_of("add"), (Strings{"add 1 P", "add 2 ROAD"}));
  for (L::Label_2D* label : std::vector<L::Label_2D*>{&t.label(L::Feature_id(-1, 1))}) {
    EXPECT_FALSE(label->m_pending);
    EXPECT_FALSE(label->m_needs_review);
    EXPECT_TRUE(label->is_visible());
  }
}

TEST(Label_engine_alternatives, candidate_order)
{
  using P = L::Label_position;
  using C = std::vector<std::pair<P, double>>;
  auto positions = [](std::initializer_list<int> ps) {
    C out;
    for (int p : ps)
      out.emplace_back(static_cast<P>(p), 0.0);
    return out;
  };
  EXPECT_EQ(L::alternative_candidates(L::Wexo_server_point_placement_above_right),
            positions({2, 3, 4, 5, 6, 7, 0}));
  EXPECT_EQ(L::alternative_candidates(L::Wexo_server_point_placement_below_right),
            positions({0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(L::alternative_candidates(L::Wexo_server_point_placement_center_right),
            positions({1, 2, 3, 4, 5, 6, 7}));
  for (P never :
       {L::Wexo_server_point_placement_center_center, L::Wexo_server_point_placement_offset_angle,
        L::Wexo_server_point_placement_offset_angle_attribute,
        L::Wexo_server_polygon_placement_always_horizontal})
    EXPECT_TRUE(L::alternative_candidates(never).empty()) << never;
  EXPECT_EQ(L::alternative_candidates(L::Wexo_server_line_placement_below_start),
            positions({24, 14}));
  EXPECT_EQ(L::alternative_candidates(L::Wexo_server_line_placement_above_after),
            positions({21, 16}));
  EXPECT_EQ(L::alternative_candidates(L::Wexo_server_line_placement_center_end),
            positions({15, 20}));
  const C along = L::alternative_candidates(L::Wexo_server_line_placement_center_along);
  const std::vector<double> offsets = {0.5,  0.5,  0.5625, 0.4375, 0.625, 0.375, 0.6875, 0.3125,
                                       0.75, 0.25, 0.8125, 0.1875, 0.875, 0.125, 0.9375, 0.0625};
  ASSERT_EQ(along.size(), offsets.size());
  for (std::size_t i = 0; i < along.size(); ++i) {
    EXPECT_EQ(along[i].first, L::Wexo_server_line_placement_center_along);
    EXPECT_EQ(along[i].second, offsets[i]) << i;
  }
}

TEST(Label_engine_alternatives, a_label_with_no_room_anywhere_is_hidden)
{
  Direct t;
  auto cls = decon_class(L::Label_class::deconfliction_alternative_positions);
  cls->set_overlap_point_features(L::overlap_default);
  const int id = t.add_class(cls);
  // A ring of points round the centre covers every offset position.
  for (int i = 0; i < 36; ++i) {
    const double a = i * 3.141592653589793 / 18;
    t.point(500 + 15 * std::cos(a), 500 + 15 * std::sin(a), id, "R" + std::to_string(i));
  }
  t.engine.update_labels();
  const auto centre = t.point(500, 500, id, "CENTRE");
  t.engine.update_labels();
  EXPECT_FALSE(t.label(centre).is_visible());
  EXPECT_EQ(t.label(centre).m_label_position, -1);
}

TEST(Label_engine_alternatives, collision_test)
{
  Direct t;
  t.view(0, 0, 100, 100, 1000, 2.0);
  auto rect_footprint = [](double x0, double y0, double x1, double y1) {
    L::Footprint f;
    f.rects.emplace_back(G::Point_2D(x0, y0), G::Point_2D(x1, y0), y1 - y0);
    f.update_envelope();
    return f;
  };
  // An along-line label must stay in a view that is not empty; others
  // may run over its edge.
  L::Feature_family nobody;
  L::Label_family lonely_family(*std::make_shared<L::Label_class_>(), nobody);
  L::Label_2D lonely(lonely_family);
  L::Label_engine_2D_::Overlap_obstacle obstacle;
  const L::Footprint poking = rect_footprint(90, 10, 110, 20);
  EXPECT_TRUE(t.engine.overlaps_placed_label(nobody, lonely, poking, true, false, 0, obstacle));
  EXPECT_FALSE(t.engine.overlaps_placed_label(nobody, lonely, poking, false, false, 0, obstacle));

  // A placed label's footprint: the gap to it along the diagonal is 5.66.
  const int cls = t.add_class(make_class());
  const auto placed = t.point(60, 60, cls, "P");
  t.engine.update_labels();
  L::Label_2D& p = t.label(placed);
  ASSERT_TRUE(p.is_visible());
  p.m_footprint = rect_footprint(14, 14, 24, 24);
  t.engine.setup_caches();
  const L::Footprint near = rect_footprint(0, 0, 10, 10);
  struct Case {
    int buffer_pixels;
    bool collides;
  };
  // At 2 map units per pixel: 2 px grow the corners by 4, 3 px by 6.
  for (const Case& c : {Case{0, false}, Case{2, false}, Case{3, true}}) {
    L::Label_engine_2D_::Overlap_obstacle fresh;
    EXPECT_EQ(
        t.engine.overlaps_placed_label(nobody, lonely, near, false, false, c.buffer_pixels, fresh),
        c.collides)
        << c.buffer_pixels;
  }
  // The point test takes the footprint unbuffered: a point 2 units right
  // of it (radius 0.5 * 1.5 * 4 px * 2) is met only when grown.
  const auto point = t.point(12.5, 5, cls, "Q");
  t.engine.update_labels();
  (*t.engine.find_feature_family(point))->m_width_pixel = 0.0;
  t.engine.setup_caches();
  L::Label_engine_2D_::Overlap_obstacle fresh;
  EXPECT_FALSE(t.engine.overlaps_feature(near, nobody, fresh));
  const L::Footprint touching_point = rect_footprint(0, 0, 13, 10);
  EXPECT_TRUE(t.engine.overlaps_feature(touching_point, nobody, fresh));
  EXPECT_EQ(fresh.feature, t.engine.find_feature_family(point)->get());
  // A label never collides with its own feature's point.
  L::Label_engine_2D_::Overlap_obstacle own;
  EXPECT_FALSE(
      t.engine.overlaps_feature(touching_point, **t.engine.find_feature_family(point), own));
}

TEST(Label_engine_alternatives, wide_point_symbols_are_met_all_round_their_circle)
{
  // At 1 unit per pixel a 40 px symbol's circle has radius 30, its
  // buffered radius is only 21: the search by x and the envelope must
  // still find a label reaching 25 units from the point, both above and
  // beside it.
  Direct t;
  const int cls = t.add_class(make_class());
  t.engine.schedule_add_feature(L::Feature_id(-1, t.next_id++), G::Point_2D(500, 500), 40, cls,
                                "W");
  t.engine.update_labels();
  t.engine.setup_caches();
  auto rect_footprint = [](double x0, double y0, double x1, double y1) {
    L::Footprint f;
    f.rects.emplace_back(G::Point_2D(x0, y0), G::Point_2D(x1, y0), y1 - y0);
    f.update_envelope();
    return f;
  };
  struct Case {
    const char* name;
    L::Footprint footprint;
    bool collides;
  };
  const Case cases[] = {
      {"beside, inside the circle", rect_footprint(525, 495, 600, 505), true},
      {"above, inside the circle", rect_footprint(480, 525, 520, 540), true},
      {"beside, past the circle", rect_footprint(531, 495, 600, 505), false},
  };
  L::Feature_family nobody;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    L::Label_engine_2D_::Overlap_obstacle fresh;
    EXPECT_EQ(t.engine.overlaps_feature(c.footprint, nobody, fresh), c.collides);
  }
}

TEST(Label_engine_alternatives, point_symbols_of_mixed_widths_are_each_met_round_their_own_circle)
{
  // Points 200 units apart with 4 and 40 px symbols (circles of radius 3
  // and 30 at 1 unit a pixel) in several feature orders: a box 25 units
  // beside a point meets the wide symbol's circle only, whichever width
  // comes first.
  struct Case {
    const char* name;
    std::vector<double> widths;
  };
  const Case cases[] = {
      {"narrow first, mixed", {4, 40, 4, 40, 4}},
      {"wide first, mixed", {40, 4, 40, 4, 40}},
      {"in runs", {4, 4, 40, 40, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Direct t;
    const int cls = t.add_class(make_class());
    for (std::size_t i = 0; i < c.widths.size(); ++i)
      t.engine.schedule_add_feature(L::Feature_id(-1, t.next_id++),
                                    G::Point_2D(100.0 + 200.0 * static_cast<double>(i), 500),
                                    c.widths[i], cls, "W");
    t.engine.update_labels();
    t.engine.setup_caches();
    L::Feature_family nobody;
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      const double x = 100.0 + 200.0 * static_cast<double>(i) + 25.0;
      L::Footprint beside;
      beside.rects.emplace_back(G::Point_2D(x, 495), G::Point_2D(x + 20, 495), 10.0);
      beside.update_envelope();
      L::Label_engine_2D_::Overlap_obstacle fresh;
      EXPECT_EQ(t.engine.overlaps_feature(beside, nobody, fresh), c.widths[i] == 40)
          << "beside point " << i;
    }
  }
}

TEST(Label_engine_alternatives, placed_label_index_answers_in_added_order)
{
  using namespace label_fakes;
  auto cls = label_class(L::Wexo_server_point_placement_above_right);
  auto feature = feature_family(
      {{G::Point_2D(0, 0)}, {G::Point_2D(0, 0)}, {G::Point_2D(0, 0)}, {G::Point_2D(0, 0)}});
  auto family = label_family(*feature, *cls, "A");
  family->resize_labels(4, [](int) {});
  auto& labels = family->get_labels();
  labels[0].m_footprint.envelope = G::Envelope_2D(500, 500, 510, 510);
  labels[1].m_footprint.envelope = G::Envelope_2D(0, 0, 10, 10);
  labels[2].m_footprint.envelope = G::Envelope_2D(5, 5, 300, 300);       // many cells
  labels[3].m_footprint.envelope = G::Envelope_2D(-1e9, -1e9, 1e9, 1e9); // kept apart
  auto any = [](const L::Label_2D&) { return true; };
  auto not_huge = [&labels](const L::Label_2D& l) { return &l != &labels[3]; };
  // Without a likely area every cell is looked up by key; with one, its
  // cells are an array and the labels beyond it (the one at 500) and those
  // across its edge (the one to 300) must answer the same.
  L::Placed_label_index index;
  for (const G::Envelope_2D& likely : {G::Envelope_2D(), G::Envelope_2D(0, 0, 100, 100)}) {
    index.clear(16.0, likely);
    for (L::Label_2D& l : labels)
      index.add(l);
    EXPECT_EQ(index.first(G::Envelope_2D(8, 8, 9, 9), any), &labels[1]);
    EXPECT_EQ(index.first(G::Envelope_2D(200, 200, 201, 201), any), &labels[2]);
    EXPECT_EQ(index.first(G::Envelope_2D(505, 505, 506, 506), any), &labels[0]);
    EXPECT_EQ(index.first(G::Envelope_2D(800, 800, 801, 801), any), &labels[3]);
    EXPECT_EQ(index.first(G::Envelope_2D(800, 800, 801, 801), not_huge), nullptr);
    EXPECT_EQ(index.first(G::Envelope_2D(-1e12, -1e12, 1e12, 1e12), not_huge), &labels[0]);
    // Touching envelopes are near; a removed label is gone.
    EXPECT_EQ(index.first(G::Envelope_2D(10, 10, 11, 11), any), &labels[1]);
    // A copy carries the label's record but is not held: removing it
    // leaves the label.
    L::Label_2D copy = labels[1];
    index.remove(copy);
    EXPECT_EQ(index.first(G::Envelope_2D(8, 8, 9, 9), any), &labels[1]);
    index.remove(labels[1]);
    EXPECT_EQ(index.first(G::Envelope_2D(8, 8, 9, 9), any), &labels[2]);
    index.add(labels[1]);
    EXPECT_EQ(index.first(G::Envelope_2D(8, 8, 9, 9), any), &labels[2]) << "added again: now later";
  }
  // A new pass holds nothing until labels are added to it.
  index.clear(16.0);
  index.remove(labels[1]);
  EXPECT_EQ(index.first(G::Envelope_2D(8, 8, 9, 9), any), nullptr);
  index.add(labels[2]);
  EXPECT_EQ(index.first(G::Envelope_2D(8, 8, 9, 9), any), &labels[2]);
}

// The point features of a pass are kept from pass to pass, the features
// kept taken over from the pass before: after removals, additions and pans
// each group must hold exactly the point features of the pass, in the
// families' order while every point differs from the others, and sorted by
// x then y once two are equal (and for one pass after they differ again).
TEST(Label_engine_pass, point_features_stay_sorted_and_complete_as_features_come_and_go)
{
  Direct t;
  auto cls = decon_class(L::Label_class::deconfliction_alternative_positions);
  const int id = t.add_class(cls);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> c(0.0, 1000.0);
  std::vector<L::Feature_id> ids;
  for (int i = 0; i < 300; ++i)
    ids.push_back(t.point(std::floor(c(random) / 50) * 50, c(random), id, "P" + std::to_string(i)));
  t.view(0, 0, 1000, 1000);
  std::vector<L::Feature_id> equal_ones;
  for (int round = 0; round < 10; ++round) {
    // A few go, a few come, and the view pans.
    for (int k = 0; k < 5 && !ids.empty(); ++k) {
      const std::size_t at = static_cast<std::size_t>(random() % ids.size());
      t.engine.schedule_remove_feature(ids[at]);
      ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const int added = round == 3 ? 120 : 4; // one round adds too many to merge
    for (int k = 0; k < added; ++k)
      ids.push_back(
          t.point(std::floor(c(random) / 50) * 50, c(random), id, "Q" + std::to_string(k)));
    // Rounds 2 to 4 and 7 hold two equal points.
    if (round == 2 || round == 7)
      for (int k = 0; k < 2; ++k)
        equal_ones.push_back(t.point(500.0, 500.0, id, "E"));
    if (round == 5 || round == 8) {
      for (const L::Feature_id& equal : equal_ones)
        t.engine.schedule_remove_feature(equal);
      equal_ones.clear();
    }
    t.view(round % 2 * 10.0, 0, 1000 + round % 2 * 10.0, 1000);
    const bool sorted = !equal_ones.empty() || round == 5 || round == 8;
    EXPECT_EQ(t.engine.m_point_features_listed.empty(), !sorted) << "round " << round;

    std::vector<std::pair<const void*, int>> want;
    for (const auto& family : t.engine.m_feature_families)
      if (family->m_feature_type == L::Feature_family::type_point)
        for (int g = 0; g < family->num_geometries(); ++g)
          if (!family->m_pntss[g].empty())
            want.emplace_back(family.get(), g);
    std::vector<std::pair<const void*, int>> got;
    for (const auto& group : t.engine.m_point_features) {
      const auto& refs = group.second;
      for (std::size_t i = 0; i < refs.size(); ++i) {
        got.emplace_back(refs[i].family, refs[i].geometry_id);
        EXPECT_EQ(refs[i].point().x, refs[i].family->m_pntss[refs[i].geometry_id][0].x);
        if (!sorted) {
          EXPECT_EQ(refs[i].listed_index, static_cast<int>(i)) << "round " << round;
        } else if (i > 0) {
          const G::Point_2D& p = refs[i - 1].point();
          const G::Point_2D& q = refs[i].point();
          EXPECT_TRUE(p.x < q.x || (p.x == q.x && p.y <= q.y)) << "round " << round << " at " << i;
        }
      }
    }
    // One group: in the families' order it is their walk.
    if (!sorted) {
      EXPECT_EQ(got, want) << "round " << round;
    }
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "round " << round;
  }
}

// A grid has no cell for an infinite point: a view that keeps one sorts
// its lists, and must not take itself for one that could try the
// families' order again at its next pass (it would build a grid to throw
// away each time).
TEST(Label_engine_pass, a_view_keeping_an_infinite_point_sorts_its_lists_without_another_try)
{
  Direct t;
  auto cls = decon_class(L::Label_class::deconfliction_alternative_positions);
  const int id = t.add_class(cls);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> c(0.0, 1000.0);
  for (int i = 0; i < 200; ++i)
    t.point(c(random), c(random), id, "P" + std::to_string(i));
  t.point(std::numeric_limits<double>::infinity(), 5.0, id, "far");
  for (int pass = 0; pass < 2; ++pass) {
    t.view(pass * 10.0, 0, 1000 + pass * 10.0, 1000);
    EXPECT_FALSE(t.engine.m_point_features_listed.empty()) << "pass " << pass;
    EXPECT_FALSE(t.engine.m_point_features_strictly_sorted) << "pass " << pass;
  }
}

// The collision test meets the point features near a candidate in the
// order of their group sorted by x, then y, and the first one it meets is
// tried first for the label's next candidate; that one is tested across
// the world's wrap-around edge, where the search by place does not look,
// so which one it is changes where labels go. A view of distinct points
// keeps the features in the families' order and sorts only each cell of
// its grid; two equal points anywhere make the pass sort its lists. Both
// must place every label alike.
TEST(Label_engine_pass, point_features_are_met_in_sorted_order_whether_or_not_lists_are_sorted)
{
  struct Wrap_extent : Scale_extent {
    using Scale_extent::Scale_extent;
    double get_wrap_around_width() const override { return 1000.0; }
  };
  auto run = [](unsigned seed, bool with_equal_pair) {
    Recording_layer layer;
    L::Label_engine_2D_ engine(layer);
    auto cls = make_class();
    cls->set_num_label_buffer_pixels(2);
    cls->set_deconfliction_type(L::Label_class::deconfliction_alternative_positions);
    const int id = engine.schedule_add_label_class(cls);
    engine.update_labels();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> edge(0.0, 80.0), y(0.0, 1000.0);
    std::int64_t next = 1;
    for (int i = 0; i < 500; ++i) {
      // A third of them on the edge itself.
      const double from_edge = i % 3 == 0 ? 0.0 : edge(random);
      const double x = i % 2 == 0 ? -500.0 + from_edge : 500.0 - from_edge;
      engine.schedule_add_feature(L::Feature_id(-1, next++), G::Point_2D(x, y(random)), 4, id,
                                  "P" + std::to_string(i));
    }
    // Far from every other point, in the middle of the world.
    if (with_equal_pair)
      for (int i = 0; i < 2; ++i)
        engine.schedule_add_feature(L::Feature_id(-1, next++), G::Point_2D(0.0, 500.0), 4, id, "Q");
    engine.schedule_reload_extent(std::make_shared<Wrap_extent>(-500, 0, 500, 1000));
    engine.update_labels();
    std::vector<int> positions;
    for (const auto& family : engine.m_feature_families)
      if (family->m_id.object_id <= 500)
        positions.push_back(family->m_label_families[0]->get_labels()[0].m_label_position);
    EXPECT_FALSE(engine.m_point_features_listed.empty() == with_equal_pair);
    return positions;
  };
  for (unsigned seed = 1; seed <= 3; ++seed)
    EXPECT_EQ(run(seed, false), run(seed, true)) << "seed " << seed;
}

// Large groups are sorted by the bits of x: negative and positive values,
// zeros of both signs (one x), values next to zero and far off, and many
// points on one x must come out in the same order as compared as numbers.
TEST(Label_engine_pass, point_features_sort_by_x_across_signs_zeros_and_ties)
{
  Direct t;
  auto cls = decon_class(L::Label_class::deconfliction_alternative_positions);
  const int id = t.add_class(cls);
  const double xs[] = {-1e300, -750.5, -3.0,  -4.9e-324, -0.0,  0.0,
                       1e-310, 2.5,    999.0, 3.0,       1e300, -3.0000000000000004};
  std::mt19937 random(3);
  std::uniform_real_distribution<double> c(-1000.0, 1000.0);
  // Enough points for a group the size of a large view, two of them equal,
  // so that the group is sorted as a list.
  for (int i = 0; i < 4500; ++i)
    t.point(xs[static_cast<std::size_t>(i) % std::size(xs)], c(random), id,
            "P" + std::to_string(i));
  for (int i = 0; i < 2; ++i)
    t.point(2.5, 7.0, id, "E");
  t.view(-1000, -1000, 1000, 1000);
  EXPECT_FALSE(t.engine.m_point_features_listed.empty());
  std::size_t seen = 0;
  for (const auto& group : t.engine.m_point_features) {
    const auto& refs = group.second;
    seen += refs.size();
    for (std::size_t i = 1; i < refs.size(); ++i) {
      const G::Point_2D& p = refs[i - 1].point();
      const G::Point_2D& q = refs[i].point();
      EXPECT_TRUE(p.x < q.x || (p.x == q.x && p.y <= q.y))
          << "at " << i << ": (" << p.x << ", " << p.y << ") before (" << q.x << ", " << q.y << ")";
    }
  }
  EXPECT_EQ(seen, 4502u);
}

TEST(Label_engine_pass, minimum_scales_from_the_grid_match_the_plain_walk)
{
  // The pass asks the grid of placed labels; it must give what the walk
  // over every placed label gives.
  Direct t;
  auto cls = decon_class(L::Label_class::deconfliction_alternative_positions);
  const int id = t.add_class(cls);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> c(0.0, 1000.0);
  for (int i = 0; i < 400; ++i)
    t.point(c(random), c(random), id,
            std::string(1 + i % 7, 'A' + static_cast<char>(i % 26)) + std::to_string(i));
  t.engine.update_labels();
  t.engine.setup_caches();
  int compared = 0;
  for (const L::ref_ptr<L::Label_2D>& l : t.engine.m_placed_labels) {
    const L::Label_family& f = *l->m_label_family;
    const G::Point_2D size(f.m_width, f.m_height);
    for (double minscale : {0.0, 50.0}) {
      EXPECT_EQ(t.engine.m_placed_index.minscale(l->m_footprint, size, minscale, 1.0),
                L::calc_label_visiblity_minscale(l->m_footprint, size, t.engine.m_placed_labels,
                                                 minscale, 1.0));
      ++compared;
    }
  }
  EXPECT_GT(compared, 200);

  // Labels taken out of the index keep their entries in its cells; the
  // nearest neighbours, often among them, must no longer count.
  std::vector<L::ref_ptr<L::Label_2D>> kept;
  for (std::size_t i = 0; i < t.engine.m_placed_labels.size(); ++i)
    if (i % 3 == 0)
      t.engine.m_placed_index.remove(*t.engine.m_placed_labels[i]);
    else
      kept.push_back(t.engine.m_placed_labels[i]);
  for (const L::ref_ptr<L::Label_2D>& l : t.engine.m_placed_labels) {
    const L::Label_family& f = *l->m_label_family;
    const G::Point_2D size(f.m_width, f.m_height);
    EXPECT_EQ(t.engine.m_placed_index.minscale(l->m_footprint, size, 0.0, 1.0),
              L::calc_label_visiblity_minscale(l->m_footprint, size, kept, 0.0, 1.0));
  }
}

// A label a pass shows gets its minimum scale from the labels shown before
// it (the settled ones first), and keeps it while it stays settled: every
// scale a pass works out must be what the walk over those labels gives, in
// a first pass, after a pan (most labels settled, some placed again) and
// after points are added and taken out, with and without a minimum scale
// of the class.
TEST(Label_engine_pass, minimum_scales_a_pass_works_out_match_the_plain_walk_over_the_labels_before)
{
  // A scale no pass works out: a label still holding it after the pass
  // was settled, not shown again.
  const double unset = -7.0;
  for (const double class_minscale : {0.0, 2500.0}) {
    SCOPED_TRACE(class_minscale);
    Direct t;
    auto cls = decon_class(L::Label_class::deconfliction_alternative_positions);
    cls->set_scale_range(0.0, class_minscale);
    const int id = t.add_class(cls);
    // Points over twice the view's width: the pan brings half of those
    // outside it in.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> c(0.0, 1000.0);
    auto text = [](int i) {
      return std::string(static_cast<std::size_t>(1 + i % 6), static_cast<char>('a' + i % 26)) +
             std::to_string(i);
    };
    std::vector<L::Feature_id> ids;
    for (int i = 0; i < 800; ++i)
      ids.push_back(t.point(2.0 * c(random), c(random), id, text(i)));

    auto check = [&](const char* pass, bool some_settled) {
      SCOPED_TRACE(pass);
      const auto view = t.engine.get_current_extent();
      const double k = view->get_scale() / view->get_units_per_pixel();
      const std::vector<L::ref_ptr<L::Label_2D>>& placed = t.engine.m_placed_labels;
      std::size_t worked_out = 0, settled = 0;
      std::vector<L::ref_ptr<L::Label_2D>> before;
      for (const L::ref_ptr<L::Label_2D>& label : placed) {
        before.push_back(label);
        const double got = label->m_render_position.m_minscale;
        if (got == unset) {
          ++settled;
          continue;
        }
        ++worked_out;
        const L::Label_family& f = *label->m_label_family;
        EXPECT_EQ(got, L::calc_label_visiblity_minscale(label->m_footprint,
                                                        G::Point_2D(f.m_width, f.m_height), before,
                                                        class_minscale, k))
            << "label " << before.size() - 1 << " of " << placed.size();
      }
      EXPECT_GT(worked_out, 20u);
      if (some_settled) {
        EXPECT_GT(settled, 100u);
      }
      for (const auto& feature : t.engine.m_feature_families)
        for (const auto& family : feature->m_label_families)
          for (L::Label_2D& label : family->get_labels())
            label.m_render_position.m_minscale = unset;
    };
    t.engine.update_labels();
    check("first pass", false);
    t.view(500, -60, 1500, 940);
    check("after a pan", true);
    for (int i = 800; i < 860; ++i)
      t.point(c(random) + 500.0, c(random) - 60.0, id, text(i));
    for (std::size_t i = 0; i < ids.size(); i += 8)
      t.engine.schedule_remove_feature(ids[i]);
    t.engine.update_labels();
    check("after points came and went", true);
  }
}

// The layer takes a label's minimum scale in the call that shows it (or
// that changes it), in the middle of the pass: it may draw the label at
// once, or stop the pass from inside the call. So each scale it gets must
// already be the walk over the labels placed up to that label, and that
// label must still be the last one placed: none placed after it may have
// been tried yet. Over a first pass, a pan, points added and removed and
// points moved (shown labels then change their scales), for classes with
// and without a minimum scale.
TEST(Label_engine_pass, the_layer_gets_each_minimum_scale_as_the_label_is_shown)
{
  struct Checking_layer : Recording_layer {
    L::Label_engine_2D_* engine = nullptr;
    double class_minscale = 0.0;
    std::size_t checked = 0, changed = 0;

    void check(const L::Label_2D& label, double got)
    {
      const std::vector<L::ref_ptr<L::Label_2D>>& placed = engine->m_placed_labels;
      ASSERT_FALSE(placed.empty());
      EXPECT_EQ(placed.back().get(), &label) << "a later label was placed before this one's call";
      const auto view = engine->get_current_extent();
      const double k = view->get_scale() / view->get_units_per_pixel();
      const L::Label_family& f = *label.m_label_family;
      EXPECT_EQ(got, L::calc_label_visiblity_minscale(label.m_footprint,
                                                      G::Point_2D(f.m_width, f.m_height), placed,
                                                      class_minscale, k))
          << "label " << placed.size() - 1;
      ++checked;
    }
    int add_graphic_label(const std::string& text, const L::Label_class& cls,
                          const L::Render_position<2>& position) override
    {
      if (engine != nullptr)
        check(*dynamic_cast<const L::Render_position_2D_&>(position).m_label,
              position.get_minscale());
      return Recording_layer::add_graphic_label(text, cls, position);
    }
    void set_graphic_label_minscale(int id, double scale) override
    {
      // A label being hidden is sent a scale of its own.
      const L::Label_2D* label = engine != nullptr ? engine->get_label(id) : nullptr;
      if (label != nullptr && label->is_visible()) {
        check(*label, scale);
        ++changed;
      }
      Recording_layer::set_graphic_label_minscale(id, scale);
    }
  };
  for (const double class_minscale : {0.0, 1800.0}) {
    SCOPED_TRACE(class_minscale);
    Checking_layer layer;
    L::Label_engine_2D_ engine(layer);
    engine.schedule_reload_extent(extent(0, 0, 1000, 1000));
    auto cls = decon_class(L::Label_class::deconfliction_alternative_positions);
    cls->set_scale_range(0.0, class_minscale);
    const int id = engine.schedule_add_label_class(cls);
    engine.update_labels();
    layer.engine = &engine;
    layer.class_minscale = class_minscale;
    // Rows of points 60 apart, each pushed off its row a little: labels of
    // up to seven letters meet their neighbours on both sides.
    std::vector<L::Feature_id> ids;
    for (int i = 0; i < 500; ++i) {
      const double x = 60.0 * (i % 30) + 7.0 * (i % 7);
      const double y = 45.0 * (i / 30) + 5.0 * (i % 5);
      ids.emplace_back(-1, i + 1);
      engine.schedule_add_feature(ids.back(), G::Point_2D(x, y), 4, id,
                                  std::string(static_cast<std::size_t>(1 + i % 7), 'm'));
    }
    engine.update_labels();
    const std::size_t first = layer.checked;
    EXPECT_GT(first, 50u) << "first pass";
    engine.schedule_reload_extent(extent(400, 200, 1400, 1200));
    engine.update_labels();
    const std::size_t panned = layer.checked;
    EXPECT_GT(panned, first + 20) << "after a pan";
    for (std::size_t i = 0; i < ids.size(); i += 6)
      engine.schedule_remove_feature(ids[i]);
    for (int i = 0; i < 40; ++i)
      engine.schedule_add_feature(L::Feature_id(-1, 1000 + i),
                                  G::Point_2D(420.0 + 23.0 * i, 230.0 + 17.0 * (i % 9)), 4, id,
                                  "n" + std::to_string(i));
    engine.update_labels();
    EXPECT_GT(layer.checked, panned + 10) << "after points came and went";
    for (std::size_t i = 1; i < ids.size(); i += 6)
      engine.schedule_set_feature_location(ids[i],
                                           G::Point_2D(60.0 * static_cast<double>(i % 30) + 20.0,
                                                       45.0 * static_cast<double>(i / 30) + 15.0));
    engine.update_labels();
    EXPECT_GT(layer.changed, 10u) << "after points moved";
  }
}

// The pass's searches (the point features' grid, the placed labels' cells,
// grown or looked up by key over a wide view) must place what a plain
// greedy walk over every placed label and every point feature places:
// the same candidates in the same order, each tested against everything.
TEST(Label_engine_pass, a_crowded_pass_places_what_a_plain_walk_places)
{
  struct Case {
    const char* name;
    double side;    // of the view, from (0, 0)
    double cluster; // the points lie in four squares of this side at the corners
  };
  const Case cases[] = {
      {"one crowded square", 1500.0, 1500.0},
      {"cells grown to cover the features", 150000.0, 400.0},
      {"cells by key beyond four times the size", 600000.0, 400.0},
  };
  for (const Case& c : cases) {
    Direct t;
    auto cls = make_class();
    cls->set_deconfliction_type(L::Label_class::deconfliction_alternative_positions);
    const int id = t.add_class(cls);
    t.view(0, 0, c.side, c.side);
    std::mt19937 random(17);
    std::uniform_real_distribution<double> u(0.0, c.cluster);
    std::vector<L::Feature_id> ids;
    for (int i = 0; i < 700; ++i) {
      const double x0 = i % 2 == 0 ? 0.0 : c.side - c.cluster;
      const double y0 = i % 4 < 2 ? 0.0 : c.side - c.cluster;
      ids.push_back(
          t.point(x0 + u(random), y0 + u(random), id, "N" + std::to_string(i * 7 % 1000)));
    }
    t.engine.update_labels();

    auto view = extent(0, 0, c.side, c.side);
    std::vector<L::Label_position> positions = {cls->get_placement_position()};
    std::vector<double> offsets = {0.0};
    for (const auto& a : L::alternative_candidates(positions[0])) {
      positions.push_back(a.first);
      offsets.push_back(a.second);
    }
    std::vector<L::Footprint> placed;
    int shown = 0, compared = 0;
    for (const auto& feature : t.engine.m_feature_families) {
      L::Label_family& family = *feature->m_label_families[0];
      L::Label_2D scratch = family.get_labels()[0];
      int want = -1;
      for (std::size_t k = 0; k < positions.size() && want < 0; ++k) {
        L::Layout_spec spec;
        if (k == 0)
          L::calc_layout_spec(family, positions[k], feature->m_pntss[0], spec);
        else
          L::calc_layout_spec(family, positions[k], offsets[k], feature->m_pntss[0], spec);
        L::Render_position_2D_ rp(&scratch);
        L::Footprint fp;
        if (!L::calc_layout(scratch, family, spec, G::Point_2D(1, 0), 1.0, positions[k], rp) ||
            !L::calc_footprint(family, 1.0, 0.0, G::Point_2D(1, 0), rp, fp) ||
            !view->contains(fp.envelope.get_center()))
          continue;
        bool blocked = false;
        for (const L::Footprint& p : placed)
          blocked = blocked || fp.overlaps(p, 0.0);
        for (const auto& other : t.engine.m_feature_families)
          blocked = blocked || (other != feature && other->overlaps(fp, *view, 0));
        if (!blocked) {
          want = positions[k];
          placed.push_back(fp);
        }
      }
      const L::Label_2D& got = family.get_labels()[0];
      EXPECT_EQ(got.is_visible() ? got.m_label_position : -1, want)
          << c.name << ": " << family.get_text();
      shown += want >= 0;
      ++compared;
    }
    EXPECT_EQ(compared, 700) << c.name;
    // Crowded enough that many labels move or stay hidden.
    EXPECT_GT(shown, 200) << c.name;
    EXPECT_LT(shown, 700) << c.name;
  }
}
