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
inline int VMS_map_shape_error_to_velm(int) { return 0; }

}  // namespace Gavlin_spatial_sql
