// The record a data source fills for each feature it delivers: id, geometry
// parts, symbol width, label text and offset angle. Feature_parts is the
// storage that the engine's own records build on, so that every record
// keeps its parts the same way.
#pragma once

#include "geometry/point_2d.h"
#include "labeling/feature_id.h"

#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

template <int D>
struct Point_of;
template <>
struct Point_of<2> {
  using type = Geometry::Point_2D;
};
template <>
struct Point_of<3> {
  using type = Geometry::Point_3D;
};

template <int D>
class Feature_data {
public:
  static_assert(D == dimension_2D || D == dimension_3D, "feature records are 2D or 3D");
  using Point = typename Point_of<D>::type;

  virtual ~Feature_data() = default;

  virtual void set_id(const Feature_id& id) = 0;
  virtual const Feature_id& get_id() const = 0;
  // Appends a copy of the points as a new part.
  virtual bool add_geometry(const std::vector<Point>& points) = 0;
  // Appends a part of this one point.
  virtual bool add_point(const Point& p) = 0;
  // Appends a part of n zero points and returns its first point for the
  // caller to fill; null when n is 0 (the empty part is still appended).
  virtual Point* get_new_begin(unsigned n) = 0;
  virtual void set_width_pixel(double width) = 0;
  virtual double get_width_pixel() const = 0;
  virtual void set_text(const std::string& text) = 0;
  virtual const std::string& get_text() const = 0;
  virtual std::string& get_text() = 0;
  virtual void set_offset_angle(double angle) = 0;
  virtual double get_offset_angle() const = 0;
  // Removes the parts and frees their points; id, width, text and angle stay.
  virtual void clear() = 0;
};

// The common body of a feature record. The 2D record refuses an empty part
// in add_geometry, the 3D record keeps it.
template <int D>
class Feature_parts : public Feature_data<D> {
public:
  using Point = typename Feature_data<D>::Point;
  using Part = std::vector<Point>;

  void set_id(const Feature_id& id) override { id_ = id; }
  const Feature_id& get_id() const override { return id_; }
  bool add_geometry(const std::vector<Point>& points) override
  {
    if (D == dimension_2D && points.empty())
      return false;
    parts_.push_back(points);
    return true;
  }
  bool add_point(const Point& p) override
  {
    parts_.emplace_back(1, p);
    return true;
  }
  Point* get_new_begin(unsigned n) override
  {
    parts_.emplace_back(n, Point());
    return n == 0 ? nullptr : parts_.back().data();
  }
  void set_width_pixel(double width) override { width_pixel_ = width; }
  double get_width_pixel() const override { return width_pixel_; }
  void set_text(const std::string& text) override { text_ = text; }
  const std::string& get_text() const override { return text_; }
  std::string& get_text() override { return text_; }
  void set_offset_angle(double angle) override { offset_angle_ = angle; }
  double get_offset_angle() const override { return offset_angle_; }
  void clear() override { std::vector<Part>().swap(parts_); }

  const std::vector<Part>& parts() const { return parts_; }

protected:
  std::vector<Part> parts_;

private:
  Feature_id id_;
  double width_pixel_ = 0.0;
  std::string text_;
  double offset_angle_ = 0.0;
};

} // namespace Labeling
} // namespace Wexo_ostrel
