// The road names of a route: building and comparing names, the generator
// that keeps them per record and names adjacent roads and junctions on
// demand, the names sort, and the evaluators that hand names out.
#include "directions_name_generator.h"

#include "directions_plugins.h"
#include "traversal_result.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <memory>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {
namespace {

using Name = Directions_name_generator::Name;
using Street_name_fields =
    Geodatabase::Transportation_network_definition::Directions::Street_name_fields;

const std::string& street_name_field(const Street_name_fields& fields, Name::Component_type type)
{
  switch (type) {
  case Name::eCTPrefixDirection:
    return fields.prefix_direction_field_name;
  case Name::eCTPrefixType:
    return fields.prefix_type_field_name;
  case Name::eCTStreetName:
    return fields.street_name_field_name;
  case Name::eCTSuffixDirection:
    return fields.suffix_direction_field_name;
  case Name::eCTSuffixType:
    return fields.suffix_type_field_name;
  case Name::eCTHighwayDirection:
    return fields.highway_direction_field_name;
  case Name::eCTLanguage:
    return fields.language_field_name;
  case Name::eCTFullName:
    break;
  }
  return fields.full_name_field_name;
}

// The alternate's number after the prefix, read as atoi reads it; no
// rest is the first alternate.
int alternate_number(const std::string& key)
{
  const std::string rest = key.substr(Directions_name_generator::s_alt_name_evaluator.size());
  return rest.empty() ? 1 : std::atoi(rest.c_str());
}

} // namespace

const std::string Directions_name_generator::s_name_evaluator = "NAME";
const std::string Directions_name_generator::s_alt_name_evaluator = "ALT_NAME";
const std::string Directions_name_generator::s_fix_unnamed_plugin = "FixUnnamed";

namespace {

// Reads a value through an evaluator's interface into the scratch text.
template <class Read>
struct Scratch_query {
  Read read;
  std::string& scratch;
  template <class Entry>
  std::string_view operator()(const Entry& entry) const
  {
    read(*entry.second, scratch);
    return scratch;
  }
};

template <class Read>
Scratch_query<Read> scratch_query(Read read, std::string& scratch)
{
  return Scratch_query<Read>{read, scratch};
}

} // namespace

template <class Query>
Name::Name(const Evaluators& evaluators, Query query)
{
  // White space as the global locale classifies it, its facet looked up
  // once per name rather than once per character.
  const std::locale locale;
  std::string scratch;
  fill_(evaluators, scratch_query(query, scratch), std::use_facet<std::ctype<char>>(locale));
}

template <class List, class Query>
void Name::fill_(const List& evaluators, Query query, const std::ctype<char>& classes)
{
  assert(present_ == 0 && text_.empty() && "filled only from a placeholder");
  const auto is_space = [&classes](char c) { return classes.is(std::ctype_base::space, c); };
  for (const auto& entry : evaluators) {
    assert((present_ >> entry.first) == 0 && "evaluators in component order");
    std::string_view value = query(entry);
    while (!value.empty() && is_space(value.front()))
      value.remove_prefix(1);
    while (!value.empty() && is_space(value.back()))
      value.remove_suffix(1);
    append_(entry.first, value);
  }
  // A component without an evaluator ends where the one before does.
  for (int type = eCTPrefixType; type < s_component_count; ++type)
    if (!has_component(static_cast<Component_type>(type)))
      ends_[static_cast<std::size_t>(type)] = ends_[static_cast<std::size_t>(type) - 1];
  if (!has_component(eCTFullName)) {
    composed_ = true;
    present_ |= 1u << eCTFullName;
  }
}

void Name::append_(Component_type type, std::string_view value)
{
  // Only parts of a full name lie before another one's value, so a text
  // not empty here holds an earlier non-empty part.
  if (type <= eCTHighwayDirection && !value.empty() && !text_.empty())
    text_.push_back(' ');
  text_.append(value.data(), value.size());
  ends_[static_cast<std::size_t>(type)] = static_cast<std::uint32_t>(text_.size());
  present_ |= static_cast<std::uint8_t>(1u << type);
}

namespace {

struct Edge_read {
  std::int32_t record;
  void operator()(const Evaluator_observer& evaluator, std::string& value) const
  {
    evaluator.get_edge_info(record, value);
  }
};

// A field evaluator's value read from the traversal result in place,
// with the checks its evaluator makes; other evaluators through the
// scratch text.
struct Edge_field_query {
  const Details::Traversal_result& traversal;
  std::int32_t record;
  const Simple_field::Source_object& source;
  const std::vector<Geodatabase::Row_value>* values;
  const std::int32_t* places;
  const Name::Evaluator_entry* first;
  std::string& scratch;
  std::string_view operator()(const Name::Evaluator_entry& entry) const
  {
    if (entry.field == nullptr) {
      entry.second->get_edge_info(record, scratch);
      return scratch;
    }
    const std::int32_t place = values == nullptr ? -1 : places[&entry - first];
    const Geodatabase::Row_value& value = place >= 0
                                              ? (*values)[static_cast<std::size_t>(place)]
                                              : entry.field->get_source_info(traversal, source);
    value.check_valid_(Geodatabase::Value_type::text);
    return value.get_text_();
  }
};

} // namespace

Name Name::from_edge(std::int32_t record, const Evaluators& evaluators)
{
  return Name(evaluators, Edge_read{record});
}

void Name::fill_from_edge_(const Details::Traversal_result& traversal, std::int32_t record,
                           const Simple_field::Source_object& source,
                           const std::vector<Geodatabase::Row_value>* values,
                           const std::int32_t* places, const Evaluator_list& evaluators,
                           const std::ctype<char>& classes, std::string& scratch)
{
  fill_(evaluators,
        Edge_field_query{traversal, record, source, values, places, evaluators.data(), scratch},
        classes);
}

Name Name::from_adjacent_edge(std::int32_t record, std::int32_t adjacent,
                              const Evaluators& evaluators)
{
  return Name(evaluators,
              [record, adjacent](const Evaluator_observer& evaluator, std::string& value) {
                evaluator.get_adjacent_info(record, adjacent, value);
              });
}

Name Name::from_junction(std::int32_t record, const Evaluators& evaluators)
{
  Name name;
  std::string scratch;
  name.refill_from_junction_(record, evaluators, scratch);
  return name;
}

void Name::refill_from_junction_(std::int32_t record, const Evaluators& evaluators,
                                 std::string& scratch)
{
  clear();
  const std::locale locale;
  // Emptied before each read: the scratch holds another junction's value.
  const auto read = [record](const Evaluator_observer& evaluator, std::string& value) {
    value.clear();
    evaluator.get_to_junction_info(record, value);
  };
  fill_(evaluators, scratch_query(read, scratch), std::use_facet<std::ctype<char>>(locale));
}

void Name::set_component(Component_type type, std::string_view value)
{
  // Laid out anew: names are set one component at a time only where they
  // are made by hand or a gap takes its neighbour's full name.
  std::array<std::string, s_component_count> values;
  for (int other = 0; other < s_component_count; ++other)
    values[static_cast<std::size_t>(other)] = get_component(static_cast<Component_type>(other));
  values[static_cast<std::size_t>(type)] = value;
  const std::uint8_t present = present_ | static_cast<std::uint8_t>(1u << type);
  clear();
  for (int other = 0; other < s_component_count; ++other) {
    const auto component = static_cast<Component_type>(other);
    if ((present >> other) & 1u)
      append_(component, values[static_cast<std::size_t>(other)]);
    else
      ends_[static_cast<std::size_t>(other)] = static_cast<std::uint32_t>(text_.size());
  }
}

void Name::Text::grow_(std::size_t size)
{
  // The components' ends are 32-bit, and so is the size here.
  if (size > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("Street name too long.");
  const std::size_t capacity =
      std::min<std::size_t>(std::max<std::size_t>(size, 2 * std::size_t{capacity_}),
                            std::numeric_limits<std::uint32_t>::max());
  auto grown = std::make_unique<char[]>(capacity);
  std::memcpy(grown.get(), data(), size_);
  heap_ = std::move(grown);
  capacity_ = static_cast<std::uint32_t>(capacity);
}

int Name::compare(const Name& other) const
{
  // Names of different roads, the common case along a route, differ in
  // the street name or the prefix type: told apart before anything else.
  if (!same_component_(other, eCTStreetName) || !same_component_(other, eCTPrefixType))
    return 3;
  // Neighbours along a route are often the same feature's names, equal to
  // the byte.
  if (same_as_(other))
    return 0;
  if (!same_component_(other, eCTSuffixType))
    return 2;
  // The same road, written alike or not: a composed and a read full name
  // lie apart, so the light components are compared one by one.
  static constexpr std::array<Component_type, 5> light{
      eCTPrefixDirection, eCTSuffixDirection, eCTHighwayDirection, eCTLanguage, eCTFullName};
  for (const Component_type type : light)
    if (!same_component_(other, type))
      return 1;
  return 0;
}

std::unique_ptr<Directions_name_generator> Directions_name_generator::create(
    const std::vector<Directions_configuration::Attribute>& attributes,
    const std::vector<Source_directions>& sources, Fix_unnamed_plugin* plugin)
{
  const bool has_primary = std::any_of(
      attributes.begin(), attributes.end(),
      [](const Directions_configuration::Attribute& a) { return a.name == s_name_evaluator; });
  if (!has_primary)
    throw std::runtime_error("Primary name is not defined at configuration file.");

  std::vector<std::string> keys{s_name_evaluator};
  std::vector<int> numbers;
  for (const auto& attribute : attributes)
    if (attribute.name.compare(0, s_alt_name_evaluator.size(), s_alt_name_evaluator) == 0) {
      keys.push_back(attribute.name);
      numbers.push_back(alternate_number(attribute.name));
    }
  std::sort(numbers.begin(), numbers.end());
  for (std::size_t i = 1; i < numbers.size(); ++i)
    if (numbers[i] - numbers[i - 1] != 1)
      throw std::runtime_error("Invalid index range of attribute names to access road names.");
  std::sort(keys.begin() + 1, keys.end());

  std::vector<Name::Evaluators> evaluators(keys.size());
  for (std::size_t index = 0; index < keys.size(); ++index)
    for (int type = 0; type < Name::s_component_count; ++type) {
      const auto component = static_cast<Name::Component_type>(type);
      // A source with fewer field sets has no field for this name index.
      auto field = [index, component](const Source_directions& source) -> std::string {
        return index < source.street_name_fields.size()
                   ? street_name_field(source.street_name_fields[index], component)
                   : std::string();
      };
      auto evaluator =
          Field_evaluator_factory::create(keys[index], field, String_field(), attributes, sources);
      if (evaluator)
        evaluators[index].emplace(component, std::move(evaluator));
    }
  return std::make_unique<Directions_name_generator>(std::move(evaluators), std::move(keys),
                                                     plugin);
}

Directions_name_generator::Directions_name_generator(std::vector<Name::Evaluators> evaluators,
                                                     std::vector<std::string> names_keys,
                                                     Fix_unnamed_plugin* plugin)
    : m_names_keys(std::move(names_keys)), evaluators_(std::move(evaluators)), plugin_(plugin)
{
  assert(evaluators_.size() == m_names_keys.size());
  evaluator_lists_.reserve(evaluators_.size());
  for (const Name::Evaluators& map : evaluators_) {
    Name::Evaluator_list& list = evaluator_lists_.emplace_back();
    list.reserve(map.size());
    for (const auto& entry : map) {
      const auto* field =
          dynamic_cast<const Field_value_evaluator<Simple_field>*>(entry.second.get());
      list.push_back({entry.first, entry.second.get(), field ? &field->get_field() : nullptr});
    }
  }
  names_by_feature_ = std::all_of(
      evaluator_lists_.begin(), evaluator_lists_.end(), [](const Name::Evaluator_list& list) {
        return std::all_of(list.begin(), list.end(), [](const Name::Evaluator_entry& entry) {
          return entry.field != nullptr;
        });
      });
}

void Directions_name_generator::update(const Evaluators_manager::Evaluators_settings& settings)
{
  adjacent_record_ = -1;
  intersection_record_ = -1;
  traversal_ = &settings.traversal_result;
  junctions_named_.assign(m_names_keys.size(), -1);
  for (auto& map : evaluators_)
    for (auto& entry : map)
      entry.second->update(settings);

  const Details::Traversal_result& traversal = settings.traversal_result;
  const std::int32_t record_count = traversal.get_record_count();
  const std::locale locale;
  const auto& classes = std::use_facet<std::ctype<char>>(locale);
  // The lists of the last route are refilled, keeping their storage.
  m_road_names.resize(static_cast<std::size_t>(record_count));
  const std::size_t key_count = m_names_keys.size();
  for (std::vector<std::int32_t>& places : field_places_)
    places.clear();
  owners_.resize(static_cast<std::size_t>(record_count));
  shared_ = false;
  // The field places of the source read last, per name index: records
  // of one source mostly follow one another. The places' storage stays
  // where it is when field_places_ grows (a vector moves its buffer).
  std::int32_t places_source = -1;
  std::vector<const std::int32_t*> source_places(key_count, nullptr);
  const bool align_as_read = plugin_ == nullptr && key_count == 1;
  for (std::int32_t record = 0; record < record_count; ++record) {
    Names& names = m_road_names[static_cast<std::size_t>(record)];
    owners_[static_cast<std::size_t>(record)] = record;
    const auto& compact = traversal.get_record_feature(record);
    const Geodatabase::Transportation_network_view::Source_object source{compact.edge_source_index,
                                                                         compact.edge_object_id};
    if (names_by_feature_ && record > 0 && source.source_index >= 0) {
      const auto& before = traversal.get_record_feature(record - 1);
      if (before.edge_source_index == source.source_index &&
          before.edge_object_id == source.object_id) {
        // Reordered already: the language is the same for both. Shared,
        // not copied.
        owners_[static_cast<std::size_t>(record)] = owners_[static_cast<std::size_t>(record) - 1];
        shared_ = true;
        continue;
      }
    }
    const std::int32_t first = compact.first_of_feature;
    if (names_by_feature_ && first >= 0 && first < record) {
      // A feature met earlier on the leg: its names as that record read
      // them, before any sort, rather than read again. Aligned at once,
      // the first record's own list still holds them, and the record
      // reads it (or the writing it takes from the record before);
      // otherwise a copy goes to the sort.
      if (align_as_read) {
        align_read_(record, first);
        continue;
      }
      names = m_road_names[static_cast<std::size_t>(owners_[static_cast<std::size_t>(first)])];
      continue;
    }
    names.resize(key_count);
    for (Name& name : names)
      name.clear();
    // The feature found once for all its fields.
    const auto* values = source.source_index >= 0 ? traversal.find_read_values(source) : nullptr;
    if (values != nullptr && source.source_index != places_source) {
      places_source = source.source_index;
      for (std::size_t index = 0; index < key_count; ++index)
        source_places[index] = places_of_(traversal, source.source_index, index).data();
    }
    if (source.source_index >= 0)
      for (std::size_t index = 0; index < key_count; ++index) {
        // Built in its place, which with every later place holds a
        // placeholder until then. An alternate that repeats an earlier
        // name (or lacks a street name) keeps its placeholder.
        Name& candidate = names[index];
        const std::int32_t* places = values == nullptr ? nullptr : source_places[index];
        candidate.fill_from_edge_(traversal, record, source, values, places,
                                  evaluator_lists_[index], classes, scratch_);
        bool new_road = candidate.names_a_road_();
        for (std::size_t stored = 0; new_road && stored < index; ++stored)
          new_road = names[stored].compare(candidate) == 3;
        if (!new_road)
          candidate.clear();
      }
    // Without a language nothing is reordered: no call per record.
    if (!language_.empty())
      reorder_local_names_(names);
    if (align_as_read)
      align_read_(record, record);
  }
  if (align_as_read)
    return;
  // The plugin's fills, and alternates brought forward, may part records
  // that were read alike.
  unshare_();
  if (plugin_ != nullptr)
    plugin_->update_names(m_road_names);
  Names_sort::sort(m_road_names);
}

void Directions_name_generator::align_read_(std::int32_t record, std::int32_t read_from)
{
  // As sort_shared_primaries: the names read compare with the record
  // before as the sort left it, and take its writing where they are the
  // same road written differently.
  const auto r = static_cast<std::size_t>(record);
  owners_[r] = read_from;
  if (record > 0) {
    const std::int32_t before = owners_[r - 1];
    if (m_road_names[static_cast<std::size_t>(before)].front().compare(
            m_road_names[static_cast<std::size_t>(read_from)].front()) == 1)
      owners_[r] = before;
  }
  shared_ = shared_ || owners_[r] != record;
}

void Directions_name_generator::unshare_() const
{
  if (!shared_)
    return;
  // From the last record back: a record's owner comes before it, and the
  // owner's own list is copied before it is itself overwritten (a
  // feature's first record may read another record's writing while
  // later ones read its own list).
  for (std::size_t record = owners_.size(); record-- > 0;)
    if (owners_[record] != static_cast<std::int32_t>(record)) {
      m_road_names[record] = m_road_names[static_cast<std::size_t>(owners_[record])];
      owners_[record] = static_cast<std::int32_t>(record);
    }
  // Each record owns its list now, and reads it.
  shared_ = false;
}

const std::vector<std::int32_t>&
Directions_name_generator::places_of_(const Details::Traversal_result& traversal,
                                      std::int32_t source_index, std::size_t name_index)
{
  const std::size_t slot =
      static_cast<std::size_t>(source_index) * m_names_keys.size() + name_index;
  if (slot >= field_places_.size())
    field_places_.resize(slot + 1);
  std::vector<std::int32_t>& places = field_places_[slot];
  const Name::Evaluator_list& list = evaluator_lists_[name_index];
  if (places.size() == list.size())
    return places;
  places.clear();
  for (const Name::Evaluator_entry& entry : list) {
    // No field: the evaluator's own read, or the default the field's own
    // read gives.
    const std::string* field =
        entry.field == nullptr ? nullptr : &entry.field->get_field_name(source_index);
    places.push_back(
        field == nullptr || field->empty() ? -1 : traversal.find_read_field(source_index, *field));
  }
  return places;
}

const Name& Directions_name_generator::generate_adjacent_road_name(
    std::int32_t name_index, std::int32_t record, std::int32_t adjacent,
    Recognition_data::Evaluator_base& source_index_evaluator,
    Recognition_data::Evaluator_base& element_id_evaluator)
{
  check_name_index_(name_index);
  assert(adjacent >= 0 && "adjacent edge index below 0");
  const auto slot = static_cast<std::size_t>(adjacent);
  const auto index = static_cast<std::size_t>(name_index);
  if (record != adjacent_record_)
    adjacent_names_.clear();
  if (slot < adjacent_names_.size() && adjacent_names_[slot].first)
    return adjacent_names_[slot].second[index];

  std::int32_t source = -1;
  source_index_evaluator.get_adjacent_info(record, adjacent, source);
  Names names;
  bool next_edge = false;
  if (static_cast<std::size_t>(record) + 1 < m_road_names.size()) {
    std::int64_t next_id = -1;
    std::int64_t adjacent_id = -1;
    element_id_evaluator.get_edge_info(record + 1, next_id);
    element_id_evaluator.get_adjacent_info(record, adjacent, adjacent_id);
    if (next_id == adjacent_id) {
      names = m_road_names[owner_of_(record + 1)];
      next_edge = true;
    }
  }
  if (!next_edge) {
    names.resize(m_names_keys.size());
    if (source >= 0)
      for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = Name::from_adjacent_edge(record, adjacent, evaluators_[i]);
  }
  reorder_local_names_(names);

  adjacent_names_.resize(slot + 1);
  adjacent_names_[slot] = {true, std::move(names)};
  adjacent_record_ = record;
  return adjacent_names_[slot].second[index];
}

const Name& Directions_name_generator::generate_intersection_name(
    std::int32_t name_index, std::int32_t record,
    Recognition_data::Evaluator_base& source_index_evaluator)
{
  check_name_index_(name_index);
  const auto index = static_cast<std::size_t>(name_index);
  if (record != intersection_record_) {
    // The names of the junction before are kept for their storage.
    intersection_names_.resize(m_names_keys.size());
    for (auto& kept : intersection_names_)
      kept.first = false;
    intersection_record_ = record;
  }
  auto& entry = intersection_names_[index];
  if (entry.first)
    return entry.second;
  std::int32_t source = -1;
  source_index_evaluator.get_to_junction_info(record, source);
  if (source >= 0)
    entry.second.refill_from_junction_(record, evaluators_[index], intersection_scratch_);
  else
    entry.second.clear();
  // Marked only once filled: a failed read is asked again, never served
  // as an empty answer.
  entry.first = true;
  return entry.second;
}

bool Directions_name_generator::may_name_junctions(std::int32_t name_index) const
{
  check_name_index_(name_index);
  const auto index = static_cast<std::size_t>(name_index);
  if (index >= junctions_named_.size())
    return true;
  signed char& named = junctions_named_[index];
  if (named < 0)
    named = junctions_named_on_route_(index) ? 1 : 0;
  return named != 0;
}

bool Directions_name_generator::junctions_named_on_route_(std::size_t name_index) const
{
  // A junction's name is filled from each component's answer for the
  // record's junction (generate_intersection_name): a plain field answers
  // its default where the junction's source has no field, or the record is
  // outside the route. A default that is no text throws there, which the
  // question left out would not.
  const Name::Evaluator_list& list = evaluator_lists_[name_index];
  for (const Name::Evaluator_entry& entry : list) {
    if (entry.field == nullptr)
      return true;
    const Geodatabase::Row_value& fallback = entry.field->get_default_value();
    if (fallback.get_type() != Geodatabase::Value_type::text || !fallback.get_text_().empty())
      return true;
  }
  if (list.empty())
    return false;
  // Junctions of a route mostly come from one source: each source is
  // looked at once in a row.
  std::int32_t checked = -1;
  for (std::int32_t record = 0; record < traversal_->get_record_count(); ++record) {
    const std::int32_t source =
        traversal_->get_record_unchecked(record).junction_source.source_index;
    if (source < 0 || source == checked)
      continue;
    for (const Name::Evaluator_entry& entry : list)
      if (!entry.field->get_field_name(source).empty())
        return true;
    checked = source;
  }
  return false;
}

void Directions_name_generator::reorder_local_names_(Names& names) const
{
  if (language_.empty())
    return;
  const auto preferred = [this](const Name& name) {
    const std::string_view language = name.get_component(Name::eCTLanguage);
    return language.size() >= language_.size() &&
           Name::same_text(language.substr(0, language_.size()), language_);
  };
  // Most lists are in order already (a stable partition takes a buffer),
  // and short: plain walks.
  auto other = names.begin();
  while (other != names.end() && preferred(*other))
    ++other;
  for (auto later = other; later != names.end(); ++later)
    if (preferred(*later)) {
      std::stable_partition(other, names.end(), preferred);
      return;
    }
}

void Names_sort::sort(Road_names& road_names)
{
  if (!road_names.empty() && road_names.front().size() == 1) {
    sort_primaries_(road_names);
    return;
  }
  std::vector<int> levels;
  pass_forward_(road_names, levels);
  pass_backward_(road_names, levels);
}

void Names_sort::sort_primaries_(Road_names& road_names)
{
  // With no alternates to bring forward, the forward pass only writes a
  // road's name as the record before wrote it, and leaves no pair at level
  // 1, where alone the backward pass would change anything.
  for (std::size_t j = 1; j < road_names.size(); ++j) {
    const Name& current = road_names[j - 1].front();
    Name& next = road_names[j].front();
    if (current.compare(next) == 1)
      next = current;
  }
}

void Names_sort::sort_shared_primaries(Road_names& road_names,
                                       const std::vector<std::int32_t>& owners)
{
  // As sort_primaries_: a run's first record compares with the record
  // before as the sort left it, which is its run's first record's list;
  // a run's later records, read alike, end as their first one does.
  //
  // A record that repeats the one before, as that one was read, compares
  // 0 with it when the record before kept its name; when that one took
  // its own predecessor's writing (level 1, and the levels are symmetric)
  // the repeat is at level 1 from the new writing too, and takes it.
  assert(owners.size() == road_names.size() && "one owner per record");
  for (std::size_t j = 1; j < road_names.size(); ++j) {
    if (owners[j] != static_cast<std::int32_t>(j))
      continue;
    const Name& current = road_names[static_cast<std::size_t>(owners[j - 1])].front();
    Name& next = road_names[j].front();
    if (current.compare(next) == 1)
      next = current;
  }
}

Names_sort::Names::iterator Names_sort::find_next_alt_name_equal_to_current_name_(const Name& name,
                                                                                  Names& names)
{
  // Routes have few alternates: a plain walk.
  auto alternate = names.begin() + 1;
  while (alternate != names.end() && name.compare(*alternate) > 1)
    ++alternate;
  return alternate;
}

bool Names_sort::is_name_changes_(const Name& primary, const Name& alternate, Names& next)
{
  if (primary.compare(next.front()) >= 2)
    return true;
  return find_next_alt_name_equal_to_current_name_(alternate, next) != next.end();
}

void Names_sort::pass_forward_(Road_names& road_names, std::vector<int>& levels)
{
  const std::size_t count = road_names.size();
  levels.assign(count > 0 ? count - 1 : 0, 0);
  for (std::size_t j = 0; j + 1 < count; ++j) {
    const Name& current = road_names[j].front();
    Names& next = road_names[j + 1];
    int level = current.compare(next.front());
    if (level >= 2) {
      const auto alternate = find_next_alt_name_equal_to_current_name_(current, next);
      if (alternate != next.end() &&
          (j + 2 == count || is_name_changes_(next.front(), *alternate, road_names[j + 2])) &&
          !alternate->is_empty()) {
        std::swap(next.front(), *alternate);
        level = current.compare(next.front());
      }
    }
    if (level == 1) {
      next.front() = current;
      level = 0;
    }
    levels[j] = level;
  }
}

void Names_sort::pass_backward_(Road_names& road_names, const std::vector<int>& levels)
{
  // A pair's level is the one the forward pass left unless the step
  // before changed the later primary: no later step of the forward pass
  // touches either primary of a pair.
  bool later_changed = false;
  for (std::size_t j = road_names.size(); j-- > 1;) {
    const Name& later = road_names[j].front();
    Names& earlier = road_names[j - 1];
    int level = later_changed ? later.compare(earlier.front()) : levels[j - 1];
    later_changed = false;
    if (level >= 2) {
      const auto alternate = find_next_alt_name_equal_to_current_name_(later, earlier);
      if (alternate != earlier.end() && !alternate->is_empty()) {
        std::swap(earlier.front(), *alternate);
        later_changed = true;
        level = later.compare(earlier.front());
      }
    }
    if (level == 1) {
      earlier.front() = later;
      later_changed = true;
    }
  }
}

Road_name_evaluator::Road_name_evaluator(const std::string& key,
                                         Directions_name_generator& generator,
                                         std::int32_t name_index,
                                         Recognition_data::Evaluator_base& source_index_evaluator,
                                         Recognition_data::Evaluator_base& element_id_evaluator,
                                         Directions_name_generator::Name::Component_type component)
    : Evaluator_observer(key, Geodatabase::Value_type::text), m_generator(generator),
      source_index_evaluator_(source_index_evaluator), element_id_evaluator_(element_id_evaluator),
      m_name_index(name_index), component_(component)
{
  assert(name_index >= 0 &&
         static_cast<std::size_t>(name_index) < generator.get_names_keys().size() &&
         "name index outside the generator's keys");
}

Road_name_evaluator::~Road_name_evaluator() = default;

void Road_name_evaluator::get_edge_info(std::int32_t record, std::string& value) const
{
  // A text may ask for a road the route does not have: the one after a
  // maneuver that ends on the last record (a position token reads the
  // record after the end of its stretch). No road, no name.
  if (!m_generator.has_record(record)) {
    value.clear();
    return;
  }
  const std::string_view text =
      m_generator.generate_road_name(m_name_index, record, source_index_evaluator_)
          .get_component(component_);
  // Emptied and appended to: the caller's string mostly has room, and an
  // append into it costs less than a replacement (the name's text is never
  // the caller's).
  value.clear();
  value.append(text.data(), text.size());
}

void Road_name_evaluator::get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                            std::string& value) const
{
  value = m_generator
              .generate_adjacent_road_name(m_name_index, record, adjacent, source_index_evaluator_,
                                           element_id_evaluator_)
              .get_component(component_);
}

void Road_name_evaluator::get_to_junction_info(std::int32_t record, std::string& value) const
{
  value = m_generator.generate_intersection_name(m_name_index, record, source_index_evaluator_)
              .get_component(component_);
}

bool Road_name_evaluator::may_name_junctions() const
{
  return m_generator.may_name_junctions(m_name_index);
}

} // namespace Trevan
} // namespace Wexo_ostrel
