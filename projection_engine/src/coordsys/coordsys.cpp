// A coordinate system as one kind: geographic or projected.
#include "coordsys/coordsys_impl.h"
#include "pe/pe_projcs.h"
#include "objects/text_row.h"

// Gives geographic and projected systems one interface by testing the kind of the object and
// passing the call to the matching pe_geogcs or pe_projcs function. PE_CS supplies the whole tail
// of a function, with a return on each path, so it belongs last in a body and takes no semicolon.
// An object of neither kind gives the default, and the setters and the delete function ignore it.
// Reading from text has no object to test, so there the text decides.
#define PE_CS(geog_call, proj_call, dflt) \
  if (pe_geogcs_p(cs)) return geog_call;  \
  if (pe_projcs_p(cs)) return proj_call;  \
  return dflt;
// G and P read the parameter named cs of the function they stand in. The step through const void *
// lets one macro serve both const and plain parameters. Nothing is checked by the cast, so each
// may be used only after its kind has been tested.
#define G static_cast<pe_geogcs_t *>(const_cast<void *>(static_cast<const void *>(cs)))
#define P static_cast<pe_projcs_t *>(const_cast<void *>(static_cast<const void *>(cs)))

extern "C" {

int pe_coordsys_p(const void *cs) { return pe_geogcs_p(cs) || pe_projcs_p(cs); }

// Written out because PE_CS returns a value. Neither kind matching means nothing is freed.
void pe_coordsys_del(void *cs) {
  if (pe_geogcs_p(cs))
    pe_geogcs_del(G);
  else if (pe_projcs_p(cs))
    pe_projcs_del(P);
}
int pe_coordsys_type(const void *cs) { PE_CS(pe_geogcs_type(G), pe_projcs_type(P), 0) }
// -1 marks an object of neither kind here and for the code, whereas type and status use 0.
int pe_coordsys_dbid(const void *cs) { PE_CS(pe_geogcs_dbid(G), pe_projcs_dbid(P), -1) }
int pe_coordsys_code(const void *cs) { PE_CS(pe_geogcs_code(G), pe_projcs_code(P), -1) }
int pe_coordsys_status(const void *cs) { PE_CS(pe_geogcs_status(G), pe_projcs_status(P), 0) }
char *pe_coordsys_name(const void *cs, char *buf) {
  // Cleared first, so an object of neither kind leaves an empty string and not old text.
  if (buf) buf[0] = '\0';
  PE_CS(pe_geogcs_name(G, buf), pe_projcs_name(P, buf), buf)
}
pe_authority_t *pe_coordsys_authority(void *cs) {
  PE_CS(pe_geogcs_authority(G), pe_projcs_authority(P), nullptr)
}
// When cs is of neither kind, a is neither stored nor freed and remains with the caller. The
// metadata and display name setters below behave the same way.
void pe_coordsys_authority_set(void *cs, pe_authority_t *a) {
  if (pe_geogcs_p(cs))
    pe_geogcs_authority_set(G, a);
  else if (pe_projcs_p(cs))
    pe_projcs_authority_set(P, a);
}
pe_metadata_t *pe_coordsys_metadata(const void *cs) {
  PE_CS(pe_geogcs_metadata(G), pe_projcs_metadata(P), nullptr)
}
void pe_coordsys_metadata_set(void *cs, pe_metadata_t *m) {
  if (pe_geogcs_p(cs))
    pe_geogcs_metadata_set(G, m);
  else if (pe_projcs_p(cs))
    pe_projcs_metadata_set(P, m);
}
pe_dispname_t *pe_coordsys_dispname(const void *cs) {
  PE_CS(pe_geogcs_dispname(G), pe_projcs_dispname(P), nullptr)
}
void pe_coordsys_dispname_set(void *cs, pe_dispname_t *d) {
  if (pe_geogcs_p(cs))
    pe_geogcs_dispname_set(G, d);
  else if (pe_projcs_p(cs))
    pe_projcs_dispname_set(P, d);
}
pe_uchar *pe_coordsys_uname(const void *cs, pe_uchar *out) {
  if (out) out[0] = 0;
  PE_CS(pe_geogcs_uname(G, out), pe_projcs_uname(P, out), out)
}
pe_uchar *pe_coordsys_uname_ext(const void *cs, int mode, pe_uchar *out) {
  if (out) out[0] = 0;
  PE_CS(pe_geogcs_uname_ext(G, mode, out), pe_projcs_uname_ext(P, mode, out), out)
}
void pe_coordsys_uname_set(void *cs, const pe_uchar *text) {
  if (pe_geogcs_p(cs))
    pe_geogcs_uname_set(G, text);
  else if (pe_projcs_p(cs))
    pe_projcs_uname_set(P, text);
}
// Both arguments must be of the same kind; a geographic system never equals a projected one. PE_CS
// looks at one object only, hence the separate tests.
int pe_coordsys_eq(const void *a, const void *b) {
  if (pe_geogcs_p(a) && pe_geogcs_p(b))
    return pe_geogcs_eq(static_cast<const pe_geogcs_t *>(a), static_cast<const pe_geogcs_t *>(b));
  if (pe_projcs_p(a) && pe_projcs_p(b))
    return pe_projcs_eq(static_cast<const pe_projcs_t *>(a), static_cast<const pe_projcs_t *>(b));
  return 0;
}
void *pe_coordsys_clone(const void *cs) {
  PE_CS(static_cast<void *>(pe_geogcs_clone(G)), static_cast<void *>(pe_projcs_clone(P)), nullptr)
}
// Returns the result of the function for the object's kind, or -1 with an empty buf when it is of
// neither kind. The other to_string functions below all end here.
int pe_coordsys_to_string_auth_len(void *cs, const char *auth, int flags, int len, char *buf) {
  if (buf) buf[0] = '\0';
  PE_CS(pe_geogcs_to_string_auth_len(G, auth, flags, len, buf),
        pe_projcs_to_string_auth_len(P, auth, flags, len, buf), -1)
}
int pe_coordsys_to_string_len(void *cs, int flags, int len, char *buf) {
  return pe_coordsys_to_string_auth_len(cs, nullptr, flags, len, buf);
}
// Returns buf whatever the outcome, so a failure does not show in the result; call the _len form
// to see it. buf must hold PE_BUFFER_MAX characters, the length passed on.
char *pe_coordsys_to_string_auth_ext(void *cs, const char *auth, int flags, char *buf) {
  pe_coordsys_to_string_auth_len(cs, auth, flags, PE_BUFFER_MAX, buf);
  return buf;
}
char *pe_coordsys_to_string_ext(void *cs, int flags, char *buf) {
  pe_coordsys_to_string_auth_len(cs, nullptr, flags, PE_BUFFER_MAX, buf);
  return buf;
}
// Same as the _ext form with flags 0.
char *pe_coordsys_to_string_auth(void *cs, const char *auth, char *buf) {
  pe_coordsys_to_string_auth_len(cs, auth, 0, PE_BUFFER_MAX, buf);
  return buf;
}
char *pe_coordsys_to_string(void *cs, char *buf) {
  pe_coordsys_to_string_auth_len(cs, nullptr, 0, PE_BUFFER_MAX, buf);
  return buf;
}

// Reads either kind from text. The variants below fill in null for the auth or err they do not
// take.
void *pe_coordsys_from_string_auth_errext(const char *text, const char *auth, pe_errext_t *err) {
  void *r = nullptr;
  // A true result means the read is settled and r is the answer, null included. Otherwise the text
  // still has to be parsed.
  if (pe_impl::common_read_start(text, PE_TYPE_COORDSYS, auth, err, "pe_coordsys_from_string_errext", r))
    return r;
  // By the element, not a mention: a GEOGCS may name "projcs" anywhere.
  if (pe_wkt_holds_element(text, "projcs")) return pe_projcs_from_string_auth_errext(text, auth, err);
  // Also takes text that holds neither element, so the geographic reader is the one to report the
  // error in err. Going through this function also applies the name corrections for geographic
  // systems.
  return pe_geogcs_from_string_auth_errext(text, auth, err);
}
void *pe_coordsys_from_string_errext(const char *text, pe_errext_t *err) {
  return pe_coordsys_from_string_auth_errext(text, nullptr, err);
}
void *pe_coordsys_from_string_auth(const char *text, const char *auth) {
  return pe_coordsys_from_string_auth_errext(text, auth, nullptr);
}
void *pe_coordsys_from_string(const char *text) {
  return pe_coordsys_from_string_auth_errext(text, nullptr, nullptr);
}

}  // extern "C"
