// The engine's name comparisons. In the "ci" forms white space, '-', '_',
// '(' and ')' are not significant and letters compare without case, so
// "Decimal_Degree", "decimal degree" and "DecimalDegree" are one name.
#include "pe/pe_strings.h"

#include <cctype>
#include <cstring>
#include <type_traits>

namespace {

// The names are ASCII and the engine runs in the "C" locale, so white space
// and case follow the ASCII rules (these run for every name compared).
inline bool space(unsigned c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool insignificant(unsigned c) { return space(c) || c == '-' || c == '_' || c == '(' || c == ')'; }
inline bool insignificant_u(unsigned c) { return space(c) || c == '-' || c == '_'; }
inline unsigned lower(unsigned c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
inline unsigned upper(unsigned c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

template <typename C, bool (*Skip)(unsigned)>
int ncmp_ci(const C *a, const C *b, long n) {
  static const C empty[1] = {0};
  if (!a) a = empty;
  if (!b) b = empty;
  if (n == 0) return 0;
  long done = 0;
  for (;;) {
    while (*a && Skip(static_cast<unsigned>(static_cast<typename std::make_unsigned<C>::type>(*a)))) ++a;
    while (*b && Skip(static_cast<unsigned>(static_cast<typename std::make_unsigned<C>::type>(*b)))) ++b;
    if (n > 0 && done >= n) return 0;
    const unsigned ca = lower(static_cast<typename std::make_unsigned<C>::type>(*a));
    const unsigned cb = lower(static_cast<typename std::make_unsigned<C>::type>(*b));
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
    if (ca == 0) return 0;
    ++a;
    ++b;
    ++done;
  }
}

template <typename C, bool (*Skip)(unsigned)>
long significant_count(const C *s) {
  long n = 0;
  if (!s) return 0;
  for (; *s; ++s)
    if (!Skip(static_cast<typename std::make_unsigned<C>::type>(*s))) ++n;
  return n;
}

template <typename C>
int cmp_i(const C *a, const C *b) {
  static const C empty[1] = {0};
  if (!a) a = empty;
  if (!b) b = empty;
  for (;; ++a, ++b) {
    unsigned ca = static_cast<typename std::make_unsigned<C>::type>(*a);
    unsigned cb = static_cast<typename std::make_unsigned<C>::type>(*b);
    if (ca == '-') ca = '_';
    if (cb == '-') cb = '_';
    ca = upper(ca);
    cb = upper(cb);
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
    if (ca == 0) return 0;
  }
}

}  // namespace

extern "C" {

int pe_strcmp_i(const char *a, const char *b) { return cmp_i(a, b); }
int pe_strcmp_i_u(const pe_uchar *a, const pe_uchar *b) { return cmp_i(a, b); }

int pe_strncmp_ci(const char *a, const char *b, int n) {
  return n <= 0 ? 0 : ncmp_ci<char, insignificant>(a, b, n);
}
int pe_strcmp_ci(const char *a, const char *b) { return ncmp_ci<char, insignificant>(a, b, -1); }
int pe_strncmp_ci1(const char *a, const char *b) {
  const long n = significant_count<char, insignificant>(a);
  return n == 0 ? 0 : ncmp_ci<char, insignificant>(a, b, n);
}
int pe_strncmp_ci2(const char *a, const char *b) {
  const long n = significant_count<char, insignificant>(b);
  return n == 0 ? 0 : ncmp_ci<char, insignificant>(a, b, n);
}

int pe_strncmp_ci_u(const pe_uchar *a, const pe_uchar *b, int n) {
  return n <= 0 ? 0 : ncmp_ci<pe_uchar, insignificant_u>(a, b, n);
}
int pe_strcmp_ci_u(const pe_uchar *a, const pe_uchar *b) {
  return ncmp_ci<pe_uchar, insignificant_u>(a, b, -1);
}
int pe_strncmp_ci1_u(const pe_uchar *a, const pe_uchar *b) {
  const long n = significant_count<pe_uchar, insignificant_u>(a);
  return n == 0 ? 0 : ncmp_ci<pe_uchar, insignificant_u>(a, b, n);
}
int pe_strncmp_ci2_u(const pe_uchar *a, const pe_uchar *b) {
  const long n = significant_count<pe_uchar, insignificant_u>(b);
  return n == 0 ? 0 : ncmp_ci<pe_uchar, insignificant_u>(a, b, n);
}

const char *pe_strstr_ci(const char *text, const char *pattern) {
  if (!text) return nullptr;
  if (!pattern || !*pattern) return text;
  const long m = significant_count<char, insignificant>(pattern);
  const unsigned first = lower(static_cast<unsigned char>(*pattern));
  // Every start up to the end is tried: white space and separators before a
  // match shift it past any bound taken from the significant characters,
  // and a start too near the end fails the comparison by itself. Nor is the
  // text measured first, so that callers searching it again from each match
  // stay linear.
  for (const char *t = text; *t; ++t) {
    if (lower(static_cast<unsigned char>(*t)) == first && ncmp_ci<char, insignificant>(t, pattern, m) == 0)
      return t;
  }
  return nullptr;
}

}  // extern "C"
