/* Transformation methods: geographic (method), horizontal (htmethod) and
   vertical (vtmethod), with the geographic and vertical method lists. */
#ifndef PE_METHODS_H
#define PE_METHODS_H

#include "pe/pe_extent.h"
#include "pe/pe_projection.h"
#include "pe/projection_list.h"

/* Functions of the geographic method records. */
typedef int (*pe_mth_ext_func)(const pe_geogtran_t *tran, const double s1[2], const double s2[2],
                               const double parm[PE_PARM_MAX], int n, double coord[][2], double *heights);
/* This older-shaped call differs from pe_mth_ext_func in that it gets no transformation pointer
   and carries four void pointers that it ignores. They are still part of the type, so a function
   must declare all ten arguments to be assignable. The record types below take the extended form,
   so a function of this type cannot be stored in them. */
typedef int (*pe_mth_func)(const double s1[2], const double s2[2], const double parm[PE_PARM_MAX],
                           void *unused1, int n, double coord[][2], double *heights, void *unused2,
                           void *unused3, void *unused4);
/* The container comes from the caller and is not const: results are left in it, and the int
   returned is separate from them. What one of these functions puts in the container is undone by
   the matching pe_mth_unload_func, so the two are given as a pair. */
typedef int (*pe_mth_constants_func)(pe_constants_t *c, const char *dataset, int flag,
                                     const pe_gcs_extent_t *extent);
/* Works on the container alone, with no method or dataset at hand, so whatever it needs for
   releasing the data must be reachable from the container itself. */
typedef void (*pe_mth_unload_func)(pe_constants_t *c);
/* The array bound in this parameter is not checked by the compiler, since the argument is really a
   pointer to the first slot. The caller must supply room for PE_PARM_MAX pointers. */
typedef int (*pe_mth_defaults_func)(pe_parameter_t *parms[PE_PARM_MAX]);
typedef int (*pe_mth_valid_func)(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err);
/* Takes a pointer to the whole array, unlike the defaults and valid functions. With pe_parameter_t
   *p[PE_PARM_MAX] the argument is &p here and p there, and here the bound is checked as part of
   the type. */
typedef int (*pe_mth_usable_func)(pe_parameter_t *(*parms)[PE_PARM_MAX]);

typedef struct pe_mth_vector_s {
  int32_t code;
  const char *authority;
  const char *version;
  const char *name;
  pe_mth_ext_func forward;
  pe_mth_ext_func inverse;
  /* A method without a grid has no function to name here or in unload, so code that calls through
     either pointer needs a null test first. */
  pe_mth_constants_func constants; /* grid methods only */
  pe_mth_unload_func unload;       /* grid methods only */
  pe_mth_defaults_func defaults;
  pe_mth_valid_func valid;
  pe_mth_usable_func usable;
} pe_mth_vector_t;

/* Functions of the vertical method records. */
/* (transformation, spheroid {a, e2} of the horizontal system, radians per
   unit of the horizontal coordinates, longitude offset in degrees, the unit
   factors k1 and k2 of the heights, parameter values, count, coordinates,
   heights changed in place) -> number of heights changed. */
typedef int (*pe_vtm_func)(const pe_verttran_t *tran, const double s[2], double factor, double lon_offset,
                           double k1, double k2, const double parm[PE_PARM_MAX], int n, double coord[][2],
                           double *heights);
/* Has an interpolation argument that the geographic counterpart lacks, so the two constants types
   are not interchangeable even though both fill a pe_constants_t. */
typedef int (*pe_vtm_constants_func)(pe_constants_t *c, const char *dataset, int interpolation, int flag,
                                     const pe_gcs_extent_t *extent);

typedef struct pe_vtm_vector_s {
  int32_t code;
  /* The values work as bits: 1 is geographic and 2 projected, as in PE_TYPE_GEOGCS and
     PE_TYPE_PROJCS. A record with 3 therefore passes both cstype & 1 and cstype & 2, while one
     with 1 fails the second test. */
  int32_t cstype; /* 0 none, 1 geographic, 3 geographic or projected */
  const char *authority;
  const char *version;
  const char *name;
  pe_vtm_func forward;
  pe_vtm_func inverse;
  pe_vtm_constants_func constants;
  /* From here on the members have the same types as in pe_mth_vector_t, so the compiler will not
     notice a geographic function placed in a vertical record. */
  pe_mth_unload_func unload;
  pe_mth_defaults_func defaults;
  pe_mth_valid_func valid;
  pe_mth_usable_func usable;
} pe_vtm_vector_t;

PE_EXTERN_C_BEGIN

extern const pe_mth_vector_t *const pe_methlist_tbl[]; /* 14 records, then null */
/* The table is declared without a size, so sizeof cannot be applied to it in an including file;
   use this count or stop at the null. Records sit at indexes 0 to 13 and the null at 14. */
extern const int pe_methlist_tbl_cnt;
/* Both the slots and the records they point to are const, so the list is read-only through this
   declaration. Indexes 0 to 8 hold records and index 9 the null. */
extern const pe_vtm_vector_t *const pe_vtmethlist_tbl[]; /* 9 records, then null */
extern const int pe_vtmethlist_tbl_cnt;

/* The constructor to use for a caller-defined grid method, because the shorter forms below have no
   arguments for the constants and unload functions. */
pe_method_t *pe_method_new_extended(const char *name, pe_mth_ext_func forward, pe_mth_ext_func inverse,
                                    pe_mth_constants_func constfunc, pe_mth_unload_func unloadfunc,
                                    pe_errext_t *err);
pe_method_t *pe_method_ext_new_errext(const char *name, pe_mth_ext_func forward, pe_mth_ext_func inverse,
                                      pe_errext_t *err);
pe_method_t *pe_method_ext_new(const char *name, pe_mth_ext_func forward, pe_mth_ext_func inverse);
/* Takes the pe_mth_func form, whereas the ext constructors take pe_mth_ext_func. The object has
   separate accessors for each form, and a function must be called through the pointer type it was
   written for. */
pe_method_t *pe_method_new_errext(const char *name, pe_mth_func forward, pe_mth_func inverse,
                                  pe_errext_t *err);
pe_method_t *pe_method_new(const char *name, pe_mth_func forward, pe_mth_func inverse);
pe_method_t *pe_method_new_methlist(const pe_mth_vector_t *record, pe_errext_t *err);
/* No semicolon follows, because the macro's expansion already ends its own declarations. */
PE_DECLARE_STANDARD_ROW(method, pe_method_t)
pe_mth_func pe_method_forward(const pe_method_t *m);
pe_mth_func pe_method_inverse(const pe_method_t *m);
pe_mth_ext_func pe_method_forward_ext(const pe_method_t *m);
pe_mth_ext_func pe_method_inverse_ext(const pe_method_t *m);
pe_mth_constants_func pe_method_constfunc(const pe_method_t *m);
pe_mth_unload_func pe_method_unloadfunc(const pe_method_t *m);
int pe_method_defaults(const pe_method_t *m, pe_parameter_t *parms[PE_PARM_MAX]);
/* Takes a name and a code in place of a method object, so a parameter set can be checked before
   any method object has been made. */
int pe_method_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code, pe_errext_t *err);

int pe_methlist_count(void);
/* The index is a position in the list, while the code in the next function is the number stored in
   the record. Both are plain ints, so a mix-up compiles without a warning. */
const pe_mth_vector_t *pe_methlist_from_indx(int index);
const pe_mth_vector_t *pe_methlist_from_code(int code);
const pe_mth_vector_t *pe_methlist_from_name(const char *name);
void pe_methlist_set_code(pe_method_t *m);
/* Yields a modifiable pe_method_t, in contrast to pe_methlist_from_code, whose const record
   belongs to the static list and must not be deleted. */
pe_method_t *pe_methlist_method_from_code(int code, pe_errext_t *err);
pe_method_t *pe_methlist_method_from_name(const char *name, pe_errext_t *err);
pe_mth_ext_func pe_methlist_get_forward(const pe_method_t *m);
pe_mth_ext_func pe_methlist_get_inverse(const pe_method_t *m);
pe_mth_constants_func pe_methlist_get_constfunc(const pe_method_t *m);
pe_mth_unload_func pe_methlist_get_unloadfunc(const pe_method_t *m);
pe_mth_defaults_func pe_methlist_get_dfltsfunc(const pe_method_t *m);
pe_mth_valid_func pe_methlist_get_validfunc(const pe_method_t *m);
pe_mth_usable_func pe_methlist_get_usablefunc(const pe_method_t *m);

/* Horizontal methods are built from a forward and an inverse function alone; no constants or
   unload function can be given for them. */
pe_htmethod_t *pe_htmethod_new_errext(const char *name, pe_htm_func forward, pe_htm_func inverse,
                                      pe_errext_t *err);
pe_htmethod_t *pe_htmethod_new(const char *name, pe_htm_func forward, pe_htm_func inverse);
pe_htmethod_t *pe_htmethod_new_htmethlist(const pe_htm_vector_t *record, pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(htmethod, pe_htmethod_t)
pe_htm_func pe_htmethod_forward(const pe_htmethod_t *m);
pe_htm_func pe_htmethod_inverse(const pe_htmethod_t *m);

/* The constants function must be of the vertical type, but the unload function has the type used
   by geographic methods, as it needs nothing beyond the container. */
pe_vtmethod_t *pe_vtmethod_new_extended(const char *name, pe_vtm_func forward, pe_vtm_func inverse,
                                        pe_vtm_constants_func constfunc, pe_mth_unload_func unloadfunc,
                                        pe_errext_t *err);
pe_vtmethod_t *pe_vtmethod_new_errext(const char *name, pe_vtm_func forward, pe_vtm_func inverse,
                                      pe_errext_t *err);
pe_vtmethod_t *pe_vtmethod_new(const char *name, pe_vtm_func forward, pe_vtm_func inverse);
pe_vtmethod_t *pe_vtmethod_new_vtmethlist(const pe_vtm_vector_t *record, pe_errext_t *err);
PE_DECLARE_STANDARD_ROW(vtmethod, pe_vtmethod_t)
pe_vtm_func pe_vtmethod_forward(const pe_vtmethod_t *m);
pe_vtm_func pe_vtmethod_inverse(const pe_vtmethod_t *m);
pe_vtm_constants_func pe_vtmethod_constfunc(const pe_vtmethod_t *m);
pe_mth_unload_func pe_vtmethod_unloadfunc(const pe_vtmethod_t *m);
int pe_vtmethod_coordsys_type(const pe_vtmethod_t *m);
int pe_vtmethod_defaults(const pe_vtmethod_t *m, pe_parameter_t *parms[PE_PARM_MAX]);
int pe_vtmethod_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code, pe_errext_t *err);

int pe_vtmethlist_count(void);
const pe_vtm_vector_t *pe_vtmethlist_from_indx(int index);
const pe_vtm_vector_t *pe_vtmethlist_from_code(int code);
const pe_vtm_vector_t *pe_vtmethlist_from_name(const char *name);
/* Alters the object in place and returns nothing, so a caller that must know whether a code was
   found has to read it from the object afterwards. */
void pe_vtmethlist_set_code(pe_vtmethod_t *m);
pe_vtmethod_t *pe_vtmethlist_vtmethod_from_code(int code, pe_errext_t *err);
pe_vtmethod_t *pe_vtmethlist_vtmethod_from_name(const char *name, pe_errext_t *err);
pe_vtm_func pe_vtmethlist_get_forward(const pe_vtmethod_t *m);
pe_vtm_func pe_vtmethlist_get_inverse(const pe_vtmethod_t *m);
pe_vtm_constants_func pe_vtmethlist_get_constfunc(const pe_vtmethod_t *m);
pe_mth_unload_func pe_vtmethlist_get_unloadfunc(const pe_vtmethod_t *m);
pe_mth_defaults_func pe_vtmethlist_get_dfltsfunc(const pe_vtmethod_t *m);
pe_mth_valid_func pe_vtmethlist_get_validfunc(const pe_vtmethod_t *m);
pe_mth_usable_func pe_vtmethlist_get_usablefunc(const pe_vtmethod_t *m);

PE_EXTERN_C_END

#endif
