// Match texts joined from the formatter's entries.
#include "engine/candidate_formatter.h"

#include "engine/candidate.h"

#include "geocoding/gc_stricmp.h"

namespace Wexo_ostrel {
namespace Geocoding {

// Builds a match text by reading each entry's value in order and joining the texts that are not
// empty. format_candidate has bind_entry_ point the formatter and the candidate's virtual row at
// the record an entry reads, and unbinds both at the end. An entry owns its value object, which is
// told its host formatter, so copies and moves must keep both ownership and host right. The
// working buffers are members, so one formatter serves one call at a time.
Candidate_formatter::Entry::Entry(Virtual_value* value_, std::wstring separator_,
                                  std::wstring null_text_, std::vector<std::uint32_t> source_path_)
    : value(value_), separator(std::move(separator_)), null_text(std::move(null_text_)),
      source_path(std::move(source_path_)),
      text_form_is_value_text(dynamic_cast<Virtual_value_geometry*>(value_) == nullptr &&
                              dynamic_cast<Virtual_value_search*>(value_) == nullptr)
{
}

// The value is cloned because each entry deletes its own; the clone is then given the same host.
Candidate_formatter::Entry::Entry(const Entry& other)
    : value(other.value != nullptr ? other.value->clone() : nullptr), separator(other.separator),
      null_text(other.null_text), source_path(other.source_path),
      text_form_is_value_text(other.text_form_is_value_text)
{
  if (value != nullptr)
    value->set_host(other.value->get_host());
}

Candidate_formatter::Entry::Entry(Entry&& other) noexcept
    : value(other.value), separator(std::move(other.separator)),
      null_text(std::move(other.null_text)), source_path(std::move(other.source_path)),
      text_form_is_value_text(other.text_form_is_value_text)
{
  // Without this both entries would delete the same value.
  other.value = nullptr;
}

Candidate_formatter::Entry::~Entry()
{
  delete value;
}

Candidate_formatter::Candidate_formatter(Candidate_formatter&& other) noexcept
    : entries_(std::move(other.entries_))
{
  other.entries_.clear();
  // The values still have the old formatter as their host, so each is pointed at this one.
  for (Entry& entry : entries_)
    entry.value->set_host(this);
}

void Candidate_formatter::add_entry(Virtual_value* value, std::wstring separator,
                                    std::wstring null_text, std::vector<std::uint32_t> source_path)
{
  entries_.emplace_back(value, std::move(separator), std::move(null_text), std::move(source_path));
  value->set_host(this);
}

bool Candidate_formatter::bind_entry_(Candidate& candidate, const Entry& entry,
                                      bool& bound_to_candidate)
{
  if (entry.source_path.empty()) {
    // Entries in a row that read the candidate itself bind it once.
    if (!bound_to_candidate) {
      set_data(candidate.get_record(), candidate.get_properties());
      candidate.set_data();
      bound_to_candidate = true;
    }
    return true;
  }
  // Cleared before the walk, since even a path that breaks off halfway may have bound something
  // else.
  bound_to_candidate = false;
  Candidate* current = &candidate;
  // Steps count from 1: the path {2, 1} leads to the candidate's second source and then to that
  // one's first.
  for (const std::uint32_t k : entry.source_path) {
    // k = 0 wraps to the largest number and is left out with the rest.
    if (k - 1u >= current->get_source_candidates_count())
      return false;
    current = current->get_source_candidate(k - 1u).get();
    set_data(current->get_record(), current->get_properties());
    candidate.set_data(*current);
  }
  return true;
}

void Candidate_formatter::format_candidate(const std::shared_ptr<Candidate>& candidate,
                                           std::wstring& out)
{
  // Records and property sets are bound only for the length of the call.
  struct Unbind {
    Candidate_formatter& formatter;
    Candidate& candidate;
    ~Unbind()
    {
      candidate.reset_data();
      formatter.set_data(nullptr, nullptr);
    }
  } unbind{*this, *candidate};

  std::wstring& text = text_;
  std::wstring& value_text = value_text_;
  text.clear();
  bool bound_to_candidate = false;
  for (const Entry& entry : entries_) {
    if (!bind_entry_(*candidate, entry, bound_to_candidate))
      continue;
    // A value that gives nothing leaves a fresh value empty: its text is
    // empty and it contributes nothing.
    if (entry.text_form_is_value_text) {
      if (!entry.value->get_value(value_text))
        continue;
    } else {
      Variant v;
      if (!entry.value->get_value(v))
        continue;
      value_text = static_cast<std::wstring>(v);
    }
    if (value_text.empty())
      continue;
    if (!entry.null_text.empty() && gc_stricmp(value_text, entry.null_text) == 0)
      continue;
    // The separator goes before its own value and is dropped while nothing has been written: "12"
    // and "Main" with the separator " " give "12 Main".
    if (!text.empty())
      text += entry.separator;
    text += value_text;
  }
  // Copied, not moved, so that text_ keeps its storage for the next call.
  out.assign(text);
}

void Candidate_formatter::format_candidate(const std::shared_ptr<Candidate>& candidate)
{
  std::wstring text;
  format_candidate(candidate, text);
  // Set once formatting is done, so entries that read Match_addr see the previous text.
  candidate->set_text(std::move(text));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
