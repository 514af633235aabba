// Unit factors checked against the built-in unit tables: a factor that
// matches a table row (and its name, when given) takes the row's exact value,
// so that factors read from text compare equal to the built-in ones.
#include "unitlist/unit_tables.h"

#include "pe/pe_numbers.h"
#include "pe/pe_strings.h"

namespace {

double validate(const pe_unit_row_t *t, double factor, const char *name) {
  for (; t && t->code != 0; ++t)
    if (pe_double_eq(t->factor, factor) && (!name || pe_strcmp_ci(name, t->name) == 0)) return t->factor;
  return factor;
}

}  // namespace

extern "C" {

double pe_linunit_validate(double factor, const char *name) {
  return validate(pe_impl::linunit_table, factor, name);
}
double pe_angunit_validate(double factor, const char *name) {
  return validate(pe_impl::angunit_table, factor, name);
}
double pe_areaunit_validate(double factor, const char *name) {
  return validate(pe_impl::areaunit_table, factor, name);
}

double pe_anyunit_validate(double factor, const char *name, int *type) {
  const struct {
    const pe_unit_row_t *table;
    int type;
  } order[] = {{pe_impl::angunit_table, PE_TYPE_ANGUNIT}, {pe_impl::linunit_table, PE_TYPE_LINUNIT}};
  for (const auto &o : order)
    for (const pe_unit_row_t *t = o.table; t->code != 0; ++t)
      if (pe_double_eq(t->factor, factor) && pe_strcmp_ci(name, t->name) == 0) {
        if (type) *type = o.type;
        return t->factor;
      }
  if (type) *type = PE_TYPE_UNIT;
  return factor;
}

}  // extern "C"
