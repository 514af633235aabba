// Conversions between wrapper pointers and engine objects, and the common
// row of members every wrapper class forwards to its kind's functions.
#ifndef PE_WRAPPERS_WRAPPER_SUPPORT_H
#define PE_WRAPPERS_WRAPPER_SUPPORT_H

#include "pe/pe_authority.h"
#include "pe/pe_errors.h"
#include "pe/pe_wrappers.h"

namespace pe_wrap {

// A wrapper pointer and the engine object are one address.
template <typename T, typename W>
T *obj(W *w) {
  // T is named by the caller and W is deduced, as in obj<pe_unit_t>(unit). Only the type of the
  // pointer changes: null stays null, nothing is allocated, and the kind of the object is not
  // tested. Wrapper methods are thus valid only on pointers that came from an engine object, never
  // on a wrapper created by itself.
  return reinterpret_cast<T *>(w);
}
// The reverse of obj, with the wrapper class named and the engine type deduced. A null from a
// failed engine call reaches the caller as a null wrapper, so results have to be tested before a
// method is called on them. No ownership is added: deleting through the wrapper deletes the engine
// object itself.
template <typename W, typename T>
W *wrap(T *p) {
  return reinterpret_cast<W *>(p);
}

}  // namespace pe_wrap

// Defines the common row of class Cls over the functions pe_<kind>_ on
// objects of type T.
#define PE_WRAPPER_COMMON_IMPL(Cls, kind, T)                                                           \
  Cls *Cls::fromObjptr(struct_t *p) { return reinterpret_cast<Cls *>(p); }                             \
  Cls *Cls::fromString(const char *text) { return pe_wrap::wrap<Cls>(pe_##kind##_from_string(text)); } \
  Cls *Cls::fromString(const char *text, const char *auth) {                                           \
    return pe_wrap::wrap<Cls>(pe_##kind##_from_string_auth(text, auth));                               \
  }                                                                                                    \
  Cls *Cls::clone() { return pe_wrap::wrap<Cls>(pe_##kind##_clone(pe_wrap::obj<T>(this))); }           \
  void Cls::Delete() { pe_##kind##_del(pe_wrap::obj<T>(this)); }                                       \
  char *Cls::getName(char *buf) { return pe_##kind##_name(pe_wrap::obj<T>(this), buf); }               \
  int Cls::getType() { return pe_##kind##_type(pe_wrap::obj<T>(this)); }                               \
  int Cls::getID() { return pe_##kind##_dbid(pe_wrap::obj<T>(this)); }                                 \
  int Cls::getStatus() { return pe_##kind##_status(pe_wrap::obj<T>(this)); }                           \
  int Cls::getCode() { return pe_##kind##_code(pe_wrap::obj<T>(this)); }                               \
  bool Cls::isEqual(PeObject *other) {                                                                 \
    return other && pe_##kind##_eq(pe_wrap::obj<T>(this), pe_wrap::obj<T>(other)) == 1;                \
  }                                                                                                    \
  bool Cls::isEqual(Cls *other) {                                                                      \
    return other && pe_##kind##_eq(pe_wrap::obj<T>(this), pe_wrap::obj<T>(other)) == 1;                \
  }                                                                                                    \
  char *Cls::toString(const char *auth, int flags, char *buf) {                                        \
    return pe_##kind##_to_string_auth_ext(pe_wrap::obj<T>(this), auth, flags, buf);                    \
  }                                                                                                    \
  char *Cls::toString(char *buf) { return toString(nullptr, 0, buf); }                                 \
  char *Cls::toString(int flags, char *buf) { return toString(nullptr, flags, buf); }                  \
  char *Cls::toString(const char *auth, char *buf) { return toString(auth, 0, buf); }

// Kept apart from the common row, so a class takes these members only when its kind has both an
// _authority and an _authority_set function. T must be the type those functions accept, which is
// void for the generic coordinate system. The authority is passed on as the same pointer; this
// layer makes no clone in either direction.
#define PE_WRAPPER_AUTH_IMPL(Cls, kind, T)                                             \
  PeAuthority *Cls::getAuth() {                                                        \
    return pe_wrap::wrap<PeAuthority>(pe_##kind##_authority(pe_wrap::obj<T>(this)));   \
  }                                                                                    \
  void Cls::setAuth(PeAuthority *a) {                                                  \
    pe_##kind##_authority_set(pe_wrap::obj<T>(this), pe_wrap::obj<pe_authority_t>(a)); \
  }

// Works as the authority row does, but for kinds with _metadata and _metadata_set functions. The
// class using it must declare both members, since the macro supplies only their definitions.
#define PE_WRAPPER_METADATA_IMPL(Cls, kind, T)                                       \
  PeMetadata *Cls::getMetadata() {                                                   \
    return pe_wrap::wrap<PeMetadata>(pe_##kind##_metadata(pe_wrap::obj<T>(this)));   \
  }                                                                                  \
  void Cls::setMetadata(PeMetadata *m) {                                             \
    pe_##kind##_metadata_set(pe_wrap::obj<T>(this), pe_wrap::obj<pe_metadata_t>(m)); \
  }

#endif
