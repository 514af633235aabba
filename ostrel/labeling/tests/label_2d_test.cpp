// Label families, labels and render positions: text changes, label counts
// following the feature's parts, the dirty flags of exactly what changed,
// and labels keeping their own render positions when their vector moves.
#include "label_2d.h"

#include "family_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace label_fakes;
using G::Point_2D;

namespace {

// Reports row ends out of order and past the graphemes.
class Bad_rows_symbol : public Metric_symbol {
public:
  Grapheme_metrics calc_grapheme_metrics(const std::string& text) const override
  {
    Grapheme_metrics m = Metric_symbol::calc_grapheme_metrics(text);
    // For the two graphemes of "ab", 3 and 900 lie past the end and 1 is smaller than the entry
    // before it, so one list covers both kinds of bad value.
    m.row_ends = {3, 1, 900};
    return m;
  }
};

// Three parts of one point each give the family three labels. Members are initialised in
// declaration order, so family has to stay below feature and cls, which its initializer uses. Each
// test gets a fresh fixture and may resize the family freely.
struct Label_family_of_three_parts : ::testing::Test {
  std::unique_ptr<L::Feature_family> feature = feature_family({{{0, 0}}, {{1, 1}}, {{2, 2}}});
  std::unique_ptr<L::Label_class_> cls = label_class(L::Wexo_server_point_placement_above_right);
  std::shared_ptr<L::Label_family> family = feature->get_or_create_label_family(*cls);
};

} // namespace

TEST_F(Label_family_of_three_parts, text_changes_flag_every_label)
{
  family->set_text("Main");
  const L::Grapheme_metrics* cached = &family->get_grapheme_metrics();
  EXPECT_EQ(cached->graphemes.size(), 4u);
  // Flags left by the first set_text are cleared here, so a flag found after the second call can
  // only come from that call.
  for (L::Label_2D& label : family->get_labels())
    label.set_graphic_clean();
  family->set_text("Main");
  EXPECT_EQ(&family->get_grapheme_metrics(), cached) << "same text: the metrics stay cached";
  for (const L::Label_2D& label : family->get_labels())
    EXPECT_FALSE(label.is_graphic_dirty(L::Label_2D::gdf_any));
  // "Mill" is as long as "Main", so the change shows only when the characters themselves are
  // compared.
  family->set_text("Mill");
  for (const L::Label_2D& label : family->get_labels()) {
    EXPECT_TRUE(label.is_graphic_dirty(L::Label_2D::gdf_text));
    EXPECT_EQ(label.get_text(), "Mill");
  }
}

TEST_F(Label_family_of_three_parts, resizing_calls_back_from_the_end)
{
  ASSERT_EQ(family->get_labels().size(), 3u);
  family->get_labels()[1].m_graphic_id = 20;
  family->get_labels()[2].m_graphic_id = 30;
  // New labels start with this flag true, as checked further down. A false that survives the
  // resize therefore proves that label 0 was kept and not built anew.
  family->get_labels()[0].m_needs_review = false;
  std::vector<int> removed;
  // Shrinking from 3 to 1 drops label 2 and then label 1, handing each graphic id to the callback:
  // 30 first, then 20.
  family->resize_labels(1, [&](int id) { removed.push_back(id); });
  EXPECT_EQ(removed, (std::vector<int>{30, 20}));
  EXPECT_FALSE(family->get_labels()[0].m_needs_review) << "kept labels keep their state";
  // Growing removes nothing, so an empty callback is accepted here.
  family->resize_labels(3, nullptr);
  ASSERT_EQ(family->get_labels().size(), 3u);
  EXPECT_TRUE(family->get_labels()[2].m_needs_review);
  EXPECT_EQ(family->get_labels()[2].m_graphic_id, -1);
  // Shrinking does call the callback, and calling an empty std::function throws, even though the
  // last label has no graphic id (-1). The lines below still index label 1, so the throw must
  // leave at least two labels in place.
  EXPECT_THROW(family->resize_labels(0, nullptr), std::bad_function_call);

  EXPECT_TRUE(family->any_labels_invisible());
  EXPECT_FALSE(family->any_labels_visible());
  // New labels start invisible, and a single visible one is enough for any_labels_visible.
  family->get_labels()[1].set_visibility(true);
  EXPECT_TRUE(family->any_labels_visible());
}

TEST_F(Label_family_of_three_parts, labels_keep_their_own_render_positions_when_moved)
{
  // Outgrowing the vector's capacity moves the existing labels to new addresses. Each render
  // position holds a pointer back to its label, which would be left pointing at the old storage if
  // it were merely copied along.
  family->resize_labels(200, nullptr);
  const auto& labels = family->get_labels();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    ASSERT_EQ(labels[i].m_render_position.m_label, &labels[i]) << i;
    // Label i belongs to part i of the feature. From index 3 on there is no such part, and the
    // geometry is null.
    ASSERT_EQ(labels[i].get_geometry(), i < 3 ? &feature->m_pntss[i] : nullptr) << i;
  }
  // A copy outside the vector has no part.
  const L::Label_2D outside = labels[1];
  EXPECT_EQ(outside.m_render_position.m_label, &outside);
  EXPECT_EQ(outside.get_geometry(), nullptr);
}

TEST_F(Label_family_of_three_parts, row_ends_are_kept_in_order_and_within_the_text)
{
  auto symbol = std::make_shared<Bad_rows_symbol>();
  auto bad = label_class(L::Wexo_server_point_placement_above_right, symbol);
  auto f = feature->get_or_create_label_family(*bad);
  f->set_text("ab");
  // Each end is capped at the 2 graphemes and raised to at least the end before it: 3 becomes 2, 1
  // becomes 2, and 900 becomes 2.
  EXPECT_EQ(f->get_grapheme_metrics().row_ends, (std::vector<std::uint16_t>{2, 2, 2}));
}

TEST_F(Label_family_of_three_parts, render_position_changes_raise_their_flags)
{
  using F = L::Label_2D;
  L::Label_2D& label = family->get_labels()[0];
  L::Render_position_2D_ p(&label);
  p.m_feature_anchor = Point_2D(10, 5);
  p.m_offset = Point_2D(1, 2);
  p.m_label_orientation = Point_2D(1, 0);
  p.m_opacity = 0.5;

  label.set_render_position(p, 360.0);
  // The first position raises all of these flags, though p sets neither scales nor graphemes. The
  // text flag stays down, as no text was set.
  EXPECT_EQ(label.m_graphic_dirty,
            unsigned(F::gdf_angle | F::gdf_position | F::gdf_offset | F::gdf_minscale |
                     F::gdf_maxscale | F::gdf_opacity | F::gdf_graphemes));
  EXPECT_EQ(label.m_render_position.m_label, &label);

  // The flags are compared for equality, so a step fails on a superfluous flag as well as on a
  // missing one.
  struct Step {
    const char* name;
    std::function<void(L::Render_position_2D_&)> change;
    unsigned flags;
  };
  // The steps build on each other, because p is never reset. The anchor's x goes from 10 to 370,
  // exactly one world width of 360, which counts as the same place; 180 is then 170 away from the
  // stored 10, a real move. Reordering the steps changes the expected flags.
  const Step steps[] = {
      {"the same again", [](L::Render_position_2D_&) {}, 0},
      {"a whole world east", [](L::Render_position_2D_& q) { q.m_feature_anchor.x = 370; }, 0},
      {"a real move", [](L::Render_position_2D_& q) { q.m_feature_anchor.x = 180; },
       F::gdf_position},
      {"equal opacity", [](L::Render_position_2D_& q) { q.m_opacity = 0.5; }, 0},
      {"minimum scale", [](L::Render_position_2D_& q) { q.m_minscale = 5000; }, F::gdf_minscale},
      {"maximum scale", [](L::Render_position_2D_& q) { q.m_maxscale = 50; }, F::gdf_maxscale},
      {"opacity", [](L::Render_position_2D_& q) { q.m_opacity = 0.25; }, F::gdf_opacity},
      {"offset", [](L::Render_position_2D_& q) { q.m_offset.y = 3; }, F::gdf_offset},
      {"orientation", [](L::Render_position_2D_& q) { q.m_label_orientation = Point_2D(0, 1); },
       F::gdf_angle},
      {"graphemes",
       [](L::Render_position_2D_& q) {
         q.m_grapheme_positions.push_back({{1, 1}, {1, 0}});
       },
       F::gdf_graphemes},
      {"alignment only", [](L::Render_position_2D_& q) { q.m_align_to_map = true; }, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    label.set_graphic_clean();
    step.change(p);
    label.set_render_position(p, 360.0);
    EXPECT_EQ(label.m_graphic_dirty, step.flags);
  }
  // The moved anchor is stored as given; the world copy was not.
  EXPECT_EQ(label.m_render_position.m_feature_anchor, Point_2D(180, 5));
  // The alignment is stored although its step raised no flag.
  EXPECT_TRUE(label.m_render_position.m_align_to_map);
  EXPECT_EQ(label.m_render_position.m_grapheme_positions.size(), 1u);

  // Without wrap-around a whole world is a move.
  label.set_graphic_clean();
  // 540 is the stored 180 plus 360, a shift that would raise no flag with a world width of 360.
  p.m_feature_anchor.x = 540;
  label.set_render_position(p, 0.0);
  EXPECT_EQ(label.m_graphic_dirty, unsigned(F::gdf_position));
}

TEST_F(Label_family_of_three_parts, render_position_reading)
{
  L::Render_position_2D_ a(&family->get_labels()[0]);
  EXPECT_FALSE(a.uses_exact_positioning());
  EXPECT_EQ(a.get_opacity(), 1.0);
  EXPECT_EQ(a.get_minscale(), -1.0);
  struct Case {
    Point_2D orientation;
    double degrees;
  };
  // The angle is the negated atan2(y, x) in degrees: (1, 1) gives 45 and so -45, (0, -1) gives -90
  // and so 90.
  for (const Case& c : {Case{{1, 1}, -45.0}, Case{{0, -1}, 90.0}, Case{{-1, 0}, -180.0}}) {
    a.m_label_orientation = c.orientation;
    EXPECT_DOUBLE_EQ(a.get_angle_deg(), c.degrees) << c.orientation;
  }
  // Upright and nearly upright orientations give atan2's own value to the
  // bit: the zero's sign too, which a turned label's symbol keeps.
  L::Render_position_2D_ u(&family->get_labels()[0]);
  const double inf = std::numeric_limits<double>::infinity();
  for (const Point_2D o : {Point_2D(1, 0), Point_2D(1, -0.0), Point_2D(1e-300, 0), Point_2D(inf, 0),
                           Point_2D(0, 0), Point_2D(-0.0, 0), Point_2D(-1, 0), Point_2D(-1, -0.0),
                           Point_2D(1, 1e-300), Point_2D(1, -1e-300)}) {
    u.m_label_orientation = o;
    const double expected = -std::atan2(o.y, o.x) * 57.29577951308232;
    const double got = u.get_angle_deg();
    // EXPECT_EQ on the doubles would take 0.0 and -0.0 for equal, so the bytes are compared.
    // Orientation (1, 0) must give -0.0 and (1, -0.0) must give 0.0, while (-0.0, 0) gives -180,
    // since atan2 also heeds the sign of a zero x.
    EXPECT_EQ(0, std::memcmp(&got, &expected, sizeof got)) << o << " " << got << " " << expected;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN has many bit patterns, so these cases ask for isnan instead of equal bytes.
  for (const Point_2D o : {Point_2D(nan, 0), Point_2D(1, nan)}) {
    u.m_label_orientation = o;
    EXPECT_TRUE(std::isnan(u.get_angle_deg())) << o;
  }
  a.m_feature_anchor = Point_2D(2, 3);
  // The finish is the anchor plus the orientation. The case loop left (-1, 0) in a, so (2, 3)
  // becomes (1, 3).
  EXPECT_EQ(a.get_feature_anchor_finish(), Point_2D(1, 3));

  L::Render_position_2D_ b = a;
  b.m_opacity = 0.1;
  b.m_minscale = 7;
  b.m_maxscale = 3;
  b.m_grapheme_positions.push_back({{0, 0}, {1, 0}});
  // Equality ignores opacity, both scales and the grapheme positions.
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(b.uses_exact_positioning());
  // Alignment does count for equality, unlike for the dirty flags.
  b.m_align_to_map = true;
  EXPECT_FALSE(a == b);
  b = a;
  // Offsets are compared exactly, with no tolerance: even 1e-300 makes a difference.
  b.m_offset.x = 1e-300;
  EXPECT_FALSE(a == b);
}
