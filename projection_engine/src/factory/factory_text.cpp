// Objects from text: a code, a macro name, a name, or WKT and XML.
#include "factory/factory_impl.h"
#include "pe/pe_memory.h"

#include <cctype>
#include <cstdlib>

namespace {

// Errors reported here carry this name even when the call came in through one of the shorter
// wrappers below.
const char FUNC[] = "pe_factory_object_from_string_by_type_errext";

// A run of letters, then optional blanks, then an opening bracket: "GEOGCS [" passes, while "WGS
// 84" stops at the 8 and fails.
bool is_wkt(const char *p) {
  if (!std::isalpha(static_cast<unsigned char>(*p))) return false;
  while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
  while (*p == ' ' || *p == '\t') ++p;
  return *p == '[' || *p == '(';
}

// The tests run left to right and stop at the first mismatch, so a text shorter than three
// characters is not read past its terminator.
bool is_macro(const char *p) {
  return (p[0] == 'p' || p[0] == 'P') && (p[1] == 'e' || p[1] == 'E') && (p[2] == '-' || p[2] == '_');
}

void report(pe_errext_t *err, int number, const char *text) {
  pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, number, FUNC, 's', text);
}

}  // namespace

extern "C" {

void *pe_factory_object_from_string_by_type_errext(int type, const char *text, pe_errext_t *err) {
  pe_err_clear(err);
  pe_factory_impl::ensure_init();
  const char *p = text ? text : "";
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (!*p) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_NULL_WKT_STRING, FUNC);
    return nullptr;
  }
  // Digits are tested first, so a name that starts with one is taken as a code and never reaches
  // the name search.
  if (std::isdigit(static_cast<unsigned char>(*p))) return pe_factory_by_type_errext(type, std::atoi(p), err);
  if (*p == '<' || is_wkt(p)) return pe_object_from_string_by_type_errext(type, p, err);
  if (is_macro(p)) {
    int kind = 0;
    const int code = pe_factory_defstring_to_int(&kind, p);
    if (code <= 0) {
      report(err, PE_ERR_MACRO_NOT_FOUND, p);
      return nullptr;
    }
    // Types are bit masks, so a composite type accepts a macro of either of its kinds, and 0
    // accepts any.
    if (type != 0 && !(type & kind)) {
      report(err, PE_ERR_MACRO_WRONG_TYPE, p);
      return nullptr;
    }
    return pe_factory_by_type_errext(kind, code, err);
  }
  // A name is searched only within a requested type; with type 0 it falls through to the error at
  // the end.
  if (type != 0) {
    auto *rec = static_cast<pe_db_rec_t *>(pe_allocate_rtn(sizeof(pe_db_rec_t)));
    if (!rec) {
      pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_MEMORY, PE_ERR_NO_MEMORY, FUNC);
      return nullptr;
    }
    void *obj = nullptr;
    const int found = pe_factory_find_by_name(type, p, "*", rec);
    // The object is made from the single kind found, which may be narrower than the type asked
    // for.
    if (found) obj = pe_factory_create_obj_by_type(found, rec, err);
    pe_deallocate_rtn(rec);
    // A record that was found but could not be made into an object returns null here, keeping the
    // error from its creation instead of adding the one below.
    if (found) return obj;
  }
  report(err, PE_ERR_WKT_STRING_MUST_START_WITH_A_LETTER, p);
  return nullptr;
}

void *pe_factory_object_from_string_by_type(int type, const char *text) {
  return pe_factory_object_from_string_by_type_errext(type, text, nullptr);
}

void *pe_factory_object_from_string(const char *text) {
  return pe_factory_object_from_string_by_type_errext(0, text, nullptr);
}

void *pe_factory_object_from_string_errext(const char *text, pe_errext_t *err) {
  return pe_factory_object_from_string_by_type_errext(0, text, err);
}

}  // extern "C"
