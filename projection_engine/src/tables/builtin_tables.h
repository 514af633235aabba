// Row layouts of the built-in definition tables. The tables themselves are
// generated (tools/gen_builtin_tables.py) into tbl_*_generated.cpp; every
// table is ordered as its lookup needs (data, deprecated entries and metadata by code,
// code changes by old code, descriptions by type and code, macro names by
// name under pe_strcmp_i).
#ifndef PE_TABLES_BUILTIN_TABLES_H
#define PE_TABLES_BUILTIN_TABLES_H

#include <stdint.h>

struct pe_db_builtin_dep_t {
  int32_t code;
  int32_t status;  // PE_STATUS_DISCONTINUED or PE_STATUS_DEAD
};
struct pe_db_builtin_deptbl_t {
  const pe_db_builtin_dep_t *rows;
  int32_t count;
};

struct pe_db_builtin_chg_t {
  int32_t old_code;
  int32_t new_code;
};
struct pe_db_builtin_chgtbl_t {
  const pe_db_builtin_chg_t *rows;
  int32_t count;
};

// Data table: rows of one of the layouts below, and the parameter runs of the
// kinds that carry parameters (parm_codes[i] with parm_values[i]).
struct pe_db_builtin_datatbl_t {
  const void *rows;
  int32_t count;
  int32_t rowsize;
  const int32_t *parm_codes;
  const double *parm_values;
  int32_t nparms;
};

struct pe_db_builtin_geogcs_row_t {
  const char *name;
  int32_t code, datum, primem, unit;
};
struct pe_db_builtin_projcs_row_t {
  const char *name;
  int32_t code, geogcs, projection, unit, first_parm, nparms;
};
struct pe_db_builtin_vertcs_row_t {
  const char *name;
  int32_t code, datum, unit;
  double shift, direction;
};
struct pe_db_builtin_geoxyzcs_row_t {
  const char *name;
  int32_t code, geogcs, unit;
};
struct pe_db_builtin_hvcoordsys_row_t {
  const char *name;
  int32_t code, hcs, vcs;
};
struct pe_db_builtin_datum_row_t {
  const char *name;
  int32_t code, spheroid;
};
struct pe_db_builtin_vdatum_row_t {
  const char *name;
  int32_t code;
};
struct pe_db_builtin_geogtran_row_t {
  const char *name;
  int32_t code, gcs1, gcs2, method;
  const char *dataset;  // null when the method uses none
  int32_t first_parm, nparms;
};
struct pe_db_builtin_verttran_row_t {
  const char *name;
  int32_t code, gcs, vcs1, vcs2, method;
  const char *dataset;
  int32_t first_parm, nparms;
};
struct pe_db_builtin_angunit_row_t {
  const char *name;
  int32_t code;
  const char *display, *plural, *abbr;  // UTF-8
  int32_t reserved;
  double factor;
};
// Linear and area units: the related unit is the area unit of a linear unit
// and the linear unit of an area unit (0 for none).
struct pe_db_builtin_linunit_row_t {
  const char *name;
  int32_t code;
  const char *display, *plural, *abbr;
  int32_t reserved;
  double factor;
  int32_t related;
  int32_t reserved2;
};
struct pe_db_builtin_primem_row_t {
  const char *name;
  int32_t code;
  double longitude;  // degrees
};
struct pe_db_builtin_spheroid_row_t {
  const char *name;
  int32_t code;
  double axis, flattening;
};

// Metadata of a described object and the areas of use.
struct pe_db_builtin_mda_row_t {
  int32_t code;
  int32_t areacode;
  double accuracy;
};
struct pe_db_builtin_mdatbl_t {
  const pe_db_builtin_mda_row_t *rows;
  int32_t count;
};
struct pe_db_builtin_area_row_t {
  int32_t code;
  const char *name;  // null when the area has no name
  double south, north, west, east;
};
struct pe_db_builtin_areatbl_t {
  const pe_db_builtin_area_row_t *rows;
  int32_t count;
};

struct pe_db_builtin_desc_row_t {
  int32_t code;
  int32_t type;
  const char *text;
};
struct pe_db_builtin_desctbl_t {
  const pe_db_builtin_desc_row_t *rows;
  int32_t count;
};

// Catalogue entries (areainfo), ordered by (type, folder, display name).
struct pe_db_builtin_prjs_row_t {
  int32_t type;
  int32_t code;
  const char *folder;
  const char *name;
};
struct pe_db_builtin_prjstbl_t {
  const pe_db_builtin_prjs_row_t *rows;
  int32_t count;
};

// Definition-string macro names of one kind, and their older aliases.
struct pe_db_builtin_def_row_t {
  int32_t code;
  const char *macro;
};
struct pe_db_builtin_deftbl_t {
  const pe_db_builtin_def_row_t *rows;
  int32_t count;
  const pe_db_builtin_def_row_t *aliases;
  int32_t alias_count;
};

#define PE_BUILTIN_DECLARE_KIND(kind)                                 \
  extern const pe_db_builtin_datatbl_t pe_obj_##kind##_data_tbl;      \
  extern const pe_db_builtin_deptbl_t pe_obj_##kind##_deprecated_tbl; \
  extern const pe_db_builtin_chgtbl_t pe_obj_##kind##_codechange_tbl;

extern "C" {
PE_BUILTIN_DECLARE_KIND(geogcs)
PE_BUILTIN_DECLARE_KIND(projcs)
PE_BUILTIN_DECLARE_KIND(vertcs)
PE_BUILTIN_DECLARE_KIND(geoxyzcs)
PE_BUILTIN_DECLARE_KIND(hvcoordsys)
PE_BUILTIN_DECLARE_KIND(datum)
PE_BUILTIN_DECLARE_KIND(vdatum)
PE_BUILTIN_DECLARE_KIND(geogtran)
PE_BUILTIN_DECLARE_KIND(verttran)
PE_BUILTIN_DECLARE_KIND(angunit)
PE_BUILTIN_DECLARE_KIND(linunit)
PE_BUILTIN_DECLARE_KIND(areaunit)
PE_BUILTIN_DECLARE_KIND(primem)
PE_BUILTIN_DECLARE_KIND(spheroid)

extern const int32_t pe_obj_projcs_parm_macros[];
extern const double pe_obj_projcs_parm_values[];
extern const int32_t pe_obj_geogtran_parm_macros[];
extern const double pe_obj_geogtran_parm_values[];
extern const int32_t pe_obj_verttran_parm_macros[];
extern const double pe_obj_verttran_parm_values[];

extern const pe_db_builtin_mdatbl_t pe_obj_geogcs_mda_tbl;
extern const pe_db_builtin_mdatbl_t pe_obj_projcs_mda_tbl;
extern const pe_db_builtin_mdatbl_t pe_obj_vertcs_mda_tbl;
extern const pe_db_builtin_mdatbl_t pe_obj_geoxyzcs_mda_tbl;
extern const pe_db_builtin_mdatbl_t pe_obj_hvcoordsys_mda_tbl;
extern const pe_db_builtin_mdatbl_t pe_obj_geogtran_mda_tbl;
extern const pe_db_builtin_mdatbl_t pe_obj_verttran_mda_tbl;
extern const pe_db_builtin_areatbl_t pe_obj_areacode_tbl;

extern const pe_db_builtin_desctbl_t pe_obj_desc_tbl;
extern const pe_db_builtin_prjstbl_t pe_obj_prjs_tbl;

extern const pe_db_builtin_deftbl_t pe_obj_geogcs_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_projcs_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_vertcs_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_geoxyzcs_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_hvcoordsys_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_datum_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_vdatum_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_geogtran_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_verttran_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_linunit_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_angunit_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_areaunit_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_primem_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_spheroid_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_method_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_htmethod_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_vtmethod_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_projection_defstring_tbl;
extern const pe_db_builtin_deftbl_t pe_obj_parameter_defstring_tbl;
}

#undef PE_BUILTIN_DECLARE_KIND

#endif
