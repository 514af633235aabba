// Road names of a route as directions read them: for every record its
// primary name and alternates, built from the street-name fields of the
// record's source, with the fix-unnamed plugin's fills and the names
// sort's alignment applied, and on demand the names of an adjacent road
// and of the junction at a record's end. Recognizers and text tokens read
// them through Road_name_evaluator, never through the generator.
//
// Name indexes: 0 is the primary name ("NAME"), 1 and up the alternates
// ("ALT_NAME", "ALT_NAME2", ... in byte order of their keys); name index
// i reads street-name field set i of each source.
//
// Not thread-safe: even the queries fill caches. References handed out
// stay valid until the next update (road names), the next adjacent query
// that drops its entry, or the next junction query for another record.
#pragma once

#include "directions_configuration.h"
#include "directions_evaluators.h"
#include "directions_field_evaluators.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <locale>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Fix_unnamed_plugin;

class Directions_name_generator {
public:
  // One street name: its components and a full name read from a full-name
  // field or composed of the other components. A component is absent or
  // present (possibly empty); presence counts when names are compared.
  //
  // The values lie one after another in component order in one text, with
  // the end of each: a route holds a name per name index and record, which
  // the plugin and the sort compare, copy and swap many times, so a name is
  // kept small and moves as one string. The components of a full name are
  // laid out with a blank between two non-empty ones, so that a composed
  // full name is the text's beginning and costs no copy; a full name read
  // or set lies at the end.
  class Name {
  public:
    enum Component_type : std::int32_t {
      eCTPrefixDirection = 0,
      eCTPrefixType = 1,
      eCTStreetName = 2,
      eCTSuffixDirection = 3,
      eCTSuffixType = 4,
      eCTHighwayDirection = 5,
      eCTLanguage = 6,
      eCTFullName = 7
    };
    static constexpr int s_component_count = 8;

    // The evaluators of one name index, by the component each answers.
    using Evaluators = std::map<Component_type, std::unique_ptr<Evaluator_observer>>;
    // The same evaluators as a flat list in component order, which the
    // generator walks once per name of every record. An evaluator over a
    // source field comes with that field, whose values the generator reads
    // in place. The first two members are named as a map entry's, so that
    // one fill walks either.
    struct Evaluator_entry {
      Component_type first;
      const Evaluator_observer* second;
      const Simple_field* field;
    };
    using Evaluator_list = std::vector<Evaluator_entry>;

    // No components at all: an empty placeholder.
    Name() = default;

    static Name from_edge(std::int32_t record, const Evaluators& evaluators);
    static Name from_adjacent_edge(std::int32_t record, std::int32_t adjacent,
                                   const Evaluators& evaluators);
    static Name from_junction(std::int32_t record, const Evaluators& evaluators);

    // The empty text when absent; valid until the name next changes.
    // Inline: sorting and filling names read components in their
    // innermost loops.
    std::string_view get_component(Component_type type) const
    {
      if (type == eCTFullName && composed_)
        return std::string_view(text_.data(), ends_[eCTHighwayDirection]);
      std::uint32_t begin = type == eCTPrefixDirection ? 0 : ends_[type - 1];
      const std::uint32_t end = ends_[type];
      // A non-empty part of a full name after another one follows a blank.
      if (type <= eCTHighwayDirection && begin != 0 && begin != end)
        ++begin;
      return std::string_view(text_.data() + begin, end - begin);
    }
    // Adds the component or replaces its value; a composed full name keeps
    // its value.
    void set_component(Component_type type, std::string_view value);
    // An empty placeholder again, keeping the storage of its text.
    void clear()
    {
      text_.clear();
      ends_.fill(0);
      present_ = 0;
      composed_ = false;
    }
    bool has_component(Component_type type) const { return (present_ >> type) & 1u; }

    // The same layout and text, so every component compares equal.
    bool same_as_(const Name& other) const
    {
      return present_ == other.present_ && composed_ == other.composed_ && ends_ == other.ends_ &&
             text_ == other.text_;
    }

    // Every value empty (so also a placeholder); a language alone is a name.
    // The text holds blanks only between two values.
    bool is_empty() const { return text_.empty(); }
    // Whether two values are the same text. Names along a route differ
    // mostly at their ends ("Street 12", "Street 13"): the last and first
    // characters are looked at before the rest.
    static bool same_text(std::string_view first, std::string_view second)
    {
      const std::size_t size = first.size();
      return size == second.size() &&
             (size == 0 || (first[size - 1] == second[size - 1] && first[0] == second[0] &&
                            first.compare(second) == 0));
    }
    // 0 the same name; 1 the same road written differently (directions,
    // language or full name differ); 2 another suffix type; 3 another road
    // (prefix type or street name differ). Symmetric.
    int compare(const Name& other) const;

  private:
    friend class Directions_name_generator;

    template <class Query>
    Name(const Evaluators& evaluators, Query query);
    // Builds this placeholder into a name, trimming white space as the
    // classes tell; the query answers each value as a text that lasts
    // until its next call (the scratch text, or a field value in place).
    // The generator's update fills its lists this way, with the global
    // locale's classes looked up once per route and one scratch text.
    template <class List, class Query>
    void fill_(const List& evaluators, Query query, const std::ctype<char>& classes);
    // The junction's name as from_junction makes it, laid out in this
    // name's storage, each value read into scratch.
    void refill_from_junction_(std::int32_t record, const Evaluators& evaluators,
                               std::string& scratch);
    // The record's feature's values as the traversal result read them
    // (nullptr for none) and where each field evaluator's value sits among
    // them (one place per entry of the list, -1 for none).
    void fill_from_edge_(const Details::Traversal_result& traversal, std::int32_t record,
                         const Simple_field::Source_object& source,
                         const std::vector<Geodatabase::Row_value>* values,
                         const std::int32_t* places, const Evaluator_list& evaluators,
                         const std::ctype<char>& classes, std::string& scratch);
    // Whether a component that tells roads apart is present: only then does
    // the name differ from a placeholder at the road level.
    bool names_a_road_() const
    {
      return has_component(eCTStreetName) || has_component(eCTPrefixType);
    }
    // Whether the component is present here and there with the same value.
    bool same_component_(const Name& other, Component_type type) const
    {
      return ((present_ ^ other.present_) >> type & 1u) == 0 &&
             same_text(get_component(type), other.get_component(type));
    }

    // Appends a component's value after those before it in the layout
    // above.
    void append_(Component_type type, std::string_view value);

    // Characters kept in the name itself up to a street name's usual
    // length, on the heap beyond: a route's names are filled, compared,
    // copied and read record after record, and one block fewer per name
    // is one cache line fewer each time. The appends of a fill compile
    // inline.
    class Text {
    public:
      Text() = default;
      Text(const Text& other) { append(other.data(), other.size_); }
      Text(Text&& other) noexcept { take_(other); }
      Text& operator=(const Text& other)
      {
        if (this != &other) {
          size_ = 0;
          append(other.data(), other.size_);
        }
        return *this;
      }
      Text& operator=(Text&& other) noexcept
      {
        if (this != &other) {
          heap_.reset();
          capacity_ = s_local_size;
          take_(other);
        }
        return *this;
      }
      ~Text() = default;

      const char* data() const { return heap_ ? heap_.get() : local_; }
      std::size_t size() const { return size_; }
      bool empty() const { return size_ == 0; }
      // Keeps the storage.
      void clear() { size_ = 0; }
      void push_back(char c)
      {
        reserve_(std::size_t{size_} + 1);
        writable_()[size_++] = c;
      }
      void append(const char* characters, std::size_t count)
      {
        if (count == 0)
          return;
        reserve_(std::size_t{size_} + count);
        std::memcpy(writable_() + size_, characters, count);
        size_ += static_cast<std::uint32_t>(count);
      }
      bool operator==(const Text& other) const
      {
        return size_ == other.size_ &&
               (size_ == 0 || std::memcmp(data(), other.data(), size_) == 0);
      }

    private:
      static constexpr std::uint32_t s_local_size = 40;

      char* writable_() { return heap_ ? heap_.get() : local_; }
      void reserve_(std::size_t size)
      {
        if (size > capacity_)
          grow_(size);
      }
      void grow_(std::size_t size);
      // Takes the other's characters, leaving it empty with its own room.
      void take_(Text& other) noexcept
      {
        if (other.heap_) {
          heap_ = std::move(other.heap_);
          capacity_ = other.capacity_;
          other.capacity_ = s_local_size;
        } else {
          std::memcpy(local_, other.local_, other.size_);
        }
        size_ = other.size_;
        other.size_ = 0;
      }

      std::unique_ptr<char[]> heap_;
      std::uint32_t size_ = 0;
      std::uint32_t capacity_ = s_local_size;
      char local_[s_local_size];
    };

    // The values in component order; an absent component's is empty.
    Text text_;
    // Where each component's value ends in the text; it begins where the
    // one before ends (after the blank that may follow it).
    std::array<std::uint32_t, s_component_count> ends_{};
    std::uint8_t present_ = 0;
    // The full name is the text up to the end of the highway direction.
    bool composed_ = false;
  };

  using Names = std::vector<Name>;
  using Road_names = std::vector<Names>;

  static const std::string s_name_evaluator;
  static const std::string s_alt_name_evaluator;
  static const std::string s_fix_unnamed_plugin;

  // The generator of a style's name attributes over the network's sources,
  // with the plugin the caller owns (or null). std::runtime_error when the
  // style has no "NAME" attribute or its alternates are not numbered one
  // after another.
  static std::unique_ptr<Directions_name_generator>
  create(const std::vector<Directions_configuration::Attribute>& attributes,
         const std::vector<Source_directions>& sources, Fix_unnamed_plugin* plugin);

  Directions_name_generator(std::vector<Name::Evaluators> evaluators,
                            std::vector<std::string> names_keys, Fix_unnamed_plugin* plugin);

  // Rebuilds every record's names for the route the settings carry.
  void update(const Evaluators_manager::Evaluators_settings& settings);

  // The stored name; the source-index evaluator is not read. Inline: the
  // road-name evaluators read every record's names through it.
  const Name& generate_road_name(std::int32_t name_index, std::int32_t record,
                                 Recognition_data::Evaluator_base&) const
  {
    check_name_index_(name_index);
    assert(record >= 0 && static_cast<std::size_t>(record) < m_road_names.size() &&
           "record outside the route");
    return m_road_names[owner_of_(record)][static_cast<std::size_t>(name_index)];
  }
  // Whether the route has the record (update stores names for each).
  bool has_record(std::int32_t record) const
  {
    return record >= 0 && static_cast<std::size_t>(record) < m_road_names.size();
  }
  // The names of an adjacent edge: the next record's road names when it is
  // the edge the route takes next.
  const Name& generate_adjacent_road_name(std::int32_t name_index, std::int32_t record,
                                          std::int32_t adjacent,
                                          Recognition_data::Evaluator_base& source_index_evaluator,
                                          Recognition_data::Evaluator_base& element_id_evaluator);
  const Name& generate_intersection_name(std::int32_t name_index, std::int32_t record,
                                         Recognition_data::Evaluator_base& source_index_evaluator);
  // Whether a junction of the last update's route may have a name at the
  // index: false only when every component of the index is a plain source
  // field with an empty default text and no field for the source of any of
  // the route's junctions, so that every junction name is empty. Worked
  // out on the first question after an update.
  bool may_name_junctions(std::int32_t name_index) const;

  const std::vector<std::string>& get_names_keys() const { return m_names_keys; }
  // Every record's own names: those a record shares are copied in first.
  const Road_names& get_road_names() const
  {
    unshare_();
    return m_road_names;
  }
  // Names whose language begins with it come first in every list.
  void set_language(const std::string& language) { language_ = language; }

private:
  void reorder_local_names_(Names& names) const;
  void check_name_index_([[maybe_unused]] std::int32_t name_index) const
  {
    assert(name_index >= 0 && static_cast<std::size_t>(name_index) < m_names_keys.size() &&
           "name index outside the names keys");
  }

  // The record whose stored names a record reads (see owners_).
  std::size_t owner_of_(std::int32_t record) const
  {
    return static_cast<std::size_t>(owners_[static_cast<std::size_t>(record)]);
  }
  // Copies the names of every record that shares them into its own list.
  void unshare_() const;
  // With one name a record and no plugin, the names sort's step for a
  // record as soon as its names are read (the list of record read_from,
  // which holds them as read), while the record before is still at hand:
  // the record reads that list, or the one the record before reads.
  void align_read_(std::int32_t record, std::int32_t read_from);

  std::vector<std::string> m_names_keys;
  std::string language_;
  std::vector<Name::Evaluators> evaluators_;
  // evaluators_ flattened per name index; the pointers are the maps' own.
  std::vector<Name::Evaluator_list> evaluator_lists_;
  // Every component of every name index is a plain source field, so a
  // record's names depend on its source feature alone: a record of the
  // same feature as the one before (both directions of a street, the
  // parts of one edge) takes that record's names instead of reading them
  // again.
  bool names_by_feature_ = false;
  // Where each entry of a name index's list finds its field among the
  // values the traversal result read of a source's features, per source
  // and name index (source * name indexes + name index), worked out on
  // first use after an update: empty until then.
  std::vector<std::vector<std::int32_t>> field_places_;
  const std::vector<std::int32_t>& places_of_(const Details::Traversal_result& traversal,
                                              std::int32_t source_index, std::size_t name_index);
  // A record's list is its own only where owners_ names the record
  // itself, or once unshare_ copied the rest (shared_ false); the copies
  // are made only for readers of the whole table and for the sorts and
  // plugin fills that may part records.
  mutable Road_names m_road_names;
  // Per record of the last update, the record whose own list it reads:
  // the first record of its run of one feature (itself when it read its
  // own names), whose list the sort aligns for the whole run at once.
  // Aligned as read (see align_read_), also a feature's first record met
  // earlier on the leg, or the record the one before reads. Always an
  // earlier record or itself; itself for every record once unshared.
  mutable std::vector<std::int32_t> owners_;
  mutable bool shared_ = false;
  // Every field value of an update passes through it on its way into a
  // name's text.
  std::string scratch_;
  std::int32_t adjacent_record_ = -1;
  std::vector<std::pair<bool, Names>> adjacent_names_;
  // The route of the last update, and per name index whether its
  // junctions may be named (see may_name_junctions): -1 not asked yet.
  const Details::Traversal_result* traversal_ = nullptr;
  mutable std::vector<signed char> junctions_named_;
  bool junctions_named_on_route_(std::size_t name_index) const;
  std::int32_t intersection_record_ = -1;
  // Refilled in place from junction to junction, keeping their storage;
  // the scratch text is theirs alone.
  std::vector<std::pair<bool, Name>> intersection_names_;
  std::string intersection_scratch_;
  Fix_unnamed_plugin* plugin_;
};

// Aligns the primary names along a route: a road keeps the name under
// which it was introduced while the following records list it as an
// alternate, and names that differ only in minor components are made
// identical, so that comparisons see one continuous road.
class Names_sort {
public:
  using Name = Directions_name_generator::Name;
  using Names = Directions_name_generator::Names;
  using Road_names = Directions_name_generator::Road_names;

  // A forward pass, then a backward one; every record has the same number
  // of names, at least one.
  static void sort(Road_names& road_names);
  // The same with one name per record, for records of which the caller
  // keeps one list per run of records read alike: record j's list is
  // that of record owners[j] (owners[j] <= j, a run's first record its
  // own owner), and only the runs' first lists are sorted and read.
  static void sort_shared_primaries(Road_names& road_names,
                                    const std::vector<std::int32_t>& owners);

private:
  // The forward pass leaves the level of each pair of neighbours, which
  // the backward pass reads instead of comparing again where neither
  // name changed since.
  static void pass_forward_(Road_names& road_names, std::vector<int>& levels);
  static void pass_backward_(Road_names& road_names, const std::vector<int>& levels);
  // Both passes when every record has one name, which cuts them to the
  // forward pass's copies.
  static void sort_primaries_(Road_names& road_names);
  // Whether a record's primary stops at the next record, or the alternate
  // goes on there as an alternate.
  static bool is_name_changes_(const Name& primary, const Name& alternate, Names& next);
  // The first alternate (never the primary) equal to the name at level 0
  // or 1, or the end.
  static Names::iterator find_next_alt_name_equal_to_current_name_(const Name& name, Names& names);
};

// One component of one name index of the generator's names, under the
// key the recognition data registers it with.
class Road_name_evaluator : public Evaluator_observer {
public:
  Road_name_evaluator(const std::string& key, Directions_name_generator& generator,
                      std::int32_t name_index,
                      Recognition_data::Evaluator_base& source_index_evaluator,
                      Recognition_data::Evaluator_base& element_id_evaluator,
                      Directions_name_generator::Name::Component_type component);
  ~Road_name_evaluator() override;

  void get_edge_info(std::int32_t record, std::string& value) const override;
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                         std::string& value) const override;
  void get_to_junction_info(std::int32_t record, std::string& value) const override;
  bool may_name_junctions() const override;

  using Evaluator_observer::get_adjacent_info;
  using Evaluator_observer::get_edge_info;
  using Evaluator_observer::get_to_junction_info;

private:
  Directions_name_generator& m_generator;
  Recognition_data::Evaluator_base& source_index_evaluator_;
  Recognition_data::Evaluator_base& element_id_evaluator_;
  std::int32_t m_name_index;
  Directions_name_generator::Name::Component_type component_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
