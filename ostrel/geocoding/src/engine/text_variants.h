// The synonym variants of one text: the places where texts of a synonym
// dictionary occur, and every text in which each place is replaced by one
// of its synonyms, written one after the other back into the parser input
// that holds the text, each replaced character marked. In word mode (a
// dictionary of whole words) synonyms match whole words only and the words
// are joined by single spaces; otherwise they match anywhere.
//
// A text with many places could ask for more variants than any parse can
// try; the enumeration stops after max_variants and notes the cut in the
// log.
//
// Lifetime: a Text_variants must not outlive its input or dictionary, and
// nothing but get_next may change the input from the text's start to the
// end of the longest variant while it is in use. One thread.
#pragma once

#include "engine/grammar_dictionary.h"
#include "engine/parser_input.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Charset;

class Synonym_items_enumerator {
public:
  using Value = Grammar_dictionary<Synonym>::Value;

  enum Option : std::uint8_t {
    // Every text of every matched group, heads first; unmatched: own text.
    all_synonyms = 0,
    // Own text first, then each matched group's head unless it is the own
    // text (ignoring case).
    own_and_primary = 1,
    // Like all_synonyms when matched; nothing otherwise.
    synonyms_only = 2
  };

  // values: the matched groups (one value per group naming its head), or
  // null. rest: the unmatched text written after every replacement.
  Synonym_items_enumerator(const wchar_t* begin, const wchar_t* end, std::wstring rest,
                           bool keep_marks, const Value* values, Option option);

  void reset();
  void reset(Option option);
  // The next replacement text, or null (again until reset) when done.
  const wchar_t* get_next(bool* is_own_text);

  const std::wstring& own_text() const { return own_text_; }
  const std::wstring& rest() const { return rest_; }
  std::uint32_t max_length() const { return max_length_; }
  bool keep_marks() const { return keep_marks_; }
  bool matched() const { return values_ != nullptr; }

private:
  const Value* values_;
  const Value* next_value_ = nullptr;
  const Synonym* current_ = nullptr;
  std::wstring own_text_;
  std::wstring rest_;
  std::uint32_t max_length_ = 0;
  Option option_;
  bool keep_marks_;
  bool own_text_pending_ = false;
};

class Text_variants {
public:
  static constexpr std::uint32_t max_variants = 10000;

  // text must lie inside input's text block; separators may be null.
  Text_variants(Parser_input* input, const wchar_t* text, const Synonym_dictionary* dictionary,
                const Charset* separators, Synonym_items_enumerator::Option option);

  void reset();
  // Writes the next variant at the text's place, zero-terminated, and its
  // length; false when there are no more.
  bool get_next(std::uint32_t* length);

  std::size_t segment_count() const { return segments_.size(); }
  const Synonym_items_enumerator& segment(std::size_t i) const { return segments_[i].enumerator; }

private:
  struct Segment {
    Synonym_items_enumerator enumerator;
    // Where the segment's text goes, as an index into the input's text.
    std::uint32_t write_at;
  };

  void initialize_characters_(const Synonym_dictionary* dictionary);
  void initialize_words_(const Synonym_dictionary* dictionary, const Charset* separators);
  bool marked_(std::uint32_t i) const { return input_->flags[start_ + i] != 0; }
  std::uint32_t write_(std::uint32_t at, const wchar_t* text, std::uint8_t mark);

  std::vector<Segment> segments_;
  std::int32_t level_ = 0;
  // Index of the text's first character in the input's text block.
  std::uint32_t start_ = 0;
  Parser_input* input_;
  std::wstring text_;
  Synonym_items_enumerator::Option option_;
  std::uint32_t produced_ = 0;
  bool cut_noted_ = false;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
