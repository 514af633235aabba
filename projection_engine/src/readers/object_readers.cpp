// Generic readers: the kind chosen by the text's leading keyword or by a
// type word.
#include "pe/pe_authority.h"
#include "pe/pe_geoxyzcs.h"
#include "pe/pe_units.h"
#include "pe/pe_transform.h"
#include "pe/pe_xml.h"
#include "objects/text_row.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Text reaches a reader by one of two routes: its leading keyword is tested in a fixed order, or
// the caller's type word is looked up in a table. Both public routes clear err, skip leading white
// space, refuse null or empty text, and hand text that starts with '<' to the XML reader before
// either choice is made. The result is an untyped pointer, so a caller must learn the kind of
// object before using it. The shorter entry points fill in a null authority or a null err and
// forward to the full ones.
typedef void *(*Reader)(const char *, const char *, pe_errext_t *);

// Pastes the kind into the reader's name and wraps the call in a lambda without captures, which
// converts to a plain Reader pointer. The wrapper turns the reader's own pointer type into void *;
// calling the reader through a cast function pointer would be undefined behaviour.
#define PE_READER(kind)                                        \
  [](const char *t, const char *a, pe_errext_t *e) -> void * { \
    return pe_##kind##_from_string_auth_errext(t, a, e);       \
  }

struct Keyword {
  const char *keyword;
  Reader read;
};

// Searched after the keywords that pe_object_from_wkt_errext tests by itself. No keyword here is
// the beginning of another, so the order of the rows does not decide a match. VDATUM and
// VERT_DATUM share a reader, as do SPHEROID and ELLIPSOID.
const Keyword late_keywords[] = {
    {"GEOGTRAN", PE_READER(geogtran)},   {"PROJCS", PE_READER(projcs)},
    {"GEOGCS", PE_READER(geogcs)},       {"VERTCS", PE_READER(vertcs)},
    {"GEOXYZCS", PE_READER(geoxyzcs)},   {"DATUM", PE_READER(datum)},
    {"VDATUM", PE_READER(vdatum)},       {"VERT_DATUM", PE_READER(vdatum)},
    {"LINUNIT", PE_READER(linunit)},     {"ANGUNIT", PE_READER(angunit)},
    {"AREAUNIT", PE_READER(areaunit)},   {"UNIT", PE_READER(unit)},
    {"PRIMEM", PE_READER(primem)},       {"SPHEROID", PE_READER(spheroid)},
    {"ELLIPSOID", PE_READER(spheroid)},  {"METHOD", PE_READER(method)},
    {"HTMETHOD", PE_READER(htmethod)},   {"PROJECTION", PE_READER(projection)},
    {"PARAMETER", PE_READER(parameter)}, {"AUTHORITY", PE_READER(authority)},
    {"DISPNAME", PE_READER(dispname)},   {"METADATA", PE_READER(metadata)},
    {"ARRAY", PE_READER(array)},         {"VTMETHOD", PE_READER(vtmethod)},
};

struct By_type {
  int type;
  Reader read;
};

// Matched by equality, not by testing bits. Three rows are unions with a reader of their own: 0x3
// is 0x1 | 0x2, 0x60 is 0x20 | 0x40 and 0x300 is 0x100 | 0x200. Another union, such as 0x5, finds
// no row and is reported as an invalid type.
const By_type by_type[] = {
    {0x1, PE_READER(geogcs)},
    {0x2, PE_READER(projcs)},
    {0x3,
     [](const char *t, const char *a, pe_errext_t *e) -> void * {
       return pe_coordsys_from_string_auth_errext(t, a, e);
     }},
    {0x4, PE_READER(geoxyzcs)},
    {0x8, PE_READER(vertcs)},
    {0x10, PE_READER(hvcoordsys)},
    {0x20, PE_READER(datum)},
    {0x40, PE_READER(vdatum)},
    {0x60,
     [](const char *t, const char *a, pe_errext_t *e) -> void * {
       return pe_hvdatum_from_string_auth_errext(t, a, e);
     }},
    {0x80, PE_READER(geogtran)},
    {0x100, PE_READER(linunit)},
    {0x200, PE_READER(angunit)},
    {0x300, PE_READER(unit)},
    {0x400, PE_READER(primem)},
    {0x800, PE_READER(spheroid)},
    {0x1000, PE_READER(method)},
    {0x2000, PE_READER(htmethod)},
    {0x4000, PE_READER(projection)},
    {0x8000, PE_READER(parameter)},
    {0x10000, PE_READER(authority)},
    {0x20000, PE_READER(adjhcs)},
    {0x40000, PE_READER(array)},
    {0x80000, PE_READER(verttran)},
    {0x100000, PE_READER(vtmethod)},
    {0x800000, PE_READER(dispname)},
    {0x1000000, PE_READER(metadata)},
    {0x4000000, PE_READER(areaunit)},
};

// A null pointer passes through, so callers test for null and empty after the call. The cast
// matters because isspace is undefined for a negative char.
const char *skip_space(const char *t) {
  while (t && *t && std::isspace(static_cast<unsigned char>(*t))) ++t;
  return t;
}

}  // namespace

extern "C" {

// The text must not be null, since it is read at once, and err is not cleared here;
// pe_object_from_string_auth_errext does both before calling.
void *pe_object_from_wkt_errext(const char *text, const char *auth, pe_errext_t *err) {
  const char *p = text;
  while (*p && !std::isalpha(static_cast<unsigned char>(*p))) ++p;
  // Text without a letter, such as "123", gives null with err left as it was.
  if (!*p) return nullptr;
  // These kinds must be tested before the element search below, which looks beyond the leading
  // keyword and would claim a text of theirs that holds both a horizontal and a VERTCS element.
  if (pe_strncmp_ci2(p, "ADJHCS") == 0) return pe_adjhcs_from_string_auth_errext(p, auth, err);
  if (pe_strncmp_ci2(p, "VERTTRAN") == 0) return pe_verttran_from_string_auth_errext(p, auth, err);
  if (pe_strncmp_ci2(p, "HVCOORDSYS") == 0 || pe_strncmp_ci2(p, "COMPD_CS") == 0)
    return pe_hvcoordsys_from_string_auth_errext(p, auth, err);
  // An unnamed combined system is a PROJCS (or GEOGCS) element and a VERTCS
  // element: a mention of either keyword in a name makes no part, so that a
  // VERTCS naming its geographic system stays one vertical system.
  if ((pe_wkt_holds_element(p, "projcs") || pe_wkt_holds_element(p, "geogcs")) &&
      pe_wkt_holds_element(p, "vertcs"))
    return pe_hvcoordsys_from_string_auth_errext(p, auth, err);
  for (const Keyword &k : late_keywords)
    if (pe_strncmp_ci2(p, k.keyword) == 0) return k.read(p, auth, err);
  // The message quotes the text up to its first ']', without it, or all of it when there is none:
  // FOO["a",BAR[1]] is quoted as FOO["a",BAR[1. The length is cut to leave room for the terminator
  // that memcpy does not add.
  const char *end = std::strchr(p, ']');
  char arg[PE_ERR_TEXT_LEN];
  size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
  if (n > sizeof arg - 1) n = sizeof arg - 1;
  std::memcpy(arg, p, n);
  arg[n] = '\0';
  pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_UNRECOGNIZED_OBJECT_KEYWORD_IN_WKT_STRING,
             "pe_object_from_wkt_errext", 's', arg);
  return nullptr;
}

void *pe_object_from_string_auth_errext(const char *text, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  text = skip_space(text);
  if (!text || !*text) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_NULL_WKT_STRING,
               "pe_object_from_string_errext");
    return nullptr;
  }
  // Type 0 stands for no requested kind, as it does in the by-type reader.
  if (*text == '<') return pe_xml_buf_to_object(0, text, auth, err);
  return pe_object_from_wkt_errext(text, auth, err);
}

void *pe_object_from_string_errext(const char *text, pe_errext_t *err) {
  return pe_object_from_string_auth_errext(text, nullptr, err);
}
// Without an err, a failure shows as a null result and its cause is lost.
void *pe_object_from_string_auth(const char *text, const char *auth) {
  return pe_object_from_string_auth_errext(text, auth, nullptr);
}
void *pe_object_from_string(const char *text) {
  return pe_object_from_string_auth_errext(text, nullptr, nullptr);
}

// For text other than XML the type alone picks the reader; the leading keyword is not compared
// with it here.
void *pe_object_from_string_auth_by_type_errext(int type, const char *text, const char *auth,
                                                pe_errext_t *err) {
  pe_err_clear(err);
  text = skip_space(text);
  if (!text || !*text) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_NULL_WKT_STRING,
               "pe_object_from_string_by_type_errext");
    return nullptr;
  }
  if (*text == '<') return pe_xml_buf_to_object(type, text, auth, err);
  // Type 0 falls back to the choice by keyword. XML has already left by the line above, with the
  // same type 0 that the untyped route passes.
  if (type == 0) return pe_object_from_string_auth_errext(text, auth, err);
  for (const By_type &b : by_type)
    if (b.type == type) return b.read(text, auth, err);
  // The argument is the type word itself, marked 'x', where the keyword error passes a string
  // marked 's'.
  pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_INVALID_OBJECT_TYPE,
             "pe_object_from_wkt_by_type_errext", 'x', type);
  return nullptr;
}

void *pe_object_from_string_by_type_errext(int type, const char *text, pe_errext_t *err) {
  return pe_object_from_string_auth_by_type_errext(type, text, nullptr, err);
}
void *pe_object_from_string_auth_by_type(int type, const char *text, const char *auth) {
  return pe_object_from_string_auth_by_type_errext(type, text, auth, nullptr);
}
void *pe_object_from_string_by_type(int type, const char *text) {
  return pe_object_from_string_auth_by_type_errext(type, text, nullptr, nullptr);
}

}  // extern "C"
