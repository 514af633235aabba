// Compiling a grammar pattern, one character at a time, and matching it
// by backtracking over its repetitions.
#include "engine/regexp.h"

#include <stdexcept>
#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

Regexp::Regexp(const std::wstring& pattern, unsigned /*flags*/)
{
  const std::wstring text(pattern.c_str());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::uint32_t>(text[i]);
    switch (c) {
    case '$':
      if (i + 1 < n)
        throw std::invalid_argument(
            "Invalid regular expression: $ symbol can not be followed by any chracter");
      elements_.push_back({end, 0});
      break;
    case '\'':
      if (i + 1 == n)
        throw std::invalid_argument(
            "Invalid regular expression: escape character at the end of the string");
      ++i;
      elements_.push_back({character, text[i] == L't' ? 9u : static_cast<std::uint32_t>(text[i])});
      break;
    case '+':
      if (i == 0)
        throw std::invalid_argument(
            "Invalid regular expression: + symbol cannot start regular expression");
      elements_.push_back({repeat, 0});
      break;
    case '.':
      elements_.push_back({any, 0});
      break;
    case '[': {
      std::wstring members;
      std::size_t j = i + 1;
      for (; j < n && text[j] != L']'; ++j) {
        if (text[j] == L'\\') {
          if (j + 1 == n)
            throw std::invalid_argument("Invalid regular expression");
          ++j;
          members.push_back(text[j] == L't' ? L'\t' : text[j]);
        } else {
          members.push_back(text[j]);
        }
      }
      if (j == n)
        throw std::invalid_argument("Regular expression range is not closed");
      Charset set;
      set.initialize(members, false);
      charsets_.push_back(std::move(set));
      elements_.push_back({character_class, static_cast<std::uint32_t>(charsets_.size() - 1)});
      i = j;
      break;
    }
    default:
      elements_.push_back({character, c});
      break;
    }
  }
  for (std::size_t e = 0; e < elements_.size(); ++e) {
    if (elements_[e].kind != repeat)
      atoms_.push_back({e, false});
    else if (!atoms_.empty() && elements_[atoms_.back().element].kind != end)
      atoms_.back().repeated = true;
  }
}

bool Regexp::accepts_(const Element& element, wchar_t c) const
{
  switch (element.kind) {
  case any:
    return true;
  case character:
    return static_cast<std::uint32_t>(c) == element.value;
  case character_class:
    return charsets_[element.value].contains(static_cast<std::uint32_t>(c));
  default:
    return false;
  }
}

long Regexp::match(const wchar_t* text, std::size_t length) const
{
  // The backtracking is kept on an explicit stack, one entry per
  // repetition in use, so that a long pattern cannot exhaust the call
  // stack. A place (element, text position) from which the rest of the
  // pattern failed once fails again, so it is remembered after the first
  // give-back: patterns of many repetitions then cost polynomial time on
  // long texts instead of trying every split of them. The scratch lists
  // are kept per thread, since one pattern serves every parse at once.
  struct Choice {
    std::size_t atom;
    std::size_t start;
    std::size_t count;
  };
  thread_local std::vector<Choice> choices;
  thread_local std::vector<std::uint8_t> failed;
  // What a long text made the lists grow to is not kept past the call.
  struct Trim {
    ~Trim()
    {
      constexpr std::size_t kept_bytes = 64 * 1024;
      if (failed.capacity() > kept_bytes)
        std::vector<std::uint8_t>().swap(failed);
      if (choices.capacity() * sizeof(Choice) > kept_bytes)
        std::vector<Choice>().swap(choices);
    }
  } trim;
  choices.clear();
  bool remembering = false;
  const std::size_t columns = length + 1;

  std::size_t atom = 0;
  std::size_t position = 0;
  for (;;) {
    if (atom == atoms_.size())
      return static_cast<long>(position);
    bool matched;
    if (remembering && failed[atom * columns + position] != 0) {
      matched = false;
    } else {
      const Atom& a = atoms_[atom];
      const Element& element = elements_[a.element];
      if (element.kind == end) {
        matched = position == length;
      } else if (!a.repeated) {
        matched = position < length && accepts_(element, text[position]);
        if (matched)
          ++position;
      } else {
        std::size_t run = 0;
        while (position + run < length && accepts_(element, text[position + run]))
          ++run;
        matched = run > 0;
        if (matched) {
          choices.push_back({atom, position, run});
          position += run;
        }
      }
    }
    if (matched) {
      ++atom;
      continue;
    }
    // The latest repetition's current split failed: remember it, and give
    // back one character of the latest repetition that can spare one.
    if (choices.empty())
      return -1;
    if (!remembering) {
      failed.assign((atoms_.size() + 1) * columns, 0);
      remembering = true;
    }
    for (;;) {
      const Choice& top = choices.back();
      failed[(top.atom + 1) * columns + top.start + top.count] = 1;
      if (top.count > 1)
        break;
      choices.pop_back();
      if (choices.empty())
        return -1;
    }
    Choice& choice = choices.back();
    --choice.count;
    position = choice.start + choice.count;
    atom = choice.atom + 1;
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
