/* Geographic coordinate systems, and pe_coordsys_* over geographic and
   projected coordinate systems. */
#ifndef PE_GEOGCS_H
#define PE_GEOGCS_H

#include "pe/pe_geodetic.h"

/* Declares geographic systems, built from a datum, a prime meridian and a unit, and a second
   family that takes a geographic or a projected system through an untyped pointer. Code that needs
   just a name, a code, a copy or the text form can use that family without branching on the kind;
   pe_coordsys_type tells the kinds apart before a cast. */
PE_EXTERN_C_BEGIN

pe_geogcs_t *pe_geogcs_new(const char *name, pe_datum_t *datum, pe_primem_t *primem, pe_unit_t *unit);
pe_geogcs_t *pe_geogcs_new_errext(const char *name, pe_datum_t *datum, pe_primem_t *primem, pe_unit_t *unit,
                                  pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(geogcs, pe_geogcs_t)
PE_DECLARE_METADATA_ROW(geogcs, pe_geogcs_t)
pe_datum_t *pe_geogcs_datum(const pe_geogcs_t *g);
pe_primem_t *pe_geogcs_primem(const pe_geogcs_t *g);
pe_unit_t *pe_geogcs_unit(const pe_geogcs_t *g);
/* Both arguments are const, so the source keeps its unit and the result is a separate system. No
   points are passed in, so coordinates held in the old unit must be rescaled by the caller: 90
   degrees becomes 100 grads. */
pe_geogcs_t *pe_geogcs_clone_alterunits(const pe_geogcs_t *g, const pe_unit_t *angunit);

/* Geographic or projected coordinate system. */
void pe_coordsys_del(void *cs);
int pe_coordsys_type(const void *cs);
int pe_coordsys_dbid(const void *cs);
int pe_coordsys_code(const void *cs);
int pe_coordsys_status(const void *cs);
char *pe_coordsys_name(const void *cs, char *buf);
pe_authority_t *pe_coordsys_authority(void *cs);
void pe_coordsys_authority_set(void *cs, pe_authority_t *authority);
pe_metadata_t *pe_coordsys_metadata(const void *cs);
void pe_coordsys_metadata_set(void *cs, pe_metadata_t *metadata);
pe_dispname_t *pe_coordsys_dispname(const void *cs);
void pe_coordsys_dispname_set(void *cs, pe_dispname_t *dispname);
pe_uchar *pe_coordsys_uname(const void *cs, pe_uchar *out);
pe_uchar *pe_coordsys_uname_ext(const void *cs, int mode, pe_uchar *out);
void pe_coordsys_uname_set(void *cs, const pe_uchar *text);
int pe_coordsys_eq(const void *a, const void *b);
void *pe_coordsys_clone(const void *cs);
int pe_coordsys_to_string_auth_len(void *cs, const char *auth, int flags, int len, char *buf);
int pe_coordsys_to_string_len(void *cs, int flags, int len, char *buf);
char *pe_coordsys_to_string_auth_ext(void *cs, const char *auth, int flags, char *buf);
char *pe_coordsys_to_string_ext(void *cs, int flags, char *buf);
char *pe_coordsys_to_string_auth(void *cs, const char *auth, char *buf);
char *pe_coordsys_to_string(void *cs, char *buf);
/* The text decides which kind comes back, so check the type before casting; pe_coordsys_del
   releases either kind. */
void *pe_coordsys_from_string_auth_errext(const char *text, const char *auth, pe_errext_t *err);
void *pe_coordsys_from_string_errext(const char *text, pe_errext_t *err);
void *pe_coordsys_from_string_auth(const char *text, const char *auth);
void *pe_coordsys_from_string(const char *text);

PE_EXTERN_C_END

#endif
