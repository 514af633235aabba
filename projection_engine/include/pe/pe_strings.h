/* Strings in three encodings, the engine's name comparison and small text
   utilities. "_u" functions are the 16-bit-unit twins. */
#ifndef PE_STRINGS_H
#define PE_STRINGS_H

#include "pe/pe_base.h"

#include <stdarg.h>
#include <stdio.h>

#define PE_TOKEN_LIST_MAX 256

/* Token list filled by pe_str_tokenize. */
typedef struct pe_token_list_s {
  char buffer[PE_BUFFER_MAX];
  char *tokens[PE_TOKEN_LIST_MAX];
  int32_t count;
} pe_token_list_t;

PE_EXTERN_C_BEGIN

/* Encodings: size in output units including the terminator; <= 0 no bound. */
int pe_str_asc_to_uni(pe_uchar *out, const char *text, int size);
int pe_str_uni_to_asc(char *out, const pe_uchar *text, int size);
int pe_str_utf8_to_uni(pe_uchar *out, const char *text, int size);
int pe_str_uni_to_utf8(char *out, const pe_uchar *text, int size);
int pe_str_uni_to_utf8_len(const pe_uchar *text);
int pe_str_utf8_to_uni_len(const char *text);
int pe_str_uni_is_ascii(const char *text);
int pe_str_uni_is_ascii_u(const pe_uchar *text);

/* Copying and case. */
int pe_strcpy(char *dst, const char *src);
int pe_strcpy_u(pe_uchar *dst, const pe_uchar *src);
int pe_strncpy(char *dst, const char *src, int size);
int pe_strncpy_u(pe_uchar *dst, const pe_uchar *src, int size);
int pe_strupper(char *dst, const char *src);
int pe_strlower(char *dst, const char *src);
int pe_strlen_u(const pe_uchar *text);

/* Comparisons (null counts as empty). */
int pe_strcmp_i(const char *a, const char *b);
int pe_strcmp_i_u(const pe_uchar *a, const pe_uchar *b);
int pe_strncmp_ci(const char *a, const char *b, int n);
int pe_strcmp_ci(const char *a, const char *b);
int pe_strncmp_ci1(const char *a, const char *b);
int pe_strncmp_ci2(const char *a, const char *b);
int pe_strncmp_ci_u(const pe_uchar *a, const pe_uchar *b, int n);
int pe_strcmp_ci_u(const pe_uchar *a, const pe_uchar *b);
int pe_strncmp_ci1_u(const pe_uchar *a, const pe_uchar *b);
int pe_strncmp_ci2_u(const pe_uchar *a, const pe_uchar *b);
const char *pe_strstr_ci(const char *text, const char *pattern);

/* Small utilities. */
char *pe_str_strip(char *text);
char *pe_str_trim(char *text);
char *pe_str_trim_buf(char *text);
int pe_str_isnumeric(const char *text, int allow_blanks);
uint32_t pe_str_hashcode(const char *text);
pe_uchar *pe_str_names_to_buf(pe_uchar *out, const char *name, const pe_uchar *display, int mode);
int pe_str_tokenize(pe_token_list_t *list, const char *text, const char *delimiters, int max);
const char *pe_str_token_get(const pe_token_list_t *list, int index, const char *dflt);
int pe_str_readline(FILE *file, char *buffer, int size);
int pe_str_glob_match(const char *name, const char *pattern);
int pe_str_glob_match_u(const pe_uchar *name, const char *pattern);
char *pe_str_expand_wkt(const char *text, const char *prefix, int flags, int size, char *out);

/* Output, environment, search and sort. */
int pe_vsnprintf(char *buffer, int size, const char *format, va_list args);
int pe_snprintf(char *buffer, int size, const char *format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 3, 4)))
#endif
    ;
void pe_odprintf(const char *format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;
const char *pe_getenv(const char *name);
int pe_atexit(void (*func)(void));
void *pe_search(const void *key, const void *items, size_t count, size_t size, int sorted,
                int (*compare)(const void *, const void *));
void pe_qsort(void *items, size_t count, size_t size, int (*compare)(const void *, const void *));

PE_EXTERN_C_END

#endif
