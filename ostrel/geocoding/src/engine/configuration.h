// The in-memory description of an index-based locator, read whole from its
// binary configuration file when the locator opens: the properties, the
// character equivalency tables, the address inputs, the mapping schema with
// its methods and output fields, the candidate formatters, the address
// grammar and the alias dictionaries.
//
// Everything is checked as it is read: a malformed file throws
// Unsupported_file_format_exception (geocoding component, its message naming
// the part being read: "its grammar section cannot be read")
// and the partly built configuration is destroyed with all it owns. The
// configuration owns every object it reads; the parser, the formatters and
// the plugins only designate them. Read-only once built, except for the
// spatial reference, which the locator sets before any search: calls that
// change it must not run beside searches.
#pragma once

#include "engine/candidate_formatter.h"
#include "engine/equivalency_table.h"
#include "engine/grammar.h"
#include "engine/grammar_dictionary.h"
#include "engine/index/data_manager.h"
#include "engine/mapping_schema.h"
#include "engine/plugins/plugin_factory.h"
#include "engine/virtual_row.h"
#include "geocoding/gc_stricmp.h"
#include "geocoding/property_set.h"
#include "storage/input_stream.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Spatial_reference;
}
namespace Geocoding {

class Configuration_data_reader;

// An address input of the locator.
struct Field_impl {
  std::string name;
  std::string alias;
  std::uint8_t type = 1; // always a string
  bool required = false;
  // Cleared by the parser for inputs whose dictionary is empty.
  bool used = true;
  std::vector<std::string> further_names;
};

// A plugin made for the configuration, with the properties the file gave
// it. It is initialised again whenever the configuration's properties or
// spatial reference change.
struct Initialized_plugin {
  std::shared_ptr<Plugin_method> plugin;
  std::shared_ptr<Property_set> properties;

  // Initialises the plugin with its own properties overlaid by the
  // configuration's (a key in both takes the configuration's value).
  void reinitialize(const Property_set& configuration_properties,
                    std::vector<Equivalency_table*>* tables,
                    const Plugin_field_map& field_map) const;
};

// The address grammar: every symbol (first the file's, in file order, then
// those made for states, in the order they were made), the start and
// single-line symbols, and the two symbols every grammar has.
struct Locator_grammar {
  Locator_grammar() = default;
  Locator_grammar(const Locator_grammar&) = delete;
  Locator_grammar& operator=(const Locator_grammar&) = delete;

  // Any text up to the end: a free state, then the terminator symbol.
  Symbol text;
  // Matches only at the end of the text: its literal is U+FFFF.
  Symbol terminator;
  Symbol* start = nullptr;
  Symbol* single_line = nullptr;
  std::vector<std::unique_ptr<Symbol>> symbols;
};

// Keys of a locator description file compare ignoring case.
struct Description_key_less {
  bool operator()(const std::string& a, const std::string& b) const { return gc_stricmp(a, b) < 0; }
};
using Description_entries = std::multimap<std::string, std::string, Description_key_less>;

namespace Prop {
// True for "true", "1" or "-1" in any letter case. A missing key throws
// Unsupported_file_format_exception when required, else answers false.
bool get_property_bool(const Description_entries& entries, const std::string& key, bool required);
// The value; a missing key throws when required, else answers "".
std::string get_property_string(const Description_entries& entries, const std::string& key,
                                bool required);
} // namespace Prop

class Halvenn_configuration {
public:
  // Reads the whole file. description holds the locator description file's
  // entries, which override the file's properties; it may be null. Plugins
  // named in the file are made by make_plugin: only the names it knows are
  // accepted, any other refuses the file.
  Halvenn_configuration(const std::shared_ptr<Input_stream>& stream,
                        const std::shared_ptr<Property_set>& description,
                        Plugin_maker make_plugin = create_plugin);
  Halvenn_configuration(const Halvenn_configuration&) = delete;
  Halvenn_configuration& operator=(const Halvenn_configuration&) = delete;
  ~Halvenn_configuration();

  // True when the reference data has fields: the locator opens its index.
  bool requires_data() const { return !mapping_schema_.datasource_fields.empty(); }

  // The first table of that name ignoring case, or null.
  Equivalency_table* get_equivalency_table(const std::string& name) const;

  // One mode per data field: digits only where a dictionary asks for its
  // second search mode, leading zeros skipped where it asks for the first.
  void get_dictionaries_search_modes(
      std::vector<Data_manager_impl::Parameters::Search_mode>& modes) const;
  void get_dictionaries_word_separators(std::vector<std::wstring>& separators) const;
  // The symbols of the data fields whose dictionaries have the given group
  // flag, computed fields left out.
  void get_indexed_symbols(bool group, std::set<Symbol*>& symbols) const;

  // New rows over the data fields: the forward one computes the geometry
  // through the schema's geometry method when there is one.
  std::shared_ptr<Virtual_row_impl> get_query_processor() const;
  std::shared_ptr<Virtual_row_impl> get_reverse_query_processor() const;

  // Stores the reference, also as the property "Locator.SpatialReference",
  // and initialises every plugin again.
  void set_spatial_reference(std::shared_ptr<Geometry::Spatial_reference> reference);
  void reinitialize_plugins();

  const std::shared_ptr<Geometry::Spatial_reference>& spatial_reference() const
  {
    return spatial_reference_;
  }
  const std::shared_ptr<Property_set_impl>& properties() const { return properties_; }
  const std::vector<std::unique_ptr<Equivalency_table>>& equivalency_tables() const
  {
    return equivalency_tables_;
  }
  // For configurations built in code; a parser copies the tables it uses
  // when it is made.
  std::vector<std::unique_ptr<Equivalency_table>>& equivalency_tables()
  {
    return equivalency_tables_;
  }
  const std::vector<std::unique_ptr<Candidate_formatter>>& formatters() const
  {
    return formatters_;
  }
  const std::vector<std::unique_ptr<Synonym_dictionary>>& alias_dictionaries() const
  {
    return alias_dictionaries_;
  }
  Locator_grammar& grammar() { return grammar_; }
  const Locator_grammar& grammar() const { return grammar_; }
  std::vector<Field_impl>& address_inputs() { return address_inputs_; }
  const std::vector<Field_impl>& address_inputs() const { return address_inputs_; }
  bool has_single_line_input() const { return has_single_line_; }
  const Field_impl& single_line_input() const { return single_line_input_; }
  // The field of a single-line address and the symbol that reads it, for
  // a configuration completed in code.
  void set_single_line_input(Field_impl field, Symbol* symbol)
  {
    single_line_input_ = std::move(field);
    has_single_line_ = true;
    grammar_.single_line = symbol;
  }
  const Mapping_schema& mapping_schema() const { return mapping_schema_; }
  Mapping_schema& mapping_schema() { return mapping_schema_; }
  const Plugin_field_map& datasource_name_map() const { return datasource_names_; }
  const std::vector<Initialized_plugin>& plugins() const { return plugins_; }

private:
  // An output field whose formatter is named by position, resolved once
  // the formatters are read.
  struct Pending_formatter {
    std::vector<Mapping_schema::Output_field>* list;
    std::size_t position;
    std::uint16_t index;
  };

  // Sections of the file.
  void load_equivalency_tables_(Configuration_data_reader& in);
  void load_properties_(Configuration_data_reader& in, Property_set& target);
  void load_address_inputs_(Configuration_data_reader& in);
  // The sections in their reading order; part names the one being read.
  void load_sections_(Configuration_data_reader& in,
                      const std::shared_ptr<Property_set>& description, const char*& part);
  void load_mapping_schema_(Configuration_data_reader& in);
  void load_output_fields_(Configuration_data_reader& in,
                           std::vector<Mapping_schema::Output_field>& fields,
                           std::vector<Pending_formatter>& pending);
  void load_index_groups_(Configuration_data_reader& in,
                          std::vector<std::vector<std::uint32_t>>& groups);
  void load_reverse_geocodings_(Configuration_data_reader& in);
  std::unique_ptr<Virtual_value_method> load_method_(Configuration_data_reader& in);
  std::shared_ptr<Plugin_method> load_plugin_(Configuration_data_reader& in);
  std::unique_ptr<Virtual_value> load_virtual_value_(Configuration_data_reader& in);
  void load_formatters_(Configuration_data_reader& in);
  void resolve_references_();
  void mark_indexed_symbols_();

  // The grammar and alias sections and the grammar's finishing steps.
  void load_grammar_(Configuration_data_reader& in);
  void load_alternatives_(Configuration_data_reader& in, Symbol& symbol, std::uint16_t file_symbols,
                          std::vector<std::unique_ptr<Symbol>>& made,
                          std::vector<std::pair<Symbol*, const Symbol*>>& link_names);
  void load_aliases_(Configuration_data_reader& in);
  void finish_grammar_();
  // Lists the texts of a symbol, counting them against the configuration's
  // bound: a grammar that derives too many texts is refused.
  void generate_values_(const Symbol& symbol,
                        const std::function<void(const std::wstring&, const Symbol*)>& add);

  Symbol* symbol_at_(std::uint32_t one_based) const;

  Plugin_maker make_plugin_;

  std::vector<std::unique_ptr<Equivalency_table>> equivalency_tables_;
  // The same tables as the plugins receive them.
  std::vector<Equivalency_table*> table_list_;
  std::vector<std::unique_ptr<Candidate_formatter>> formatters_;
  Locator_grammar grammar_;
  std::vector<std::unique_ptr<Synonym_dictionary>> alias_dictionaries_;
  std::shared_ptr<Property_set_impl> properties_ = std::make_shared<Property_set_impl>();
  std::vector<Field_impl> address_inputs_;
  // By record position in the address input section: the position among
  // address_inputs_, or -1 for a single-line record.
  std::vector<std::int32_t> input_positions_;
  Field_impl single_line_input_;
  bool has_single_line_ = false;
  std::uint16_t single_line_symbol_ = 0;
  Mapping_schema mapping_schema_;
  std::shared_ptr<Geometry::Spatial_reference> spatial_reference_;
  Plugin_field_map datasource_names_;
  std::vector<Initialized_plugin> plugins_;

  // References left open while reading.
  std::vector<std::pair<std::size_t, std::uint16_t>> pending_field_symbols_;
  std::vector<Pending_formatter> pending_formatters_;
  // Per symbol of the list, what it asked for: an equivalency table for its
  // terminal dictionary and an alias dictionary (1-based, 0 none).
  std::unordered_map<Symbol*, std::uint16_t> symbol_tables_;
  std::unordered_map<Symbol*, std::uint16_t> symbol_aliases_;
  // Texts listed so far for the grammar's dictionaries.
  std::size_t generated_values_ = 0;
  // Nesting of the virtual value being read.
  unsigned value_depth_ = 0;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
