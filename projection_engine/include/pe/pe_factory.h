/* The factory: objects by code, name, macro name and type from the database
   stack and the compiled lists; authority code ranges; code changes; the
   object-edit home directory. */
#ifndef PE_FACTORY_H
#define PE_FACTORY_H

#include "pe/pe_database.h"
#include "pe/pe_object.h"

/* One code range of a kind: low..high (inclusive) of an authority. */
typedef struct pe_coderange_s {
  int32_t low;
  int32_t high;
  const char *auth_name;
  const char *auth_version;
} pe_coderange_t;

typedef struct pe_coderange_tbl_s {
  int32_t count;
  const pe_coderange_t *ranges;
} pe_coderange_tbl_t;

typedef struct pe_coderanges_entry_s {
  int32_t type;
  const pe_coderange_tbl_t *table;
} pe_coderanges_entry_t;

/* Code-change record (the layout of PeFactoryCodechange). */
typedef struct pe_factory_codechange_s {
  int32_t type;
  int32_t code;
  char auth_name[80];
  char auth_version[16];
} pe_factory_codechange_t;

/* Kinds among which a bare code is placed. */
#define PE_FACTORY_KINDS 0x418FFFF
#define PE_FACTORY_CODE_MIN 1024
#define PE_FACTORY_CODE_MAX 210099

PE_EXTERN_C_BEGIN

/* Code ranges. */
extern const pe_coderanges_entry_t pe_factory_coderanges_list[]; /* ended by type 0 */
const pe_coderange_tbl_t *pe_factory_coderanges_tbl(int type);
const pe_coderange_t *pe_factory_coderanges_tbl_entry(const pe_coderange_tbl_t *tbl, int code);
const pe_coderange_t *pe_factory_coderanges_entry(int type, int code);
int pe_factory_coderanges_check(const pe_coderange_tbl_t *tbl, int code);
int pe_factory_coderanges_check_type(int type, int code);
int pe_factory_coderanges_mask(int mask, int code);

/* Code changes (0 found, -1 none). */
int pe_factory_codechange_lookup(int type, int code, pe_factory_codechange_t *old_rec,
                                 pe_factory_codechange_t *new_rec);
int pe_factory_codechange_lookup_old(int type, int code, pe_factory_codechange_t *old_rec,
                                     pe_factory_codechange_t *new_rec);
int pe_factory_codechange_lookup_new(int type, int code, pe_factory_codechange_t *old_rec,
                                     pe_factory_codechange_t *new_rec);

/* Codes of objects. */
int pe_factory_code(void *obj);
int pe_factory_code_validate(void *obj);
pe_authority_t *pe_factory_authority(void *obj);
pe_metadata_t *pe_factory_metadata_errext(int type, int code, pe_errext_t *err);
pe_metadata_t *pe_factory_metadata(int type, int code);

/* Set-up. pe_factory_init returns the stack's state when it was already
   initialised; otherwise 1, or minus the number of database-list entries
   that failed to open.

   Threads. The first factory call initialises the factory (the database
   stack and the synonym callbacks of the text readers) once, under a lock,
   whichever threads make it at the same time; pe_factory_init and
   pe_factory_uninit take the same lock. After that, creating objects,
   finding records and the questions about codes may run on any number of
   threads at once, as long as nobody opens, closes, enables or writes a
   database meanwhile (see pe_database.h) and each object is used by one
   thread at a time. pe_factory_uninit must not run while other threads use
   the factory. */
int pe_factory_init(const char *list, int at_exit);
void pe_factory_uninit(void);

/* Records. */
int pe_factory_find_by_code(int type, int code, pe_db_rec_t *rec);
int pe_factory_find_by_name(int type, const char *name, const char *authority, pe_db_rec_t *rec);
int pe_factory_find_by_type_code(int rectype, const int32_t key[2], pe_db_rec_t *rec);
void *pe_factory_create_obj_by_type(int type, pe_db_rec_t *rec, pe_errext_t *err);
void *pe_factory_create_by_type(int type, int code, pe_errext_t *err);

/* Objects by code. */
void *pe_factory_by_type_errext(int type, int code, pe_errext_t *err);
void *pe_factory_by_type(int type, int code);
void *pe_factory(int code);
void *pe_factory_errext(int code, pe_errext_t *err);

#define PE_FACTORY_DECLARE_KIND(kind, T) \
  T *pe_factory_##kind(int code);        \
  T *pe_factory_##kind##_errext(int code, pe_errext_t *err);
PE_FACTORY_DECLARE_KIND(geogcs, pe_geogcs_t)
PE_FACTORY_DECLARE_KIND(projcs, pe_projcs_t)
PE_FACTORY_DECLARE_KIND(vertcs, pe_vertcs_t)
PE_FACTORY_DECLARE_KIND(geoxyzcs, pe_geoxyzcs_t)
PE_FACTORY_DECLARE_KIND(hvcoordsys, pe_hvcoordsys_t)
PE_FACTORY_DECLARE_KIND(datum, pe_datum_t)
PE_FACTORY_DECLARE_KIND(vdatum, pe_vdatum_t)
PE_FACTORY_DECLARE_KIND(geogtran, pe_geogtran_t)
PE_FACTORY_DECLARE_KIND(verttran, pe_verttran_t)
PE_FACTORY_DECLARE_KIND(angunit, pe_angunit_t)
PE_FACTORY_DECLARE_KIND(linunit, pe_linunit_t)
PE_FACTORY_DECLARE_KIND(areaunit, pe_areaunit_t)
PE_FACTORY_DECLARE_KIND(primem, pe_primem_t)
PE_FACTORY_DECLARE_KIND(spheroid, pe_spheroid_t)
PE_FACTORY_DECLARE_KIND(method, pe_method_t)
PE_FACTORY_DECLARE_KIND(htmethod, pe_htmethod_t)
PE_FACTORY_DECLARE_KIND(vtmethod, pe_vtmethod_t)
PE_FACTORY_DECLARE_KIND(projection, pe_projection_t)
PE_FACTORY_DECLARE_KIND(parameter, pe_parameter_t)
PE_FACTORY_DECLARE_KIND(coordsys, void)
PE_FACTORY_DECLARE_KIND(hvdatum, void)
PE_FACTORY_DECLARE_KIND(unit, pe_unit_t)
#undef PE_FACTORY_DECLARE_KIND

/* Objects from text: a code, a macro name, a name, WKT or XML. */
void *pe_factory_object_from_string_by_type_errext(int type, const char *text, pe_errext_t *err);
void *pe_factory_object_from_string_by_type(int type, const char *text);
void *pe_factory_object_from_string(const char *text);
void *pe_factory_object_from_string_errext(const char *text, pe_errext_t *err);

/* Questions about codes. */
int pe_factory_count(int type);
int pe_factory_description(int type, int code, char *buffer);
int pe_factory_description_u(int type, int code, pe_uchar *buffer);
int pe_factory_type(const void *obj);
int pe_factory_defstring_to_int(int *type, const char *text);
int pe_factory_int_to_defstring(int type, int code, char *buffer);
pe_areaunit_t *pe_factory_linunit_to_areaunit(const pe_linunit_t *unit);
pe_linunit_t *pe_factory_areaunit_to_linunit(const pe_areaunit_t *unit);

/* Synonyms through every database (buffers of at least 80 characters). */
const char *pe_factory_synonym_lookup_by_synonym(int type, const char *synonym, const char *context,
                                                 char *name, char *synonym_out);
const char *pe_factory_synonym_lookup_by_name(int type, const char *name, const char *context, char *synonym,
                                              char *name_out);

/* Object-edit home directory. */
int pe_objedithome_setdir(const char *dir);
void pe_objedithome_setfunc(const char *(*func)(void));
const char *pe_objedithome_getdir(void);

PE_EXTERN_C_END

#endif
