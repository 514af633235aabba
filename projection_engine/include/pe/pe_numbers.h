/* Numbers as text, special doubles and byte order. */
#ifndef PE_NUMBERS_H
#define PE_NUMBERS_H

#include "pe/pe_base.h"

PE_EXTERN_C_BEGIN

char pe_get_decimal_point_char(void);
/* At most `digits` significant digits (16 is the engine's normal value);
   the buffer must hold 32 characters. */
char *pe_dtoa(double value, char *buffer, int digits);
char *pe_dtoa_ld(double value, char *buffer, int digits);
double pe_atod(const char *text);
double pe_atod_ld(const char *text);
int pe_atoi(const char *text);
char *pe_itoa(int value, char *buffer);

double pe_double_nan(void);
int pe_double_is_nan(double value);
double pe_double_infinity(int sign);
int pe_double_is_infinity(double value);
int pe_double_is_pos_infinity(double value);
int pe_double_is_neg_infinity(double value);

/* Tolerant equality: a == b or |a - b| <= (1 + (|a| + |b|) / 2) * 2^-48 for
   finite a and b; an infinity equals only the same infinity, NaN nothing. */
int pe_double_eq(double a, double b);

int pe_is_big_endian(void);
int pe_is_little_endian(void);
void pe_swap4_int(void *array, int n);
void pe_swap4_flt(void *array, int n);
void pe_swap8_dbl(void *array, int n);

PE_EXTERN_C_END

#endif
