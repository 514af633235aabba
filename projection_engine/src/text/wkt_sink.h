// Writing WKT text straight into the caller's buffer. The sink never writes
// past its capacity but keeps counting, so the writer learns the length that
// the whole text needs.
#ifndef PE_SRC_TEXT_WKT_SINK_H
#define PE_SRC_TEXT_WKT_SINK_H

#include "pe/pe_object.h"
#include "pe/pe_text.h"

#include <cstddef>
#include <cstring>

namespace pe_impl {

class Wkt_sink {
 public:
  Wkt_sink(char *buf, size_t capacity) : buf_(buf), cap_(capacity) {}
  void put(const char *s, size_t n) {
    if (len_ < cap_) {
      const size_t room = cap_ - len_;
      std::memcpy(buf_ + len_, s, n < room ? n : room);
    }
    len_ += n;
  }
  void put(const char *s) { put(s, std::strlen(s)); }
  void put(char c) { put(&c, 1); }
  // A quoted text; a double quote inside is doubled so that the reader reads
  // the text back unchanged.
  void put_quoted(const char *s);
  void put_number(double v);
  void put_int(long v);
  size_t length() const { return len_; }
  // Terminates the text when it fits.
  void terminate() {
    if (len_ < cap_) buf_[len_] = '\0';
  }

 private:
  char *buf_;
  size_t cap_;
  size_t len_ = 0;
};

// Bits for one element: what the element writes itself and what it passes on.
struct Element_flags {
  bool authority = false;
  bool dispname = false;
  int child = 0;  // options of the nested elements (with PE_STR_NESTED)
};
Element_flags element_flags(int flags);

// The name that the common writer puts into the element.
const char *wkt_name(const pe_header_t *h, int type, const char *auth, int flags, char *out);

// The AUTHORITY and DISPNAME elements, and the same after a comma.
void write_authority(Wkt_sink &s, const pe_authority_t *a, int flags);
void write_dispname(Wkt_sink &s, const pe_dispname_t *d);
void put_authority(Wkt_sink &s, const pe_authority_t *a, int flags);
void put_dispname(Wkt_sink &s, const pe_dispname_t *d);
// The METADATA element.
void write_metadata(const void *obj, Wkt_sink &s, const char *auth, int flags);
// The opening of an element: KEYWORD["name"
void put_header(Wkt_sink &s, const char *keyword, const char *name);

// KEYWORD["name",DISPNAME[...],AUTHORITY[...]]: the element of a kind whose
// objects have nothing else to write (obj has the common Base layout).
void write_plain_element(const void *obj, const char *keyword, int type, Wkt_sink &s, const char *auth,
                         int flags);

// Element writer of a kind: appends the element to the sink.
typedef void (*Wkt_writer)(const void *obj, Wkt_sink &s, const char *auth, int flags);

// Runs a top-level writer into the caller's buffer: fit rule and layout.
int wkt_write_top(const void *obj, Wkt_writer writer, const char *auth, int flags, int maxlen, char *buf);
// Applies the fit rule and the layout to a finished text of length `len`.
int wkt_finish(char *buf, size_t len, int flags, int maxlen);

}  // namespace pe_impl

#endif
