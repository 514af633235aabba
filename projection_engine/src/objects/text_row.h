// Definitions of the to-string and from-string rows of a kind.
#ifndef PE_SRC_OBJECTS_TEXT_ROW_H
#define PE_SRC_OBJECTS_TEXT_ROW_H

#include "pe/pe_text.h"
#include "text/wkt_sink.h"
#include "text/wkt_walk.h"

namespace pe_impl {

// Generates by macro the public functions that turn an object of one kind into text and back. On
// the way out the forms funnel into the _auth_len function, which empties the buffer, tests the
// object, reads a negative length as PE_BUFFER_MAX and then picks the XML or the WKT writer by
// flag. Those that return the buffer drop its status. On the way in, common_read_start clears the
// error and settles empty text and XML, and what is left goes to the kind's WKT reader. The macros
// expand to function definitions, so a kind is expanded in one source file of the program.
int xml_object_to_buf(void *obj, const char *auth, int flags, int len, char *buf);
// The type is a mask: common_read_start tests the object's type against it with a bitwise and, and
// deletes an object that shares no bit with it. The object belongs to the caller, who gets it as
// void * and has it cast by the from-string row. A null result is final: text that starts with '<'
// is not tried again as WKT, so for XML the reason for a null has to come through err. The text
// arrives with its leading white space already skipped, so its first character is the '<'.
void *xml_buf_to_object(int type, const char *text, const char *auth, pe_errext_t *err);

// Common reading steps: clear, skip white space, null text (456), XML.
// Returns true with *xml_result set when the text was XML (or empty).
bool common_read_start(const char *&text, int type, const char *auth, pe_errext_t *err, const char *function,
                       void *&result);

}  // namespace pe_impl

// To-string row over the kind's element writer WRITER (a pe_impl::Wkt_writer).
#define PE_IMPL_TO_STRING_ROW(kind, T, TEST, WRITER)                                            \
  int pe_##kind##_to_string_auth_len(T *obj, const char *auth, int flags, int len, char *buf) { \
    if (!buf) return -1;                                                                        \
    buf[0] = '\0';                                                                              \
    if (!TEST(obj)) return -1;                                                                  \
    if (len < 0) len = PE_BUFFER_MAX;                                                           \
    if (flags & PE_STR_XML) return pe_impl::xml_object_to_buf(obj, auth, flags, len, buf);      \
    return pe_impl::wkt_write_top(obj, WRITER, auth, flags, len, buf);                          \
  }                                                                                             \
  int pe_##kind##_to_string_len(T *obj, int flags, int len, char *buf) {                        \
    return pe_##kind##_to_string_auth_len(obj, nullptr, flags, len, buf);                       \
  }                                                                                             \
  char *pe_##kind##_to_string_auth_ext(T *obj, const char *auth, int flags, char *buf) {        \
    pe_##kind##_to_string_auth_len(obj, auth, flags, PE_BUFFER_MAX, buf);                       \
    return buf;                                                                                 \
  }                                                                                             \
  char *pe_##kind##_to_string_ext(T *obj, int flags, char *buf) {                               \
    pe_##kind##_to_string_auth_len(obj, nullptr, flags, PE_BUFFER_MAX, buf);                    \
    return buf;                                                                                 \
  }                                                                                             \
  char *pe_##kind##_to_string_auth(T *obj, const char *auth, char *buf) {                       \
    pe_##kind##_to_string_auth_len(obj, auth, 0, PE_BUFFER_MAX, buf);                           \
    return buf;                                                                                 \
  }                                                                                             \
  char *pe_##kind##_to_string(T *obj, char *buf) {                                              \
    pe_##kind##_to_string_auth_len(obj, nullptr, 0, PE_BUFFER_MAX, buf);                        \
    return buf;                                                                                 \
  }

// Short forms of the from-string row.
#define PE_IMPL_FROM_STRING_SHORT(kind, T)                                \
  T *pe_##kind##_from_string_errext(const char *text, pe_errext_t *err) { \
    return pe_##kind##_from_string_auth_errext(text, nullptr, err);       \
  }                                                                       \
  T *pe_##kind##_from_string_auth(const char *text, const char *auth) {   \
    return pe_##kind##_from_string_auth_errext(text, auth, nullptr);      \
  }                                                                       \
  T *pe_##kind##_from_string(const char *text) {                          \
    return pe_##kind##_from_string_auth_errext(text, nullptr, nullptr);   \
  }

// The from-string row with the common steps, XML for TYPE and the kind's
// WKT reader, without corrections.
#define PE_IMPL_FROM_STRING_ROW(kind, T, TYPE)                                                   \
  T *pe_##kind##_from_string_auth_errext(const char *text, const char *auth, pe_errext_t *err) { \
    void *r = nullptr;                                                                           \
    if (pe_impl::common_read_start(text, TYPE, auth, err, "pe_" #kind "_from_string_errext", r)) \
      return static_cast<T *>(r);                                                                \
    return pe_##kind##_from_wkt_errext(text, auth, err);                                         \
  }                                                                                              \
  PE_IMPL_FROM_STRING_SHORT(kind, T)

// The kind's WKT reader with one keyword.
#define PE_IMPL_FROM_WKT(kind, T, KEYWORD, SECOND, RULE)                                                     \
  static void *kind##_tokens_thunk(const pe_wkt_tokens_t *l, const char *a, int f, int *n, pe_errext_t *e) { \
    return pe_##kind##_from_tokens(l, a, f, n, e);                                                           \
  }                                                                                                          \
  T *pe_##kind##_from_wkt_errext(const char *text, const char *auth, pe_errext_t *err) {                     \
    return static_cast<T *>(pe_impl::read_wkt(text, auth, err, KEYWORD, SECOND, RULE,                        \
                                              "pe_" #kind "_from_wkt_errext", kind##_tokens_thunk));         \
  }

#endif
