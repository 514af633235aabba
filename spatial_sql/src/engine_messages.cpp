// The engine message table. Only the codes that this system produces have
// messages of their own; every other code of the table's ranges (0 to -574,
// -1000 to -1021) reads "Invalid Error Code", and codes outside the ranges
// get that generic text too instead of a slot of their own.
#include "spatial_sql/engine_messages.h"

namespace Gavlin_spatial_sql {

namespace {

struct Message {
  int code;
  const char* text;
};

constexpr Message known_messages[] = {
    {0, "Success"},
    {-1, "Operation Failed"},
    {-12, "Out of server memory"},
    {-27, "Invalid shape"},
    {-29, "Invalid entity type"},
    {-65, "Invalid pointer argument to function"},
    {-66, "Invalid parameter value passed to function"},
    {-141, "The given coordinate reference object handle is invalid"},
    {-142, "The coordinate system identifier is invalid"},
    {-255, "Spatial reference entry does not exist"},
    {-268, "Geometry entry does not exist"},
    {-393, "The destination string buffer is too small"},
    {-1000, "Invalid Warning Code"},
    {-1008, "DBMS does NOT support this function"},
};

constexpr const char* generic_message = "Invalid Error Code";

} // namespace

int db_vm_error_get_string(int code, const char** text)
{
  if (text == nullptr)
    return VMS_ERR_INVALID_POINTER;
  *text = generic_message;
  const bool in_table = (code <= 0 && code >= -574) || (code <= -1000 && code >= -1021);
  if (!in_table)
    return VMS_ERR_INVALID_PARAMETER;
  for (const Message& m : known_messages) {
    if (m.code == code) {
      *text = m.text;
      // The warning slot holds a placeholder, not a message.
      return code == -1000 ? VMS_ERR_INVALID_PARAMETER : 0;
    }
  }
  return VMS_ERR_INVALID_PARAMETER;
}

int DB_state_lineage_string(...)
{
  return VMS_ERR_NOT_SUPPORTED;
}
int DB_state_sublineage_string(...)
{
  return VMS_ERR_NOT_SUPPORTED;
}
int DB_state_past_sublineage_string(...)
{
  return VMS_ERR_NOT_SUPPORTED;
}
int DB_state_partial_lineage_string(...)
{
  return VMS_ERR_NOT_SUPPORTED;
}
int DB_state_list_string(...)
{
  return VMS_ERR_NOT_SUPPORTED;
}
int DB_state_list_string_free(...)
{
  return VMS_ERR_NOT_SUPPORTED;
}
int DB_state_lineage_subquery(...)
{
  return VMS_ERR_NOT_SUPPORTED;
}
int DB_state_partial_lineage_subquery(...)
{
  return VMS_ERR_NOT_SUPPORTED;
}
int DB_state_list_subquery(...)
{
  return VMS_ERR_NOT_SUPPORTED;
}
int DB_state_partial_sublineage_subquery(...)
{
  return VMS_ERR_NOT_SUPPORTED;
}
int DB_registered_table_make_predefined_query(...)
{
  return VMS_ERR_NOT_SUPPORTED;
}

} // namespace Gavlin_spatial_sql
