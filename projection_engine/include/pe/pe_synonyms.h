/* Synonym tables: written forms of names per kind and dialect authority. */
#ifndef PE_SYNONYMS_H
#define PE_SYNONYMS_H

#include "pe/pe_base.h"

typedef struct pe_synonym_s {
  const char *synonym;   /* the written form */
  const char *actual;    /* the engine's canonical name */
  const char *authority; /* dialect authority, or null for the engine's own rows */
  int32_t flag;          /* 0: keep the written form as orig_name; 1: do not */
} pe_synonym_t;

typedef struct pe_synonym_tbl_s {
  const pe_synonym_t *rows;
  int32_t count;
} pe_synonym_tbl_t;

typedef const char *(*pe_synonym_func)(int type, const char *name, const char *authority, char *fallback,
                                       char *out);

PE_EXTERN_C_BEGIN

const pe_synonym_tbl_t *pe_synonym_tbl(int type);
const char *pe_synonym_lookup_by_syn(int type, const char *name, const char *authority, char *fallback,
                                     char *out_orig);
const char *pe_synonym_lookup_by_act(int type, const char *name, const char *authority, char *fallback,
                                     char *out_syn);
void pe_synonym_set_cb(pe_synonym_func by_syn, pe_synonym_func by_act);

const pe_synonym_tbl_t *pe_obj_geogcs_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_projcs_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_geoxyzcs_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_vertcs_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_hvcoordsys_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_datum_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_vdatum_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_geogtran_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_linunit_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_angunit_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_primem_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_spheroid_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_method_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_htmethod_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_projection_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_parameter_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_verttran_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_vtmethod_synonym_tbl_rtn(void);
const pe_synonym_tbl_t *pe_obj_areaunit_synonym_tbl_rtn(void);

PE_EXTERN_C_END

#endif
