// The abstract interface of every geometry made of many vertices
// (Multi_path, Polyline, Polygon, Multi_point).
#pragma once

#include "geometry/geometry.h"
#include "geometry/point_2d.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Attribute_stream_base;
class Point;

class Multi_vertex_geometry : public Geometry {
public:
  ~Multi_vertex_geometry() override;

  virtual int get_point_count() const = 0;
  virtual void get_point_by_val(int index, Point& out) const = 0;
  virtual void set_point_by_val(int index, const Point& point) = 0;
  virtual Point_2D get_xy(int index) const = 0;
  virtual void set_xy(int index, const Point_2D& p) = 0;
  virtual void set_xy(int index, double x, double y) = 0;
  virtual Point_3D get_xyz(int index) const = 0;
  virtual void set_xyz(int index, const Point_3D& p) = 0;
  // Copies vertices [start, min(start + dst_size, end)) and returns the end
  // used; end −1 means the point count.
  virtual int query_coordinates(Point_2D* dst, int dst_size, int start, int end) const = 0;
  virtual int query_coordinates(Point_3D* dst, int dst_size, int start, int end) const = 0;
  // Every vertex in order.
  std::vector<Point_2D> get_coordinates_2D() const;
  std::vector<Point_3D> get_coordinates_3D() const;
  virtual double get_attribute_as_dbl(Semantics s, int index, int ordinate) const = 0;
  virtual int get_attribute_as_int(Semantics s, int index, int ordinate) const = 0;
  virtual void set_attribute(Semantics s, int index, int ordinate, double value) = 0;
  virtual void set_attribute(Semantics s, int index, int ordinate, int value) = 0;
  virtual std::shared_ptr<const Attribute_stream_base>
  get_attribute_stream_ref(Semantics s) const = 0;
  virtual std::shared_ptr<Attribute_stream_base> get_attribute_stream_ref(Semantics s) = 0;
  // Callers that write vertex values through a stream reference call this.
  virtual void notify_modified() = 0;
  virtual void reserve(int point_count) = 0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
