// Orders and searches of the flat-file tables. Codes and types are compared
// without subtracting: a difference of two 32-bit codes can overflow, and a
// wrong sign breaks the binary searches that rely on the order.
#include "objedit/ff_tables.h"

#include "pe/pe_errors.h"
#include "pe/pe_factory.h"
#include "pe/pe_strings.h"

#include <cstdio>
#include <cstring>

namespace {

// Gives exactly 1, 0 or -1: for 3 and 5 it is 0 - 1 = -1.
template <typename T>
int cmp3(T a, T b) {
  return (a > b) - (a < b);
}

// Reads the i-th 4-byte word after p. The copy through memcpy lets p be any byte address, whatever
// its alignment or declared type.
int32_t word(const void *p, int i) {
  int32_t w;
  std::memcpy(&w, static_cast<const unsigned char *>(p) + 4 * i, sizeof w);
  return w;
}
const pe_db_ff_data_t *data(const void *p) { return static_cast<const pe_db_ff_data_t *>(p); }
int32_t data_word(const void *p, int i) { return word(data(p)->data, i); }
const pe_db_synonym_t *syn(const void *p) { return static_cast<const pe_db_synonym_t *>(p); }

// Orders a search key's context against an element's, with the sign meaning key minus element. Key
// "!" gives 0 for "" and -1 for "WGS", which sends a binary search back towards the empty context.
int context_rule(const char *key, const char *element) {
  if (std::strcmp(key, "*") == 0) return 0;
  // Empty contexts sort first, so "!" sorts before every other context.
  if (std::strcmp(key, "!") == 0) return element[0] ? -1 : 0;
  return pe_strcmp_ci(key, element);
}

}  // namespace

extern "C" {

pe_db_ff_obj_tbl_t *pe_db_ff_obj_tbl_find(pe_db_ff_obj_tbl_t *head, uint32_t type) {
  for (; head; head = head->next)
    if (head->type == type) return head;
  return nullptr;
}

char *pe_db_ff_macro_to_mname(int type, int code, char *buf, int macro) {
  if (!buf) return buf;
  // The order of the tests matters: buf is inspected only after the lookup has returned 0, and an
  // empty name also falls back to the number.
  if (!macro || pe_factory_int_to_defstring(type, code, buf) != 0 || !buf[0])
    std::snprintf(buf, 80, "%d", code);
  return buf;
}

int pe_db_ff_mname_to_macro(int mask, int quiet, const char *text, pe_errext_t *err) {
  int types = 0;
  const int code = pe_factory_defstring_to_int(&types, text);
  // Code 0 doubles as the failure value, so text that converts to 0 is reported as unknown too.
  if (code == 0) {
    if (!quiet)
      pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_OBJEDIT, 131, "pe_db_ff_mname_to_macro", 's',
                 text ? text : "");
    return 0;
  }
  // The quiet flag does not silence this error.
  if (!(types & mask)) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_OBJEDIT, 101, "pe_db_ff_mname_to_macro", 'd', code);
    return -1;
  }
  return code;
}

int pe_db_ff_sort_compare_data_code(const void *a, const void *b) {
  if (int c = cmp3(data_word(a, 0), data_word(b, 0))) return c;
  return cmp3(data(a)->line, data(b)->line);
}

int pe_db_ff_sort_compare_data_type_code(const void *a, const void *b) {
  // Word 1 holds the type and word 0 the code, so the major key is the second word.
  if (int c = cmp3(data_word(a, 1), data_word(b, 1))) return c;
  return pe_db_ff_sort_compare_data_code(a, b);
}

int pe_db_ff_sort_compare_data_name(const void *a, const void *b) {
  if (int c = pe_strcmp_ci(data(a)->name, data(b)->name)) return c;
  return cmp3(data(a)->line, data(b)->line);
}

int pe_db_ff_sort_compare_chgs(const void *a, const void *b) { return cmp3(word(a, 0), word(b, 0)); }
int pe_db_ff_sort_compare_deps(const void *a, const void *b) { return cmp3(word(a, 0), word(b, 0)); }

int pe_db_ff_sort_compare_syns(const void *a, const void *b) {
  if (int c = pe_strcmp_ci(syn(a)->synonym, syn(b)->synonym)) return c;
  return pe_strcmp_ci(syn(a)->context, syn(b)->context);
}

int pe_db_ff_sort_compare_areainfo(const void *a, const void *b) {
  pe_db_areainfo_t x, y;
  // The data part is a plain byte array, so it is copied into real structs before its fields are
  // read.
  std::memcpy(&x, data(a)->data, sizeof x);
  std::memcpy(&y, data(b)->data, sizeof y);
  if (int c = cmp3(x.type, y.type)) return c;
  if (int c = cmp3(x.code, y.code)) return c;
  if (int c = pe_strcmp_i_u(x.path, y.path)) return c;
  return pe_strcmp_i_u(x.name, y.name);
}

int pe_db_ff_find_compare_data_code(const void *key, const void *e) {
  return cmp3(word(key, 0), data_word(e, 0));
}

int pe_db_ff_find_compare_data_type_code(const void *key, const void *e) {
  // Key and element store the pair in opposite order, hence the crossed indexes: key {type, code}
  // meets element {code, type}.
  if (int c = cmp3(word(key, 0), data_word(e, 1))) return c;
  return cmp3(word(key, 1), data_word(e, 0));
}

int pe_db_ff_find_compare_data_name(const void *key, const void *e) {
  return pe_strcmp_ci(static_cast<const char *>(key), data(e)->name);
}

int pe_db_ff_find_compare_chgs_old(const void *key, const void *e) { return cmp3(word(key, 0), word(e, 0)); }
// Changes are sorted by word 0, not word 1, so this comparison suits a linear walk; a binary
// search could miss matches.
int pe_db_ff_find_compare_chgs_new(const void *key, const void *e) { return cmp3(word(key, 0), word(e, 1)); }
int pe_db_ff_find_compare_deps(const void *key, const void *e) { return cmp3(word(key, 0), word(e, 0)); }

int pe_db_ff_find_compare_syns_s(const void *key, const void *e) {
  if (int c = pe_strcmp_ci(syn(key)->synonym, syn(e)->synonym)) return c;
  // With "*" every context of the synonym compares equal, so a binary search may land anywhere in
  // that run.
  return context_rule(syn(key)->context, syn(e)->context);
}

int pe_db_ff_find_compare_syns_a(const void *key, const void *e) {
  // Synonyms are sorted by synonym, not by name, so this one also needs a linear walk.
  if (int c = pe_strcmp_ci(syn(key)->name, syn(e)->name)) return c;
  return context_rule(syn(key)->context, syn(e)->context);
}

}  // extern "C"
