// Builds the match text of a candidate from a list of entries: each a
// virtual value read from the candidate or from one of the candidates it
// was made from, with the separator written before it.
#pragma once

#include "engine/virtual_value_host.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Candidate;

class Candidate_formatter final : public Virtual_record_base {
public:
  struct Entry {
    Entry(Virtual_value* value, std::wstring separator, std::wstring null_text,
          std::vector<std::uint32_t> source_path);
    // A copy holds a clone of the value with the same host.
    Entry(const Entry& other);
    Entry(Entry&& other) noexcept;
    Entry& operator=(const Entry&) = delete;
    Entry& operator=(Entry&&) = delete;
    ~Entry();

    Virtual_value* value;
    // Written before a non-empty value when the text so far is not empty.
    std::wstring separator;
    // A value equal to it, ignoring case, counts as empty; empty: none.
    std::wstring null_text;
    // Empty: the candidate itself; otherwise 1-based source candidate
    // numbers, one level each.
    std::vector<std::uint32_t> source_path;
    // The value's text form gives the text of its value form (every kind
    // but the geometry and search values), so the text can be read without
    // a Variant in between.
    bool text_form_is_value_text;
  };

  Candidate_formatter() = default;
  // Takes over the entries and becomes the host of their values; the
  // source keeps no entries and no record.
  Candidate_formatter(Candidate_formatter&& other) noexcept;

  // Takes ownership of value and becomes its host.
  void add_entry(Virtual_value* value, std::wstring separator, std::wstring null_text,
                 std::vector<std::uint32_t> source_path);
  // An entry whose path leaves the source candidates is left out. The
  // candidate's and the formatter's bindings are reset however the call
  // ends; a value without a text form throws "Variant casting issue".
  void format_candidate(const std::shared_ptr<Candidate>& candidate, std::wstring& out);
  // Formats into the candidate's text.
  void format_candidate(const std::shared_ptr<Candidate>& candidate);

  const std::vector<Entry>& entries() const { return entries_; }

private:
  bool bind_entry_(Candidate& candidate, const Entry& entry, bool& bound_to_candidate);

  std::vector<Entry> entries_;
  // Working texts kept between calls, so that formatting in steady state
  // allocates nothing.
  std::wstring text_;
  std::wstring value_text_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
