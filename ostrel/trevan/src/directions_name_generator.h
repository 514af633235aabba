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
#include <cstdint>
#include <locale>
#include <map>
#include <memory>
#include <string>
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
    // generator walks once per name of every record.
    using Evaluator_list = std::vector<std::pair<Component_type, const Evaluator_observer*>>;

    // No components at all: an empty placeholder.
    Name() = default;

    static Name from_edge(std::int32_t record, const Evaluators& evaluators);
    static Name from_adjacent_edge(std::int32_t record, std::int32_t adjacent,
                                   const Evaluators& evaluators);
    static Name from_junction(std::int32_t record, const Evaluators& evaluators);

    // The empty text when absent. Inline: sorting and filling names read
    // components in their innermost loops.
    const std::string& get_component(Component_type type) const
    {
      return has_component(type) ? values_[type] : s_absent;
    }
    // Adds the component or replaces its value.
    void set_component(Component_type type, std::string value);
    // An empty placeholder again, keeping the storage of its values.
    void clear();
    bool has_component(Component_type type) const { return (present_ >> type) & 1u; }

    // Every value empty (so also a placeholder); a language alone is a name.
    bool is_empty() const;
    // 0 the same name; 1 the same road written differently (directions,
    // language or full name differ); 2 another suffix type; 3 another road
    // (prefix type or street name differ). Symmetric.
    int compare(const Name& other) const;

  private:
    friend class Directions_name_generator;

    template <class Query>
    Name(const Evaluators& evaluators, Query query);
    // Builds this placeholder into a name in its own storage, trimming white space as
    // the classes tell; the generator's update fills its lists this way,
    // with the global locale's classes looked up once per route.
    template <class List, class Query>
    void fill_(const List& evaluators, Query query, const std::ctype<char>& classes);
    void fill_from_edge_(std::int32_t record, const Evaluator_list& evaluators,
                         const std::ctype<char>& classes);
    // Whether a component that tells roads apart is present: only then does
    // the name differ from a placeholder at the road level.
    bool names_a_road_() const
    {
      return has_component(eCTStreetName) || has_component(eCTPrefixType);
    }

    static const std::string s_absent;

    // An absent component's value is always empty.
    std::array<std::string, s_component_count> values_;
    std::uint8_t present_ = 0;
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

  // The stored name; the source-index evaluator is not read.
  const Name& generate_road_name(std::int32_t name_index, std::int32_t record,
                                 Recognition_data::Evaluator_base& source_index_evaluator);
  // The names of an adjacent edge: the next record's road names when it is
  // the edge the route takes next.
  const Name& generate_adjacent_road_name(std::int32_t name_index, std::int32_t record,
                                          std::int32_t adjacent,
                                          Recognition_data::Evaluator_base& source_index_evaluator,
                                          Recognition_data::Evaluator_base& element_id_evaluator);
  const Name& generate_intersection_name(std::int32_t name_index, std::int32_t record,
                                         Recognition_data::Evaluator_base& source_index_evaluator);

  const std::vector<std::string>& get_names_keys() const { return m_names_keys; }
  const Road_names& get_road_names() const { return m_road_names; }
  // Names whose language begins with it come first in every list.
  void set_language(const std::string& language) { language_ = language; }

private:
  void reorder_local_names_(Names& names) const;
  void check_name_index_(std::int32_t name_index) const;

  std::vector<std::string> m_names_keys;
  std::string language_;
  std::vector<Name::Evaluators> evaluators_;
  // evaluators_ flattened per name index; the pointers are the maps' own.
  std::vector<Name::Evaluator_list> evaluator_lists_;
  Road_names m_road_names;
  std::int32_t adjacent_record_ = -1;
  std::vector<std::pair<bool, Names>> adjacent_names_;
  std::int32_t intersection_record_ = -1;
  std::vector<std::pair<bool, Name>> intersection_names_;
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

private:
  // The forward pass leaves the level of each pair of neighbours, which
  // the backward pass reads instead of comparing again where neither
  // name changed since.
  static void pass_forward_(Road_names& road_names, std::vector<int>& levels);
  static void pass_backward_(Road_names& road_names, const std::vector<int>& levels);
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
