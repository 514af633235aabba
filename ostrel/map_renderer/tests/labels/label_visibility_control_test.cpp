// Labels by map scale: both limits inclusive, 0 or less for no limit, and
// the switch that hides labels at every scale.
#include "map_renderer/label_visibility_control.h"

#include <gtest/gtest.h>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

class Control : public mr::Label_visibility_control {
public:
  Control(double min_scale, double max_scale)
  {
    set_min_label_scale(min_scale);
    set_max_label_scale(max_scale);
  }
};

// A deriving class whose getters answer otherwise: the rule reads what
// was stored.
class Overriding : public Control {
public:
  Overriding() : Control(50000, 5000) {}
  double min_label_scale() const override { return 1; }
  double max_label_scale() const override { return 1e12; }
};

TEST(Label_visibility_control, scales_at_and_beyond_the_limits)
{
  struct Case {
    double min_scale, max_scale, scale;
    bool visible;
  };
  const Case cases[] = {
      {0, 0, 1, true},
      {0, 0, 1e12, true},
      {-5, -5, 3, true},
      {1e7, 0, 1e7, true},
      {1e7, 0, 10000001, false},
      {50000, 5000, 5000, true},
      {50000, 5000, 50000, true},
      {50000, 5000, 4999, false},
      {50000, 5000, 50001, false},
  };
  for (const Case& c : cases) {
    Control control(c.min_scale, c.max_scale);
    EXPECT_EQ(control.labels_visible_at_scale(c.scale), c.visible)
        << c.min_scale << " " << c.max_scale << " at " << c.scale;
    control.set_labels_visible(false);
    EXPECT_FALSE(control.labels_visible_at_scale(c.scale));
  }
  Overriding overriding;
  EXPECT_TRUE(overriding.labels_visible_at_scale(20000));
}

} // namespace
