// Match texts joined from the formatter's entries.
#include "engine/candidate_formatter.h"

#include "engine/candidate.h"

#include "geocoding/gc_stricmp.h"

namespace Wexo_ostrel {
namespace Geocoding {

Candidate_formatter::Entry::Entry(Virtual_value* value_, std::wstring separator_, std::wstring null_text_,
                                  std::vector<std::uint32_t> source_path_)
    : value(value_), separator(std::move(separator_)), null_text(std::move(null_text_)),
      source_path(std::move(source_path_)) {}

Candidate_formatter::Entry::Entry(const Entry& other)
    : value(other.value != nullptr ? other.value->clone() : nullptr), separator(other.separator),
      null_text(other.null_text), source_path(other.source_path) {
  if (value != nullptr) value->set_host(other.value->get_host());
}

Candidate_formatter::Entry::Entry(Entry&& other) noexcept
    : value(other.value), separator(std::move(other.separator)), null_text(std::move(other.null_text)),
      source_path(std::move(other.source_path)) {
  other.value = nullptr;
}

Candidate_formatter::Entry::~Entry() { delete value; }

void Candidate_formatter::add_entry(Virtual_value* value, std::wstring separator, std::wstring null_text,
                                    std::vector<std::uint32_t> source_path) {
  entries_.emplace_back(value, std::move(separator), std::move(null_text), std::move(source_path));
  value->set_host(this);
}

bool Candidate_formatter::bind_entry_(Candidate& candidate, const Entry& entry) {
  if (entry.source_path.empty()) {
    set_data(candidate.get_record(), candidate.get_properties());
    candidate.set_data();
    return true;
  }
  Candidate* current = &candidate;
  for (const std::uint32_t k : entry.source_path) {
    // k = 0 wraps to the largest number and is left out with the rest.
    if (k - 1u >= current->get_source_candidates_count()) return false;
    current = current->get_source_candidate(k - 1u).get();
    set_data(current->get_record(), current->get_properties());
    candidate.set_data(*current);
  }
  return true;
}

void Candidate_formatter::format_candidate(const std::shared_ptr<Candidate>& candidate, std::wstring& out) {
  // Records and property sets are bound only for the length of the call.
  struct Unbind {
    Candidate_formatter& formatter;
    Candidate& candidate;
    ~Unbind() {
      candidate.reset_data();
      formatter.set_data(nullptr, nullptr);
    }
  } unbind{*this, *candidate};

  std::wstring text;
  Variant v;
  for (const Entry& entry : entries_) {
    if (!bind_entry_(*candidate, entry)) continue;
    v = Variant();
    entry.value->get_value(v);
    if (v.is_empty()) continue;
    std::wstring value_text = static_cast<std::wstring>(v);
    if (!entry.null_text.empty() && gc_stricmp(value_text, entry.null_text) == 0) continue;
    if (value_text.empty()) continue;
    if (!text.empty()) text += entry.separator;
    text += value_text;
  }
  out = std::move(text);
}

void Candidate_formatter::format_candidate(const std::shared_ptr<Candidate>& candidate) {
  std::wstring text;
  format_candidate(candidate, text);
  candidate->set_text(std::move(text));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
