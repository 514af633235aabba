// Metadata: the extent in which a coordinate system is usable, its
// accuracy and an area code.
#include "objects/object_impl.h"
#include "pe/pe_units.h"
#include "objects/text_row.h"

using pe_impl::Wkt_walk;

namespace {
const char *const kFn = "pe_metadata_new_errext";
}  // namespace

namespace pe_impl {
void write_metadata(const void *obj, pe_impl::Wkt_sink &s, const char *, int flags) {
  auto *m = const_cast<pe_metadata_t *>(static_cast<const pe_metadata_t *>(obj));
  const pe_impl::Element_flags ef = pe_impl::element_flags(flags);
  pe_impl::put_header(s, "METADATA", m->hdr.name);
  const double v[6] = {m->extent.llon, m->extent.slat,   m->extent.rlon,
                       m->extent.nlat, m->extent.primem, m->extent.factor};
  for (double d : v) {
    s.put(',');
    s.put_number(d);
  }
  s.put(',');
  s.put_number(m->accuracy);
  s.put(',');
  s.put_int(m->areacode);
  if (ef.authority) pe_impl::put_authority(s, pe_metadata_authority(m), flags);
  s.put(']');
}
}  // namespace pe_impl

extern "C" {

int pe_metadata_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_METADATA); }

pe_metadata_t *pe_metadata_new_errext(const char *name, const pe_gcs_extent_t *extent, double accuracy,
                                      int areacode, pe_errext_t *err) {
  pe_err_clear(err);
  if (!name) name = "";
  pe_impl::check_name(name, kFn, err);
  if (!extent) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_MISSING_EXTENT, kFn);
    return nullptr;
  }
  if (accuracy < 0) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_INVALID_ACCURACY, kFn, "%s: %f",
               name, accuracy);
    return nullptr;
  }
  auto *m = pe_impl::alloc_kind<pe_metadata_t>(PE_TYPE_METADATA, name);
  if (!m) {
    pe_impl::report_no_memory(err, kFn);
    return nullptr;
  }
  m->extent = *extent;
  m->accuracy = accuracy;
  m->areacode = areacode;
  return m;
}

pe_metadata_t *pe_metadata_new(const char *name, const pe_gcs_extent_t *extent, double accuracy,
                               int areacode) {
  return pe_metadata_new_errext(name, extent, accuracy, areacode, nullptr);
}

PE_IMPL_HEADER_ROW(metadata, pe_metadata_t, pe_metadata_p)
PE_IMPL_AUTHORITY_ROW(metadata, pe_metadata_t, pe_metadata_p)

pe_metadata_t *pe_metadata_clone(const pe_metadata_t *m) {
  if (!pe_metadata_p(m)) return nullptr;
  pe_authority_t *a = nullptr;
  if (m->authority && !(a = pe_authority_clone(m->authority))) return nullptr;
  pe_metadata_t *c = pe_metadata_new(m->hdr.name, &m->extent, m->accuracy, m->areacode);
  if (!c) {
    pe_authority_del(a);
    return nullptr;
  }
  pe_impl::copy_header_fields(&c->hdr, &m->hdr, false);
  c->authority = a;
  return c;
}

void pe_metadata_del(pe_metadata_t *m) {
  if (!pe_metadata_p(m)) return;
  pe_authority_del(m->authority);
  pe_impl::free_object(m);
}

int pe_metadata_eq(const pe_metadata_t *a, const pe_metadata_t *b) {
  return pe_metadata_p(a) && pe_metadata_p(b) && pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 &&
         pe_gcs_extent_eq(&a->extent, &b->extent) && pe_double_eq(a->accuracy, b->accuracy) &&
         a->areacode == b->areacode;
}

pe_gcs_extent_t *pe_metadata_gcs_extent_ptr(pe_metadata_t *m) {
  return pe_metadata_p(m) ? &m->extent : nullptr;
}

pe_metadata_t *pe_metadata_gcs_extent(pe_metadata_t *m, pe_gcs_extent_t *out) {
  if (!out) return m;
  if (pe_metadata_p(m))
    *out = m->extent;
  else
    pe_gcs_extent_clear(out);
  return m;
}

double pe_metadata_accuracy(const pe_metadata_t *m) { return pe_metadata_p(m) ? m->accuracy : 999.0; }
int pe_metadata_areacode(const pe_metadata_t *m) { return pe_metadata_p(m) ? m->areacode : 0; }

PE_IMPL_TO_STRING_ROW(metadata, pe_metadata_t, pe_metadata_p, pe_impl::write_metadata)
PE_IMPL_FROM_STRING_ROW(metadata, pe_metadata_t, PE_TYPE_METADATA)
PE_IMPL_FROM_WKT(metadata, pe_metadata_t, "metadata", nullptr, pe_impl::Second_keyword::none)

pe_metadata_t *pe_metadata_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                       pe_errext_t *err) {
  static const char *const kw[] = {"metadata", nullptr};
  Wkt_walk w(list, "pe_metadata_from_tokens", err);
  if (!w.start(first, next, 10, kw)) return nullptr;
  int i = w.first_value();
  double v[6];
  for (int k = 0; k < 6; ++k) {
    const char *t = w.value_at(i);
    if (!t) {
      w.report(460);
      return nullptr;
    }
    v[k] = pe_atod(t);
    ++i;
  }
  pe_gcs_extent_t e = {v[0], v[1], v[2], v[3], v[4], pe_angunit_validate(v[5], nullptr)};
  double accuracy = 999.0;
  int areacode = 0;
  if (w.is_plain_value(i)) {
    accuracy = pe_atod(w.text(i++));
    if (w.is_plain_value(i)) areacode = pe_atoi(w.text(i++));
  }
  pe_authority_t *a = nullptr;
  while (i < w.end()) {
    if (w.is_keyword(i, "authority") && w.is_element(i)) {
      if (a) {
        w.report(403);
        i = w.skip(i);
        if (w.must_stop()) break;
        continue;
      }
      int nxt = i + 1;
      a = pe_authority_from_tokens(list, auth, i, &nxt, err);
      if (!a) w.fail();
      i = nxt;
      if (w.must_stop()) break;
    } else {
      w.report(460);
      if (w.must_stop()) break;
      i = w.skip(i);
    }
  }
  if (w.failed()) {
    pe_authority_del(a);
    return nullptr;
  }
  pe_metadata_t *m = pe_metadata_new_errext(w.name(), &e, accuracy, areacode, err);
  if (!m) {
    pe_authority_del(a);
    return nullptr;
  }
  m->hdr.status = PE_STATUS_STRING;
  m->authority = a;
  return m;
}

}  // extern "C"
