// Horizontal (planar) transformation methods.
#include "methods/methods_impl.h"
#include "objects/list_object.h"
#include "pe/projection_list.h"
#include "objects/plain_element.h"
#include "objects/text_row.h"

using pe_impl::Wkt_walk;

namespace pe_impl {
void write_htmethod(const void *obj, Wkt_sink &s, const char *auth, int flags) {
  write_plain_element(obj, "HTMETHOD", PE_TYPE_HTMETHOD, s, auth, flags);
}
}  // namespace pe_impl

extern "C" {

int pe_htmethod_p(const void *p) { return pe_impl::is_object(p, PE_TYPE_HTMETHOD); }

// Copies the function pair from the list record into the new object, so later calls to the
// accessors find it there. A null result from the constructor is passed on to the caller.
pe_htmethod_t *pe_htmethod_new_htmethlist(const pe_htm_vector_t *record, pe_errext_t *err) {
  auto *m =
      pe_impl::new_list_object<pe_htmethod_t>(PE_TYPE_HTMETHOD, record, "pe_htmethod_new_htmethlist", err);
  if (m) {
    m->forward = record->forward;
    m->inverse = record->inverse;
  }
  return m;
}

// Both functions are required, which is why their conjunction is handed on as one condition. The
// lambda captures the arguments by reference and so must not be kept beyond this call.
pe_htmethod_t *pe_htmethod_new_errext(const char *name, pe_htm_func forward, pe_htm_func inverse,
                                      pe_errext_t *err) {
  return pe_impl::new_named_list_object<pe_htmethod_t>(PE_TYPE_HTMETHOD, name, forward && inverse,
                                                       pe_htmethlist_from_name, pe_htmethod_new_htmethlist,
                                                       "pe_htmethod_new_errext", err, [&](pe_htmethod_t *m) {
                                                         m->forward = forward;
                                                         m->inverse = inverse;
                                                       });
}

pe_htmethod_t *pe_htmethod_new(const char *name, pe_htm_func forward, pe_htm_func inverse) {
  return pe_htmethod_new_errext(name, forward, inverse, nullptr);
}

PE_IMPL_STANDARD_ROW(htmethod, pe_htmethod_t, pe_htmethod_p)

pe_htmethod_t *pe_htmethod_clone(const pe_htmethod_t *m) {
  return pe_htmethod_p(m) ? pe_impl::clone_flat(m) : nullptr;
}

void pe_htmethod_del(pe_htmethod_t *m) {
  if (pe_htmethod_p(m)) pe_impl::free_with_parts(m);
}

// Compares the stored pointers, not what the accessors return. An object with null fields
// therefore differs from one whose fields are set, even if both would resolve to the same
// functions.
int pe_htmethod_eq(const pe_htmethod_t *a, const pe_htmethod_t *b) {
  return pe_htmethod_p(a) && pe_htmethod_p(b) && pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 &&
         a->forward == b->forward && a->inverse == b->inverse;
}

// The object's own function wins, and the method list is asked only when the field is null.
// Anything that is not an HTMETHOD object gives null.
pe_htm_func pe_htmethod_forward(const pe_htmethod_t *m) {
  if (!pe_htmethod_p(m)) return nullptr;
  return m->forward ? m->forward : pe_htmethlist_get_forward(m);
}
pe_htm_func pe_htmethod_inverse(const pe_htmethod_t *m) {
  if (!pe_htmethod_p(m)) return nullptr;
  return m->inverse ? m->inverse : pe_htmethlist_get_inverse(m);
}

PE_IMPL_TO_STRING_ROW(htmethod, pe_htmethod_t, pe_htmethod_p, pe_impl::write_htmethod)
PE_IMPL_FROM_STRING_ROW(htmethod, pe_htmethod_t, PE_TYPE_HTMETHOD)
PE_IMPL_FROM_WKT(htmethod, pe_htmethod_t, "htmethod", nullptr, pe_impl::Second_keyword::none)

pe_htmethod_t *pe_htmethod_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                                       pe_errext_t *err) {
  static const char *const kw[] = {"htmethod", nullptr};
  Wkt_walk w(list, "pe_htmethod_from_tokens", err);
  if (!w.start(first, next, 2, kw)) return nullptr;
  // The walk supplies only a name, and this lambda turns it into an object through the method
  // list. It copies the err pointer, so errors reach the caller's record.
  auto make = [err](const char *name) { return pe_htmethlist_htmethod_from_name(name, err); };
  return static_cast<pe_htmethod_t *>(
      pe_impl::read_plain_element(w, w.first_value(), PE_TYPE_HTMETHOD, auth, make));
}

}  // extern "C"
