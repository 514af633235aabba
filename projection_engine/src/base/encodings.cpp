// Conversions between 8-bit, 16-bit-unit ("uni") and UTF-8 text.
#include "pe/pe_strings.h"

#include <cctype>
#include <cstring>
#include <new>

namespace {
// Maximum number of units to write (without terminator); -1 for no bound.
inline long room(int size) { return size <= 0 ? -1 : size - 1; }
}  // namespace

extern "C" {

// Widens each byte to the unit of the same value. The unsigned cast keeps 0xE9 as 0x00E9; a signed
// char would extend to 0xFFE9.
int pe_str_asc_to_uni(pe_uchar *out, const char *text, int size) {
  if (!out) return 0;
  if (!text) {
    out[0] = 0;
    return 0;
  }
  const long max = room(size);
  long n = 0;
  for (; text[n] && (max < 0 || n < max); ++n) out[n] = static_cast<unsigned char>(text[n]);
  out[n] = 0;
  return static_cast<int>(n);
}

// Units below 256 keep their value, some quotes and dashes get a plain substitute, and the rest
// are dropped. The bound counts units read, not written: with size 4, one dropped unit followed by
// "abc" gives "ab".
int pe_str_uni_to_asc(char *out, const pe_uchar *text, int size) {
  if (!out) return 0;
  out[0] = '\0';
  if (!text) return 0;
  const long max = room(size);
  long n = 0;
  for (long i = 0; text[i] && (max < 0 || i < max); ++i) {
    const unsigned u = text[i];
    char c;
    if (u < 256) {
      c = static_cast<char>(u);
    } else {
      switch (u) {
        case 0x02B9:
        case 0x2018:
        case 0x2019:
        case 0x201B:
        case 0x2032:
        case 0x2035:
          c = '\'';
          break;
        case 0x02BA:
        case 0x02BB:
        case 0x02BC:
        case 0x02BD:
        case 0x02DD:
        case 0x201C:
        case 0x201D:
        case 0x201F:
        case 0x2033:
        case 0x2036:
          c = '"';
          break;
        case 0x02DA:
          c = '^';
          break;
        case 0x2010:
        case 0x2011:
        case 0x2013:
          c = '_';
          break;
        case 0x2212:
          c = '-';
          break;
        default:
          // Goes on to the next unit without advancing n, so a dropped unit leaves no gap.
          continue;
      }
    }
    out[n++] = c;
  }
  out[n] = '\0';
  return static_cast<int>(n);
}

// Decodes byte by byte and returns the number of units written, without the terminator.
int pe_str_utf8_to_uni(pe_uchar *out, const char *text, int size) {
  if (!out) return 0;
  out[0] = 0;
  if (!text) return 0;
  const long max = size <= 1 ? -1 : size - 1;
  long n = 0;
  // While pending is true, expect counts the continuation bytes still to come and value gathers
  // their bits.
  bool pending = false;
  int expect = 0;
  unsigned value = 0;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
    if (max >= 0 && n >= max) break;
    const unsigned b = *p;
    if (b < 0x80) {
      // A sequence cut short by an ASCII byte gives one '?' that stands for that byte too: C3 41
      // becomes "?".
      if (pending) {
        out[n++] = '?';
        pending = false;
      } else {
        out[n++] = static_cast<pe_uchar>(b);
      }
    } else if ((b & 0xE0) == 0xC0 || (b & 0xF0) == 0xE0 || (b & 0xF8) == 0xF0) {
      if (pending) {
        out[n++] = '?';
        pending = false;
      } else {
        pending = true;
        // The masks keep the payload bits of the lead byte. For E2 82 AC value starts at 2,
        // becomes 0x82 and then 0x20AC, which is written when expect reaches 0.
        if ((b & 0xE0) == 0xC0) {
          value = b & 0x1F;
          expect = 1;
        } else if ((b & 0xF0) == 0xE0) {
          value = b & 0x0F;
          expect = 2;
        } else {
          value = b & 0x07;
          expect = 3;
        }
      }
    } else if ((b & 0xC0) == 0x80) {
      // A continuation byte with no lead byte before it is skipped without a '?'.
      if (pending) {
        value = (value << 6) | (b & 0x3F);
        if (--expect == 0) {
          out[n++] = static_cast<pe_uchar>(value & 0xFFFF);
          pending = false;
        }
      }
    } else {
      out[n++] = '?';
      pending = false;
    }
  }
  // A sequence still pending at the end of the text writes nothing.
  out[n] = 0;
  return static_cast<int>(n);
}

// Encodes each unit by itself in one to three bytes; 0x20AC becomes E2 82 AC. The size counts
// bytes including the terminator, and zero or less means no bound.
int pe_str_uni_to_utf8(char *out, const pe_uchar *text, int size) {
  if (!out) return 0;
  out[0] = '\0';
  if (!text) return 0;
  const long max = room(size);
  long n = 0;
  for (long i = 0; text[i]; ++i) {
    const unsigned u = text[i];
    unsigned char bytes[3];
    int len;
    if (u < 0x80) {
      bytes[0] = static_cast<unsigned char>(u);
      len = 1;
    } else if (u < 0x800) {
      bytes[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
      bytes[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
      len = 2;
    } else {
      bytes[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
      bytes[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
      bytes[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
      len = 3;
    }
    bool full = false;
    for (int k = 0; k < len; ++k) {
      if (max >= 0 && n >= max) {
        full = true;
        break;
      }
      out[n++] = static_cast<char>(bytes[k]);
    }
    // The break above leaves only the byte loop, so the flag is needed to end the outer one.
    if (full) break;
  }
  out[n] = '\0';
  return static_cast<int>(n);
}

// Uses the same limits as pe_str_uni_to_utf8 and leaves out the terminator, so a buffer needs one
// byte more. The two must change together.
int pe_str_uni_to_utf8_len(const pe_uchar *text) {
  if (!text) return 0;
  int n = 0;
  for (; *text; ++text) n += *text < 0x80 ? 1 : (*text < 0x800 ? 2 : 3);
  return n;
}

// Runs the real conversion into a scratch buffer, so the count follows its handling of malformed
// text. No byte yields more than one unit, so len + 1 units are enough. A failed allocation
// returns 0, as empty text does.
int pe_str_utf8_to_uni_len(const char *text) {
  if (!text) return 0;
  const size_t len = std::strlen(text);
  pe_uchar *tmp = new (std::nothrow) pe_uchar[len + 1];
  if (!tmp) return 0;
  const int n = pe_str_utf8_to_uni(tmp, text, -1);
  delete[] tmp;
  return n;
}

// Null and empty text count as ASCII.
int pe_str_uni_is_ascii(const char *text) {
  if (!text) return 1;
  for (; *text; ++text)
    if (static_cast<unsigned char>(*text) >= 0x80) return 0;
  return 1;
}

int pe_str_uni_is_ascii_u(const pe_uchar *text) {
  if (!text) return 1;
  for (; *text; ++text)
    if (*text >= 0x80) return 0;
  return 1;
}

int pe_strcpy(char *dst, const char *src) {
  if (!dst) return 0;
  if (!src) src = "";
  const size_t n = std::strlen(src);
  // memmove allows src and dst to overlap; n + 1 takes the terminator along.
  std::memmove(dst, src, n + 1);
  return static_cast<int>(n);
}

int pe_strcpy_u(pe_uchar *dst, const pe_uchar *src) {
  if (!dst) return 0;
  int n = 0;
  if (src)
    for (; src[n]; ++n) dst[n] = src[n];
  dst[n] = 0;
  return n;
}

// A size of zero or less leaves dst untouched, whereas pe_str_asc_to_uni takes it as no bound.
// Longer text is cut to size - 1 characters.
int pe_strncpy(char *dst, const char *src, int size) {
  if (!dst) return 0;
  if (size <= 0) return 0;
  int n = 0;
  if (src)
    for (; n < size - 1 && src[n]; ++n) dst[n] = src[n];
  dst[n] = '\0';
  return n;
}

// The size is in units, not bytes.
int pe_strncpy_u(pe_uchar *dst, const pe_uchar *src, int size) {
  if (!dst) return 0;
  if (size <= 0) return 0;
  int n = 0;
  if (src)
    for (; n < size - 1 && src[n]; ++n) dst[n] = src[n];
  dst[n] = 0;
  return n;
}

// Works in place when dst equals src. The cast is needed because toupper is undefined for negative
// values other than EOF.
int pe_strupper(char *dst, const char *src) {
  if (!dst) return 0;
  int n = 0;
  if (src)
    for (; src[n]; ++n) dst[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(src[n])));
  dst[n] = '\0';
  return n;
}

int pe_strlower(char *dst, const char *src) {
  if (!dst) return 0;
  int n = 0;
  if (src)
    for (; src[n]; ++n) dst[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(src[n])));
  dst[n] = '\0';
  return n;
}

// Counts units, not characters or bytes; null gives 0.
int pe_strlen_u(const pe_uchar *text) {
  int n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

}  // extern "C"
