/* Error records, message texts, the message callback and the log. */
#ifndef PE_ERRORS_H
#define PE_ERRORS_H

#include "pe/pe_base.h"
#include "pe/pe_messages.h"

#include <stdarg.h>

/* Severities (levels). */
#define PE_ERR_LEVEL_NONE 0
#define PE_ERR_LEVEL_INFO 1
#define PE_ERR_LEVEL_WARNING 2
#define PE_ERR_LEVEL_ERROR 4

/* Categories. */
#define PE_ERR_CATEGORY_MEMORY 1
#define PE_ERR_CATEGORY_OBJEDIT 2
#define PE_ERR_CATEGORY_FACTORY 4
#define PE_ERR_CATEGORY_ARGUMENT 8
#define PE_ERR_CATEGORY_TEXT 16
#define PE_ERR_CATEGORY_DATABASE 32

#define PE_ERR_TEXT_LEN 256

/* Error-extension record: keeps the first report of the highest severity
   since it was last cleared. */
typedef struct pe_errext_s {
  int32_t severity;
  int32_t category;
  int32_t number;
  char function[PE_ERR_TEXT_LEN];
  char message[PE_ERR_TEXT_LEN];
} pe_errext_t;

typedef void (*pe_msg_func)(void *user, const pe_errext_t *report);

PE_EXTERN_C_BEGIN

pe_errext_t *pe_err_clear(pe_errext_t *err);
void pe_err_str(pe_errext_t *err, int severity, int category, int number, const char *function,
                const char *message);
void pe_err_set(pe_errext_t *err, int severity, int category, int number, const char *function);
/* argtype: 'd' int, 'f' double, 's' string, 'x' hexadecimal int. */
void pe_err_arg(pe_errext_t *err, int severity, int category, int number, const char *function, int argtype,
                ...);
void pe_err_fmt(pe_errext_t *err, int severity, int category, int number, const char *function,
                const char *format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 6, 7)))
#endif
    ;
void pe_err_var(pe_errext_t *err, int severity, int category, int number, const char *function,
                const char *format, va_list args);
/* buffer must hold PE_ERR_TEXT_LEN characters. */
char *pe_err_buf(char *buffer, int number, int argtype, ...);
char *pe_err_num_to_str(char *buffer, int number);

void pe_err_language_set(const char *language);
char *pe_err_language_get(char *buffer);

void pe_msg_setrtn(void *user, int severity_mask, int category_mask, pe_msg_func func);
void pe_msg_getrtn(void **user, int *severity_mask, int *category_mask, pe_msg_func *func);

PE_EXTERN_C_END

#endif
