// Kind rows and the generic object operations that dispatch through them.
#include "objects/object_impl.h"
#include "objects/object_kinds.h"

#include <array>

namespace {

#define PE_THUNKS_CORE(kind, T)                                                                \
  void *kind##_clone_t(const void *p) { return pe_##kind##_clone(static_cast<const T *>(p)); } \
  void kind##_del_t(void *p) { pe_##kind##_del(static_cast<T *>(p)); }                         \
  int kind##_eq_t(const void *a, const void *b) {                                              \
    return pe_##kind##_eq(static_cast<const T *>(a), static_cast<const T *>(b));               \
  }                                                                                            \
  int kind##_str_t(void *p, const char *auth, int flags, int len, char *buf) {                 \
    return pe_##kind##_to_string_auth_len(static_cast<T *>(p), auth, flags, len, buf);         \
  }
#define PE_THUNKS_AUTH(kind, T)                                                                 \
  pe_authority_t *kind##_auth_t(void *p) { return pe_##kind##_authority(static_cast<T *>(p)); } \
  void kind##_auth_set_t(void *p, pe_authority_t *a) { pe_##kind##_authority_set(static_cast<T *>(p), a); }
#define PE_THUNKS_DISP(kind, T)                                                                           \
  pe_dispname_t *kind##_disp_t(const void *p) { return pe_##kind##_dispname(static_cast<const T *>(p)); } \
  void kind##_disp_set_t(void *p, pe_dispname_t *d) { pe_##kind##_dispname_set(static_cast<T *>(p), d); } \
  pe_uchar *kind##_uname_t(const void *p, pe_uchar *o) {                                                  \
    return pe_##kind##_uname(static_cast<const T *>(p), o);                                               \
  }                                                                                                       \
  pe_uchar *kind##_uname_ext_t(const void *p, int m, pe_uchar *o) {                                       \
    return pe_##kind##_uname_ext(static_cast<const T *>(p), m, o);                                        \
  }                                                                                                       \
  void kind##_uname_set_t(void *p, const pe_uchar *t) { pe_##kind##_uname_set(static_cast<T *>(p), t); }

#define PE_THUNKS_ALL(kind, T) PE_THUNKS_CORE(kind, T) PE_THUNKS_AUTH(kind, T) PE_THUNKS_DISP(kind, T)
#define PE_THUNKS_NOAUTH(kind, T) PE_THUNKS_CORE(kind, T) PE_THUNKS_DISP(kind, T)

#define PE_ROW_ALL(kind, TYPE)                                                                       \
  {                                                                                                  \
    TYPE, kind##_clone_t, kind##_del_t, kind##_eq_t, kind##_str_t, kind##_auth_t, kind##_auth_set_t, \
        kind##_disp_t, kind##_disp_set_t, kind##_uname_t, kind##_uname_ext_t, kind##_uname_set_t     \
  }
#define PE_ROW_NOAUTH(kind, TYPE)                                                                   \
  {                                                                                                 \
    TYPE, kind##_clone_t, kind##_del_t, kind##_eq_t, kind##_str_t, nullptr, nullptr, kind##_disp_t, \
        kind##_disp_set_t, kind##_uname_t, kind##_uname_ext_t, kind##_uname_set_t                   \
  }
#define PE_ROW_CORE(kind, TYPE)                                                                        \
  {                                                                                                    \
    TYPE, kind##_clone_t, kind##_del_t, kind##_eq_t, kind##_str_t, nullptr, nullptr, nullptr, nullptr, \
        nullptr, nullptr, nullptr                                                                      \
  }

PE_THUNKS_CORE(authority, pe_authority_t)
PE_THUNKS_CORE(dispname, pe_dispname_t)
PE_THUNKS_CORE(metadata, pe_metadata_t)
PE_THUNKS_NOAUTH(array, pe_array_t)
PE_THUNKS_ALL(linunit, pe_unit_t)
PE_THUNKS_ALL(angunit, pe_unit_t)
PE_THUNKS_ALL(areaunit, pe_unit_t)
PE_THUNKS_ALL(unit, pe_unit_t)
PE_OBJECT_KIND_THUNKS

const pe_object_vector_t rows[] = {
    PE_OBJECT_KIND_ROWS_FIRST PE_ROW_NOAUTH(array, PE_TYPE_ARRAY),
    PE_ROW_CORE(authority, PE_TYPE_AUTHORITY),
    PE_ROW_CORE(dispname, PE_TYPE_DISPNAME),
    PE_ROW_CORE(metadata, PE_TYPE_METADATA),
    PE_OBJECT_KIND_ROWS PE_ROW_ALL(unit, PE_TYPE_UNIT),
    PE_ROW_ALL(angunit, PE_TYPE_ANGUNIT),
    PE_ROW_ALL(linunit, PE_TYPE_LINUNIT),
    PE_ROW_ALL(areaunit, PE_TYPE_AREAUNIT),
};

const pe_object_vector_t *row_of(const void *p) {
  if (!p || static_cast<const pe_header_t *>(p)->magic != PE_MAGIC) return nullptr;
  return pe_object_vector(static_cast<const pe_header_t *>(p)->type);
}

}  // namespace

extern "C" {

// Every object's kind is a single bit, and each operation on an object starts
// here, so the rows of the single-bit kinds are indexed by bit; the few
// combined kinds (unit, coordinate system) are searched as before.
const pe_object_vector_t *pe_object_vector(uint32_t type) {
  static const auto by_bit = [] {
    std::array<const pe_object_vector_t *, 32> t{};
    for (const pe_object_vector_t &r : rows)
      if (r.type && (r.type & (r.type - 1)) == 0 && !t[__builtin_ctz(r.type)]) t[__builtin_ctz(r.type)] = &r;
    return t;
  }();
  if (type && (type & (type - 1)) == 0) return by_bit[__builtin_ctz(type)];
  for (const pe_object_vector_t &r : rows)
    if (r.type == type) return &r;
  return nullptr;
}

int pe_object_p(const void *p) { return row_of(p) ? 1 : 0; }
int pe_object_type(const void *p) {
  return row_of(p) ? static_cast<int>(static_cast<const pe_header_t *>(p)->type) : 0;
}
int pe_object_status(const void *p) { return row_of(p) ? static_cast<const pe_header_t *>(p)->status : 0; }
int pe_object_dbid(const void *p) { return row_of(p) ? static_cast<const pe_header_t *>(p)->dbid : -1; }
int pe_object_code(const void *p) { return row_of(p) ? static_cast<const pe_header_t *>(p)->code : -1; }

char *pe_object_name(const void *p, char *buf) {
  if (!buf) return nullptr;
  buf[0] = '\0';
  if (row_of(p)) std::strcpy(buf, static_cast<const pe_header_t *>(p)->name);
  return buf;
}

void *pe_object_clone(const void *p) {
  const pe_object_vector_t *r = row_of(p);
  return r ? r->clone(p) : nullptr;
}

void pe_object_del(void *p) {
  const pe_object_vector_t *r = row_of(p);
  if (r) r->del(p);
}

int pe_object_eq(const void *p, const void *q) {
  const pe_object_vector_t *r = row_of(p);
  if (!r || !row_of(q)) return 0;
  if (!(static_cast<const pe_header_t *>(p)->type & static_cast<const pe_header_t *>(q)->type)) return 0;
  return r->eq(p, q);
}

pe_authority_t *pe_object_authority(void *p) {
  const pe_object_vector_t *r = row_of(p);
  return (r && r->authority) ? r->authority(p) : nullptr;
}

void pe_object_authority_set(void *p, pe_authority_t *a) {
  const pe_object_vector_t *r = row_of(p);
  if (r && r->authority_set) r->authority_set(p, a);
}

pe_dispname_t *pe_object_dispname(const void *p) {
  const pe_object_vector_t *r = row_of(p);
  return (r && r->dispname) ? r->dispname(p) : nullptr;
}

void pe_object_dispname_set(void *p, pe_dispname_t *d) {
  const pe_object_vector_t *r = row_of(p);
  if (r && r->dispname_set) r->dispname_set(p, d);
}

pe_uchar *pe_object_uname(const void *p, pe_uchar *out) {
  if (!out) return nullptr;
  out[0] = 0;
  const pe_object_vector_t *r = row_of(p);
  return (r && r->uname) ? r->uname(p, out) : out;
}

pe_uchar *pe_object_uname_ext(const void *p, int mode, pe_uchar *out) {
  if (!out) return nullptr;
  out[0] = 0;
  const pe_object_vector_t *r = row_of(p);
  return (r && r->uname_ext) ? r->uname_ext(p, mode, out) : out;
}

void pe_object_uname_set(void *p, const pe_uchar *text) {
  const pe_object_vector_t *r = row_of(p);
  if (r && r->uname_set) r->uname_set(p, text);
}

int pe_object_status_set(void *p, int status) {
  if (!row_of(p)) return 0;
  static_cast<pe_header_t *>(p)->status = static_cast<int16_t>(status);
  return 1;
}

int pe_object_code_set(void *p, int code, int dbid, const char *auth_name, const char *auth_version) {
  if (!row_of(p)) return 0;
  return pe_impl::header_code_set(static_cast<pe_header_t *>(p), code, dbid, auth_name, auth_version);
}

int pe_object_to_string_auth_len(void *p, const char *auth, int flags, int len, char *buf) {
  if (!buf) return -1;
  buf[0] = '\0';
  const pe_object_vector_t *r = row_of(p);
  if (!r || !r->to_string_auth_len) return -1;
  return r->to_string_auth_len(p, auth, flags, len, buf);
}

int pe_object_to_string_len(void *p, int flags, int len, char *buf) {
  return pe_object_to_string_auth_len(p, nullptr, flags, len, buf);
}
char *pe_object_to_string_auth_ext(void *p, const char *auth, int flags, char *buf) {
  pe_object_to_string_auth_len(p, auth, flags, PE_BUFFER_MAX, buf);
  return buf;
}
char *pe_object_to_string_ext(void *p, int flags, char *buf) {
  pe_object_to_string_auth_len(p, nullptr, flags, PE_BUFFER_MAX, buf);
  return buf;
}
char *pe_object_to_string_auth(void *p, const char *auth, char *buf) {
  pe_object_to_string_auth_len(p, auth, 0, PE_BUFFER_MAX, buf);
  return buf;
}
char *pe_object_to_string(void *p, char *buf) {
  pe_object_to_string_auth_len(p, nullptr, 0, PE_BUFFER_MAX, buf);
  return buf;
}

}  // extern "C"
