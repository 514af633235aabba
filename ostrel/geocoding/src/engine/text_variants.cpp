// Synonym variants. The places are found once, when the enumeration is
// made; each place becomes a segment whose enumerator yields its texts, and
// the segments turn like an odometer, the last one fastest. The input is
// grown once to hold the longest variant, so writing a variant never moves
// the block under the caller's pointers.
#include "engine/text_variants.h"

#include "engine/charset.h"
#include "geocoding/character_tables.h"

#include <cwctype>
#include <iostream>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

bool equal_ignoring_case(const std::wstring& a, const std::wstring& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<std::uint32_t>(a[i]), y = static_cast<std::uint32_t>(b[i]);
    if (x != y && upper_case(x) != upper_case(y))
      return false;
  }
  return true;
}

bool is_white(wchar_t c)
{
  const auto code = static_cast<std::uint32_t>(c);
  if (code < 128)
    return c == L' ' || (code >= 9 && code <= 13);
  return std::iswspace(static_cast<std::wint_t>(c)) != 0;
}

using Handle = Grammar_dictionary<Synonym>::Match_handle;

} // namespace

Synonym_items_enumerator::Synonym_items_enumerator(const wchar_t* begin, const wchar_t* end,
                                                   std::wstring rest, bool keep_marks,
                                                   const Value* values, Option option)
    : values_(values), own_text_(begin && end ? std::wstring(begin, end) : std::wstring()),
      rest_(std::move(rest)), option_(option), keep_marks_(keep_marks)
{
  reset(option);
  std::size_t longest = own_text_.size();
  for (const Value* v = values_; v != nullptr; v = v->next)
    for (const Synonym* s = v->item; s != nullptr; s = s->next)
      longest = std::max(longest, s->text.size());
  max_length_ = static_cast<std::uint32_t>(longest);
}

void Synonym_items_enumerator::reset()
{
  if (values_ != nullptr) {
    current_ = values_->item;
    next_value_ = values_->next;
    own_text_pending_ = option_ == own_and_primary;
  } else {
    current_ = nullptr;
    next_value_ = nullptr;
    own_text_pending_ = option_ != synonyms_only;
  }
}

void Synonym_items_enumerator::reset(Option option)
{
  option_ = option;
  reset();
}

const wchar_t* Synonym_items_enumerator::get_next(bool* is_own_text)
{
  if (own_text_pending_) {
    own_text_pending_ = false;
    *is_own_text = true;
    return own_text_.c_str();
  }
  for (;;) {
    if (current_ == nullptr) {
      if (next_value_ == nullptr)
        return nullptr;
      current_ = next_value_->item;
      next_value_ = next_value_->next;
      if (current_ == nullptr) {
        next_value_ = nullptr;
        return nullptr;
      }
    }
    const Synonym* s = current_;
    if (option_ == own_and_primary) {
      current_ = nullptr;
      if (equal_ignoring_case(s->text, own_text_))
        continue;
    } else {
      current_ = s->next;
    }
    *is_own_text = false;
    return s->text.c_str();
  }
}

Text_variants::Text_variants(Parser_input* input, const wchar_t* text,
                             const Synonym_dictionary* dictionary, const Charset* separators,
                             Synonym_items_enumerator::Option option)
    : start_(static_cast<std::uint32_t>(text - input->text.data())), input_(input), text_(text),
      option_(option)
{
  if (dictionary != nullptr && dictionary->whole_words)
    initialize_words_(dictionary, separators);
  else
    initialize_characters_(dictionary);

  // Room for the longest variant, so that writing never moves the block.
  std::uint32_t longest = start_ + 1;
  for (const Segment& s : segments_)
    longest += s.enumerator.max_length() + static_cast<std::uint32_t>(s.enumerator.rest().size());
  input_->text.reserve(longest);
  reset();
}

void Text_variants::initialize_characters_(const Synonym_dictionary* dictionary)
{
  std::wstring rest;
  const Synonym_items_enumerator::Value* values = nullptr;
  std::size_t own_begin = 0, own_end = 0;
  bool first = true;
  auto close = [&]() {
    const wchar_t* own = text_.c_str();
    segments_.push_back({Synonym_items_enumerator(first ? nullptr : own + own_begin,
                                                  first ? nullptr : own + own_end, std::move(rest),
                                                  false, values, option_),
                         0});
    rest.clear();
    first = false;
  };
  const std::size_t n = text_.size();
  std::size_t p = 0;
  while (p < n) {
    if (marked_(static_cast<std::uint32_t>(p)) || dictionary == nullptr) {
      rest += text_[p++];
      continue;
    }
    Handle handle;
    handle.start = handle.position = text_.c_str() + p;
    const wchar_t* best_end = nullptr;
    const Synonym_items_enumerator::Value* best_values = nullptr;
    while (dictionary->match(handle)) {
      if (handle.position > handle.start && (best_end == nullptr || handle.position > best_end)) {
        best_end = handle.position;
        best_values = handle.match->values;
      }
    }
    if (best_end == nullptr) {
      rest += text_[p++];
      continue;
    }
    close();
    values = best_values;
    own_begin = p;
    own_end = static_cast<std::size_t>(best_end - text_.c_str());
    p = own_end;
  }
  close();
}

void Text_variants::initialize_words_(const Synonym_dictionary* dictionary,
                                      const Charset* separators)
{
  auto is_separator = [&](wchar_t c) {
    return c == 0 ||
           (separators != nullptr && separators->contains(static_cast<std::uint32_t>(c))) ||
           is_white(c);
  };
  // The words joined by single spaces, where each starts and ends in that
  // text, whether it is marked, and the separator text after it. A run of
  // separators before the first word belongs to no word: it is dropped, so
  // that every word keeps the run that follows it.
  std::wstring words;
  std::vector<std::size_t> starts, ends;
  std::vector<bool> marked;
  std::vector<std::wstring> rests;
  const std::size_t n = text_.size();
  std::size_t p = 0;
  while (p < n && is_separator(text_[p]))
    ++p;
  while (p < n) {
    starts.push_back(words.size());
    marked.push_back(marked_(static_cast<std::uint32_t>(p)));
    while (p < n && !is_separator(text_[p]))
      words += text_[p++];
    ends.push_back(words.size());
    words += L' ';
    const std::size_t run = p;
    while (p < n && is_separator(text_[p]))
      ++p;
    rests.push_back(run == n ? std::wstring() : std::wstring(1, L' '));
  }
  if (!words.empty())
    words.pop_back();

  const wchar_t* base = words.c_str();
  std::size_t g = 0;
  while (g < starts.size()) {
    std::size_t last = g;
    const Synonym_items_enumerator::Value* values = nullptr;
    std::size_t end = ends[g];
    if (!marked[g]) {
      Handle handle;
      handle.start = handle.position = base + starts[g];
      while (dictionary->match(handle)) {
        const std::size_t at = static_cast<std::size_t>(handle.position - base);
        if (at > starts[g] && (at == words.size() || words[at] == L' ')) {
          end = at;
          values = handle.match->values;
        }
      }
      if (values != nullptr)
        while (last + 1 < starts.size() && starts[last + 1] < end)
          ++last;
    }
    segments_.push_back({Synonym_items_enumerator(base + starts[g], base + end, rests[last],
                                                  marked[g], values, option_),
                         0});
    g = last + 1;
  }
}

void Text_variants::reset()
{
  level_ = 0;
  produced_ = 0;
  input_->text[start_] = 0;
  if (!segments_.empty())
    segments_.front().write_at = start_;
  for (Segment& s : segments_)
    s.enumerator.reset();
}

std::uint32_t Text_variants::write_(std::uint32_t at, const wchar_t* text, std::uint8_t mark)
{
  for (; *text != 0; ++text) {
    input_->text[at] = *text;
    input_->flags[at] = mark;
    ++at;
  }
  return at;
}

bool Text_variants::get_next(std::uint32_t* length)
{
  if (segments_.empty()) {
    if (produced_ > 0)
      return false;
    ++produced_;
    *length = 0;
    return true;
  }
  if (produced_ >= max_variants) {
    if (!cut_noted_) {
      std::clog << "text variants: stopped after " << max_variants << " variants of a text of "
                << segments_.size() << " places\n";
      cut_noted_ = true;
    }
    *length = 0;
    return false;
  }
  while (level_ >= 0) {
    Segment& segment = segments_[static_cast<std::size_t>(level_)];
    bool own = false;
    const wchar_t* text = segment.enumerator.get_next(&own);
    if (text == nullptr) {
      segment.enumerator.reset();
      --level_;
      continue;
    }
    const std::uint8_t mark = segment.enumerator.keep_marks() || !own ? 1 : 0;
    std::uint32_t at = write_(segment.write_at, text, mark);
    at = write_(at, segment.enumerator.rest().c_str(), 0);
    if (static_cast<std::size_t>(level_) + 1 < segments_.size()) {
      segments_[static_cast<std::size_t>(++level_)].write_at = at;
      continue;
    }
    input_->text[at] = 0;
    input_->flags[at] = 0;
    *length = at - start_;
    ++produced_;
    return true;
  }
  *length = 0;
  return false;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
