// Names the feature cache reads from feature-service layer descriptions and
// the database table it keeps the service information in. The tables are
// constant data so that code running during other files' static
// initialisation can already look names up.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "geometry/geometry.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// The feature cache (feature_cache.h) derives from this class, so the
// tables are reached as members of the cache.
class Feature_cache_tables {
public:
  // Table of a cache database that holds the service information.
  static constexpr const char* ms_service_info_table_name = "GDB_ServiceItems";

  // Column value type of the geometry field, which is not created as an
  // ordinary column.
  static constexpr int geometry_value_type = 12;

  struct Field_type_row {
    const char* name;
    int value_type;
  };
  struct Geometry_type_row {
    const char* name;
    Geometry::Geometry::Geometry_type type;
  };

  // All rows, ordered by name (the order of an ordered map over them).
  static const Field_type_row* field_types_begin();
  static const Field_type_row* field_types_end();
  static const Geometry_type_row* geometry_types_begin();
  static const Geometry_type_row* geometry_types_end();

  // Exact, case-sensitive look-ups; empty when the name is not a known one.
  static std::optional<int> find_field_type(std::string_view name);
  static std::optional<Geometry::Geometry::Geometry_type> find_geometry_type(std::string_view name);
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
