// The field-type and geometry-type name tables of the feature cache. They are
// constexpr arrays rather than maps so that they are filled before any code
// runs: other files' statics may look names up while the library loads, and
// the order in which files are initialised is not defined.
#include "map_renderer/feature_cache_tables.h"

#include <algorithm>
#include <iterator>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Gt = Geometry::Geometry;

// Kept sorted by name so look-ups can bisect and iteration matches map order.
constexpr Feature_cache_tables::Field_type_row k_field_types[] = {
    {"wexoFieldTypeBlob", 11},   {"wexoFieldTypeDate", 7},         {"wexoFieldTypeDouble", 6},
    {"wexoFieldTypeGUID", 4},    {"wexoFieldTypeGeometry", 12},    {"wexoFieldTypeGlobalID", 10},
    {"wexoFieldTypeInteger", 2}, {"wexoFieldTypeOID", 9},          {"wexoFieldTypeRaster", 13},
    {"wexoFieldTypeSingle", 5},  {"wexoFieldTypeSmallInteger", 1}, {"wexoFieldTypeString", 8},
    {"wexoFieldTypeXML", 14},
};

constexpr Feature_cache_tables::Geometry_type_row k_geometry_types[] = {
    {"wexoGeometryEnvelope", Gt::enum_envelope}, {"wexoGeometryMultipoint", Gt::enum_multi_point},
    {"wexoGeometryPoint", Gt::enum_point},       {"wexoGeometryPolygon", Gt::enum_polygon},
    {"wexoGeometryPolyline", Gt::enum_polyline},
};

template <class Row>
const Row* find_row(const Row* begin, const Row* end, std::string_view name)
{
  const Row* it = std::lower_bound(begin, end, name, [](const Row& row, std::string_view key) {
    return std::string_view(row.name) < key;
  });
  return it != end && name == it->name ? it : nullptr;
}

} // namespace

const Feature_cache_tables::Field_type_row* Feature_cache_tables::field_types_begin()
{
  return std::begin(k_field_types);
}
const Feature_cache_tables::Field_type_row* Feature_cache_tables::field_types_end()
{
  return std::end(k_field_types);
}
const Feature_cache_tables::Geometry_type_row* Feature_cache_tables::geometry_types_begin()
{
  return std::begin(k_geometry_types);
}
const Feature_cache_tables::Geometry_type_row* Feature_cache_tables::geometry_types_end()
{
  return std::end(k_geometry_types);
}

std::optional<int> Feature_cache_tables::find_field_type(std::string_view name)
{
  const Field_type_row* row = find_row(std::begin(k_field_types), std::end(k_field_types), name);
  return row ? std::optional<int>(row->value_type) : std::nullopt;
}

std::optional<Geometry::Geometry::Geometry_type>
Feature_cache_tables::find_geometry_type(std::string_view name)
{
  const Geometry_type_row* row =
      find_row(std::begin(k_geometry_types), std::end(k_geometry_types), name);
  return row ? std::optional<Gt::Geometry_type>(row->type) : std::nullopt;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
