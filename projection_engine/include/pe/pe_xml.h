/* XML form of objects: element trees, XML text and the object converters. */
#ifndef PE_XML_H
#define PE_XML_H

#include "pe/pe_text.h"

#include <stdio.h>

#define PE_XD_NAME_LEN 64
#define PE_XD_VALUE_LEN 1024
#define PE_XD_GROUP 1
#define PE_XD_ITEM 2

typedef struct pe_xd_attr_s {
  struct pe_xd_attr_s *prev;
  struct pe_xd_attr_s *next;
  char name[PE_XD_NAME_LEN];
  char value[PE_XD_VALUE_LEN];
} pe_xd_attr_t;

typedef struct pe_xd_s {
  struct pe_xd_s *prev;
  struct pe_xd_s *next;
  struct pe_xd_s *parent;
  struct pe_xd_s *child;
  pe_xd_attr_t *attrs;
  int32_t kind; /* PE_XD_GROUP or PE_XD_ITEM */
  char name[PE_XD_NAME_LEN];
  char value[PE_XD_VALUE_LEN];
} pe_xd_t;

/* Output: 0 to go on, anything else stops the writer. */
typedef int (*pe_vxml_write_func)(void *handle, const char *text, int length, char *errtext);
/* Input: bytes placed (at most size), 0 at the end, negative on error. */
typedef int (*pe_vxml_read_func)(void *handle, char *buffer, int size, char *errtext);
/* Called with each child of the document element; 0 releases it. */
typedef int (*pe_vxml_elem_func)(void *value, pe_xd_t *element);

/* Deepest element nesting the reader accepts. Coordinate-system documents
   nest a dozen levels at most; the bound keeps hostile input from building
   trees whose depth is limited only by memory. */
#define PE_VXML_DEPTH_MAX 256

/* Writer state of one pe_vxml_put call. */
typedef struct pe_vxml_writer_s {
  void *handle;  /* output context handed to the output function */
  char *errtext; /* the caller's error text buffer */
  int depth;     /* depth of the element being written; 0 for a document element */
  int options;   /* layout mode and option bits of pe_vxml_put */
} pe_vxml_writer_t;

/* Parse context of one read; the expat handlers below receive it as their
   user data. */
typedef struct pe_vxml_parse_s {
  struct XML_ParserStruct *parser; /* null when the handlers are driven directly */
  pe_xd_t *pending;                /* innermost open element without children yet */
  pe_xd_t *doc;                    /* document element */
  pe_xd_t *parent;                 /* innermost open element with children */
  int done;                        /* the document element was closed */
  int text_len;                    /* length of the pending element's text */
  pe_vxml_elem_func callback;
  void *value;
  int depth;  /* elements open now */
  int failed; /* a handler refused the input; error holds why */
  char error[256];
} pe_vxml_parse_t;

PE_EXTERN_C_BEGIN

/* Trees. */
pe_xd_t *pe_xd_new(void);
pe_xd_t *pe_xd_new_item(const char *name, const char *value);
pe_xd_t *pe_xd_new_item_e(const char *name, const char *value, int flags);
pe_xd_t *pe_xd_new_grp(const char *name);
pe_xd_t *pe_xd_new_grp_e(const char *name, int flags);
pe_xd_t *pe_xd_append(pe_xd_t *list, pe_xd_t *node);
pe_xd_t *pe_xd_add_item(pe_xd_t *group, pe_xd_t *node);
int pe_xd_count(const pe_xd_t *list);
int pe_xd_add_attr(pe_xd_t *node, const char *name, const char *value);
const char *pe_xd_get_attr(const pe_xd_t *node, const char *name, const char *dflt);
const char *pe_xd_find_attr(const pe_xd_t *node, const char *element, const char *attr, const char *value,
                            const char *dflt);
pe_xd_t *pe_xd_find_next(pe_xd_t *node, const char *name);
pe_xd_t *pe_xd_find_down(pe_xd_t *node, const char *name);
pe_xd_t *pe_xd_find(pe_xd_t *node, const char *name);
pe_xd_t *pe_xd_find_patt(pe_xd_t *node, const char *path);
void pe_xd_free(pe_xd_t *node);
void pe_xd_free_list(pe_xd_t *list);
void *pe_vxml_malloc(size_t size);
void pe_vxml_free(void *ptr);
int pe_vxml_strcmp_ci(const char *a, const char *b);

/* XML text. */
int pe_vxml_escape(char *dst, const char *text);
int pe_vxml_put(void *handle, pe_vxml_write_func write, const pe_xd_t *tree, int mode, char *errtext);
/* Steps of the writer, at the writer's depth: the XML declaration, one
   element with everything below it, one start tag (a line feed after it
   when newline is set and the layout has lines), and the epilog (nothing).
   Each returns 0 or the output function's stopping value (-1 for a null
   writer, output function or element). */
int pe_vxml_save_prolog(pe_vxml_writer_t *w, pe_vxml_write_func write);
int pe_vxml_save_list(pe_vxml_writer_t *w, pe_vxml_write_func write, const pe_xd_t *element);
int pe_vxml_save_tag(pe_vxml_writer_t *w, pe_vxml_write_func write, const pe_xd_t *element, int newline);
int pe_vxml_save_epilog(void);
/* Handlers the reader gives expat (ctx is a pe_vxml_parse_t): start and end
   of an element, character data, processing instructions (ignored). */
void pe_vxml_beg_elem(void *ctx, const char *name, const char **attrs);
void pe_vxml_end_elem(void *ctx, const char *name);
void pe_vxml_char_data(void *ctx, const char *text, int length);
void pe_vxml_proc_inst(void *ctx, const char *target, const char *data);
/* Removes trailing white space from the element's text. */
void pe_vxml_trim(pe_xd_t *element);
pe_xd_t *pe_vxml_get_cb(void *handle, pe_vxml_read_func read, pe_vxml_elem_func callback, void *value,
                        char *errtext);
pe_xd_t *pe_vxml_get(void *handle, pe_vxml_read_func read, char *errtext);
int pe_vxml_save_buf(char *buffer, int size, const pe_xd_t *tree, int mode, char *errtext);
int pe_vxml_save_file(const char *path, const pe_xd_t *tree, int mode, char *errtext);
int pe_vxml_save_fp(FILE *fp, const pe_xd_t *tree, int mode, char *errtext);
pe_xd_t *pe_vxml_load_buf(const char *text, char *errtext);
pe_xd_t *pe_vxml_load_buf_cb(const char *text, pe_vxml_elem_func callback, void *value, char *errtext);
pe_xd_t *pe_vxml_load_file(const char *path, char *errtext);
pe_xd_t *pe_vxml_load_file_cb(const char *path, pe_vxml_elem_func callback, void *value, char *errtext);
pe_xd_t *pe_vxml_load_fp(FILE *fp, char *errtext);
pe_xd_t *pe_vxml_load_fp_cb(FILE *fp, pe_vxml_elem_func callback, void *value, char *errtext);

/* Objects. */
int pe_xml_object_to_buf(void *obj, const char *auth, int flags, int size, char *buf);
int pe_xml_object_to_str(void *obj, const char *auth, int flags, int size, char *buf);
void *pe_xml_buf_to_object(int type, const char *text, const char *auth, pe_errext_t *err);
void *pe_xml_str_to_object(int type, const char *text, const char *auth, pe_errext_t *err);

#define PE_DECLARE_XML_CONVERTERS(kind, T)                             \
  pe_xd_t *pe_xml_xd_from_##kind(T *obj, const char *auth, int flags); \
  T *pe_xml_xd_to_##kind(pe_xd_t *node, const char *auth, pe_errext_t *err);

PE_DECLARE_XML_CONVERTERS(geogcs, pe_geogcs_t)
PE_DECLARE_XML_CONVERTERS(projcs, pe_projcs_t)
PE_DECLARE_XML_CONVERTERS(coordsys, void)
PE_DECLARE_XML_CONVERTERS(geoxyzcs, pe_geoxyzcs_t)
PE_DECLARE_XML_CONVERTERS(vertcs, pe_vertcs_t)
PE_DECLARE_XML_CONVERTERS(hvcoordsys, pe_hvcoordsys_t)
PE_DECLARE_XML_CONVERTERS(adjhcs, pe_adjhcs_t)
PE_DECLARE_XML_CONVERTERS(datum, pe_datum_t)
PE_DECLARE_XML_CONVERTERS(vdatum, pe_vdatum_t)
PE_DECLARE_XML_CONVERTERS(hvdatum, void)
PE_DECLARE_XML_CONVERTERS(geogtran, pe_geogtran_t)
PE_DECLARE_XML_CONVERTERS(verttran, pe_verttran_t)
PE_DECLARE_XML_CONVERTERS(linunit, pe_unit_t)
PE_DECLARE_XML_CONVERTERS(angunit, pe_unit_t)
PE_DECLARE_XML_CONVERTERS(areaunit, pe_unit_t)
PE_DECLARE_XML_CONVERTERS(unit, pe_unit_t)
PE_DECLARE_XML_CONVERTERS(primem, pe_primem_t)
PE_DECLARE_XML_CONVERTERS(spheroid, pe_spheroid_t)
PE_DECLARE_XML_CONVERTERS(method, pe_method_t)
PE_DECLARE_XML_CONVERTERS(htmethod, pe_htmethod_t)
PE_DECLARE_XML_CONVERTERS(vtmethod, pe_vtmethod_t)
PE_DECLARE_XML_CONVERTERS(projection, pe_projection_t)
PE_DECLARE_XML_CONVERTERS(parameter, pe_parameter_t)
PE_DECLARE_XML_CONVERTERS(metadata, pe_metadata_t)
PE_DECLARE_XML_CONVERTERS(array, pe_array_t)
pe_xd_t *pe_xml_xd_from_authority(pe_authority_t *obj);
pe_authority_t *pe_xml_xd_to_authority(pe_xd_t *node, const char *auth, pe_errext_t *err);
pe_xd_t *pe_xml_xd_from_dispname(pe_dispname_t *obj);
pe_dispname_t *pe_xml_xd_to_dispname(pe_xd_t *node, const char *auth, pe_errext_t *err);

PE_EXTERN_C_END

#endif
