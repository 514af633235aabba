// Messages of the negative engine codes with which geometry and spatial
// reference failures of the spatial SQL layer are reported.
#pragma once

namespace Gavlin_spatial_sql {

constexpr int VMS_ERR_INVALID_POINTER = -65;
constexpr int VMS_ERR_INVALID_PARAMETER = -66;
constexpr int VMS_ERR_NOT_SUPPORTED = -1008;

// Sets *text to the code's message. 0; -65 without an output; -66 when the
// code has no message of its own (*text is then the generic message).
int db_vm_error_get_string(int code, const char** text);

// Geometry failures mapped through this are reported as code 0.
inline int VMS_map_shape_error_to_velm(int)
{
  return 0;
}

// The state and lineage queries of versioned databases, which this layer's
// databases never are: each takes the arguments of its interface, ignores
// them and returns -1008 ("DBMS does NOT support this function").
int DB_state_lineage_string(...);
int DB_state_sublineage_string(...);
int DB_state_past_sublineage_string(...);
int DB_state_partial_lineage_string(...);
int DB_state_list_string(...);
int DB_state_list_string_free(...);
int DB_state_lineage_subquery(...);
int DB_state_partial_lineage_subquery(...);
int DB_state_list_subquery(...);
int DB_state_partial_sublineage_subquery(...);
int DB_registered_table_make_predefined_query(...);

} // namespace Gavlin_spatial_sql
