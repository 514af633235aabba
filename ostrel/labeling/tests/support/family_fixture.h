// Building blocks of the feature and label family tests: an extent with a
// settable resolution, wrap-around width and envelope, label classes over
// the fixed-metric symbol, and feature families made from point lists.
#pragma once

#include "feature_2d.h"
#include "label_2d.h"
#include "labeling/extent.h"
#include "labeling/label_class_impl.h"
#include "metric_symbol.h"

#include <memory>
#include <vector>

namespace label_fakes {

namespace L = Wexo_ostrel::Labeling;
namespace G = Wexo_ostrel::Geometry;

// Geometry and resolution come from the constructor, while the questions about change and
// visibility have fixed answers. Use it where a test needs containment, units per pixel or
// wrapping; it cannot show how code reacts to a pan or zoom.
class Test_extent : public L::Extent {
public:
  Test_extent(G::Envelope_2D envelope, double units_per_pixel = 1.0, double wrap = 0.0,
              double scale = 1000.0)
      : envelope_(envelope), upp_(units_per_pixel), wrap_(wrap), scale_(scale)
  {
  }
  // False even for the same object, so code that compares extents takes each one as new.
  bool equals(const L::Extent&) const override { return false; }
  bool contains(const G::Point_2D& p) const override { return envelope_.contains(p); }
  bool contains(const G::Point_3D& p) const override { return envelope_.contains(p.x, p.y); }
  bool contains(const G::Envelope_2D& e) const override { return envelope_.contains(e); }
  // Unlike the 3D point test, which checks x and y, this one gives no answer from the envelope.
  bool contains(const G::Envelope_3D&) const override { return false; }
  bool is_zero() const override { return false; }
  bool is_visible(const L::Label_class&) const override { return true; }
  bool is_change_simple_pan(const L::Extent&) const override { return false; }
  bool is_change_significant_scale(const L::Extent&) const override { return false; }
  double get_units_per_pixel() const override { return upp_; }
  double get_scale() const override { return scale_; }
  double get_wrap_around_width() const override { return wrap_; }
  double get_orientation_deg() const override { return 0.0; }

private:
  G::Envelope_2D envelope_;
  double upp_, wrap_, scale_;
};

// As the default argument of label_class it runs on each call, so classes made without a symbol do
// not share one.
inline std::shared_ptr<Metric_symbol> metric_symbol()
{
  return std::make_shared<Metric_symbol>();
}

// The caller owns the class. A test that wants to look at the symbol later, or share it between
// classes, passes its own.
inline std::unique_ptr<L::Label_class_>
label_class(L::Label_position position, std::shared_ptr<Metric_symbol> symbol = metric_symbol(),
            int data_source_id = 0)
{
  auto cls = std::make_unique<L::Label_class_>(symbol, "[NAME]");
  cls->set_placement_position(position);
  cls->set_data_source_id(data_source_id);
  return cls;
}

using Part = std::vector<G::Point_2D>;

// A family holding these parts, with the symbol width in pixels.
inline std::unique_ptr<L::Feature_family> feature_family(const std::vector<Part>& parts,
                                                         double width_pixel = 0.0)
{
  auto family = std::make_unique<L::Feature_family>();
  L::Feature_data_2D_ data;
  for (const Part& part : parts)
    data.m_pntss.emplace_back(part);
  // Exchanges the geometry with the local data, which is discarded on return. The width is not
  // part of that geometry and is set on the family directly.
  family->swap_geometry(data);
  family->m_width_pixel = width_pixel;
  return family;
}

// The class's label family on the feature, with its text measured.
inline std::shared_ptr<L::Label_family> label_family(L::Feature_family& feature,
                                                     L::Label_class_& cls, const std::string& text)
{
  auto family = feature.get_or_create_label_family(cls);
  family->set_text(text);
  // The size and origin are filled in by hand here, so tests can use the family without running
  // the engine. A box from 0,-2 to 40,10 gives width 40, height 12 and origin 0,2: the text's zero
  // point measured from the box's lower left corner.
  const G::Envelope_2D box = cls.measure_text(text);
  family->m_width = box.xmax - box.xmin;
  family->m_height = box.ymax - box.ymin;
  family->m_origin = G::Point_2D(-box.xmin, -box.ymin);
  return family;
}

} // namespace label_fakes
