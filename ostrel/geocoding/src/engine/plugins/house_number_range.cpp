// Parsing and structural validation of house numbers. The parser works on
// the caller's buffer in place and allocates only the group texts, since
// every candidate of an address search parses its range again.
#include "engine/plugins/house_number_range.h"

#include "geocoding/character_tables.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Cuts house-number text into typed groups with an optional fraction and letter, and compares two
// such results. parse_range makes a single pass over the caller's buffer and hands the rest of the
// text to parse_fraction once a fraction begins. The groups it fills are what is_empty_range,
// validate_USPS_range and to_number work on, so parsing comes first. validate_USPS_range runs from
// the last compared group to the first and stops at the first difference it cannot accept. Nothing
// is kept between calls; the fraction table is constant.
struct Fraction_char {
  wchar_t ch;
  int numerator;
  int denominator;
};

// One character supplies both parts of a fraction: U+215C gives 3 and 8.
const Fraction_char fraction_chars[] = {
    {L'\u00BC', 1, 4}, {L'\u00BD', 1, 2}, {L'\u00BE', 3, 4}, {L'\u2153', 1, 3}, {L'\u2154', 2, 3},
    {L'\u2155', 1, 5}, {L'\u2156', 2, 5}, {L'\u2157', 3, 5}, {L'\u2158', 4, 5}, {L'\u2159', 1, 6},
    {L'\u215A', 5, 6}, {L'\u215B', 1, 8}, {L'\u215C', 3, 8}, {L'\u215D', 5, 8}, {L'\u215E', 7, 8},
};

std::uint32_t code(wchar_t c)
{
  return static_cast<std::uint32_t>(c);
}

// The fraction from p on, then an optional letter; false on anything else.
bool parse_fraction(wchar_t* p, Parsed_range_groups& out)
{
  while (*p && is_range_space(code(*p)))
    ++p;
  bool table_char = false;
  for (const Fraction_char& f : fraction_chars) {
    if (*p == f.ch) {
      out.numerator_ = f.numerator;
      out.denominator_ = f.denominator;
      ++p;
      table_char = true;
      break;
    }
  }
  if (!table_char) {
    std::uint32_t numerator = 0;
    // Digits without a '/' are accepted as a numerator alone, with the denominator left at 0; any
    // other character before the '/' fails the parse.
    for (; *p && *p != L'/'; ++p) {
      if (!is_range_digit(code(*p)))
        return false;
      numerator = numerator * 10u + range_digit_value(code(*p));
    }
    out.numerator_ = static_cast<int>(numerator);
    if (!*p)
      return true;
    ++p; // the '/'
    std::uint32_t denominator = 0;
    for (; *p && is_range_digit(code(*p)); ++p)
      denominator = denominator * 10u + range_digit_value(code(*p));
    out.denominator_ = static_cast<int>(denominator);
  }
  if (!*p)
    return true;
  // The letter must be the very last character: '1/2B' gives 1, 2 and 'B', while '1/2BC' and '1/2
  // B' fail.
  if (is_range_letter(code(*p)) && !p[1]) {
    out.letter_ = static_cast<wchar_t>(upper_case(code(*p)));
    return true;
  }
  return false;
}

} // namespace

namespace {

// The leading integer of a group's text (blanks and a sign first), 0 when
// it starts with none; kept to 32 bits.
std::int32_t leading_number(const std::wstring& text)
{
  std::size_t i = 0;
  while (i < text.size() && is_range_space(static_cast<std::uint32_t>(text[i])))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
    negative = text[i++] == L'-';
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
    value = value * 10u + static_cast<std::uint32_t>(text[i] - L'0');
  // The sign is applied in unsigned arithmetic, where wrapping is defined; negating a signed value
  // could overflow.
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

} // namespace

bool is_empty_range(const Parsed_range_groups& f, const Parsed_range_groups& t)
{
  if (f.groups_.empty() && t.groups_.empty())
    return true;
  // '0' to '000' is empty. '0' to '10' is not, and neither is '0A' to '0A', whose ends have two
  // groups each.
  return f.groups_.size() == 1 && t.groups_.size() == 1 &&
         f.groups_[0].type_ == Range_type::numeric && t.groups_[0].type_ == Range_type::numeric &&
         leading_number(f.groups_[0].text_) == 0 && leading_number(t.groups_[0].text_) == 0;
}

void copy_range_text(const std::wstring& text, wchar_t (&buffer)[range_buffer_size])
{
  // One place is kept for the terminating zero, which parse_range needs to find the end.
  const std::size_t n = std::min(text.size(), range_buffer_size - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = 0;
}

void append_decimal(std::int64_t value, std::wstring& out)
{
  wchar_t digits[24];
  std::size_t n = 0;
  // Subtracting from 0 in unsigned arithmetic gives the right magnitude even for the lowest 64-bit
  // value, whose signed negation would overflow.
  std::uint64_t v =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // Digits come out lowest first and are appended in reverse below. Testing at the end of the loop
  // makes 0 produce one digit.
  do {
    digits[n++] = static_cast<wchar_t>(L'0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (value < 0)
    out += L'-';
  while (n > 0)
    out += digits[--n];
}

std::uint32_t Group_info::to_number() const
{
  if (text_.empty())
    return 0;
  if (type_ != Range_type::numeric)
    return code(text_[0]);
  std::uint32_t value = 0;
  for (const wchar_t c : text_) {
    // Ends the number at the blanks a group may carry, so '12 ' is 12.
    if (!is_range_digit(code(c)))
      break;
    value = value * 10u + range_digit_value(code(c));
  }
  return value;
}

// A group opens where the character class changes and closes at the next change: '1200A-3' becomes
// '1200', 'A', '-' and '3'. Blank text succeeds with no groups.
bool Parsed_range_groups::parse_range(wchar_t* text, bool allow_fraction, Parsed_range_groups& out)
{
  out.groups_.clear();
  out.groups_.reserve(4);
  out.numerator_ = 0;
  out.denominator_ = 0;
  out.letter_ = 0;
  wchar_t* p = text;
  while (*p && is_range_space(code(*p)))
    ++p;
  // end follows the last character that is not a space, so writing the zero there trims the text;
  // for blank text it stays at p.
  wchar_t* end = p;
  for (wchar_t* q = p; *q; ++q)
    if (!is_range_space(code(*q)))
      end = q + 1;
  *end = 0;
  // A single character before '/' makes the whole text a fraction, whatever allow_fraction says:
  // '1/2' has no groups, but '10/2' has three.
  if (p[0] && p[1] == L'/')
    return parse_fraction(p, out);

  const wchar_t* group_start = nullptr;
  // Starting as a separator means that a leading '/' or '.' is no change of class and opens no
  // group.
  Range_type current = Range_type::separator;
  bool seen_dash = false;
  bool seen_dot = false;
  // Does nothing when no group is open, so it can be called before every exit.
  auto close_group = [&](const wchar_t* at) {
    if (group_start) {
      out.groups_.push_back({std::wstring(group_start, at), current});
      group_start = nullptr;
    }
  };
  for (wchar_t* c = p; *c;) {
    if (*c == L' ') {
      wchar_t* next = c + 1;
      while (*next && is_range_space(code(*next)))
        ++next;
      // Digits after a blank start a fraction once a group exists: '12 1/2' gives the group '12 '
      // and 1/2. Without allow_fraction they extend the open number, and '12 34' stays one group.
      if (allow_fraction && is_range_digit(code(*next)) && (group_start || !out.groups_.empty())) {
        close_group(next);
        return parse_fraction(next, out);
      }
      c = next;
      continue;
    }
    *c = static_cast<wchar_t>(upper_case(code(*c)));
    Range_type kind;
    if (is_range_letter(code(*c))) {
      kind = Range_type::alphabetic;
    } else if (is_range_digit(code(*c))) {
      kind = Range_type::numeric;
    } else if (*c == L'/') {
      kind = Range_type::separator;
    } else if (*c == L'-') {
      // Only one dash is allowed: '1-2-3' fails and keeps '1', '-' and '2'. A leading dash counts
      // too, although it becomes a digit, so '-12' is the number group '012'.
      if (seen_dash) {
        close_group(c);
        return false;
      }
      seen_dash = true;
      if (c == p) {
        *c = L'0';
        kind = Range_type::numeric;
      } else {
        kind = Range_type::separator;
      }
    } else if (*c == L'.') {
      if (seen_dot) {
        close_group(c);
        return false;
      }
      seen_dot = true;
      kind = Range_type::separator;
    } else {
      // A character of no known class can only begin a fraction, as in '12½'; parse_fraction
      // refuses the rest.
      close_group(c);
      if (!allow_fraction)
        return false;
      return parse_fraction(c, out);
    }
    if (kind != current) {
      close_group(c);
      current = kind;
      // Separators before the first group start none.
      if (kind != Range_type::separator || !out.groups_.empty())
        group_start = c;
    }
    ++c;
  }
  close_group(end);
  return true;
}

// Returns false at the first group that cannot be reconciled, with count and score describing the
// groups accepted up to there. The strict early returns leave count at the from end's group count.
bool Parsed_range_groups::validate_USPS_range(const Parsed_range_groups& from,
                                              const Parsed_range_groups& to, std::uint32_t& count,
                                              Enum_parity parity, double& score, bool strict,
                                              double mismatch_penalty)
{
  score = 1.0;
  const std::size_t from_count = from.groups_.size();
  const std::size_t to_count = to.groups_.size();
  count = static_cast<std::uint32_t>(from_count);
  const bool fraction_differs =
      from.numerator_ != to.numerator_ || from.denominator_ != to.denominator_;
  const bool letter_differs = from.letter_ != to.letter_;
  // True when the fraction or the letter differs, but not both.
  const bool one_differs = fraction_differs != letter_differs;
  const bool sided = parity == Enum_parity::odd || parity == Enum_parity::even;
  bool relaxed = false;
  std::size_t n;
  if (strict) {
    if (from_count != to_count)
      return false;
    if (fraction_differs && letter_differs)
      return false;
    if (one_differs) {
      if (parity != Enum_parity::both)
        return false;
      // The differing fraction or letter uses up the one permitted difference, so every group must
      // now be equal.
      relaxed = true;
    }
    n = from_count;
  } else {
    n = std::min(from_count, to_count);
    if (from_count != to_count) {
      const std::size_t larger = std::max(from_count, to_count);
      count = static_cast<std::uint32_t>(n);
      // With 3 groups against 4, a penalty of -1 scores 3/4; a penalty of 0.2 scores 0.8.
      if (mismatch_penalty <= -1.0)
        score = static_cast<double>(n) / static_cast<double>(larger);
      else
        score = std::max(0.0, 1.0 - static_cast<double>(larger - n) * mismatch_penalty);
    }
    if (one_differs && sided)
      score *= static_cast<double>(n) / static_cast<double>(n + 1);
  }
  // Nothing to compare counts as agreement, but the score may already be 0 when only one end has
  // groups.
  if (n == 0) {
    count = 0;
    return true;
  }

  std::size_t accepted = 0;
  bool have_difference = false;
  std::size_t difference_at = 0;
  Range_type difference_type = Range_type::separator;
  std::size_t equal_letters = 0;
  auto stop = [&] {
    // Stopping after 1 of 2 groups multiplies the score by 6/7. '12A' to '14B' under
    // default_parity ends this way: the letters are accepted and the numbers then stop it.
    score *= static_cast<double>(accepted + 5) / static_cast<double>(n + 5);
    count = static_cast<std::uint32_t>(accepted);
    return false;
  };
  for (std::size_t i = n; i-- > 0;) {
    const Group_info& f = from.groups_[i];
    const Group_info& t = to.groups_[i];
    if (f.type_ != t.type_)
      return stop();
    if (f.text_ == t.text_) {
      // Equal letter groups further right rule out a differing one: 'A1B' to 'C1B' stops at 'A'.
      if (f.type_ == Range_type::alphabetic)
        ++equal_letters;
      ++accepted;
      continue;
    }
    if (relaxed || f.type_ == Range_type::separator)
      return stop();
    bool parity_check = false;
    if (have_difference) {
      // A second difference only as the other number of a 'N-N' pair on a
      // range with both sides.
      if (f.type_ == Range_type::numeric && difference_type == Range_type::numeric &&
          difference_at == i + 2 && from.groups_[i + 1].type_ == Range_type::separator &&
          parity == Enum_parity::both) {
        // '10-20' to '12-26' passes with both sides allowed; any further difference to the left
        // stops the comparison.
        relaxed = true;
        parity_check = true;
      } else {
        return stop();
      }
    } else if (f.type_ == Range_type::alphabetic) {
      if (strict ? (parity != Enum_parity::both || equal_letters != 0)
                 : (equal_letters != 0 || sided))
        return stop();
      // A differing letter uses up the allowance, so no number to its left may vary.
      relaxed = true;
      ++equal_letters;
      have_difference = true;
      difference_at = i;
      difference_type = Range_type::alphabetic;
    } else {
      parity_check = true;
    }
    if (parity_check) {
      // The last digit decides. For odd, '101' to '199' passes and '100' to '199' stops.
      // parse_range makes no empty group, which back() relies on.
      const bool f_odd = range_digit_value(code(f.text_.back())) % 2 == 1;
      const bool t_odd = range_digit_value(code(t.text_.back())) % 2 == 1;
      if (parity == Enum_parity::even && (f_odd || t_odd))
        return stop();
      if (parity == Enum_parity::odd && !(f_odd && t_odd))
        return stop();
      have_difference = true;
      difference_at = i;
      difference_type = Range_type::numeric;
    }
    ++accepted;
  }
  count = static_cast<std::uint32_t>(n);
  return true;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
