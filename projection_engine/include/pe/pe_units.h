/* Linear, angular, area and generic units with their built-in tables.
   All four kinds share the object type pe_unit_t. */
#ifndef PE_UNITS_H
#define PE_UNITS_H

#include "pe/pe_text.h"

/* Row of a built-in unit table (ended by a row with code 0). */
typedef struct pe_unit_row_s {
  int32_t code;
  const char *name;
  double factor;
} pe_unit_row_t;

#define PE_DECLARE_UNIT_KIND(kind)                                                                         \
  pe_unit_t *pe_##kind##_new(const char *name, double factor);                                             \
  pe_unit_t *pe_##kind##_new_errext(const char *name, double factor, pe_errext_t *err);                    \
  pe_unit_t *pe_##kind##_ext_new(const char *name, const pe_uchar *display, const pe_uchar *plural,        \
                                 const pe_uchar *abbr, double factor);                                     \
  pe_unit_t *pe_##kind##_ext_new_errext(const char *name, const pe_uchar *display, const pe_uchar *plural, \
                                        const pe_uchar *abbr, double factor, pe_errext_t *err);            \
  pe_unit_t *pe_##kind##_ext_utf8_new(const char *name, const char *display, const char *plural,           \
                                      const char *abbr, double factor);                                    \
  pe_unit_t *pe_##kind##_ext_utf8_new_errext(const char *name, const char *display, const char *plural,    \
                                             const char *abbr, double factor, pe_errext_t *err);           \
  PE_DECLARE_STANDARD_ROW(kind, pe_unit_t)                                                                 \
  double pe_##kind##_factor(const pe_unit_t *u);                                                           \
  pe_uchar *pe_##kind##_udisplay(const pe_unit_t *u, pe_uchar *out);                                       \
  pe_uchar *pe_##kind##_uplural(const pe_unit_t *u, pe_uchar *out);                                        \
  pe_uchar *pe_##kind##_uabbr(const pe_unit_t *u, pe_uchar *out);                                          \
  char *pe_##kind##_display(const pe_unit_t *u, char *out);                                                \
  char *pe_##kind##_plural(const pe_unit_t *u, char *out);                                                 \
  char *pe_##kind##_abbr(const pe_unit_t *u, char *out);

PE_EXTERN_C_BEGIN

PE_DECLARE_UNIT_KIND(linunit)
PE_DECLARE_UNIT_KIND(angunit)
PE_DECLARE_UNIT_KIND(areaunit)
PE_DECLARE_UNIT_KIND(unit)

double pe_linunit_factor_from_code(int code);
double pe_angunit_factor_from_code(int code);
double pe_areaunit_factor_from_code(int code);
double pe_linunit_conversion_factor_from_codes(int code1, int code2);
double pe_angunit_conversion_factor_from_codes(int code1, int code2);
double pe_areaunit_conversion_factor_from_codes(int code1, int code2);
double pe_linunit_conversion_factor(const pe_unit_t *u1, const pe_unit_t *u2);
double pe_angunit_conversion_factor(const pe_unit_t *u1, const pe_unit_t *u2);
double pe_areaunit_conversion_factor(const pe_unit_t *u1, const pe_unit_t *u2);

int pe_linunit_refcode(const pe_unit_t *u);
int pe_areaunit_refcode(const pe_unit_t *u);
int pe_linunit_set_refcode(pe_unit_t *u, int refcode, const pe_uchar *display, const pe_uchar *plural,
                           const pe_uchar *abbr);
int pe_areaunit_set_refcode(pe_unit_t *u, int refcode, const pe_uchar *display, const pe_uchar *plural,
                            const pe_uchar *abbr);
int pe_linunit_get_refcode(const pe_unit_t *u, pe_uchar *display, pe_uchar *plural, pe_uchar *abbr);
int pe_areaunit_get_refcode(const pe_unit_t *u, pe_uchar *display, pe_uchar *plural, pe_uchar *abbr);

/* Snapping a factor to the built-in table (name may be null). */
double pe_linunit_validate(double factor, const char *name);
double pe_angunit_validate(double factor, const char *name);
double pe_areaunit_validate(double factor, const char *name);
double pe_anyunit_validate(double factor, const char *name, int *type);

const pe_unit_row_t *pe_linunit_tbl(void);
const pe_unit_row_t *pe_angunit_tbl(void);
const pe_unit_row_t *pe_areaunit_tbl(void);

PE_EXTERN_C_END

#endif
