// Header and sub-object helpers shared by every kind.
#include "objects/object_impl.h"

namespace pe_impl {

void check_name(const char *name, const char *function, pe_errext_t *err) {
  if (name && std::strlen(name) >= PE_NAME_LEN)
    pe_err_arg(err, PE_ERR_LEVEL_WARNING, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_NAME_TOO_LONG_354, function, 's',
               name);
}

// Names are written between quotes in the objects' text, whose reader
// turns every tab, line end or form feed into a blank and drops blanks next
// to the quotes. A name is kept in that form from the start, so that the
// text written from an object reads back to the same name.
static void keep_name_readable(char *name) {
  for (char *c = name; *c; ++c)
    if (*c >= '\t' && *c <= '\r') *c = ' ';
  size_t n = std::strlen(name);
  while (n > 0 && name[n - 1] == ' ') --n;
  name[n] = '\0';
  size_t lead = 0;
  while (name[lead] == ' ') ++lead;
  if (lead > 0) std::memmove(name, name + lead, n - lead + 1);
}

void *alloc_object(size_t size, uint32_t type, const char *name) {
  void *p = pe_allocate_rtn(size);
  if (!p) return nullptr;
  std::memset(p, 0, size);
  auto *h = static_cast<pe_header_t *>(p);
  h->magic = PE_MAGIC;
  h->type = type;
  h->status = PE_STATUS_NEW;
  h->dbid = 0;
  h->code = -1;
  copy_text(h->name, name, PE_NAME_LEN);
  keep_name_readable(h->name);
  return p;
}

void free_object(void *obj) {
  if (!obj) return;
  static_cast<pe_header_t *>(obj)->magic = 0;
  pe_deallocate_rtn(obj);
}

void copy_header_fields(pe_header_t *dst, const pe_header_t *src, bool with_orig) {
  dst->status = src->status;
  dst->dbid = src->dbid;
  dst->code = src->code;
  if (with_orig) std::memcpy(dst->orig_name, src->orig_name, PE_NAME_LEN);
  std::memcpy(dst->auth_name, src->auth_name, PE_NAME_LEN);
  std::memcpy(dst->auth_version, src->auth_version, PE_VERSION_LEN);
}

void report_no_memory(pe_errext_t *err, const char *function) {
  pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_MEMORY, PE_ERR_NO_MEMORY, function);
}

pe_authority_t *base_authority(Base *b) {
  if (b->authority) return b->authority;
  if (b->hdr.code > 0) b->authority = pe_authority_new(b->hdr.auth_name, b->hdr.code, b->hdr.auth_version);
  return b->authority;
}

void base_authority_set(Base *b, pe_authority_t *a) {
  if (b->authority != a) pe_authority_del(b->authority);
  b->authority = a;
}

void base_dispname_set(Base *b, pe_dispname_t *d) {
  if (b->dispname != d) pe_dispname_del(b->dispname);
  b->dispname = d;
}

pe_uchar *base_uname(const Base *b, pe_uchar *out) {
  if (b->dispname && b->dispname->text[0])
    pe_strcpy_u(out, b->dispname->text);
  else
    pe_str_asc_to_uni(out, b->hdr.name, PE_NAME_LEN);
  return out;
}

pe_uchar *base_uname_ext(const Base *b, int mode, pe_uchar *out) {
  return pe_str_names_to_buf(out, b->hdr.name, b->dispname ? b->dispname->text : nullptr, mode);
}

void base_uname_set(Base *b, const pe_uchar *text) {
  pe_dispname_del(b->dispname);
  b->dispname = (text && *text) ? pe_dispname_new_u(text) : nullptr;
}

void base_free_subobjects(Base *b) {
  // Most objects have neither; every part of every system passes here.
  if (b->authority) pe_authority_del(b->authority);
  if (b->dispname) pe_dispname_del(b->dispname);
  b->authority = nullptr;
  b->dispname = nullptr;
}

bool base_clone_subobjects(Base *dst, const Base *src) {
  if (src->authority) {
    dst->authority = pe_authority_clone(src->authority);
    if (!dst->authority) return false;
  }
  if (src->dispname) {
    dst->dispname = pe_dispname_clone(src->dispname);
    if (!dst->dispname) return false;
  }
  return true;
}

int header_code_set(pe_header_t *h, int code, int dbid, const char *auth_name, const char *auth_version) {
  h->code = code;
  h->dbid = static_cast<int16_t>(dbid);
  copy_text(h->auth_name, auth_name, PE_NAME_LEN);
  return static_cast<int>(copy_text(h->auth_version, auth_version, PE_VERSION_LEN));
}

void free_with_parts(void *obj) {
  base_free_subobjects(static_cast<Base *>(obj));
  free_object(obj);
}

bool clone_identity(void *copy, const void *original) {
  auto *c = static_cast<Base *>(copy);
  const auto *o = static_cast<const Base *>(original);
  copy_header_fields(&c->hdr, &o->hdr, true);
  return base_clone_subobjects(c, o);
}

void adopt_read_parts(void *obj, const char *orig, void *authority, void *dispname) {
  auto *b = static_cast<Base *>(obj);
  b->hdr.status = PE_STATUS_STRING;
  copy_text(b->hdr.orig_name, orig, PE_NAME_LEN);
  base_authority_set(b, static_cast<pe_authority_t *>(authority));
  base_dispname_set(b, static_cast<pe_dispname_t *>(dispname));
}

}  // namespace pe_impl
