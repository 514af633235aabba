// The parameter definition list: code, name, default value, slot and the
// kinds each parameter is valid for.
#include "projection/projection_impl.h"

extern "C" {

const pe_parmlist_row_t pe_parmlist_tbl[] = {
    {100001, "WEXO", "10.2.1", "False_Easting", 0, 0, 0x2},
    {100002, "WEXO", "10.2.1", "False_Northing", 0, 1, 0x2},
    {100003, "WEXO", "10.2.1", "Scale_Factor", 1, 5, 0x2},
    {100004, "WEXO", "10.2.1", "Azimuth", 45, 7, 0x2},
    {100005, "WEXO", "10.2.1", "Height", 0, 15, 0x2},
    {100006, "WEXO", "10.2.1", "Vertical_Shift", 0, 0, 0x8},
    {100007, "WEXO", "10.2.1", "Direction", 1, 1, 0x8},
    {100010, "WEXO", "10.2.1", "Central_Meridian", 0, 2, 0x2},
    {100011, "WEXO", "10.2.1", "Longitude_Of_Origin", 0, 2, 0x2},
    {100012, "WEXO", "10.2.1", "Longitude_Of_Center", -75, 10, 0x2},
    {100013, "WEXO", "10.2.1", "Longitude_Of_1st_Point", 0, 8, 0x2},
    {100014, "WEXO", "10.2.1", "Longitude_Of_2nd_Point", 60, 9, 0x2},
    {100020, "WEXO", "10.2.1", "Central_Parallel", 0, 6, 0x2},
    {100021, "WEXO", "10.2.1", "Latitude_Of_Origin", 0, 6, 0x2},
    {100022, "WEXO", "10.2.1", "Latitude_Of_Center", 40, 11, 0x2},
    {100023, "WEXO", "10.2.1", "Latitude_Of_1st_Point", 0, 3, 0x2},
    {100024, "WEXO", "10.2.1", "Latitude_Of_2nd_Point", 60, 4, 0x2},
    {100025, "WEXO", "10.2.1", "Standard_Parallel_1", 60, 3, 0x2},
    {100026, "WEXO", "10.2.1", "Standard_Parallel_2", 60, 4, 0x2},
    {100027, "WEXO", "10.2.1", "Pseudo_Standard_Parallel_1", 60, 3, 0x2},
    {100035, "WEXO", "10.2.1", "Auxiliary_Sphere_Type", 0, 12, 0x2},
    {100036, "WEXO", "10.2.1", "Option", 0, 15, 0x2},
    {100037, "WEXO", "10.2.1", "X_Scale", 1, 12, 0x2},
    {100038, "WEXO", "10.2.1", "Y_Scale", 1, 13, 0x2},
    {100039, "WEXO", "10.2.1", "XY_Plane_Rotation", 0, 14, 0x2},
    {100040, "WEXO", "10.2.1", "X_Axis_Translation", 0, 0, 0x80},
    {100041, "WEXO", "10.2.1", "Y_Axis_Translation", 0, 1, 0x80},
    {100042, "WEXO", "10.2.1", "Z_Axis_Translation", 0, 2, 0x80},
    {100043, "WEXO", "10.2.1", "X_Axis_Rotation", 0, 3, 0x80},
    {100044, "WEXO", "10.2.1", "Y_Axis_Rotation", 0, 4, 0x80},
    {100045, "WEXO", "10.2.1", "Z_Axis_Rotation", 0, 5, 0x80},
    {100046, "WEXO", "10.2.1", "Scale_Difference", 0, 6, 0x80},
    {100047, "WEXO", "10.2.1", "Dataset_", 0, 15, 0x80080},
    {100048, "WEXO", "10.2.1", "X_Coordinate_of_Rotation_Origin", 0, 7, 0x80},
    {100049, "WEXO", "10.2.1", "Y_Coordinate_of_Rotation_Origin", 0, 8, 0x80},
    {100050, "WEXO", "10.2.1", "Z_Coordinate_of_Rotation_Origin", 0, 9, 0x80},
    {100051, "WEXO", "10.2.1", "Longitude_Offset", 0, 10, 0x80},
    {100052, "WEXO", "10.2.1", "Latitude_Offset", 0, 11, 0x80},
    {100060, "WEXO", "10.2.1", "Vertical_Offset", 0, 0, 0x80000},
    {100061, "WEXO", "10.2.1", "Latitude_Of_Evaluation", 0, 6, 0x80000},
    {100062, "WEXO", "10.2.1", "Longitude_Of_Evaluation", 0, 2, 0x80000},
    {100063, "WEXO", "10.2.1", "Inclination_North", 0, 13, 0x80000},
    {100064, "WEXO", "10.2.1", "Inclination_East", 0, 14, 0x80000},
    {100065, "WEXO", "10.2.1", "Interpolation_Type", 0, 12, 0x80000},
    {0, nullptr, nullptr, nullptr, 0, 0, 0},
};

const int pe_parmlist_tbl_cnt = 44;

int pe_parmlist_count(void) { return pe_parmlist_tbl_cnt; }

const pe_parmlist_row_t *pe_parmlist_from_code(int code) {
  for (const pe_parmlist_row_t *r = pe_parmlist_tbl; r->code; ++r)
    if (r->code == code) return r;
  return nullptr;
}

static const pe_parmlist_row_t *plain_from_name(const char *name) {
  for (const pe_parmlist_row_t *r = pe_parmlist_tbl; r->code; ++r)
    if (pe_strcmp_ci(r->name, name) == 0) return r;
  return nullptr;
}

const pe_parmlist_row_t *pe_parmlist_from_name(const char *name) {
  if (!name) return nullptr;
  if (const pe_parmlist_row_t *r = plain_from_name(name)) return r;
  if (std::strlen(name) > 8) {
    char head[9];
    std::memcpy(head, name, 8);
    head[8] = '\0';
    if (pe_strcmp_i(head, "dataset_") == 0) return pe_parmlist_from_code(100047);
  }
  return nullptr;
}

int pe_parmlist_index_from_code(int code) {
  const pe_parmlist_row_t *r = pe_parmlist_from_code(code);
  return r ? r->index : -1;
}

int pe_parmlist_index_from_name(const char *name) {
  const pe_parmlist_row_t *r = pe_parmlist_from_name(name);
  return r ? r->index : -1;
}

double pe_parmlist_default_from_code(int code) {
  const pe_parmlist_row_t *r = pe_parmlist_from_code(code);
  return r ? r->dflt : 0.0;
}

double pe_parmlist_default_from_name(const char *name) {
  const pe_parmlist_row_t *r = plain_from_name(name);
  return r ? r->dflt : 0.0;
}

void pe_parmlist_set_code(pe_parameter_t *p) {
  if (!pe_parameter_p(p)) return;
  const pe_parmlist_row_t *r = plain_from_name(p->hdr.name);
  if (r) pe_impl::header_code_set(&p->hdr, r->code, 0, r->authority, r->version);
}

pe_parameter_t *pe_parmlist_parameter_from_code(int code, pe_errext_t *err) {
  pe_err_clear(err);
  const pe_parmlist_row_t *r = pe_parmlist_from_code(code);
  if (!r) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_FACTORY, PE_ERR_INVALID_PARAMETER_FACTORY_CODE, "pe_parmlist_parameter_from_code", 'd', code);
    return nullptr;
  }
  pe_parameter_t *p = pe_parameter_new_parmlist(r, r->dflt, err);
  if (p) p->hdr.status = PE_STATUS_CODE;
  return p;
}

pe_parameter_t *pe_parmlist_parameter_from_code_value(int code, double value, pe_errext_t *err) {
  pe_err_clear(err);
  const pe_parmlist_row_t *r = pe_parmlist_from_code(code);
  if (!r) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_FACTORY, PE_ERR_INVALID_PARAMETER_FACTORY_CODE, "pe_parmlist_parameter_from_code_value",
               'd', code);
    return nullptr;
  }
  pe_parameter_t *p = pe_parameter_new_parmlist(r, value, err);
  if (p) p->hdr.status = PE_STATUS_STRING;
  return p;
}

pe_parameter_t *pe_parmlist_parameter_from_name(const char *name, pe_errext_t *err) {
  pe_err_clear(err);
  const pe_parmlist_row_t *r = pe_parmlist_from_name(name);
  if (!r) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_INVALID_PARAMETER_NAME_ARGUMENT, "pe_parmlist_parameter_from_name", 's',
               name ? name : "");
    return nullptr;
  }
  pe_parameter_t *p = pe_parameter_new_parmlist(r, r->dflt, err);
  if (p) p->hdr.status = PE_STATUS_STRING;
  return p;
}

}  // extern "C"
