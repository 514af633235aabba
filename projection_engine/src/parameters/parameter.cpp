// Parameters: a named value placed into a slot of the 16-slot array.
#include "parameters/projection_impl.h"
#include "objects/plain_element.h"
#include "objects/text_row.h"

#include <cmath>

using pe_impl::Wkt_walk;

namespace {
// Remainder of a "Dataset_" name after the prefix and any directory part.
const char *dataset_tail(const char *name) {
  const char *rest = name + 8;
  const char *slash = std::strrchr(rest, '/');
  return slash ? slash + 1 : rest;
}
}  // namespace

namespace pe_impl {

void write_parameter(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  auto *p = const_cast<pe_parameter_t *>(static_cast<const pe_parameter_t *>(obj));
  const Element_flags ef = element_flags(flags);
  char nbuf[PE_NAME_LEN];
  put_header(s, "PARAMETER", wkt_name(&p->hdr, PE_TYPE_PARAMETER, auth, flags, nbuf));
  s.put(',');
  s.put_number(p->value);
  if (ef.dispname) put_dispname(s, p->dispname);
  if (ef.authority) put_authority(s, base_authority(reinterpret_cast<Base *>(p)), flags);
  s.put(']');
}

void write_parameters(pe_parameter_t *const parms[PE_PARM_MAX], Wkt_sink &s, const char *auth, int flags) {
  for (int i = 0; i < PE_PARM_MAX; ++i)
    if (parms[i]) {
      s.put(',');
      write_parameter(parms[i], s, auth, flags);
    }
}

void free_parameters(pe_parameter_t *parms[PE_PARM_MAX]) {
  for (int i = 0; i < PE_PARM_MAX; ++i) {
    pe_parameter_del(parms[i]);
    parms[i] = nullptr;
  }
}

bool clone_parameters(pe_parameter_t *const in[PE_PARM_MAX], pe_parameter_t *out[PE_PARM_MAX]) {
  for (int i = 0; i < PE_PARM_MAX; ++i) out[i] = nullptr;
  for (int i = 0; i < PE_PARM_MAX; ++i) {
    if (!in[i]) continue;
    out[i] = pe_parameter_clone(in[i]);
    if (!out[i]) {
      free_parameters(out);
      return false;
    }
  }
  return true;
}

bool parameters_equal(pe_parameter_t *const a[PE_PARM_MAX], pe_parameter_t *const b[PE_PARM_MAX]) {
  for (int i = 0; i < PE_PARM_MAX; ++i) {
    if (!a[i] && !b[i]) continue;
    if (!a[i] || !b[i] || !pe_parameter_eq(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace pe_impl

extern "C" {

int pe_parameter_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_PARAMETER); }

pe_parameter_t *pe_parameter_new_errext(const char *name, double value, pe_errext_t *err) {
  pe_err_clear(err);
  if (!name) name = "";
  pe_impl::check_name(name, "pe_parameter_new_errext", err);
  auto *p = pe_impl::alloc_kind<pe_parameter_t>(PE_TYPE_PARAMETER, name);
  if (!p) {
    pe_impl::report_no_memory(err, "pe_parameter_new_errext");
    return nullptr;
  }
  p->value = value;
  pe_parmlist_set_code(p);
  return p;
}

pe_parameter_t *pe_parameter_new(const char *name, double value) {
  return pe_parameter_new_errext(name, value, nullptr);
}

pe_parameter_t *pe_parameter_new_parmlist(const pe_parmlist_row_t *row, double value, pe_errext_t *err) {
  if (!row) return nullptr;
  auto *p = pe_impl::alloc_kind<pe_parameter_t>(PE_TYPE_PARAMETER, row->name);
  if (!p) {
    pe_impl::report_no_memory(err, "pe_parameter_new_parmlist");
    return nullptr;
  }
  p->value = value;
  pe_impl::header_code_set(&p->hdr, row->code, 0, row->authority, row->version);
  return p;
}

PE_IMPL_STANDARD_ROW(parameter, pe_parameter_t, pe_parameter_p)

pe_parameter_t *pe_parameter_clone(const pe_parameter_t *p) {
  if (!pe_parameter_p(p)) return nullptr;
  pe_parameter_t *c = pe_parameter_new(p->hdr.name, p->value);
  if (!c) return nullptr;
  if (!pe_impl::clone_identity(c, p)) {
    pe_parameter_del(c);
    return nullptr;
  }
  return c;
}

void pe_parameter_del(pe_parameter_t *p) {
  if (pe_parameter_p(p)) pe_impl::free_with_parts(p);
}

int pe_parameter_eq(const pe_parameter_t *a, const pe_parameter_t *b) {
  if (!pe_parameter_p(a) || !pe_parameter_p(b) || !pe_double_eq(a->value, b->value)) return 0;
  if (pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0) return 1;
  if (pe_strncmp_ci2(a->hdr.name, "Dataset_") == 0 && pe_strncmp_ci2(b->hdr.name, "Dataset_") == 0 &&
      std::strlen(a->hdr.name) >= 8 && std::strlen(b->hdr.name) >= 8)
    return std::strcmp(dataset_tail(a->hdr.name), dataset_tail(b->hdr.name)) == 0;
  return 0;
}

double pe_parameter_value(const pe_parameter_t *p) { return pe_parameter_p(p) ? p->value : 0.0; }

int pe_parameter_value_set(pe_parameter_t *p, double value) {
  if (!pe_parameter_p(p)) return 0;
  p->value = value;
  return 1;
}

int pe_parameter_name_set(pe_parameter_t *p, const char *name) {
  if (!pe_parameter_p(p) || !name) return 0;
  pe_impl::copy_text(p->hdr.name, name, PE_NAME_LEN);
  return 1;
}

void pe_parameter_set_orig_name(pe_parameter_t *p, const char *text) {
  if (pe_parameter_p(p)) pe_impl::copy_text(p->hdr.orig_name, text, PE_NAME_LEN);
}

int pe_parameter_index(const pe_parameter_t *p) {
  if (!pe_parameter_p(p)) return -2;
  return p->hdr.code > 0 ? pe_parmlist_index_from_code(p->hdr.code)
                         : pe_parmlist_index_from_name(p->hdr.name);
}

int pe_parameter_index_from_code(int code) { return pe_parmlist_index_from_code(code); }

int pe_parameter_projection_defaults(const pe_projection_t *p, pe_parameter_t *parms[PE_PARM_MAX]) {
  return pe_projection_defaults(p, parms);
}

int pe_parameter_projection_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, int code,
                                  pe_errext_t *err) {
  return pe_projection_valid(parms, name, code, err);
}

PE_IMPL_TO_STRING_ROW(parameter, pe_parameter_t, pe_parameter_p, pe_impl::write_parameter)
PE_IMPL_FROM_STRING_ROW(parameter, pe_parameter_t, PE_TYPE_PARAMETER)
PE_IMPL_FROM_WKT(parameter, pe_parameter_t, "parameter", nullptr, pe_impl::Second_keyword::none)

pe_parameter_t *pe_parameter_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                         pe_errext_t *err) {
  static const char *const kw[] = {"parameter", nullptr};
  Wkt_walk w(list, "pe_parameter_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  const int i = w.first_value();
  const double value = w.is_plain_value(i) ? pe_atod(w.text(i)) : 0.0;
  // "nan", "inf" and numbers too large for a double (1e999) are no value a
  // projection can compute with: refused as a missing value is.
  if (!w.is_plain_value(i) || !std::isfinite(value)) {
    w.report(450);
    return nullptr;
  }
  auto make = [&](const char *name) { return pe_parameter_new_errext(name, value, err); };
  return static_cast<pe_parameter_t *>(pe_impl::read_plain_element(w, i + 1, PE_TYPE_PARAMETER, auth, make));
}

}  // extern "C"
