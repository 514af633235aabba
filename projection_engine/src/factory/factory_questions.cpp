// Small questions about codes: counts, descriptions, macro names, the kind of
// a unit and the area unit of a linear unit.
#include "factory/factory_impl.h"
#include "pe/pe_methods.h"
#include "pe/pe_numbers.h"
#include "pe/pe_strings.h"
#include "pe/pe_units.h"
#include "pe/projection_list.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Counts object records only; synonym and code-change records are stored under other record kinds
// and stay out of the number.
int database_count(int type) { return pe_database_count(0, nullptr, type, PE_DB_REC_OBJ); }

}  // namespace

extern "C" {

int pe_factory_count(int type) {
  pe_factory_impl::ensure_init();
  switch (type) {
    case PE_TYPE_GEOGCS:
    case PE_TYPE_PROJCS:
    case PE_TYPE_GEOXYZCS:
    case PE_TYPE_VERTCS:
    case PE_TYPE_HVCOORDSYS:
    case PE_TYPE_DATUM:
    case PE_TYPE_VDATUM:
    case PE_TYPE_GEOGTRAN:
    case PE_TYPE_LINUNIT:
    case PE_TYPE_ANGUNIT:
    case PE_TYPE_PRIMEM:
    case PE_TYPE_SPHEROID:
    case PE_TYPE_VERTTRAN:
    case PE_TYPE_AREAINFO:
    case PE_TYPE_DESCRIPTION:
    case PE_TYPE_METADATA:
    case PE_TYPE_DEFSTRING:
    case PE_TYPE_AREAUNIT:
      return database_count(type);
    // A composite type is counted as the sum of its two single kinds: 5 geographic and 7 projected
    // systems would give 12.
    case PE_TYPE_COORDSYS:
      return database_count(PE_TYPE_GEOGCS) + database_count(PE_TYPE_PROJCS);
    case PE_TYPE_HVDATUM:
      return database_count(PE_TYPE_DATUM) + database_count(PE_TYPE_VDATUM);
    case PE_TYPE_UNIT:
      return database_count(PE_TYPE_LINUNIT) + database_count(PE_TYPE_ANGUNIT);
    // From here on the counts come from the compiled lists, so the databases in use do not affect
    // them.
    case PE_TYPE_METHOD:
      return pe_methlist_count();
    case PE_TYPE_HTMETHOD:
      return pe_htmethlist_count();
    case PE_TYPE_PROJECTION:
      return pe_projlist_count();
    case PE_TYPE_PARAMETER:
      return pe_parmlist_count();
    case PE_TYPE_VTMETHOD:
      return pe_vtmethlist_count();
    // The -1 keeps a type that cannot be counted apart from a countable type without records.
    default:
      return -1;
  }
}

// The buffer must have room for 257 pe_uchar, as its size is not passed in. It is emptied before
// the search, so a failed lookup leaves an empty string along with the -1.
int pe_factory_description_u(int type, int code, pe_uchar *buffer) {
  if (!buffer) return -1;
  buffer[0] = 0;
  pe_factory_impl::ensure_init();
  const int32_t key[2] = {type, code};
  pe_db_rec_t rec;
  if (pe_database_search(0, nullptr, PE_TYPE_DESCRIPTION, PE_DB_REC_OBJ, key, PE_DB_KEY_TYPECODE, &rec) != 0)
    return -1;
  pe_strncpy_u(buffer, rec.data.description.text, 257);
  return 0;
}

int pe_factory_description(int type, int code, char *buffer) {
  if (!buffer) return -1;
  buffer[0] = '\0';
  pe_uchar text[257];
  if (pe_factory_description_u(type, code, text) != 0) return -1;
  // The limit is 768 bytes, which the caller's buffer must provide; a UTF-16 unit can grow to
  // three bytes in UTF-8.
  pe_str_uni_to_utf8(buffer, text, 768);
  return 0;
}

// A generic unit is angular or linear by its code. The built-in unit tables
// decide first, because some codes (the millimetre 1025 and the centimetre
// 1033 among them) lie in the ranges of both kinds.
int pe_factory_type(const void *obj) {
  const int type = pe_object_type(obj);
  if (type != PE_TYPE_UNIT) return type;
  const int code = pe_factory_code(const_cast<void *>(obj));
  // Without a positive code there is nothing to look up, so the unit stays generic.
  if (code <= 0) return type;
  // NaN is the tables' answer for a code they lack. The angular table is asked first, so it wins
  // for a code found in both.
  if (!pe_double_is_nan(pe_angunit_factor_from_code(code))) return PE_TYPE_ANGUNIT;
  if (!pe_double_is_nan(pe_linunit_factor_from_code(code))) return PE_TYPE_LINUNIT;
  // The ranges are consulted only for codes missing from both tables; where they overlap, angular
  // wins again.
  if (pe_factory_coderanges_check_type(PE_TYPE_ANGUNIT, code)) return PE_TYPE_ANGUNIT;
  if (pe_factory_coderanges_check_type(PE_TYPE_LINUNIT, code)) return PE_TYPE_LINUNIT;
  return type;
}

// Returns the code, or 0 when the text is null, blank or an unknown macro name. The type pointer
// may be null, and is zeroed first so that a failure leaves no old value in it.
int pe_factory_defstring_to_int(int *type, const char *text) {
  if (type) *type = 0;
  if (!text) return 0;
  const char *p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (!*p) return 0;
  if (std::isdigit(static_cast<unsigned char>(*p))) {
    const int code = std::atoi(p);
    // For a number the type is a mask of the kinds whose code ranges hold it, possibly several
    // bits; a macro name gives the type stored in its record.
    if (code > 0 && type) *type = pe_factory_coderanges_mask(PE_FACTORY_KINDS, code);
    return code;
  }
  pe_factory_impl::ensure_init();
  pe_db_rec_t rec;
  if (pe_database_search(0, nullptr, PE_TYPE_DEFSTRING, PE_DB_REC_OBJ, p, PE_DB_KEY_NAME, &rec) != 0)
    return 0;
  if (type) *type = rec.data.defstring.type;
  return rec.data.defstring.code;
}

// The buffer is filled in both outcomes: 0 means it holds a macro name, -1 that it holds the plain
// number, such as "4326". It needs PE_NAME_LEN characters for the first case.
int pe_factory_int_to_defstring(int type, int code, char *buffer) {
  if (!buffer) return -1;
  pe_factory_impl::ensure_init();
  const int32_t key[2] = {type, code};
  pe_db_rec_t rec;
  if (pe_database_search(0, nullptr, PE_TYPE_DEFSTRING, PE_DB_REC_OBJ, key, PE_DB_KEY_TYPECODE, &rec) == 0) {
    pe_strncpy(buffer, rec.name, PE_NAME_LEN);
    return 0;
  }
  // The longest int, "-2147483648", takes 12 bytes with its terminator, so 16 suffice.
  pe_snprintf(buffer, 16, "%d", code);
  return -1;
}

// The two unit kinds are paired through their reference codes: the linear unit's reference code is
// used as the code of the area unit to make. A unit without a positive code of its own, or without
// a reference code, gives null.
pe_areaunit_t *pe_factory_linunit_to_areaunit(const pe_linunit_t *unit) {
  if (!pe_linunit_p(unit) || pe_factory_code(const_cast<pe_linunit_t *>(unit)) <= 0) return nullptr;
  const int ref = pe_linunit_get_refcode(unit, nullptr, nullptr, nullptr);
  return ref > 0 ? pe_factory_areaunit(ref) : nullptr;
}

pe_linunit_t *pe_factory_areaunit_to_linunit(const pe_areaunit_t *unit) {
  if (!pe_areaunit_p(unit) || pe_factory_code(const_cast<pe_areaunit_t *>(unit)) <= 0) return nullptr;
  const int ref = pe_areaunit_get_refcode(unit, nullptr, nullptr, nullptr);
  return ref > 0 ? pe_factory_linunit(ref) : nullptr;
}

}  // extern "C"
