// Opening the participants of a composite locator and passing each request
// through them.
#include "engine/composite_locator.h"

#include "engine/index/memory_manager_impl.h"
#include "geometry_helpers.h"

#include "common/exception.h"
#include "geocoding/gc_stricmp.h"
#include "geocoding/geocode_exceptions.h"

#include "geometry/spatial_reference.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

namespace fs = std::filesystem;

// Every value of the key, trimmed, in file order.
std::vector<std::string> values_of(const Description_entries& entries, const std::string& key)
{
  // Entries under one key keep the container's order, and callers rely on that to pair the i-th
  // value of one key with the i-th value of another.
  std::vector<std::string> out;
  const auto range = entries.equal_range(key);
  for (auto it = range.first; it != range.second; ++it)
    out.push_back(trim_blanks(it->second));
  return out;
}

// The first value of the key, trimmed, or fallback.
std::string value_of(const Description_entries& entries, const std::string& key,
                     const std::string& fallback = std::string())
{
  const auto it = entries.lower_bound(key);
  // When the key is absent, lower_bound stops at the next greater key, so the entry found counts
  // only if the key does not sort before it.
  if (it == entries.end() || entries.key_comp()(key, it->first))
    return fallback;
  return trim_blanks(it->second);
}

// The fallback applies only when the key is absent. A key that is present with any other text,
// even an empty one, reads as false: "CL.Streets.Enabled" set to "yes" switches that participant
// off although the fallback there is true.
bool flag_of(const Description_entries& entries, const std::string& key, bool fallback)
{
  if (entries.count(key) == 0)
    return fallback;
  const std::string value = value_of(entries, key);
  return gc_stricmp(value, "true") == 0 || value == "1" || value == "-1";
}

// For the name "Streets" and the suffix ".LocWks" the key is "CL.Streets.LocWks"; the name goes in
// exactly as the "CL.Locator" entry gives it, trimmed.
std::string participant_key(const std::string& name, const char* suffix)
{
  return "CL." + name + suffix;
}

Field text_field(std::string name, std::string alias, bool required, std::int32_t length = 0)
{
  Field field;
  field.required = required;
  field.name = std::move(name);
  field.alias = std::move(alias);
  field.type = Field_type::string;
  field.length = length;
  return field;
}

// Removes one pair of enclosing characters when both are there.
std::string unwrap(const std::string& text, char open, char close)
{
  // The size test keeps a lone quote from serving as both its opening and its closing mark. One
  // pair goes per call, so "((a))" becomes "(a)".
  if (text.size() >= 2 && text.front() == open && text.back() == close)
    return text.substr(1, text.size() - 2);
  return text;
}

// The first definition of a name wins, so the order of the participants decides which alias, type
// and length the composite reports for a field they share.
void append_union(std::vector<Field>& target, const std::vector<Field>& fields)
{
  for (const Field& f : fields) {
    const bool known = std::any_of(target.begin(), target.end(), [&f](const Field& t) {
      return gc_stricmp(t.name, f.name) == 0;
    });
    if (!known)
      target.push_back(f);
  }
}

[[noreturn]] void invalid_properties()
{
  throw Invalid_locator_properties_exception("", Common::component_geocoding);
}

} // namespace

// For type=1;wks=(path="/data") the first token matches neither key; the second is stripped of its
// parentheses and searched again as path="/data", which yields /data.
std::string find_workspace_path(const std::string& workspace)
{
  std::vector<std::string> tokens;
  if (!tokenize(workspace, tokens, ';', '(', ')'))
    return std::string();
  for (const std::string& token : tokens) {
    // Only the first "=" splits a token, so a value may contain more of them. Without one, substr
    // takes the whole token as the key and the value stays empty.
    const std::size_t equals = token.find('=');
    const std::string key = trim_blanks(token.substr(0, equals));
    const std::string value =
        equals == std::string::npos ? std::string() : trim_blanks(token.substr(equals + 1));
    if (gc_stricmp(key, "path") == 0)
      return unwrap(value, '"', '"');
    // A "wks" entry ends the search even when its inner text names no path; the tokens after it
    // are not tried.
    if (gc_stricmp(key, "wks") == 0)
      return find_workspace_path(unwrap(value, '(', ')'));
  }
  return std::string();
}

std::string native_path(const std::string& path)
{
  const std::string trimmed = trim_blanks(path);
  std::string root;
  std::size_t start = 0;
  // This test has to come before the one for a single separator: a path starting with two
  // backslashes also starts with one, and would otherwise be cut down to a plain "/" root.
  if (trimmed.compare(0, 2, "\\\\") == 0) {
    root = "\\\\";
    start = 2;
  } else if (!trimmed.empty() && (trimmed[0] == '/' || trimmed[0] == '\\')) {
    root = "/";
    start = 1;
  }
  std::string joined;
  std::string part;
  // Closes the part collected so far. Repeated and trailing separators leave an empty part, which
  // adds nothing, so "a//b/" becomes "a/b".
  const auto flush = [&] {
    if (part.empty())
      return;
    if (part.back() == ':')
      part += '/';
    if (!joined.empty())
      joined += '/';
    joined += part;
    part.clear();
  };
  for (std::size_t i = start; i < trimmed.size(); ++i) {
    if (trimmed[i] == '/' || trimmed[i] == '\\')
      flush();
    else
      part += trimmed[i];
  }
  // The last part has no separator behind it to close it.
  flush();
  return root + joined;
}

// Field lists are checked before any participant is opened, so a description with uneven lists
// fails early. finish_ has to come last, because it asks the opened participants for their
// candidate fields.
Composite_locator::Composite_locator(const std::string& path, const Description_entries& entries,
                                     const Geocoder_settings& settings,
                                     const std::shared_ptr<Memory_manager>& memory_manager,
                                     const Composite_chain* chain)
{
  if (path.empty())
    throw Common::File_not_found_exception("", Common::component_geocoding);
  // A chain this deep is a composite naming composites without end.
  if (chain != nullptr && chain->paths.size() >= Composite_chain::max_depth)
    invalid_properties();
  init_address_fields_from_properties(entries);
  setup_spatial_reference(entries);
  reload_locators(path, entries, settings, memory_manager, chain);
  finish_(entries);
}

// No participant file is opened here and memory_manager_ stays null. Every participant passed in
// must hold a locator, since finish_ dereferences it.
Composite_locator::Composite_locator(const Description_entries& entries,
                                     std::vector<Participant> participants)
    : participants_(std::move(participants))
{
  init_address_fields_from_properties(entries);
  setup_spatial_reference(entries);
  finish_(entries);
}

// Appends to the candidate field lists without clearing them, so it is meant to run once per
// object, after participants_ has been filled.
void Composite_locator::finish_(const Description_entries& entries)
{
  description_ = value_of(entries, "Description");
  sort_candidates_ = flag_of(entries, "SortCandidates", false);
  for (const Participant& p : participants_) {
    append_union(candidate_fields_, p.locator->get_candidate_fields());
    append_union(intersection_candidate_fields_, p.locator->get_intersection_candidate_fields());
  }
  candidate_fields_.push_back(text_field("Loc_name", "Loc_name", false, 14));
  intersection_candidate_fields_.push_back(text_field("Loc_name", "Loc_name", false, 14));
}

Composite_locator::~Composite_locator() = default;

void Composite_locator::init_address_fields_from_properties(const Description_entries& entries)
{
  const auto names = values_of(entries, "Fields");
  const auto aliases = values_of(entries, "FieldAliases");
  const auto required = values_of(entries, "FieldsRequired");
  const auto sizes = values_of(entries, "FieldSizes");
  // The four lists are joined by position, and an entry missing from one would shift all that
  // follow. The check runs before the clear, so a refused description leaves the previous fields
  // in place.
  if (aliases.size() != names.size() || required.size() != names.size() ||
      sizes.size() != names.size())
    invalid_properties();
  address_fields_.clear();
  for (std::size_t i = 0; i < names.size(); ++i)
    address_fields_.push_back(
        text_field(names[i], aliases[i], gc_stricmp(required[i], "true") == 0));
  // Without a name the pointer stays null, and geocode_address then treats every request as one
  // given field by field. A missing alias falls back to the name.
  const std::string single = value_of(entries, "SingleLineField");
  single_line_field_.reset();
  if (!single.empty())
    single_line_field_ = std::make_shared<Field>(
        text_field(single, value_of(entries, "SingleLineFieldAlias", single), false));
}

void Composite_locator::setup_spatial_reference(const Description_entries& entries)
{
  // A long definition may be spread over several entries; the pieces are joined in order with
  // nothing between them.
  std::string text;
  for (const std::string& part : values_of(entries, "CL.SR.Descr"))
    text += part;
  // Without a coordinate system the participants answer in their own.
  spatial_reference_ = text.empty() ? nullptr : Geometry::Spatial_reference::create(text);
}

void Composite_locator::reload_locators(const std::string& path, const Description_entries& entries,
                                        const Geocoder_settings& settings,
                                        const std::shared_ptr<Memory_manager>& memory_manager,
                                        const Composite_chain* chain)
{
  participants_.clear();
  memory_manager_ = memory_manager;
  // A manager handed in keeps the limit it already has, because it is shared with whoever opened
  // this composite; the limit from the settings applies only to one created here.
  if (!memory_manager_) {
    memory_manager_ = std::make_shared<Memory_manager_impl>();
    memory_manager_->set_memory_size(settings.memory_limit);
  }
  const bool skip_bad = flag_of(entries, "CL.SkipBadLocators", false);
  // Links and dot segments are resolved so that this path can be compared as text with the
  // canonical participant paths below.
  const fs::path own = fs::weakly_canonical(fs::absolute(fs::path(path)));
  const fs::path base = native_path(own.parent_path().string());
  // The chain is copied for this level only. It holds the composites being opened, not all those
  // seen, so two branches may name the same locator while a loop is still caught.
  Composite_chain opening;
  if (chain != nullptr)
    opening = *chain;
  opening.paths.push_back(own.string());

  for (const std::string& name : values_of(entries, "CL.Locator")) {
    if (!flag_of(entries, participant_key(name, ".Enabled"), true))
      continue;
    try {
      const std::string file = value_of(entries, participant_key(name, ".Name"));
      const std::string folder =
          find_workspace_path(value_of(entries, participant_key(name, ".LocWks")));
      if (folder.empty())
        throw std::invalid_argument("Locator path is not valid");
      // Joining with an absolute folder discards the base, so relative and absolute folders both
      // work here. canonical throws when the folder does not exist, which makes the participant
      // one that cannot be opened.
      const fs::path directory = fs::canonical(base / fs::path(native_path(folder)));
      const fs::path description = fs::canonical(directory / (file + ".loc"));
      // A participant naming a composite being opened would open it again
      // without end.
      if (std::find(opening.paths.begin(), opening.paths.end(), description.string()) !=
          opening.paths.end())
        invalid_properties();
      Participant participant;
      participant.locator =
          create_locator(description.string(), settings, true, memory_manager_, &opening);
      participant.inputs = values_of(entries, participant_key(name, ".Input"));
      participant.name = name;
      participants_.push_back(std::move(participant));
    } catch (const std::bad_alloc&) {
      // Running out of memory says nothing about the participant, so it is neither skipped nor
      // reported as bad properties.
      throw;
    } catch (...) {
      // Every other failure ends up here, including the refusal of a loop, so with the skip flag
      // set a participant that closes a loop is merely left out.
      if (skip_bad)
        continue;
      participants_.clear();
      invalid_properties();
    }
  }
}

void Composite_locator::geocode_address(
    const Address& address, bool min_match_score, bool search_option,
    const std::vector<std::string>* output_fields,
    const std::shared_ptr<Geometry::Envelope>& search_extent,
    const std::shared_ptr<Geometry::Spatial_reference>& output_sr,
    std::vector<Address_candidate>& candidates)
{
  candidates.clear();
  const std::shared_ptr<Geometry::Spatial_reference>& reference =
      output_sr ? output_sr : spatial_reference_;
  const std::string* single_value = nullptr;
  // Only a request with exactly one entry, keyed by the single-line field's name or alias in the
  // same letter case, counts as single-line; anything else is mapped field by field.
  if (address.size() == 1 && single_line_field_) {
    const auto& entry = *address.begin();
    if (entry.first == single_line_field_->name || entry.first == single_line_field_->alias)
      single_value = &entry.second;
  }
  std::vector<Address_candidate> found;
  for (const Participant& p : participants_) {
    Address request;
    if (single_value != nullptr) {
      const Field* single = p.locator->get_single_line_field();
      if (single == nullptr)
        continue;
      request.emplace(single->name, *single_value);
    } else {
      bool missing = false;
      const std::vector<Field>& fields = p.locator->get_address_fields();
      for (std::size_t i = 0; i < fields.size() && !missing; ++i) {
        // With inputs {"Address"} and the participant fields Street (required) and Zone, an
        // address of Address = " 12 Main St " becomes Street = "12 Main St" and an empty Zone.
        // Were Zone required too, the participant would be passed over.
        const std::string key = i < p.inputs.size() ? trim_blanks(p.inputs[i]) : std::string();
        std::string value;
        if (!key.empty()) {
          const auto given = address.find(key);
          if (given != address.end())
            value = trim_blanks(given->second);
        }
        if (fields[i].required && value.empty())
          missing = true;
        else
          request[fields[i].name] = std::move(value);
      }
      if (missing)
        continue;
    }
    found.clear();
    try {
      p.locator->geocode_address(request, min_match_score, search_option, output_fields,
                                 search_extent, reference, found);
    } catch (const Geocode_exception& e) {
      if (e.code() == 4005)
        continue;
      // Copying into the base class drops any derived type, so callers meet one exception type.
      // Candidates from earlier participants are still in the output list at this point.
      throw Geocode_exception(e);
    }
    for (Address_candidate& c : found) {
      // Overwrites a name set further down: for a nested composite the caller sees the participant
      // of this level.
      c.attributes["Loc_name"] = p.name;
      candidates.push_back(std::move(c));
    }
  }
  if (sort_candidates_)
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Address_candidate& a, const Address_candidate& b) { return a.score > b.score; });
}

void Composite_locator::reverse_geocode(
    const Geometry::Point& location, double distance, bool intersection,
    const std::vector<std::string>* output_fields,
    const std::shared_ptr<Geometry::Spatial_reference>& output_sr,
    std::vector<Address_candidate>& candidates)
{
  candidates.clear();
  const std::shared_ptr<Geometry::Spatial_reference>& reference =
      output_sr ? output_sr : spatial_reference_;
  for (const Participant& p : participants_) {
    try {
      p.locator->reverse_geocode(location, distance, intersection, output_fields, reference,
                                 candidates);
    } catch (const Geocode_exception& e) {
      if (e.code() == 4005)
        continue;
      throw Geocode_exception(e);
    }
    // Participants after the first one with a result are not asked, even if they hold something
    // nearer, so the order in the description file works as a priority.
    if (!candidates.empty()) {
      for (Address_candidate& c : candidates)
        c.attributes["Loc_name"] = p.name;
      return;
    }
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
