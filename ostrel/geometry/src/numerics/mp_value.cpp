// MP_value: exact rational arithmetic on base-2³² digit strings. Sums are
// formed in two's complement over a common denominator; nothing is reduced
// except whole zero words shared by numerator and denominator.
#include "numerics/mp_value.h"

#include "geometry/geometry_exception.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

using Longtype = MP_value::Longtype;

void set_digit(Longtype& a, unsigned int d)
{
  a.clear();
  a.add(d);
}

// Keeps at least one digit, so a zero value stays as the single digit 0; mult_longtype_ throws on
// an empty string.
void strip_high_zeros(Longtype& a)
{
  while (a.size() > 1 && a[a.size() - 1] == 0)
    a.remove_last();
}

// Divides by 2^(32k) by moving digits down; k must not exceed a.size(). With k equal to the size
// the string ends up empty, which shift_right_ mends by adding a 0.
void drop_low_digits(Longtype& a, int k)
{
  int n = a.size() - k;
  // Going upwards makes the move work in place: a[i + k] is read before the loop reaches and
  // overwrites it.
  for (int i = 0; i < n; ++i)
    a[i] = a[i + k];
  a.resize(n);
}

// 2^k as a digit string.
void set_power_of_two(Longtype& a, int k)
{
  a.clear();
  for (int i = 0; i < k / 32; ++i)
    a.add(0);
  a.add(1u << (k % 32));
}

} // namespace

MP_value::MP_value()
{
  set_digit(numerator, 0);
  set_digit(denominator, 1);
}

MP_value::MP_value(double x)
{
  set(x);
}

// Splits the IEEE 754 bits into an integer and a power of two, so nothing is rounded. For 1.0 the
// biased exponent is 1023, s is 1023 − 1075 = −52 and both strings become 2^52 = [0, 0x100000];
// normalize() then drops the shared zero word, leaving [0x100000]/[0x100000].
void MP_value::set(double x)
{
  // The infinity/NaN path returns without normalize(). A flag left over from an earlier value
  // would make later calls skip the zero-denominator check.
  bNormalized = false;
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  sign = (bits >> 63) != 0 ? -1 : 1;
  int biased = static_cast<int>((bits >> 52) & 0x7ff);
  unsigned int lo = static_cast<unsigned int>(bits & 0xffffffffu);
  unsigned int hi = static_cast<unsigned int>((bits >> 32) & 0xfffffu);
  numerator.clear();
  denominator.clear();
  if (biased == 2047) {
    // Infinity [1]/[0], NaN [0]/[0]: neither is normal, every use throws.
    numerator.add(lo == 0 && hi == 0 ? 1u : 0u);
    denominator.add(0);
    return;
  }
  // Subnormals have no implicit leading bit and count in units of 2^-1074, so hi goes in
  // unchanged. Both +0 and −0 end with sign 0 and so compare equal.
  if (biased == 0) {
    if (lo == 0 && hi == 0) {
      numerator.add(0);
      denominator.add(1);
      sign = 0;
      return;
    }
    numerator.add(lo);
    numerator.add(hi);
    set_power_of_two(denominator, 1074);
    normalize();
    return;
  }
  numerator.add(lo);
  numerator.add(hi | 0x100000u);
  // The exponent bias 1023 plus the 52 fraction bits that now belong to the integer.
  int s = biased - 1075;
  if (s > 0) {
    shift_left_(numerator, s);
    denominator.add(1);
  } else {
    set_power_of_two(denominator, -s);
  }
  normalize();
}

// Code that edits the digit strings directly must clear bNormalized first, or this returns at once
// and leaves them as they are.
void MP_value::normalize()
{
  if (bNormalized)
    return;
  int ns = numerator.size();
  int ds = denominator.size();
  if (ns > 1 && ds > 1 && numerator[0] == 0 && denominator[0] == 0) {
    // The limit leaves at least one word in the shorter string, even if its digits are all zero.
    int limit = (ns < ds ? ns : ds) - 1;
    int k = 0;
    while (k < limit && numerator[k] == 0 && denominator[k] == 0)
      ++k;
    drop_low_digits(numerator, k);
    drop_low_digits(denominator, k);
  }
  strip_high_zeros(numerator);
  strip_high_zeros(denominator);
  // Has to come before the zero-numerator branch, which would replace the denominator by 1 and
  // turn 0/0 into an ordinary 0.
  if (longtype_is_zero_(denominator))
    throw_out_of_range_exception("NaN");
  // operator! and the comparisons look at sign rather than digits, so a sum that cancels must get
  // sign 0 here.
  if (longtype_is_zero_(numerator)) {
    sign = 0;
    set_digit(denominator, 1);
  }
  bNormalized = true;
}

// s is the sign with which the magnitude of v enters: v.sign for +=, −v.sign for -=. Example with
// numerators 1 and 3 over 1 and s = −1: t becomes [0xFFFFFFFD, 0xFFFFFFFF], the sum is
// [0xFFFFFFFE, 0xFFFFFFFF], its top bit is set, and negating it gives [2, 0] with sign −1.
MP_value& MP_value::op_plus_minus_(const MP_value& v, int s)
{
  // The strings are changed while v is still being read, so an operand that is this same object
  // needs a copy.
  if (&v == this) {
    MP_value copy(v);
    return op_plus_minus_(copy, s);
  }
  bNormalized = false;
  int own_sign = sign;
  // Both cross products need the old denominators, which is why denominator itself is multiplied
  // only after the sum is done.
  Longtype t = v.numerator;
  mult_longtype_(t, denominator);
  mult_longtype_(numerator, v.denominator);
  equalize_longtype_(numerator, t);
  // One more word for the sign bit of the two's complement sum.
  numerator.add(0);
  t.add(0);
  if (own_sign < 0)
    longtype_inv_(numerator);
  if (s < 0)
    longtype_inv_(t);
  add_longtype_(numerator, t);
  if ((numerator[numerator.size() - 1] & 0x80000000u) != 0) {
    longtype_inv_(numerator);
    sign = -1;
  } else {
    sign = 1;
  }
  mult_longtype_(denominator, v.denominator);
  normalize();
  return *this;
}

MP_value& MP_value::operator*=(const MP_value& v)
{
  if (&v == this) {
    MP_value copy(v);
    return *this *= copy;
  }
  bNormalized = false;
  mult_longtype_(numerator, v.numerator);
  mult_longtype_(denominator, v.denominator);
  sign *= v.sign;
  normalize();
  return *this;
}

MP_value& MP_value::operator/=(const MP_value& v)
{
  if (&v == this) {
    MP_value copy(v);
    return *this /= copy;
  }
  bNormalized = false;
  mult_longtype_(numerator, v.denominator);
  // A zero divisor makes the denominator 0, and normalize() throws. This object has been changed
  // by then, so its previous value is lost.
  mult_longtype_(denominator, v.numerator);
  sign *= v.sign;
  normalize();
  return *this;
}

// Fractions are not reduced, so equal values can have different digits, as 1/2 and 2/4 do; only
// the sign of the exact difference decides.
bool MP_value::operator==(const MP_value& v) const
{
  if (sign != v.sign)
    return false;
  if (sign == 0)
    return true;
  MP_value d(*this);
  d -= v;
  return !d;
}

bool MP_value::operator<(const MP_value& v) const
{
  if (sign != v.sign)
    return sign < v.sign;
  if (sign == 0)
    return false;
  MP_value d(*this);
  d -= v;
  return d.sign < 0;
}

namespace {

// The top three digits from the highest non-zero one, and the index of the
// lowest of them.
double leading_digits(const Longtype& a, int& lowest)
{
  int i = a.size() - 1;
  while (i > 0 && a[i] == 0)
    --i;
  const double base = 4294967296.0;
  double n = a[i];
  lowest = i;
  // The first digit is non-zero, so three digits carry at least 65 significant bits, more than the
  // 53 a double can hold.
  for (int k = 0; k < 2 && lowest > 0; ++k) {
    --lowest;
    n = n * base + a[lowest];
  }
  return n;
}

} // namespace

double MP_value::convert_to_double_() const
{
  if (sign == 0)
    return 0.0;
  int i_n, i_d;
  double n = leading_digits(numerator, i_n);
  double d = leading_digits(denominator, i_d);
  double r = (sign * n) / d;
  // Each step of difference between the lowest indices used is a factor of 2^32: indices 4 and 1
  // mean the ratio is multiplied by 2^96.
  int words = i_n - i_d;
  for (; words > 0; --words)
    r *= 4294967296.0;
  for (; words < 0; ++words)
    r *= 2.3283064365386963e-10;
  return r;
}

void MP_value::limit_precision(int bits)
{
  if (bits < 1)
    throw_invalid_argument_exception("MP_value::limit_precision: bits must be at least 1");
  normalize();
  int nb = number_of_bits_(numerator);
  int db = number_of_bits_(denominator);
  // Shifting both strings by the same k nearly preserves the quotient. With lengths 100 and 80 and
  // bits = 64, k is 16 and 84 and 64 bits remain; the shorter string keeps exactly bits, so
  // neither becomes zero.
  if (nb > bits && db > bits) {
    int k = (nb < db ? nb : db) - bits;
    shift_right_(numerator, k);
    shift_right_(denominator, k);
    bNormalized = false;
    normalize();
  }
}

MP_value MP_value::sqrt(const MP_value& v, double precision)
{
  // Bisection halves the bracket each step: it ends only for a positive,
  // finite precision.
  if (!(precision > 0.0) || !std::isfinite(precision))
    throw_invalid_argument_exception("MP_value::sqrt: precision must be a positive finite number");
  if (v.sign < 0)
    throw_out_of_range_exception("MP_value: sqrt(-1)");
  if (v.sign == 0)
    return MP_value();

  // Brackets the root by powers of two, c from below and d from above. For v = 2, c stays 1, d
  // doubles to 2 and the first midpoint is 1.5; its square 2.25 exceeds 2, so d moves down to 1.5.
  MP_value c(1.0);
  while (c * c > v) {
    shift_left_(c.denominator, 1);
    // The shift went straight to the digits, so without this normalize() would do nothing.
    c.bNormalized = false;
    c.normalize();
  }
  MP_value d(c);
  while (d * d < v) {
    shift_left_(d.numerator, 1);
    d.bNormalized = false;
    d.normalize();
  }
  const MP_value half(0.5);
  const MP_value prec(precision);
  MP_value result = (c + d) * half;
  for (;;) {
    MP_value gap = c - d;
    gap.abs();
    // The width is compared with the sum of both ends, which makes the precision relative to the
    // size of the root.
    if (!(gap > (c + d) * prec))
      break;
    if (result * result > v)
      d = result;
    else
      c = result;
    result = (c + d) * half;
  }
  return result;
}

// --- digit strings ---------------------------------------------------------

void MP_value::shift_left_(Longtype& a, int k)
{
  if (k < 0)
    throw_out_of_range_exception("");
  int words = k / 32;
  int bits = k % 32;
  if (words > 0) {
    int n = a.size();
    a.resize(n + words);
    // Runs from the top down so that a digit is moved before its place is overwritten.
    for (int i = n - 1; i >= 0; --i)
      a[i + words] = a[i];
    for (int i = 0; i < words; ++i)
      a[i] = 0;
  }
  // For bits = 0 the carry would need a shift by 32, which is undefined for a 32-bit operand.
  if (bits > 0) {
    unsigned int carry = 0;
    for (int i = words; i < a.size(); ++i) {
      unsigned int d = a[i];
      a[i] = (d << bits) | carry;
      carry = d >> (32 - bits);
    }
    if (carry != 0)
      a.add(carry);
  }
}

// Bits shifted out are lost without rounding. High zero digits may remain; limit_precision()
// normalizes afterwards to strip them.
void MP_value::shift_right_(Longtype& a, int k)
{
  if (k < 0)
    throw_out_of_range_exception("");
  int words = k / 32;
  int bits = k % 32;
  if (words > a.size())
    throw_out_of_range_exception("");
  drop_low_digits(a, words);
  if (a.size() == 0) {
    a.add(0);
    return;
  }
  if (bits > 0) {
    int n = a.size();
    for (int i = 0; i < n; ++i) {
      unsigned int next = i + 1 < n ? a[i + 1] : 0u;
      a[i] = (a[i] >> bits) | (next << (32 - bits));
    }
  }
}

// Position of the highest set bit, counted from 1: [5, 1] gives 32 · 1 + 1 = 33, and zero gives 0.
int MP_value::number_of_bits_(const Longtype& a)
{
  for (int i = a.size() - 1; i >= 0; --i) {
    unsigned int d = a[i];
    if (d != 0) {
      int b = 0;
      while (d != 0) {
        ++b;
        d >>= 1;
      }
      return 32 * i + b;
    }
  }
  return 0;
}

bool MP_value::longtype_is_zero_(const Longtype& a)
{
  for (int i = 0; i < a.size(); ++i)
    if (a[i] != 0)
      return false;
  return true;
}

// Both strings need equal length, see equalize_longtype_. The carry out of the top word is
// dropped, as two's complement addition requires.
void MP_value::add_longtype_(Longtype& a, const Longtype& b)
{
  std::uint64_t carry = 0;
  for (int i = 0; i < a.size(); ++i) {
    std::uint64_t t = static_cast<std::uint64_t>(a[i]) + b[i] + carry;
    a[i] = static_cast<unsigned int>(t);
    carry = t >> 32;
  }
}

// Schoolbook multiplication into a separate buffer, so res and v may be the same string. Low zero
// digits are skipped, which helps with the power-of-two denominators that set() builds.
void MP_value::mult_longtype_(Longtype& res, const Longtype& v)
{
  int rs = res.size();
  int vs = v.size();
  if (rs <= 0 || vs <= 0)
    throw_out_of_range_exception("");
  int r0 = 0;
  while (r0 < rs && res[r0] == 0)
    ++r0;
  int v0 = 0;
  while (v0 < vs && v[v0] == 0)
    ++v0;
  if (r0 == rs || v0 == vs) {
    set_digit(res, 0);
    return;
  }
  Longtype out;
  out.resize(rs + vs + 1, 0u);
  for (int j = v0; j < vs; ++j) {
    std::uint64_t d = v[j];
    if (d == 0)
      continue;
    std::uint64_t carry = 0;
    for (int i = r0; i < rs; ++i) {
      // Cannot overflow: (2^32 − 1)² + 2 · (2^32 − 1) is exactly 2^64 − 1.
      std::uint64_t t = static_cast<std::uint64_t>(res[i]) * d + out[i + j] + carry;
      out[i + j] = static_cast<unsigned int>(t);
      carry = t >> 32;
    }
    // Plain assignment suffices because earlier rows reach at most index rs + j − 1.
    out[rs + j] = static_cast<unsigned int>(carry);
  }
  strip_high_zeros(out);
  res = std::move(out);
}

// Two's complement negation, complement plus one: [0, 1] becomes [0, 0xFFFFFFFF]. Applying it
// twice restores the input.
void MP_value::longtype_inv_(Longtype& a)
{
  unsigned int carry = 1;
  for (int i = 0; i < a.size(); ++i) {
    unsigned int d = ~a[i] + carry;
    carry = (carry != 0 && d == 0) ? 1u : 0u;
    a[i] = d;
  }
}

void MP_value::equalize_longtype_(Longtype& a, Longtype& b)
{
  while (a.size() < b.size())
    a.add(0);
  while (b.size() < a.size())
    b.add(0);
}

// --- self-check -------------------------------------------------------------

int MP_value::unit_test_dbg()
{
  auto near = [](const MP_value& v, double expected, double tolerance) {
    return std::fabs(v.convert_to_double_() - expected) <= tolerance;
  };
  const double small = 8.100000664200054e-8;
  if (MP_value(12345678.0).convert_to_double_() != 12345678.0)
    return 0;
  if (!near(MP_value(small), small, 8.100000664200055e-23))
    return 0;
  if (!near(MP_value(12345678.0) * MP_value(small), 1.0, 1e-15))
    return 0;
  if (!near(MP_value(12345678.0) / MP_value(small), 152415765279684.0, 0.152415765279684))
    return 0;
  MP_value diff = MP_value(1235.0) - MP_value(2235.0);
  if (diff > MP_value() || diff.get_sign() != -1 || diff.convert_to_double_() != -1000.0)
    return 0;
  if (!near(MP_value(-51.30521252294406) - MP_value(-90.0), 38.69478747705594,
            3.869478747705594e-14))
    return 0;
  if (!near(MP_value(1.3333333333333333) - MP_value(0.6666666666666666), 0.6666666666666666,
            6.666666666666667e-16))
    return 0;
  return 1;
}

// Differences are taken before multiplying, as exact values. For p = (0, 0), q = (1, 0), r = (0,
// 1) this is 1 · 1 − 0 · 0, so the result is 1, a left turn; collinear points give exactly 0.
int orientation_robust_mp_(const Point_2D& p, const Point_2D& q, const Point_2D& r)
{
  MP_value px(p.x), py(p.y);
  MP_value a(q.x);
  a -= px;
  MP_value b(r.y);
  b -= py;
  a *= b;
  MP_value c(q.y);
  c -= py;
  MP_value d(r.x);
  d -= px;
  c *= d;
  a -= c;
  return a.get_sign();
}

} // namespace Geometry
} // namespace Wexo_ostrel
