// Pass-through, joining, cutting, character mapping and comparison.
#include "engine/plugins/text_plugins.h"

#include "engine/plugins/numeric_value.h"
#include "engine/plugins/plugin_support.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Computes text results for the generic plugins: each calculate reads its inputs by position from
// the value buffer and leaves its answer in result. Translate and Compare read their settings in
// initialize, which has to run first for those settings to count; the other plugins keep no state.
// Plugins with a fixed number of inputs end in throw_plugin_internal_error on any other number,
// while NoOp and Concatenate give an empty result when there are no values.
void check_count(Value_buffer* values, std::uint32_t count)
{
  if (!values || values->size() != count)
    throw_plugin_internal_error();
}

} // namespace

std::wstring trim_text(const std::wstring& text)
{
  // The range from first to last shrinks from both ends; a text of white space alone ends with
  // first equal to last and gives the empty text.
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && std::iswspace(static_cast<wint_t>(text[first])))
    ++first;
  while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1])))
    --last;
  return text.substr(first, last - first);
}

void Plugin_NOP::initialize(Property_set&, std::vector<Equivalency_table*>*,
                            const Plugin_field_map&)
{
}

void Plugin_NOP::calculate(Value_buffer* values, Property_set*, Variant& result)
{
  result = Variant();
  if (values && values->size() > 0)
    values->get_value(0, result);
}

void Plugin_concatenate::initialize(Property_set&, std::vector<Equivalency_table*>*,
                                    const Plugin_field_map&)
{
}

void Plugin_concatenate::calculate(Value_buffer* values, Property_set*, Variant& result)
{
  result = Variant();
  if (!values || values->size() == 0)
    return;
  std::wstring joined;
  for (std::uint32_t i = 0; i < values->size(); ++i)
    joined += text_parameter(*values, i);
  result = Variant(std::move(joined));
}

void Plugin_substring::initialize(Property_set&, std::vector<Equivalency_table*>*,
                                  const Plugin_field_map&)
{
}

void Plugin_substring::calculate(Value_buffer* values, Property_set*, Variant& result)
{
  result = Variant();
  check_count(values, 3);
  const std::wstring s = text_parameter(*values, 0);
  Variant v;
  values->get_value(1, v);
  // Widened to 64 bits, so that adding the size or negating the smallest 32-bit length cannot
  // overflow.
  std::int64_t start = static_cast<std::int32_t>(v);
  v = Variant();
  values->get_value(2, v);
  std::int64_t length = static_cast<std::int32_t>(v);
  const std::int64_t size = static_cast<std::int64_t>(s.size());
  // Position -1 is the place after the last character, not the last character itself: in "abcdef"
  // a start of -1 becomes 6 and -3 becomes 4.
  if (start < 0)
    start += size + 1;
  // A negative length takes the characters before start: in "abcdef", start -1 and length -2
  // become start 4 and length 2, which gives "ef".
  if (length < 0) {
    start += length;
    length = -length;
  }
  // substr throws when start lies beyond the size, so start is clamped; a start at the size gives
  // the empty text. A length that runs past the end is cut by substr itself.
  start = std::min(std::max<std::int64_t>(start, 0), size);
  result = Variant(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
}

void Plugin_translate::Table::reset()
{
  for (auto& block : blocks_)
    block.reset();
  initialized_ = false;
}

void Plugin_translate::Table::initialize(const std::wstring& from, const std::wstring& to)
{
  // Blocks of an earlier table must go first, or its mappings would remain among the new ones.
  reset();
  for (std::size_t i = 0; i < from.size(); ++i) {
    const std::uint32_t c = static_cast<std::uint32_t>(from[i]);
    // Only the characters of the table's range are mapped; one beyond it
    // still takes its place in the pairing with to.
    if (c > 0xFFFF)
      continue;
    // The high byte selects the block and the low byte the entry: U+0141 is entry 0x41 of block 1.
    auto& block = blocks_[c >> 8];
    if (!block) {
      block = std::make_unique<std::array<std::uint32_t, 256>>();
      // The rest of a new block has to say keep, because an entry of 0 would drop the character.
      block->fill(keep);
    }
    (*block)[c & 0xFF] = i < to.size() ? static_cast<std::uint32_t>(to[i]) : 0;
  }
  initialized_ = true;
}

std::uint32_t Plugin_translate::Table::get(std::uint32_t ch) const
{
  // Without a block the character comes back as its own code, so a text outside the mapped blocks
  // passes through unchanged.
  if (!initialized_ || ch > 0xFFFF || !blocks_[ch >> 8])
    return ch;
  return (*blocks_[ch >> 8])[ch & 0xFF];
}

std::wstring Plugin_translate::translate(const std::wstring& text, const Table& table)
{
  std::wstring out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    const std::uint32_t m = table.get(static_cast<std::uint32_t>(c));
    // With from "abc" and to "xy", c has no partner and its entry is 0, so "cab" becomes "xy".
    if (m == 0)
      continue;
    out += m == Table::keep ? c : static_cast<wchar_t>(m);
  }
  return out;
}

void Plugin_translate::initialize(Property_set& properties, std::vector<Equivalency_table*>*,
                                  const Plugin_field_map&)
{
  std::wstring from;
  std::wstring to;
  get_property<std::wstring>(properties, "Translate::From", std::wstring(), from);
  get_property<std::wstring>(properties, "Translate::To", std::wstring(), to);
  table_.initialize(from, to);
}

void Plugin_translate::calculate(Value_buffer* values, Property_set*, Variant& result)
{
  if (!values || (values->size() != 1 && values->size() != 3))
    throw_plugin_internal_error();
  result = Variant();
  const std::wstring s = text_parameter(*values, 0);
  if (values->size() == 3) {
    // The table lives only for this call, so the one built from the properties stays as it is and
    // plays no part here.
    Table table;
    table.initialize(text_parameter(*values, 1), text_parameter(*values, 2));
    result = Variant(translate(s, table));
    return;
  }
  result = Variant(translate(s, table_));
}

void Plugin_compare::initialize(Property_set& properties, std::vector<Equivalency_table*>*,
                                const Plugin_field_map&)
{
  get_property<bool>(properties, "CaseSensitive", true, case_sensitive_);
  get_property<bool>(properties, "AsText", false, as_text_);
}

void Plugin_compare::calculate(Value_buffer* values, Property_set*, Variant& result)
{
  result = Variant(false);
  check_count(values, 3);
  Variant left;
  Variant right;
  values->get_value(0, left);
  values->get_value(2, right);
  const std::wstring op = text_parameter(*values, 1);
  if (op != L"=" && op != L">=" && op != L">" && op != L"<" && op != L"<=")
    throw_plugin_internal_error();

  // d is the order of left against right as -1, 0 or 1. Both the numeric and the text path fill
  // it, and the operator is applied to it only at the end.
  int d = 0;
  bool numeric = false;
  if (!as_text_ && to_numeric(left, true) && to_numeric(right, true)) {
    numeric = true;
    // An integer against a real is compared as two reals, so 2 and 2.0 are equal.
    if (left.type() != right.type()) {
      left.change_type(Variant_type::real);
      right.change_type(Variant_type::real);
    }
    if (left.type() == Variant_type::integer) {
      const std::int32_t a = static_cast<std::int32_t>(left);
      const std::int32_t b = static_cast<std::int32_t>(right);
      // Compared rather than subtracted, since the difference of two distant 32-bit values can
      // overflow.
      d = a < b ? -1 : a > b ? 1 : 0;
    } else {
      const double diff = static_cast<double>(left) - static_cast<double>(right);
      d = diff < 0.0 ? -1 : diff == 0.0 ? 0 : 1;
    }
  }
  if (!numeric) {
    std::wstring x = static_cast<std::wstring>(left);
    std::wstring y = static_cast<std::wstring>(right);
    if (!case_sensitive_) {
      upper_case_in_place(x);
      upper_case_in_place(y);
    }
    // By character codes, whatever the sign of wchar_t.
    const std::size_t n = std::min(x.size(), y.size());
    // The first differing character decides, and the loop stops there because d is no longer 0.
    for (std::size_t i = 0; i < n && d == 0; ++i) {
      const std::uint32_t a = static_cast<std::uint32_t>(x[i]);
      const std::uint32_t b = static_cast<std::uint32_t>(y[i]);
      if (a != b)
        d = a < b ? -1 : 1;
    }
    // When one text begins with the other, the shorter one comes first: "AB" is less than "ABC".
    if (d == 0 && x.size() != y.size())
      d = x.size() < y.size() ? -1 : 1;
  }
  bool answer;
  if (d == 0)
    answer = op == L"=" || op == L">=" || op == L"<=";
  else if (d > 0)
    answer = op == L">" || op == L">=";
  else
    answer = op == L"<" || op == L"<=";
  result = Variant(answer);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
