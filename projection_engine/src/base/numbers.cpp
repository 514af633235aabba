// Numbers as text in the engine's fixed output form, special doubles and
// byte order.
#include "pe/pe_numbers.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Removes trailing '0' characters and keeps one digit after the point.
void strip_zeros(char *s) {
  if (!std::strchr(s, '.')) return;
  size_t n = std::strlen(s);
  while (n > 0 && s[n - 1] == '0') s[--n] = '\0';
  if (n > 0 && s[n - 1] == '.') {
    s[n] = '0';
    s[n + 1] = '\0';
  }
}

void trim_blanks(char *s) {
  char *p = s;
  while (*p == ' ') ++p;
  size_t n = std::strlen(p);
  while (n > 0 && p[n - 1] == ' ') --n;
  std::memmove(s, p, n);
  s[n] = '\0';
}

}  // namespace

extern "C" {

char pe_get_decimal_point_char(void) {
  const struct lconv *lc = std::localeconv();
  return (lc && lc->decimal_point && lc->decimal_point[0]) ? lc->decimal_point[0] : '.';
}

char *pe_dtoa_ld(double x, char *buffer, int digits) {
  if (!buffer) return buffer;
  if (std::isinf(x)) {
    std::strcpy(buffer, "Inf");
    return buffer;
  }
  if (std::isnan(x)) {
    std::strcpy(buffer, "NaN");
    return buffer;
  }
  int p = digits < 1 ? 1 : (digits > 16 ? 16 : digits);
  const int f = p == 16 ? 1 : 0;
  const int e0 = p - 1;
  const int w = p + 8 - f;
  const int m = p - f;

  char etext[64];
  std::snprintf(etext, sizeof etext, "%*.*e", w, m, x);
  const char *epos = std::strchr(etext, 'e');
  const int e = epos ? std::atoi(epos + 1) : 0;

  int d = e0;
  int s = p;
  if (f == 1 && e <= 11) {
    // The 14th and 15th significant digits tell rounding noise.
    char sig[32];
    int k = 0;
    for (const char *c = etext; *c && c != epos && k < 31; ++c)
      if (*c >= '0' && *c <= '9') sig[k++] = *c;
    sig[k] = '\0';
    if (k >= 15 && ((sig[13] == '0' && sig[14] == '0') || (sig[13] == '9' && sig[14] == '9'))) {
      d = e0 - 1;
      s = e0;
    }
  }

  char out[96];
  bool use_g = false;
  if (e < 0) {
    if (d - e + 3 > 63) {
      use_g = true;
    } else {
      std::snprintf(out, sizeof out, "%*.*f", d - e + 3, d - e, x);
      strip_zeros(out);
      trim_blanks(out);
      if (std::strlen(out) > 24 || e < -9) use_g = true;
    }
  } else {
    if (d - e < 0) {
      use_g = true;
    } else {
      std::snprintf(out, sizeof out, "%*.*f", s + 2, d - e, x);
      if (!std::strchr(out, '.')) std::strcat(out, ".0");
      strip_zeros(out);
    }
  }
  if (use_g) std::snprintf(out, sizeof out, "%*.*g", s + 8, s, x);
  trim_blanks(out);
  const size_t n = strnlen(out, 31);
  std::memcpy(buffer, out, n);
  buffer[n] = '\0';
  return buffer;
}

char *pe_dtoa(double value, char *buffer, int digits) {
  pe_dtoa_ld(value, buffer, digits);
  const char dp = pe_get_decimal_point_char();
  if (buffer && dp != '.') {
    char *c = std::strchr(buffer, dp);
    if (c) *c = '.';
  }
  return buffer;
}

double pe_atod_ld(const char *text) {
  if (!text || !*text) return 0.0;
  return std::strtod(text, nullptr);
}

double pe_atod(const char *text) {
  if (!text || !*text) return 0.0;
  const char dp = pe_get_decimal_point_char();
  if (dp == '.') return std::strtod(text, nullptr);
  char copy[128];
  const size_t n = strnlen(text, 127);
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  char *c = std::strchr(copy, '.');
  if (c) *c = dp;
  return std::strtod(copy, nullptr);
}

int pe_atoi(const char *text) { return (text && *text) ? std::atoi(text) : 0; }

char *pe_itoa(int value, char *buffer) {
  if (buffer) std::sprintf(buffer, "%d", value);
  return buffer;
}

double pe_double_nan(void) {
  const uint64_t bits = 0x7FF8000000000000ull;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

int pe_double_is_nan(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return ((bits >> 52) & 0x7FF) == 0x7FF && (bits & 0xFFFFFFFFFFFFFull) != 0;
}

double pe_double_infinity(int sign) { return sign < 0 ? -HUGE_VAL : HUGE_VAL; }
int pe_double_is_infinity(double v) { return v == HUGE_VAL || v == -HUGE_VAL; }
int pe_double_is_pos_infinity(double v) { return v == HUGE_VAL; }
int pe_double_is_neg_infinity(double v) { return v == -HUGE_VAL; }

int pe_double_eq(double a, double b) {
  if (a == b) return 1;
  // An infinity equals only itself (taken above): in the tolerance it would
  // make the bound infinite, and so equal to every finite value.
  if (std::isinf(a) || std::isinf(b)) return 0;
  // Near the top of the range the sum of the magnitudes overflows, and an
  // infinite bound would take every such pair as equal (DBL_MAX and
  // -DBL_MAX, whose difference overflows too): the halves are added there
  // instead. Below it the sum is halved as ever, so that no other answer moves.
  const double sum = std::fabs(a) + std::fabs(b);
  const double half = std::isinf(sum) ? std::fabs(a) / 2.0 + std::fabs(b) / 2.0 : sum / 2.0;
  return std::fabs(a - b) <= (1.0 + half) * PE_EPS_DOUBLE;
}

int pe_is_big_endian(void) { return 0; }
int pe_is_little_endian(void) { return 1; }

static void swap_n(void *array, int n, int width) {
  if (!array) return;
  unsigned char *p = static_cast<unsigned char *>(array);
  for (int i = 0; i < n; ++i, p += width)
    for (int j = 0; j < width / 2; ++j) {
      unsigned char t = p[j];
      p[j] = p[width - 1 - j];
      p[width - 1 - j] = t;
    }
}

void pe_swap4_int(void *array, int n) { swap_n(array, n, 4); }
void pe_swap4_flt(void *array, int n) { swap_n(array, n, 4); }
void pe_swap8_dbl(void *array, int n) { swap_n(array, n, 8); }

}  // extern "C"
