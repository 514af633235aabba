// The labels one label class gives one feature (Label_family), each label
// with its state and placed position (Label_2D), and the render position
// the label layer reads (Render_position_2D_). A family holds its labels by
// value, one per part of the feature's geometry; each label's render
// position refers back to that label, also after the vector reallocated.
// Changes of text and position raise the dirty flags of exactly what
// changed, so an unchanged label costs the label layer nothing.
#pragma once

#include <cstdint>

#include "common/geometry.h"
#include "common/points.h"
#include "labeling/grapheme_metrics.h"
#include "labeling/render_position.h"

#include <boost/container/small_vector.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Feature_family;
class Label_class_;
class Label_2D;
class Label_family;

class Render_position_2D_ : public Render_position<2> {
public:
  explicit Render_position_2D_(Label_2D* label = nullptr) : m_label(label) {}

  Geometry::Point_2D get_feature_anchor() const override { return m_feature_anchor; }
  bool get_align_to_map() const override { return m_align_to_map; }
  void set_align_to_map(bool align) override { m_align_to_map = align; }
  Geometry::Point_2D get_label_orientation() const override { return m_label_orientation; }
  double get_angle_deg() const override;
  Geometry::Point_2D get_feature_anchor_finish() const override
  {
    return m_feature_anchor + m_label_orientation;
  }
  Geometry::Point_2D get_offset() const override { return m_offset; }
  void set_opacity(double opacity) override { m_opacity = opacity; }
  double get_opacity() const override { return m_opacity; }
  // Anchor, offset, orientation and alignment; opacity, scales and
  // grapheme positions are not compared.
  bool operator==(const Render_position<2>& other) const override;
  bool uses_exact_positioning() const override { return !m_grapheme_positions.empty(); }
  void set_minscale(double scale) override { m_minscale = scale; }
  double get_minscale() const override { return m_minscale; }
  void set_maxscale(double scale) override { m_maxscale = scale; }
  double get_maxscale() const override { return m_maxscale; }
  const std::vector<Grapheme_position<2>>& get_grapheme_positions() const override
  {
    return m_grapheme_positions;
  }
  const Grapheme_metrics& get_grapheme_metrics() const override;

  Label_2D* m_label;
  Geometry::Point_2D m_feature_anchor;
  Geometry::Point_2D m_offset;
  Geometry::Point_2D m_label_orientation;
  bool m_align_to_map = false;
  double m_minscale = -1.0;
  double m_maxscale = -1.0;
  double m_opacity = 1.0;
  std::vector<Grapheme_position<2>> m_grapheme_positions;
};

class Label_2D {
public:
  enum Graphic_dirty_flag : unsigned {
    gdf_position = 1,
    gdf_text = 2,
    gdf_offset = 4,
    gdf_angle = 8,
    gdf_graphemes = 16,
    gdf_opacity = 32,
    gdf_minscale = 64,
    gdf_maxscale = 128,
    gdf_any = 0xFFFF
  };

  explicit Label_2D(Label_family& family);
  // Copies and moves point the render position at the new label.
  Label_2D(const Label_2D& other);
  Label_2D& operator=(const Label_2D& other);

  void set_visibility(bool visible) { m_visible = visible; }
  bool is_visible() const { return m_visible; }
  bool is_invisible() const { return !m_visible; }
  void set_graphic_dirty(unsigned flag) { m_graphic_dirty |= flag; }
  bool is_graphic_dirty(unsigned mask) const { return (m_graphic_dirty & mask) != 0; }
  void set_graphic_clean() { m_graphic_dirty = 0; }
  // The feature part of this label; null when the label is not in its
  // family's vector or the feature has no such part.
  const Points* get_geometry() const;
  const std::string& get_text() const;
  const Grapheme_metrics& get_grapheme_metrics() const;
  // Takes over what changed and raises its flags; an anchor moved by whole
  // worlds (W) counts as unchanged. The position must be a
  // Render_position_2D_.
  void set_render_position(const Render_position<2>& position, double W);

  Label_family* m_label_family;
  int m_graphic_id = -1;
  bool m_visible = false;
  bool m_needs_review = true;
  bool m_pending = false;
  bool m_has_render_position = false;
  unsigned m_graphic_dirty = 0;
  int m_label_position = -1;
  Render_position_2D_ m_render_position;
  Footprint m_footprint;
  // The placed-label index's record of this label: the pass that added it
  // and its order there, so the index needs no table of its own.
  std::uint64_t m_index_pass = 0;
  std::uint64_t m_index_order = 0;
};

class Label_family {
public:
  // One label per part: most features have one, kept in place.
  using Labels = boost::container::small_vector<Label_2D, 1>;

  Label_family(Label_class_& label_class, Feature_family& feature_family);
  Label_family(const Label_family&) = delete;
  Label_family& operator=(const Label_family&) = delete;

  Labels& get_labels() { return m_labels; }
  const Labels& get_labels() const { return m_labels; }
  Feature_family& get_feature_family() const { return m_feature_family; }
  Label_class_& get_label_class() const { return m_label_class; }
  // A different text empties the metrics cache and raises gdf_text on
  // every label.
  void set_text(const std::string& text);
  const std::string& get_text() const { return m_text; }
  // Measured once per text by the class's symbol. Row ends are kept within
  // the graphemes and in order, whatever the symbol reports.
  const Grapheme_metrics& get_grapheme_metrics() const;
  double width(double resolution) const { return resolution * m_width; }
  double height(double resolution) const { return resolution * m_height; }
  Geometry::Point_2D size(double resolution) const
  {
    return Geometry::Point_2D(resolution * m_width, resolution * m_height);
  }
  void set_offset_angle(double angle) { m_offset_angle = angle; }
  // Asked of every family at the start of every pass, most of them with
  // one label: a plain loop, inline.
  bool any_labels_need_review() const
  {
    for (const Label_2D& label : m_labels)
      if (label.m_needs_review)
        return true;
    return false;
  }
  bool any_labels_visible() const;
  bool any_labels_invisible() const;
  // Removes labels from the end (on_remove gets each one's graphic id,
  // last first) or appends new ones.
  void resize_labels(int n, const std::function<void(int)>& on_remove);

  // What the pass reads of every family to lay its labels out shares the
  // first line with the labels' list, and the first label follows it.
  Label_class_& m_label_class;
  Feature_family& m_feature_family;
  double m_width = 0.0;
  double m_height = 0.0;
  Geometry::Point_2D m_origin;
  Labels m_labels;
  std::string m_text;
  mutable std::shared_ptr<Grapheme_metrics> m_grapheme_metrics;
  double m_offset_angle = 0.0;
};

} // namespace Labeling
} // namespace Wexo_ostrel
