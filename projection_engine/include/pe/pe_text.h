/* Text rows shared by every kind: WKT writer options, the WKT token list and
   tokenizer, and the macros that declare each kind's rows. */
#ifndef PE_TEXT_H
#define PE_TEXT_H

#include "pe/pe_errors.h"
#include "pe/pe_object.h"

/* Writer options (flags). */
#define PE_STR_AUTH_TOP 0x1
#define PE_STR_AUTH_ALL 0x2
#define PE_STR_AUTH_NONE 0x3
#define PE_STR_AUTH_VERSION 0x4
#define PE_STR_DISP_TOP 0x10
#define PE_STR_DISP_ALL 0x20
#define PE_STR_DISP_NONE 0x30
#define PE_STR_UNIT_TEXTS 0x40
#define PE_STR_NO_SYNONYMS 0x80
#define PE_STR_LAYOUT_BLANKS 0x100
#define PE_STR_LAYOUT_TABS 0x200
#define PE_STR_XML 0x2000
#define PE_STR_NO_METADATA 0x4000
#define PE_STR_NESTED 0x8000

#define PE_WKT_TOKENS_MAX 256

typedef struct pe_wkt_token_s {
  char *text;
  int32_t level;
} pe_wkt_token_t;

/* One element of WKT text cut into tokens with their nesting levels. */
typedef struct pe_wkt_tokens_s {
  char text[PE_BUFFER_MAX];
  pe_wkt_token_t tokens[PE_WKT_TOKENS_MAX];
  int32_t count;
  int32_t severity;
  int32_t number;
  char message[PE_ERR_TEXT_LEN];
} pe_wkt_tokens_t;

PE_EXTERN_C_BEGIN

int pe_objstring_to_tokens(pe_wkt_tokens_t *list, const char *text, const char *keyword);
/* The first keyword element of text (the keyword followed by a bracket,
   outside quoted names), whether or not it reads, or NULL: tells a reader's
   failure on the element from the text's having none, and an element from a
   mere mention of its keyword. */
const char *pe_wkt_holds_element(const char *text, const char *keyword);
char *pe_wkt_header(char *out, const char *keyword, const char *name);

PE_EXTERN_C_END

/* Header fields of the standard row: name, type, status, dbid, code and
   their setters. */
#define PE_DECLARE_HEADER_ROW(kind, T)                                                                   \
  char *pe_##kind##_name(const T *obj, char *buf);                                                       \
  int pe_##kind##_type(const T *obj);                                                                    \
  int pe_##kind##_status(const T *obj);                                                                  \
  int pe_##kind##_dbid(const T *obj);                                                                    \
  int pe_##kind##_code(const T *obj);                                                                    \
  int pe_##kind##_status_set(T *obj, int status);                                                        \
  int pe_##kind##_code_set(T *obj, int code, int dbid, const char *auth_name, const char *auth_version); \
  T *pe_##kind##_clone(const T *obj);                                                                    \
  void pe_##kind##_del(T *obj);                                                                          \
  int pe_##kind##_eq(const T *a, const T *b);

#define PE_DECLARE_ORIG_NAME_ROW(kind, T) char *pe_##kind##_orig_name(const T *obj, char *buf);

#define PE_DECLARE_AUTHORITY_ROW(kind, T)        \
  pe_authority_t *pe_##kind##_authority(T *obj); \
  void pe_##kind##_authority_set(T *obj, pe_authority_t *authority);

#define PE_DECLARE_DISPNAME_ROW(kind, T)                                  \
  pe_dispname_t *pe_##kind##_dispname(const T *obj);                      \
  void pe_##kind##_dispname_set(T *obj, pe_dispname_t *dispname);         \
  pe_uchar *pe_##kind##_uname(const T *obj, pe_uchar *out);               \
  pe_uchar *pe_##kind##_uname_ext(const T *obj, int mode, pe_uchar *out); \
  void pe_##kind##_uname_set(T *obj, const pe_uchar *text);

#define PE_DECLARE_METADATA_ROW(kind, T)             \
  pe_metadata_t *pe_##kind##_metadata(const T *obj); \
  void pe_##kind##_metadata_set(T *obj, pe_metadata_t *metadata);

/* To-string and from-string rows. */
#define PE_DECLARE_TEXT_ROW(kind, T)                                                              \
  int pe_##kind##_to_string_auth_len(T *obj, const char *auth, int flags, int len, char *buf);    \
  int pe_##kind##_to_string_len(T *obj, int flags, int len, char *buf);                           \
  char *pe_##kind##_to_string_auth_ext(T *obj, const char *auth, int flags, char *buf);           \
  char *pe_##kind##_to_string_ext(T *obj, int flags, char *buf);                                  \
  char *pe_##kind##_to_string_auth(T *obj, const char *auth, char *buf);                          \
  char *pe_##kind##_to_string(T *obj, char *buf);                                                 \
  T *pe_##kind##_from_string_auth_errext(const char *text, const char *auth, pe_errext_t *err);   \
  T *pe_##kind##_from_string_errext(const char *text, pe_errext_t *err);                          \
  T *pe_##kind##_from_string_auth(const char *text, const char *auth);                            \
  T *pe_##kind##_from_string(const char *text);                                                   \
  T *pe_##kind##_from_wkt_errext(const char *text, const char *auth, pe_errext_t *err);           \
  T *pe_##kind##_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next, \
                             pe_errext_t *err);

/* The whole standard row of a kind with authority, display name and
   original name. */
#define PE_DECLARE_STANDARD_ROW(kind, T) \
  PE_DECLARE_HEADER_ROW(kind, T)         \
  PE_DECLARE_ORIG_NAME_ROW(kind, T)      \
  PE_DECLARE_AUTHORITY_ROW(kind, T)      \
  PE_DECLARE_DISPNAME_ROW(kind, T)       \
  PE_DECLARE_TEXT_ROW(kind, T)

#endif
