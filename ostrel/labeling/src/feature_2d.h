// A feature as the 2D engine keeps it while it is loaded: the record a data
// source fills (Feature_data_2D_) and the feature family that owns the
// geometry in map coordinates, prepares it for placement (moved into the
// central world, rings closed and holes set aside, touching line parts
// joined, lines simplified for the label scale) and owns one label family
// per label class that labels the feature.
#pragma once

#include "common/geometry.h"
#include "common/points.h"
#include "family_pool.h"
#include "labeling/feature_data.h"
#include "labeling/feature_id.h"
#include "labeling/label_position.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Extent;
class Label_class;
class Label_class_;
class Label_family;

class Feature_data_2D_ : public Feature_data<2> {
public:
  void set_id(const Feature_id& id) override { m_id = id; }
  const Feature_id& get_id() const override { return m_id; }
  // An empty list adds no part.
  bool add_geometry(const std::vector<Geometry::Point_2D>& points) override;
  bool add_point(const Geometry::Point_2D& p) override;
  Geometry::Point_2D* get_new_begin(unsigned n) override;
  void set_width_pixel(double width) override { m_width_pixel = width; }
  double get_width_pixel() const override { return m_width_pixel; }
  void set_text(const std::string& text) override { m_text = text; }
  const std::string& get_text() const override { return m_text; }
  std::string& get_text() override { return m_text; }
  void set_offset_angle(double angle) override { m_offset_angle = angle; }
  double get_offset_angle() const override { return m_offset_angle; }
  // The list keeps its storage: the engine fills one record feature after
  // feature, and its parts move on into the families.
  void clear() override { m_pntss.clear(); }
  // Exchanges the parts; the other record must be a Feature_data_2D_
  // (std::bad_cast otherwise, nothing changed).
  virtual void swap_geometry(Feature_data<2>& other);

  Feature_id m_id;
  std::vector<Points> m_pntss;
  double m_width_pixel = 0.0;
  std::string m_text;
  double m_offset_angle = 0.0;
};

class Feature_family {
public:
  enum Feature_type : int { type_none = 0, type_point = 1, type_line = 2, type_polygon = 3 };
  using Label_family_entry = std::shared_ptr<Label_family>;
  // Nearly every feature has one class labelling it: its entry is kept in
  // place.
  using Label_family_entries = boost::container::small_vector<Label_family_entry, 1>;
  // Nearly every feature is a point or a single line or ring: its part is
  // kept in place, so that loading it allocates only its points.
  using Parts = boost::container::small_vector<Points, 1>;

  // Written out, so that the engine's value-initialising make does not
  // first zero the family's bytes (a defaulted constructor would let it):
  // every member sets its own value.
  Feature_family() {}
  Feature_family(const Feature_family&) = delete;
  Feature_family& operator=(const Feature_family&) = delete;

  int num_geometries() const { return static_cast<int>(m_pntss.size()); }
  // Map units.
  double width(double resolution) const { return resolution * m_width_pixel; }
  double height(double resolution) const { return width(resolution); }
  Geometry::Point_2D size(double resolution) const
  {
    return Geometry::Point_2D(width(resolution), height(resolution));
  }
  double buffered_radius(double resolution) const { return resolution + width(resolution) * 0.5; }
  // The point symbol's circle, 1.5 times the symbol width across.
  double symbol_radius(double resolution) const { return width(resolution) * 1.5 * 0.5; }
  // How far from its points the feature can meet a label: the pre-tests
  // (the envelope, the engine's search by x) must reach at least as far as
  // the circle they guard, which outgrows the buffered radius once the
  // symbol is wider than 4 pixels.
  double obstacle_reach(double resolution) const
  {
    return std::max(buffered_radius(resolution), symbol_radius(resolution));
  }
  // Takes the record's parts (the record gets the old ones, and keeps its
  // list's storage when there were none); the simplified copy, the
  // normalisation and the holes of the old geometry are dropped.
  void swap_geometry(Feature_data_2D_& data);
  void setup_feature_type(const Label_class_& cls);
  // The same for a class placing at the given position.
  void setup_feature_type(Label_position position)
  {
    if (m_feature_type == type_none)
      m_feature_type = get_feature_type(position);
  }
  // The first point of a part; (0, 0) for a part that does not exist or
  // has no point.
  Geometry::Point_2D get_point(int geometry_id) const;
  // Moves a point feature; ignored for a part that does not exist or has
  // no point.
  void set_point(int geometry_id, const Geometry::Point_2D& p);
  // Moves the feature by whole worlds so that its right edge plus the
  // buffered radius lies in the central world; does nothing while the
  // resolution is unchanged.
  void normalize_geometry(double resolution, double W);
  bool does_wrap_around(double W) const;
  // Only point features can be outside: true when no part's first point is
  // in the extent.
  bool is_outside_extent(const Extent& extent) const;
  // The same with the extent's wrap-around width given, for a caller that
  // tests many features against one extent.
  bool is_outside_extent(const Extent& extent, double W) const;
  // Against the circle of 1.5 times the symbol width round each part's
  // first point (or one part's), after the envelope inflated by the
  // obstacle reach.
  bool overlaps(const Footprint& footprint, const Extent& extent) const;
  bool overlaps(const Footprint& footprint, const Extent& extent, int geometry_id) const;

  // Geometry preparation (feature_2d_preparation.cpp).
  void close_geometries();
  void detect_and_move_holes();
  void connect_geometries(const Label_class_& cls);
  // Points and rings are kept as they are: the call costs them a test.
  void simplify_coords(double scale_per_resolution)
  {
    if (m_feature_type != type_point && m_feature_type != type_polygon)
      simplify_line_coords(scale_per_resolution);
  }
  void simplify_line_coords(double scale_per_resolution);

  const Label_family_entry* find_label_family(const Label_class& cls) const;
  Label_family_entry* find_label_family(const Label_class& cls);
  bool has_label_family(const Label_class& cls) const { return find_label_family(cls) != nullptr; }
  std::shared_ptr<Label_family> get_label_family(const Label_class_& cls) const;
  // Appends an empty entry when the class has none, for the caller to fill.
  Label_family_entry& get_label_family(const Label_class_& cls);
  // A new family comes from the pool when one is given. The entry is held
  // in the feature's list until a family is added or removed.
  const std::shared_ptr<Label_family>&
  get_or_create_label_family(Label_class_& cls, const Family_pool& pool = nullptr);
  // Calls on_family with the class's label family, then on_label with each
  // of its labels' graphic ids, and drops the family. False when the class
  // has no family here.
  bool remove_labels(const Label_class_& cls, const std::function<void(Label_family&)>& on_family,
                     const std::function<void(int)>& on_label);

  // What every pass reads of every feature comes first, the parts' list
  // last among it (its first part in place): a view of many features has
  // them far beyond the processor's caches, and each walk over them then
  // reads three lines a feature instead of five.
  int m_feature_type = type_none;
  // Families of classes bound to no data source.
  std::uint32_t m_num_unbound_label_families = 0;
  double m_width_pixel = 0.0;
  double m_normalized_resolution = 0.0;
  Geometry::Envelope_2D m_envelope;
  Label_family_entries m_label_families;
  Parts m_pntss;
  Feature_id m_id;
  std::vector<Points> m_original_pntss;
  std::vector<std::vector<Geometry::Point_2D>> m_holes;
};

// At most two parts start or end at p.
bool connection_allowed_at_point(const Geometry::Point_2D& p, const std::vector<Points>& parts);
bool connection_allowed_at_point(const Geometry::Point_2D& p, const Points* first,
                                 const Points* last);

} // namespace Labeling
} // namespace Wexo_ostrel
