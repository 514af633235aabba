// Value arrays.
#include "objects/object_impl.h"
#include "pe/pe_array.h"
#include "objects/text_row.h"

#include <vector>

using pe_impl::Wkt_walk;

// Keeps a named list of doubles inside one object and converts it to and from its WKT form.
// Creation, cloning and parsing meet in pe_array_new_errext, which bounds the count before copying
// anything. The display name is a separate object that the array owns: it is attached after
// construction and deleted with the array. The count is fixed at creation, while the values can be
// replaced later through pe_array_values_set or through the pointer that pe_array_values_pointer
// hands out.
struct pe_array_s {
  pe_header_t hdr;
  pe_authority_t *authority;  // always empty: arrays carry no authority
  pe_dispname_t *dispname;
  int32_t count;
  // The storage is inline and has a fixed capacity. Just the first count slots hold data.
  double values[PE_PARM_MAX];
};

namespace {
const char *const kFn = "pe_array_new_errext";

void write_element(const void *obj, pe_impl::Wkt_sink &s, const char *, int flags) {
  const auto *a = static_cast<const pe_array_t *>(obj);
  const pe_impl::Element_flags ef = pe_impl::element_flags(flags);
  pe_impl::put_header(s, "ARRAY", a->hdr.name);
  s.put(',');
  // The count goes ahead of the values because pe_array_from_tokens compares it with the number of
  // values it collects.
  s.put_int(a->count);
  for (int i = 0; i < a->count; ++i) {
    s.put(',');
    s.put_number(a->values[i]);
  }
  if (ef.dispname) pe_impl::put_dispname(s, a->dispname);
  s.put(']');
}
}  // namespace

// Default coefficients of a horizontal method come from the method list.
extern "C" pe_array_t *pe_htmethlist_array(const pe_htmethod_t *method) __attribute__((weak));

extern "C" {

int pe_array_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_ARRAY); }

pe_array_t *pe_array_new_errext(const char *name, int count, const double *values, pe_errext_t *err) {
  pe_err_clear(err);
  if (!name) name = "";
  // The outcome of the name check does not stop construction here, whereas a bad count or null
  // values do.
  pe_impl::check_name(name, kFn, err);
  // This range keeps the copy below, and the loops elsewhere that run to count, inside values. A
  // count of 0 is refused, so an array has at least one value.
  if (count < 1 || count > PE_PARM_MAX) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT,
               PE_ERR_INVALID_NUM_VALUES_ARGUMENT_FOR_ARRAY, kFn, "%s: %d", name, count);
    return nullptr;
  }
  if (!values) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT,
               PE_ERR_NULL_OR_INVALID_VALUES_ARRAY_ARGUMENT, kFn);
    return nullptr;
  }
  auto *a = pe_impl::alloc_kind<pe_array_t>(PE_TYPE_ARRAY, name);
  if (!a) {
    pe_impl::report_no_memory(err, kFn);
    return nullptr;
  }
  a->count = count;
  for (int i = 0; i < count; ++i) a->values[i] = values[i];
  return a;
}

pe_array_t *pe_array_new(const char *name, int count, const double *values) {
  return pe_array_new_errext(name, count, values, nullptr);
}

PE_IMPL_HEADER_ROW(array, pe_array_t, pe_array_p)
PE_IMPL_DISPNAME_ROW(array, pe_array_t, pe_array_p)

pe_array_t *pe_array_clone(const pe_array_t *a) {
  if (!pe_array_p(a)) return nullptr;
  pe_dispname_t *d = nullptr;
  // The display name is copied first, so a failure here leaves nothing to undo. If the array then
  // fails, only d has to be released.
  if (a->dispname && !(d = pe_dispname_clone(a->dispname))) return nullptr;
  pe_array_t *c = pe_array_new(a->hdr.name, a->count, a->values);
  if (!c) {
    pe_dispname_del(d);
    return nullptr;
  }
  pe_impl::copy_header_fields(&c->hdr, &a->hdr, false);
  c->dispname = d;
  return c;
}

void pe_array_del(pe_array_t *a) {
  if (!pe_array_p(a)) return;
  // The display name must go first, because its pointer lives in the memory released next.
  pe_dispname_del(a->dispname);
  pe_impl::free_object(a);
}

// Names are compared without regard to case. The display name and the header status play no part
// in the result.
int pe_array_eq(const pe_array_t *a, const pe_array_t *b) {
  if (!pe_array_p(a) || !pe_array_p(b)) return 0;
  if (pe_strcmp_ci(a->hdr.name, b->hdr.name) != 0 || a->count != b->count) return 0;
  for (int i = 0; i < a->count; ++i)
    if (!pe_double_eq(a->values[i], b->values[i])) return 0;
  return 1;
}

int pe_array_name_set(pe_array_t *a, const char *name) {
  if (!pe_array_p(a)) return 0;
  pe_impl::copy_text(a->hdr.name, name, PE_NAME_LEN);
  return 1;
}

int pe_array_num_values(const pe_array_t *a) { return pe_array_p(a) ? a->count : 0; }
// The pointer leads into the object itself, so it must not be used after pe_array_del.
double *pe_array_values_pointer(pe_array_t *a) { return pe_array_p(a) ? a->values : nullptr; }

// The out buffer needs room for PE_PARM_MAX doubles, whatever the count. With 3 values, out[0] to
// out[2] receive them and the rest become 0.0. An invalid array has n = 0, so the whole buffer is
// zeroed.
void pe_array_values_copy(const pe_array_t *a, double *out) {
  if (!out) return;
  const int n = pe_array_num_values(a);
  for (int i = 0; i < PE_PARM_MAX; ++i) out[i] = i < n ? a->values[i] : 0.0;
}

int pe_array_values_set(pe_array_t *a, int count, const double *values) {
  if (!pe_array_p(a) || count != a->count || !values) return 0;
  for (int i = 0; i < count; ++i) a->values[i] = values[i];
  return 1;
}

pe_array_t *pe_array_htmethod_default(const pe_htmethod_t *method) {
  // The function is declared weak, so its address is null when no definition is linked in. The
  // test avoids calling through that null address.
  return (method && pe_htmethlist_array) ? pe_htmethlist_array(method) : nullptr;
}

PE_IMPL_TO_STRING_ROW(array, pe_array_t, pe_array_p, write_element)
PE_IMPL_FROM_STRING_ROW(array, pe_array_t, PE_TYPE_ARRAY)
PE_IMPL_FROM_WKT(array, pe_array_t, "array", nullptr, pe_impl::Second_keyword::none)

pe_array_t *pe_array_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                 pe_errext_t *err) {
  static const char *const kw[] = {"array", nullptr};
  Wkt_walk w(list, "pe_array_from_tokens", err);
  if (!w.start(first, next, 3, kw)) return nullptr;
  int i = w.first_value();
  if (!w.is_plain_value(i)) {
    w.report(448);
    return nullptr;
  }
  const int count = pe_atoi(w.text(i++));
  std::vector<double> values;
  pe_dispname_t *d = nullptr;
  // Values and nested elements may be mixed. An element other than a dispname is skipped whole,
  // and a second dispname is an error.
  while (i < w.end() && !w.must_stop()) {
    if (w.is_element(i)) {
      int nxt = w.skip(i);
      if (w.is_keyword(i, "dispname")) {
        if (d)
          w.report(470);
        else if (!(d = pe_dispname_from_tokens(list, auth, i, &nxt, err)))
          w.fail();
      }
      i = nxt;
    } else {
      if (w.value_at(i)) values.push_back(pe_atod(w.text(i)));
      ++i;
    }
  }
  // A declared count of 3 with two values fails here. A count of 0 with no values passes this test
  // and is refused by pe_array_new_errext.
  if (!w.failed() && (count != static_cast<int>(values.size()) || count > PE_PARM_MAX)) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT,
               PE_ERR_NUM_VALUES_IN_WKT_STRING_IS_NE_NUMBER_OF_VALUES, "pe_array_from_tokens", "%s: %d",
               w.name(), count);
    w.fail();
  }
  if (w.failed()) {
    pe_dispname_del(d);
    return nullptr;
  }
  pe_array_t *a = pe_array_new_errext(w.name(), count, values.data(), err);
  if (!a) {
    pe_dispname_del(d);
    return nullptr;
  }
  a->hdr.status = PE_STATUS_STRING;
  // Ownership of d moves to the array here, so the failure returns above delete it themselves.
  a->dispname = d;
  return a;
}

}  // extern "C"
