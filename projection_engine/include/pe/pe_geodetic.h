/* Spheroids, datums, prime meridians, vertical datums and the union of
   horizontal and vertical datums (hvdatum). */
#ifndef PE_GEODETIC_H
#define PE_GEODETIC_H

#include "pe/pe_text.h"

/* Row of the spheroid validation list. */
typedef struct pe_spheroid_row_s {
  int32_t code;
  const char *name;
  double axis;       /* semi-major axis in metres */
  /* Holds f itself and not 1/f, so a sphere needs no infinite value; a flattening of
     1/298.257223563 is stored as about 0.00335281. */
  double flattening; /* 0 for a sphere */
} pe_spheroid_row_t;

PE_EXTERN_C_BEGIN

extern const pe_spheroid_row_t pe_spheroid_tbl[];
/* The table is declared without a bound, so sizeof cannot give its length here; loops over the
   rows need this count. */
extern const int pe_spheroid_tbl_cnt;

pe_spheroid_t *pe_spheroid_new(const char *name, double axis, double flattening);
pe_spheroid_t *pe_spheroid_new_errext(const char *name, double axis, double flattening, pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(spheroid, pe_spheroid_t)
double pe_spheroid_axis(const pe_spheroid_t *s);
double pe_spheroid_flattening(const pe_spheroid_t *s);
/* The first eccentricity squared follows from the flattening as f * (2 - f): about 0.00669438 for
   f = 1/298.257223563, and 0 for a sphere. Together with the semi-major axis it forms the (a, e2)
   pair that the geodesy functions take. */
double pe_spheroid_esquared(const pe_spheroid_t *s);
double pe_spheroid_semiminor_axis(const pe_spheroid_t *s);
/* Both numbers go in by address and can be rewritten in place, so pass writable copies and read
   them again after the call; the name is only read. */
void pe_spheroid_validate(const char *name, double *axis, double *flattening);

pe_datum_t *pe_datum_new(const char *name, pe_spheroid_t *spheroid);
pe_datum_t *pe_datum_new_errext(const char *name, pe_spheroid_t *spheroid, pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(datum, pe_datum_t)
pe_spheroid_t *pe_datum_spheroid(const pe_datum_t *d);

pe_primem_t *pe_primem_new(const char *name, double longitude);
pe_primem_t *pe_primem_new_errext(const char *name, double longitude, pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(primem, pe_primem_t)
double pe_primem_longitude(const pe_primem_t *p);

pe_vdatum_t *pe_vdatum_new(const char *name);
pe_vdatum_t *pe_vdatum_new_errext(const char *name, pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(vdatum, pe_vdatum_t)

/* A datum or a vertical datum. */
char *pe_hvdatum_name(const void *obj, char *buf);
/* The untyped pointers give up compile-time checking, so the type is what tells a datum from a
   vertical datum before a cast; only a datum can be passed on to pe_datum_spheroid. */
int pe_hvdatum_type(const void *obj);
int pe_hvdatum_status(const void *obj);
int pe_hvdatum_code(const void *obj);
int pe_hvdatum_dbid(const void *obj);
pe_authority_t *pe_hvdatum_authority(void *obj);
void pe_hvdatum_authority_set(void *obj, pe_authority_t *authority);
pe_dispname_t *pe_hvdatum_dispname(const void *obj);
void pe_hvdatum_dispname_set(void *obj, pe_dispname_t *dispname);
pe_uchar *pe_hvdatum_uname(const void *obj, pe_uchar *out);
pe_uchar *pe_hvdatum_uname_ext(const void *obj, int mode, pe_uchar *out);
void pe_hvdatum_uname_set(void *obj, const pe_uchar *text);
void *pe_hvdatum_clone(const void *obj);
void pe_hvdatum_del(void *obj);
int pe_hvdatum_eq(const void *a, const void *b);
int pe_hvdatum_to_string_auth_len(void *obj, const char *auth, int flags, int len, char *buf);
int pe_hvdatum_to_string_len(void *obj, int flags, int len, char *buf);
/* This form and the shorter ones below take no length, so buf must already have room for the whole
   text; use a _len form when the buffer size is fixed. */
char *pe_hvdatum_to_string_auth_ext(void *obj, const char *auth, int flags, char *buf);
char *pe_hvdatum_to_string_ext(void *obj, int flags, char *buf);
char *pe_hvdatum_to_string_auth(void *obj, const char *auth, char *buf);
char *pe_hvdatum_to_string(void *obj, char *buf);
void *pe_hvdatum_from_string_auth_errext(const char *text, const char *auth, pe_errext_t *err);
void *pe_hvdatum_from_string_errext(const char *text, pe_errext_t *err);
void *pe_hvdatum_from_string_auth(const char *text, const char *auth);
void *pe_hvdatum_from_string(const char *text);

PE_EXTERN_C_END

#endif
