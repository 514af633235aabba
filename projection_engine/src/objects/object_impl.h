// Internal layout of the objects and helpers shared by the kinds.
#ifndef PE_SRC_OBJECTS_OBJECT_IMPL_H
#define PE_SRC_OBJECTS_OBJECT_IMPL_H

#include "pe/pe_authority.h"
#include "pe/pe_extent.h"
#include "pe/pe_memory.h"
#include "pe/pe_numbers.h"
#include "pe/pe_object.h"
#include "pe/pe_strings.h"
#include "pe/pe_text.h"

#include <cstring>
#include <new>

struct pe_authority_s {
  pe_header_t hdr;
  int32_t authcode;
  char version[PE_VERSION_LEN];
};

struct pe_dispname_s {
  pe_header_t hdr;
  pe_uchar text[PE_NAME_LEN];
};

struct pe_metadata_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_gcs_extent_t extent;
  double accuracy;
  int32_t areacode;
};

namespace pe_impl {

// Every kind with an authority and a display name starts with this layout.
struct Base {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
};

inline bool is_object(const void *p, uint32_t bits) {
  if (!p) return false;
  const auto *h = static_cast<const pe_header_t *>(p);
  return h->magic == PE_MAGIC && (h->type & bits) != 0;
}

// Copies at most size - 1 characters and ends the copy; its length.
inline size_t copy_text(char *dst, const char *src, size_t size) {
  const size_t n = src ? strnlen(src, size - 1) : 0;
  if (n) std::memmove(dst, src, n);
  dst[n] = '\0';
  return n;
}

// Reports warning 354 when the name has 80 characters or more.
void check_name(const char *name, const char *function, pe_errext_t *err);

// Allocates a zeroed object and fills the header for a new object.
void *alloc_object(size_t size, uint32_t type, const char *name);
template <typename T>
T *alloc_kind(uint32_t type, const char *name) {
  return static_cast<T *>(alloc_object(sizeof(T), type, name));
}
// Clears the magic and frees the memory.
void free_object(void *obj);
// Copies status, dbid, code, orig_name (when with_orig), auth_name and
// auth_version from src to dst.
void copy_header_fields(pe_header_t *dst, const pe_header_t *src, bool with_orig);

void report_no_memory(pe_errext_t *err, const char *function);

// Helpers of the standard row over the common Base layout.
pe_authority_t *base_authority(Base *b);
void base_authority_set(Base *b, pe_authority_t *a);
void base_dispname_set(Base *b, pe_dispname_t *d);
pe_uchar *base_uname(const Base *b, pe_uchar *out);
pe_uchar *base_uname_ext(const Base *b, int mode, pe_uchar *out);
void base_uname_set(Base *b, const pe_uchar *text);
// Frees authority and display name.
void base_free_subobjects(Base *b);
// Clones authority and display name of src into dst; false on failure.
bool base_clone_subobjects(Base *dst, const Base *src);

int header_code_set(pe_header_t *h, int code, int dbid, const char *auth_name, const char *auth_version);

// Helpers over the Base layout that the kinds share.
// Frees authority and display name, then the object itself.
void free_with_parts(void *obj);
// Gives a copy the identity of its original: the header fields (orig_name
// included) and clones of its authority and display name; false when a
// clone failed (the copy keeps what was cloned, for its del).
bool clone_identity(void *copy, const void *original);
// The same for the kinds that also carry metadata.
template <typename T>
bool clone_identity_with_metadata(T *copy, const T *original) {
  if (!clone_identity(copy, original)) return false;
  return !original->metadata || (copy->metadata = pe_metadata_clone(original->metadata)) != nullptr;
}
// A copy of an object whose only owned parts are its authority and display
// name: every field is copied, those two are cloned. Null on failure.
template <typename T>
T *clone_flat(const T *original) {
  // Every byte is copied, so the memory is neither cleared nor given a
  // header first.
  auto *c = static_cast<T *>(pe_allocate_rtn(sizeof(T)));
  if (!c) return nullptr;
  std::memcpy(c, original, sizeof *c);
  c->authority = nullptr;
  c->dispname = nullptr;
  if (!base_clone_subobjects(reinterpret_cast<Base *>(c), reinterpret_cast<const Base *>(original))) {
    free_with_parts(c);
    return nullptr;
  }
  return c;
}
// What a text reader gives the object it made: status "string", the name as
// written (orig_name), and the AUTHORITY and DISPNAME elements read with it,
// which the object owns from then on.
void adopt_read_parts(void *obj, const char *orig, void *authority, void *dispname);

}  // namespace pe_impl

// Definitions of the header row of a kind whose object test is TEST.
#define PE_IMPL_HEADER_ROW(kind, T, TEST)                                                                 \
  char *pe_##kind##_name(const T *obj, char *buf) {                                                       \
    if (!buf) return nullptr;                                                                             \
    buf[0] = '\0';                                                                                        \
    if (TEST(obj)) std::strcpy(buf, reinterpret_cast<const pe_header_t *>(obj)->name);                    \
    return buf;                                                                                           \
  }                                                                                                       \
  int pe_##kind##_type(const T *obj) {                                                                    \
    return TEST(obj) ? static_cast<int>(reinterpret_cast<const pe_header_t *>(obj)->type) : 0;            \
  }                                                                                                       \
  int pe_##kind##_status(const T *obj) {                                                                  \
    return TEST(obj) ? reinterpret_cast<const pe_header_t *>(obj)->status : 0;                            \
  }                                                                                                       \
  int pe_##kind##_dbid(const T *obj) {                                                                    \
    return TEST(obj) ? reinterpret_cast<const pe_header_t *>(obj)->dbid : -1;                             \
  }                                                                                                       \
  int pe_##kind##_code(const T *obj) {                                                                    \
    return TEST(obj) ? reinterpret_cast<const pe_header_t *>(obj)->code : -1;                             \
  }                                                                                                       \
  int pe_##kind##_status_set(T *obj, int status) {                                                        \
    if (!TEST(obj)) return 0;                                                                             \
    reinterpret_cast<pe_header_t *>(obj)->status = static_cast<int16_t>(status);                          \
    return 1;                                                                                             \
  }                                                                                                       \
  int pe_##kind##_code_set(T *obj, int code, int dbid, const char *auth_name, const char *auth_version) { \
    if (!TEST(obj)) return 0;                                                                             \
    return pe_impl::header_code_set(reinterpret_cast<pe_header_t *>(obj), code, dbid, auth_name,          \
                                    auth_version);                                                        \
  }

#define PE_IMPL_ORIG_NAME_ROW(kind, T, TEST)                                                \
  char *pe_##kind##_orig_name(const T *obj, char *buf) {                                    \
    if (!buf) return nullptr;                                                               \
    buf[0] = '\0';                                                                          \
    if (TEST(obj)) std::strcpy(buf, reinterpret_cast<const pe_header_t *>(obj)->orig_name); \
    return buf;                                                                             \
  }

#define PE_IMPL_AUTHORITY_ROW(kind, T, TEST)                                                      \
  pe_authority_t *pe_##kind##_authority(T *obj) {                                                 \
    return TEST(obj) ? pe_impl::base_authority(reinterpret_cast<pe_impl::Base *>(obj)) : nullptr; \
  }                                                                                               \
  void pe_##kind##_authority_set(T *obj, pe_authority_t *a) {                                     \
    if (TEST(obj)) pe_impl::base_authority_set(reinterpret_cast<pe_impl::Base *>(obj), a);        \
  }

#define PE_IMPL_DISPNAME_ROW(kind, T, TEST)                                                             \
  pe_dispname_t *pe_##kind##_dispname(const T *obj) {                                                   \
    return TEST(obj) ? reinterpret_cast<const pe_impl::Base *>(obj)->dispname : nullptr;                \
  }                                                                                                     \
  void pe_##kind##_dispname_set(T *obj, pe_dispname_t *d) {                                             \
    if (TEST(obj)) pe_impl::base_dispname_set(reinterpret_cast<pe_impl::Base *>(obj), d);               \
  }                                                                                                     \
  pe_uchar *pe_##kind##_uname(const T *obj, pe_uchar *out) {                                            \
    if (!out) return nullptr;                                                                           \
    out[0] = 0;                                                                                         \
    return TEST(obj) ? pe_impl::base_uname(reinterpret_cast<const pe_impl::Base *>(obj), out) : out;    \
  }                                                                                                     \
  pe_uchar *pe_##kind##_uname_ext(const T *obj, int mode, pe_uchar *out) {                              \
    if (!out) return nullptr;                                                                           \
    out[0] = 0;                                                                                         \
    return TEST(obj) ? pe_impl::base_uname_ext(reinterpret_cast<const pe_impl::Base *>(obj), mode, out) \
                     : out;                                                                             \
  }                                                                                                     \
  void pe_##kind##_uname_set(T *obj, const pe_uchar *text) {                                            \
    if (TEST(obj)) pe_impl::base_uname_set(reinterpret_cast<pe_impl::Base *>(obj), text);               \
  }

#define PE_IMPL_METADATA_ROW(kind, T, TEST, FIELD)                                               \
  pe_metadata_t *pe_##kind##_metadata(const T *obj) { return TEST(obj) ? obj->FIELD : nullptr; } \
  void pe_##kind##_metadata_set(T *obj, pe_metadata_t *m) {                                      \
    if (!TEST(obj)) return;                                                                      \
    if (obj->FIELD != m) pe_metadata_del(obj->FIELD);                                            \
    obj->FIELD = m;                                                                              \
  }

#endif

#ifndef PE_IMPL_STANDARD_ROW
#define PE_IMPL_STANDARD_ROW(kind, T, TEST) \
  PE_IMPL_HEADER_ROW(kind, T, TEST)         \
  PE_IMPL_ORIG_NAME_ROW(kind, T, TEST)      \
  PE_IMPL_AUTHORITY_ROW(kind, T, TEST)      \
  PE_IMPL_DISPNAME_ROW(kind, T, TEST)
#endif
