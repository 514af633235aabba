/* The object model: header, kinds and their type bits, statuses, the
   generic object operations, the constants container, the kind rows and the
   growable vector. */
#ifndef PE_OBJECT_H
#define PE_OBJECT_H

#include "pe/pe_base.h"

/* An incomplete type: callers can hold pointers to it but not read its members or take its size.
   pe_paths.h repeats the same typedef so that it need not include this header. */
typedef struct pe_vector_s pe_vector_t;

#define PE_MAGIC 0x11235813u

/* Type bits of the kinds (masks: COORDSYS, HVDATUM; generic unit: UNIT). */
#define PE_TYPE_NONE 0x0
/* Each kind has one bit of its own, and the combined values are the OR of two kinds. This lets one
   AND test accept a whole group, so a new kind needs an unused bit. */
#define PE_TYPE_GEOGCS 0x1
#define PE_TYPE_PROJCS 0x2
/* 0x1 | 0x2, so type & PE_TYPE_COORDSYS is non-zero for geographic and projected systems.
   Geocentric (0x4), vertical (0x8) and combined (0x10) systems fall outside this mask. */
#define PE_TYPE_COORDSYS 0x3
#define PE_TYPE_GEOXYZCS 0x4
#define PE_TYPE_VERTCS 0x8
#define PE_TYPE_HVCOORDSYS 0x10
#define PE_TYPE_DATUM 0x20
#define PE_TYPE_VDATUM 0x40
/* 0x20 | 0x40, which matches a horizontal or a vertical datum. */
#define PE_TYPE_HVDATUM 0x60
#define PE_TYPE_GEOGTRAN 0x80
#define PE_TYPE_LINUNIT 0x100
#define PE_TYPE_ANGUNIT 0x200
/* 0x100 | 0x200, serving as a mask for linear and angular units as well as the type of a generic
   unit. Area units use 0x4000000 and are not matched by it, although they share the pe_unit_s
   structure. */
#define PE_TYPE_UNIT 0x300
#define PE_TYPE_PRIMEM 0x400
#define PE_TYPE_SPHEROID 0x800
#define PE_TYPE_METHOD 0x1000
#define PE_TYPE_HTMETHOD 0x2000
#define PE_TYPE_PROJECTION 0x4000
#define PE_TYPE_PARAMETER 0x8000
#define PE_TYPE_AUTHORITY 0x10000
#define PE_TYPE_ADJHCS 0x20000
#define PE_TYPE_ARRAY 0x40000
#define PE_TYPE_VERTTRAN 0x80000
#define PE_TYPE_VTMETHOD 0x100000
#define PE_TYPE_AREAINFO 0x200000
#define PE_TYPE_DESCRIPTION 0x400000
#define PE_TYPE_DISPNAME 0x800000
#define PE_TYPE_METADATA 0x1000000
#define PE_TYPE_DEFSTRING 0x2000000
/* The highest bit in use is bit 26. pe_object_type returns a signed int while the header field is
   unsigned, so a kind placed at bit 31 would come back negative. */
#define PE_TYPE_AREAUNIT 0x4000000

/* Statuses. */
#define PE_STATUS_NONE 0
/* The statuses are distinct powers of two up to 128. Even all of them together, 255, fit the
   16-bit status field of the header. */
#define PE_STATUS_NEW 1
#define PE_STATUS_STRING 2
#define PE_STATUS_CODE 4
#define PE_STATUS_USER 8
#define PE_STATUS_CODECHANGE 16
#define PE_STATUS_DISCONTINUED 32
#define PE_STATUS_DEAD 64
#define PE_STATUS_DONOTUSE 128

/* Header at the start of every object. */
typedef struct pe_header_s {
  /* Being the first member of a header that starts every object, this sits at the object's own
     address. That is what lets the generic functions take a void pointer and recognise what it
     refers to. */
  uint32_t magic;
  uint32_t type;
  int16_t status;
  /* Only 16 bits wide, though pe_object_code_set and pe_object_dbid use int, so values have to
     stay within -32768 to 32767. */
  int16_t dbid;
  int32_t code;
  /* The texts are stored inline, so the header owns no separate memory for them, and each text
     must fit its array together with the terminating zero. */
  char name[PE_NAME_LEN];
  char orig_name[PE_NAME_LEN];
  char auth_name[PE_NAME_LEN];
  /* Sized by PE_VERSION_LEN, unlike the three arrays above, so a length check written for names
     does not carry over. */
  char auth_version[PE_VERSION_LEN];
} pe_header_t;

/* Object kinds (opaque to callers). */
typedef struct pe_geogcs_s pe_geogcs_t;
typedef struct pe_projcs_s pe_projcs_t;
typedef struct pe_geoxyzcs_s pe_geoxyzcs_t;
typedef struct pe_vertcs_s pe_vertcs_t;
typedef struct pe_hvcoordsys_s pe_hvcoordsys_t;
typedef struct pe_datum_s pe_datum_t;
typedef struct pe_vdatum_s pe_vdatum_t;
typedef struct pe_geogtran_s pe_geogtran_t;
typedef struct pe_verttran_s pe_verttran_t;
typedef struct pe_unit_s pe_unit_t; /* linear, angular, area and generic units */
/* These aliases are one and the same type to the compiler, which will accept a linear unit where
   an angular one is meant. The difference shows only at run time, through pe_linunit_p,
   pe_angunit_p and pe_areaunit_p. */
typedef pe_unit_t pe_linunit_t;
typedef pe_unit_t pe_angunit_t;
typedef pe_unit_t pe_areaunit_t;
typedef struct pe_primem_s pe_primem_t;
typedef struct pe_spheroid_s pe_spheroid_t;
typedef struct pe_method_s pe_method_t;
typedef struct pe_htmethod_s pe_htmethod_t;
typedef struct pe_vtmethod_s pe_vtmethod_t;
typedef struct pe_projection_s pe_projection_t;
typedef struct pe_parameter_s pe_parameter_t;
typedef struct pe_authority_s pe_authority_t;
typedef struct pe_dispname_s pe_dispname_t;
typedef struct pe_metadata_s pe_metadata_t;
typedef struct pe_adjhcs_s pe_adjhcs_t;
typedef struct pe_array_s pe_array_t;

/* Constants container of a projection or transformation. Owns ivals, fvals
   and dvals (allocated with pe_allocate_rtn); not data. */
typedef struct pe_constants_s {
  /* An array stored here must come from pe_allocate_rtn, since the container releases it. A static
     array, or one from another allocator, must not be put here. */
  int32_t *ivals;
  float *fvals;
  double *dvals;
  /* Left alone when the container is deleted. Whoever sets it has to release it, and must fetch
     the pointer before the container goes away. */
  void *data;
} pe_constants_t;

/* Row of operations of one kind (pe_object_vector). */
typedef struct pe_object_vector_s {
  uint32_t type;
  /* All members use void pointers so that one row type fits every kind. A function with typed
     parameters needs a wrapper, because calling it through a differing pointer type is undefined
     in C. */
  void *(*clone)(const void *obj);
  void (*del)(void *obj);
  int (*eq)(const void *a, const void *b);
  int (*to_string_auth_len)(void *obj, const char *auth, int flags, int len, char *buf);
  pe_authority_t *(*authority)(void *obj);
  void (*authority_set)(void *obj, pe_authority_t *authority);
  pe_dispname_t *(*dispname)(const void *obj);
  void (*dispname_set)(void *obj, pe_dispname_t *dispname);
  pe_uchar *(*uname)(const void *obj, pe_uchar *out);
  pe_uchar *(*uname_ext)(const void *obj, int mode, pe_uchar *out);
  void (*uname_set)(void *obj, const pe_uchar *text);
} pe_object_vector_t;

/* The key comes first and the element second, and the key may be of another type than the
   elements. The C type equals that of the pe_vector_sort comparison, which gets two elements, so
   passing the wrong one is not caught. */
typedef int (*pe_vector_compare)(const void *key, const void *element);

PE_EXTERN_C_BEGIN

/* Kind tests: 1 for a live object of the kind. */
int pe_geogcs_p(const void *p);
int pe_projcs_p(const void *p);
int pe_coordsys_p(const void *p);
int pe_geoxyzcs_p(const void *p);
int pe_vertcs_p(const void *p);
int pe_hvcoordsys_p(const void *p);
int pe_datum_p(const void *p);
int pe_vdatum_p(const void *p);
int pe_hvdatum_p(const void *p);
int pe_geogtran_p(const void *p);
int pe_verttran_p(const void *p);
int pe_linunit_p(const void *p);
int pe_angunit_p(const void *p);
int pe_areaunit_p(const void *p);
int pe_unit_p(const void *p);
int pe_primem_p(const void *p);
int pe_spheroid_p(const void *p);
int pe_method_p(const void *p);
int pe_htmethod_p(const void *p);
int pe_vtmethod_p(const void *p);
int pe_projection_p(const void *p);
int pe_parameter_p(const void *p);
int pe_authority_p(const void *p);
int pe_dispname_p(const void *p);
int pe_metadata_p(const void *p);
int pe_adjhcs_p(const void *p);
int pe_array_p(const void *p);

/* Generic operations on any object. */
int pe_object_p(const void *p);
int pe_object_type(const void *p);
int pe_object_status(const void *p);
int pe_object_dbid(const void *p);
int pe_object_code(const void *p);
/* The text goes to the caller's buffer; PE_NAME_LEN characters hold any name that the header can
   store. */
char *pe_object_name(const void *p, char *buf);
void *pe_object_clone(const void *p);
void pe_object_del(void *p);
int pe_object_eq(const void *p, const void *q);
pe_authority_t *pe_object_authority(void *p);
void pe_object_authority_set(void *p, pe_authority_t *authority);
pe_dispname_t *pe_object_dispname(const void *p);
void pe_object_dispname_set(void *p, pe_dispname_t *dispname);
pe_uchar *pe_object_uname(const void *p, pe_uchar *out);
pe_uchar *pe_object_uname_ext(const void *p, int mode, pe_uchar *out);
void pe_object_uname_set(void *p, const pe_uchar *text);
int pe_object_status_set(void *p, int status);
/* Code, database number, authority name and version are passed together, so that the header does
   not pair a code with the authority of another. */
int pe_object_code_set(void *p, int code, int dbid, const char *auth_name, const char *auth_version);

/* The forms ending in _len are told the size of the buffer. The ext and plain forms further down
   have no such argument, so there the caller must provide enough room beforehand. */
int pe_object_to_string_auth_len(void *p, const char *auth, int flags, int len, char *buf);
int pe_object_to_string_len(void *p, int flags, int len, char *buf);
char *pe_object_to_string_auth_ext(void *p, const char *auth, int flags, char *buf);
char *pe_object_to_string_ext(void *p, int flags, char *buf);
char *pe_object_to_string_auth(void *p, const char *auth, char *buf);
char *pe_object_to_string(void *p, char *buf);

/* Declares the tag at file scope without including its header. If it first appeared inside a
   parameter list, C would limit it to that one prototype and calls would not match. */
struct pe_errext_s;
/* The text decides the kind of the result, so check it with pe_object_type or a kind test before
   converting the void pointer to a specific type. */
void *pe_object_from_string_auth_errext(const char *text, const char *auth, struct pe_errext_s *err);
void *pe_object_from_string_errext(const char *text, struct pe_errext_s *err);
void *pe_object_from_string_auth(const char *text, const char *auth);
void *pe_object_from_string(const char *text);
void *pe_object_from_string_auth_by_type_errext(int type, const char *text, const char *auth,
                                                struct pe_errext_s *err);
void *pe_object_from_string_by_type_errext(int type, const char *text, struct pe_errext_s *err);
void *pe_object_from_string_auth_by_type(int type, const char *text, const char *auth);
void *pe_object_from_string_by_type(int type, const char *text);

/* Kind names, abbreviations and statuses. */
const char *pe_type_to_name(int type);
const char *pe_type_to_abbr(int type);
int pe_name_to_type(const char *text);
int pe_abbr_to_type(const char *text);
const char *pe_status_to_string(int status);
const char *pe_status_to_macro(int status);
int pe_string_to_status(const char *text);

/* Kind rows. */
const pe_object_vector_t *pe_object_vector(uint32_t type);

/* Constants container. */
pe_constants_t *pe_constants_new(void);
/* The container has no pe_header_t and so no magic number. The generic object functions do not
   apply to it, which is why it has its own test and its own delete function. */
int pe_constants_p(const pe_constants_t *c);
void pe_constants_del(pe_constants_t *c);
int32_t *pe_constants_ivals(const pe_constants_t *c);
float *pe_constants_fvals(const pe_constants_t *c);
double *pe_constants_dvals(const pe_constants_t *c);
void *pe_constants_data(const pe_constants_t *c);
/* Hands the array over to the container, so the caller must not free it afterwards or give it to a
   second container. */
void pe_constants_ivals_set(pe_constants_t *c, int32_t *ivals);
void pe_constants_fvals_set(pe_constants_t *c, float *fvals);
void pe_constants_dvals_set(pe_constants_t *c, double *dvals);
void pe_constants_data_set(pe_constants_t *c, void *data);

/* Growable vector of fixed-size elements. */
pe_vector_t *pe_vector_create(unsigned elemsize, int capacity, int increment);
void pe_vector_destroy(pe_vector_t *v);
pe_vector_t *pe_vector_empty(pe_vector_t *v);
int pe_vector_length(const pe_vector_t *v);
int pe_vector_capacity(const pe_vector_t *v);
int pe_vector_elemsize(const pe_vector_t *v);
int pe_vector_add(pe_vector_t *v, const void *element);
/* Takes the key apart from the element because the comparison expects a key as its first argument.
   The place is found by comparison, so the vector has to be in that order already. */
int pe_vector_insert(pe_vector_t *v, const void *key, const void *element, pe_vector_compare cmp);
int pe_vector_set(pe_vector_t *v, int index, const void *element);
void *pe_vector_get_ptr(const pe_vector_t *v, int index);
/* Needs a dst with room for pe_vector_elemsize bytes, while pe_vector_get_ptr needs no buffer. */
void *pe_vector_get(const pe_vector_t *v, int index, void *dst);
int pe_vector_del(pe_vector_t *v, int index);
int pe_vector_del_ptr(pe_vector_t *v, const void *element);
/* Set sorted only if the elements are in the order that cmp defines; after a plain pe_vector_add
   that may no longer hold. */
void *pe_vector_find_ptr(const pe_vector_t *v, const void *key, int sorted, pe_vector_compare cmp);
void *pe_vector_find(const pe_vector_t *v, const void *key, void *dst, int sorted, pe_vector_compare cmp);
int pe_vector_find_del(pe_vector_t *v, const void *key, int sorted, pe_vector_compare cmp);
void pe_vector_sort(pe_vector_t *v, int (*cmp)(const void *, const void *));

/* Recursive mutex with a hold count. */
typedef struct pe_mutex_s pe_mutex_t;
pe_mutex_t *pe_mutex_create(void);
/* A thread may enter again while it holds the mutex, and every enter needs its own leave. Entering
   twice brings the count to 2, and other threads stay out until the second leave brings it back to
   0. */
int pe_mutex_enter(pe_mutex_t *m);
int pe_mutex_leave(pe_mutex_t *m);
void pe_mutex_delete(pe_mutex_t *m);

PE_EXTERN_C_END

#endif
