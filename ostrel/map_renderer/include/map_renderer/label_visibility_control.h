// Whether labels show and within which map scales. Scales are scale
// denominators: labels hide below the maximum label scale (zoomed in past
// it) and above the minimum label scale (zoomed out past it); 0 sets no
// bound.
#pragma once

namespace Wexo_ostrel {
namespace Map_renderer {

class Label_visibility_control {
public:
  virtual ~Label_visibility_control() = default;

  virtual bool labels_visible() const { return labels_visible_; }
  virtual void set_labels_visible(bool visible) { labels_visible_ = visible; }
  virtual double min_label_scale() const { return min_label_scale_; }
  virtual void set_min_label_scale(double scale) { min_label_scale_ = scale; }
  virtual double max_label_scale() const { return max_label_scale_; }
  virtual void set_max_label_scale(double scale) { max_label_scale_ = scale; }
  // Both limits are inclusive. Reads the stored values, whatever the
  // getters of a deriving class answer.
  virtual bool labels_visible_at_scale(double scale) const
  {
    if (!labels_visible_)
      return false;
    if (max_label_scale_ > 0 && scale < max_label_scale_)
      return false;
    return !(min_label_scale_ > 0 && scale > min_label_scale_);
  }

protected:
  Label_visibility_control() = default;
  Label_visibility_control(const Label_visibility_control&) = default;
  Label_visibility_control& operator=(const Label_visibility_control&) = default;

private:
  bool labels_visible_ = true;
  double min_label_scale_ = 0.0;
  double max_label_scale_ = 0.0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
