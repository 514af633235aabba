/* Basic types shared by every part of the projection engine. */
#ifndef PE_BASE_H
#define PE_BASE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define PE_EXTERN_C_BEGIN extern "C" {
#define PE_EXTERN_C_END }
#else
#define PE_EXTERN_C_BEGIN
#define PE_EXTERN_C_END
#endif

/* One 16-bit text unit ("uni" text: UTF-16 without surrogate handling). */
#ifdef __cplusplus
typedef char16_t pe_uchar;
#else
typedef uint_least16_t pe_uchar;
#endif

/* Sizes of the fixed text fields and buffers. */
#define PE_NAME_LEN 80     /* object names: at most 79 characters */
#define PE_VERSION_LEN 16  /* authority versions: at most 15 characters */
#define PE_ABBR_LEN 16     /* unit abbreviations: at most 15 units */
#define PE_BUFFER_MAX 3072 /* default text buffer of the to-string rows */
#define PE_PARM_MAX 16     /* slots of a parameter array */

/* Tolerance of the engine's equality of doubles: 2^-48. */
#define PE_EPS_DOUBLE 3.552713678800501e-15

#endif
