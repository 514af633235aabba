// A rule engine for message tests, small enough to check by eye: one
// control point is drawn as that point, two or more as the polyline through
// them, and a closed ring (four or more points, the last equal to the first)
// as the polygon they bound. Lines are stamped with conversion kind 1 and
// areas with 2 (a "Shape" of "arc" makes lines kind 3); points carry none.
// Control points read back from a geometry are its vertices (a ring closed
// again), with the same stamp. A symbol id starting with "NONE" has no
// geometry. Its dictionaries hold only a version (a file without one is
// logged as corrupt when it opens), and the engine is registered
// again by each test, since other tests register their own under the same
// names.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cim_rule_engine/symbol_dictionary.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/vertex_description.h"

namespace map_renderer_test {

class Message_rule_engine final : public Wexo_ostrel::Cim_rule_engine::Rule_engine {
public:
  using Attributes = Wexo_ostrel::Cim_rule_engine::Symbol_attributes;
  using Sr = std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference>;
  using Geometry = Wexo_ostrel::Geometry::Geometry;
  static constexpr auto conversion_semantics =
      Wexo_ostrel::Geometry::Vertex_description::enum_texture_3d;

  static void register_as(const std::string& name)
  {
    Wexo_ostrel::Cim_rule_engine::Symbol_dictionary::register_rule_engine(
        name, [] { return std::make_shared<Message_rule_engine>(); });
  }
  // The dictionary file the engine opens, in the folder.
  static void write_dictionary(const std::string& folder, const std::string& name)
  {
    const std::string path = folder + "/" + name + ".dat";
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK)
      sqlite3_exec(
          db,
          "CREATE TABLE DatabaseVersion (Version TEXT); INSERT INTO DatabaseVersion VALUES ('1')",
          nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }

  std::vector<std::string> get_symbol_names(const Attributes&) override { return {}; }
  std::vector<std::string> symbol_attributes_to_label_ids(const Attributes&) override { return {}; }
  Geometry::Geometry_type get_geometry_type(const Attributes&) override
  {
    return Geometry::enum_point;
  }
  void set_data_provider(
      const std::shared_ptr<Wexo_ostrel::Cim_rule_engine::Dictionary_data_provider>&) override
  {
  }

  std::shared_ptr<Geometry>
  get_derived_geometry_from_control_points(const Attributes& attributes,
                                           const std::shared_ptr<Geometry>& control_points,
                                           const Sr&) override
  {
    return derived(attributes, control_points);
  }
  // The same rule, reading the symbol id and shape where they are held.
  std::shared_ptr<Geometry>
  derive_geometry(const Wexo_ostrel::Cim_rule_engine::Symbol_attribute_view& attributes,
                  const std::shared_ptr<Geometry>& control_points, const Sr&) override
  {
    return derived(attributes, control_points);
  }

  std::shared_ptr<Wexo_ostrel::Geometry::Multi_point>
  get_control_points_from_geometry(const Attributes& attributes,
                                   const std::shared_ptr<Geometry>& shared_geometry,
                                   const Sr&) override
  {
    namespace geo = Wexo_ostrel::Geometry;
    if (!shared_geometry)
      return nullptr;
    const Geometry& geometry = *shared_geometry;
    auto points = std::make_shared<geo::Multi_point>();
    if (const auto* point = dynamic_cast<const geo::Point*>(&geometry)) {
      points->add(point->get_xy());
      return points;
    }
    const auto* path = dynamic_cast<const geo::Multi_path*>(&geometry);
    if (!path)
      return nullptr;
    for (int i = 0; i < path->get_point_count(); ++i)
      points->add(path->get_xy(i));
    const bool area = geometry.get_dimension() == 2;
    if (area)
      points->add(path->get_xy(0));
    stamp(*points, area ? 2 : line_kind(attributes));
    return points;
  }

  static std::string text(const Attributes& attributes, const std::string& name)
  {
    const auto found = attributes.find(name);
    if (found == attributes.end())
      return {};
    const auto* value = boost::any_cast<std::string>(&found->second);
    return value ? *value : std::string();
  }
  static std::string text(const Wexo_ostrel::Cim_rule_engine::Symbol_attribute_view& attributes,
                          const std::string& name)
  {
    const std::string* value = attributes.find_text(name);
    return value ? *value : std::string();
  }

private:
  template <class Source>
  static std::shared_ptr<Geometry> derived(const Source& attributes,
                                           const std::shared_ptr<Geometry>& control_points)
  {
    namespace geo = Wexo_ostrel::Geometry;
    const auto* multi = dynamic_cast<const geo::Multi_point*>(control_points.get());
    if (!multi)
      return nullptr;
    const auto& points = *multi;
    const int count = points.get_point_count();
    if (count == 0 || text(attributes, "SIC").rfind("NONE", 0) == 0)
      return nullptr;
    if (count == 1)
      return std::make_shared<geo::Point>(points.get_xy(0).x, points.get_xy(0).y);
    const bool ring = count >= 4 && points.get_xy(0) == points.get_xy(count - 1);
    std::shared_ptr<geo::Multi_path> path;
    if (ring)
      path = std::make_shared<geo::Polygon>();
    else
      path = std::make_shared<geo::Polyline>();
    const int last = ring ? count - 1 : count;
    path->start_path(points.get_xy(0));
    for (int i = 1; i < last; ++i)
      path->line_to(points.get_xy(i));
    stamp(*path, ring ? 2 : line_kind(attributes));
    return path;
  }
  template <class Source>
  static int line_kind(const Source& attributes)
  {
    return text(attributes, "Shape") == "arc" ? 3 : 1;
  }
  static void stamp(Wexo_ostrel::Geometry::Multi_vertex_geometry& geometry, int kind)
  {
    geometry.add_attribute(conversion_semantics);
    geometry.set_attribute(conversion_semantics, 0, 0, kind);
  }
};

} // namespace map_renderer_test
