// Shared parts of the WKT writers: names, authorities, display names, the
// fit rule and the multi-line layout.
#include "objects/object_impl.h"
#include "pe/pe_synonyms.h"
#include "text/wkt_sink.h"

#include <cstdio>
#include <string>

namespace pe_impl {

// Writes the pieces that WKT elements are built from and finishes the text in the caller's buffer.
// wkt_write_top runs a kind's writer over a sink that leaves one byte for the terminator, and
// wkt_finish then checks the length, ends the text and lays it out over several lines if asked. In
// between, a writer opens its element with put_header, adds the parts that element_flags allows
// and closes the bracket itself. Quoted text goes through put_quoted, which doubles an inner
// quote, so 5" is written as "5""".
void Wkt_sink::put_quoted(const char *s) {
  put('"');
  for (const char *p = s ? s : ""; *p; ++p) {
    if (*p == '"') put('"');
    // The reader takes a backslash before a quote or a backslash as an
    // escape: such a one is doubled, every other one written as it is.
    if (*p == '\\' && (p[1] == '"' || p[1] == '\\' || p[1] == '\0')) put('\\');
    put(*p);
  }
  put('"');
}

void Wkt_sink::put_number(double v) {
  char tmp[32];
  put(pe_dtoa(v, tmp, 16));
}

void Wkt_sink::put_int(long v) {
  char tmp[32];
  std::snprintf(tmp, sizeof tmp, "%ld", v);
  put(tmp);
}

// Splits the flags into what this element shows and what its children get. The low value 1 means
// here only, 2 means here and below: 0x21 shows both parts on this element but hands down 0x20, so
// children show just the display name.
Element_flags element_flags(int flags) {
  Element_flags e;
  int child = flags;
  switch (flags & 0x3) {
    case 0x1:
      e.authority = true;
      child &= ~0x3;
      break;
    case 0x2:
      e.authority = true;
      break;
    default:
      break;
  }
  switch (flags & 0x30) {
    case 0x10:
      e.dispname = true;
      child &= ~0x30;
      break;
    case 0x20:
      e.dispname = true;
      break;
    default:
      break;
  }
  e.child = child | PE_STR_NESTED;
  return e;
}

// The result points into the header or to out, so it lives no longer than either. With an
// authority given, a missing synonym yields the current name; orig_name is used only when no
// authority is asked for.
const char *wkt_name(const pe_header_t *h, int type, const char *auth, int flags, char *out) {
  if (flags & PE_STR_NO_SYNONYMS) return h->name;
  if (auth && *auth) {
    char syn[PE_NAME_LEN];
    pe_synonym_lookup_by_act(type, h->name, auth, nullptr, syn);
    // A unit of the general type may have its synonyms filed under the linear or the angular type,
    // so both are tried in turn.
    if (!syn[0] && type == PE_TYPE_UNIT) {
      pe_synonym_lookup_by_act(PE_TYPE_LINUNIT, h->name, auth, nullptr, syn);
      if (!syn[0]) pe_synonym_lookup_by_act(PE_TYPE_ANGUNIT, h->name, auth, nullptr, syn);
    }
    if (syn[0]) {
      std::strcpy(out, syn);
      return out;
    }
    return h->name;
  }
  return h->orig_name[0] ? h->orig_name : h->name;
}

void write_authority(Wkt_sink &s, const pe_authority_t *a, int flags) {
  s.put("AUTHORITY[");
  std::string name = a->hdr.name;
  // The version is added whole or not at all: a name of 70 characters takes a version of 8 (70 + 1
  // + 8 = 79), while one of 9 is left out.
  if ((flags & PE_STR_AUTH_VERSION) && a->version[0] && name.size() + 1 + std::strlen(a->version) <= 79) {
    name += ':';
    name += a->version;
  }
  s.put_quoted(name.c_str());
  s.put(',');
  s.put_int(a->authcode);
  s.put(']');
}

void write_dispname(Wkt_sink &s, const pe_dispname_t *d) {
  char utf8[240];
  pe_str_uni_to_utf8(utf8, d->text, sizeof utf8);
  s.put("DISPNAME[");
  s.put_quoted(utf8);
  s.put(']');
}

void put_authority(Wkt_sink &s, const pe_authority_t *a, int flags) {
  if (!a) return;
  s.put(',');
  write_authority(s, a, flags);
}

void put_dispname(Wkt_sink &s, const pe_dispname_t *d) {
  if (!d) return;
  s.put(',');
  write_dispname(s, d);
}

void put_header(Wkt_sink &s, const char *keyword, const char *name) {
  char kw[64];
  pe_strupper(kw, keyword);
  s.put(kw);
  s.put('[');
  s.put_quoted(name);
}

void write_plain_element(const void *obj, const char *keyword, int type, Wkt_sink &s, const char *auth,
                         int flags) {
  auto *b = const_cast<Base *>(static_cast<const Base *>(obj));
  const Element_flags ef = element_flags(flags);
  char nbuf[PE_NAME_LEN];
  put_header(s, keyword, wkt_name(&b->hdr, type, auth, flags, nbuf));
  if (ef.dispname) put_dispname(s, b->dispname);
  if (ef.authority) put_authority(s, base_authority(b), flags);
  s.put(']');
}

// Returns 0 when the text fits, else its length without the terminator, with the buffer emptied.
// With maxlen 10, nine characters fit and ten return 10.
int wkt_finish(char *buf, size_t len, int flags, int maxlen) {
  if (len + 1 > static_cast<size_t>(maxlen)) {
    buf[0] = '\0';
    return static_cast<int>(len);
  }
  buf[len] = '\0';
  if (!(flags & PE_STR_NESTED) && (flags & 0x300)) {
    // Lay the text out and apply the fit rule to the laid-out text.
    std::string copy(buf, len);
    std::string out(copy.size() * 4 + 64, '\0');
    pe_str_expand_wkt(copy.c_str(), "", flags, static_cast<int>(out.size()), &out[0]);
    const size_t n = std::strlen(out.c_str());
    if (n + 1 > static_cast<size_t>(maxlen)) {
      buf[0] = '\0';
      return static_cast<int>(n);
    }
    std::memcpy(buf, out.c_str(), n + 1);
  }
  return 0;
}

int wkt_write_top(const void *obj, Wkt_writer writer, const char *auth, int flags, int maxlen, char *buf) {
  Wkt_sink s(buf, static_cast<size_t>(maxlen > 0 ? maxlen - 1 : 0));
  writer(obj, s, auth, flags);
  return wkt_finish(buf, s.length(), flags, maxlen);
}

}  // namespace pe_impl

// Leaves the bracket open for the caller: unit and Meter give UNIT["Meter". Nothing limits the
// copy, so out needs both lengths plus 4 bytes.
extern "C" char *pe_wkt_header(char *out, const char *keyword, const char *name) {
  if (!out) return out;
  pe_strupper(out, keyword);
  std::strcat(out, "[\"");
  std::strcat(out, name ? name : "");
  std::strcat(out, "\"");
  return out;
}
