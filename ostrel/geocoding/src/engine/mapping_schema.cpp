// Data field lookup and the schema's move.
#include "engine/mapping_schema.h"

#include "geocoding/gc_stricmp.h"

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

void rebind(std::vector<Mapping_schema::Output_field>& fields, Virtual_value_host_base* from,
            Virtual_value_host_base* to)
{
  for (auto& field : fields)
    if (field.value != nullptr && field.value->get_host() == from)
      field.value->set_host(to);
}

} // namespace

Mapping_schema::Mapping_schema(Mapping_schema&& other) noexcept
    : shape_type(other.shape_type), datasource_fields(std::move(other.datasource_fields)),
      output_fields(std::move(other.output_fields)),
      virtual_fields(std::move(other.virtual_fields)),
      geometry_method(std::move(other.geometry_method)),
      dictionaries(std::move(other.dictionaries)), field_groups_a(std::move(other.field_groups_a)),
      field_groups_b(std::move(other.field_groups_b)),
      ranking_strategy(std::move(other.ranking_strategy)),
      reverse_geocodings(std::move(other.reverse_geocodings))
{
  other.shape_type = 0;
  other.datasource_fields.clear();
  other.output_fields.clear();
  other.virtual_fields.clear();
  other.dictionaries.clear();
  other.field_groups_a.clear();
  other.field_groups_b.clear();
  other.reverse_geocodings.clear();
  // A value left reading the other schema's record would dangle once that
  // schema is gone.
  rebind(output_fields, &other.record_base, &record_base);
  for (auto& mode : reverse_geocodings)
    rebind(mode.second.output_fields, &other.record_base, &record_base);
}

std::int32_t Mapping_schema::find_datasource_field(const std::string& name) const
{
  for (std::size_t i = 0; i < datasource_fields.size(); ++i)
    if (gc_stricmp(datasource_fields[i].name, name) == 0)
      return static_cast<std::int32_t>(i);
  return -1;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
