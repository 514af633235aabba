// Reading a locator's binary configuration: the container, its properties,
// equivalency tables, address inputs, mapping schema and formatters, and
// the queries over what was read. The grammar and alias sections are read
// in grammar_reader.cpp.
//
// Sections are read in a fixed order whatever their order in the file,
// because later sections refer to earlier ones: methods are initialised
// with the properties, output fields name formatters, the grammar names
// inputs, tables and formatters. References to what is read later (field
// symbols, output field formatters) are collected and resolved at the end.
#include "engine/configuration.h"

#include "common/string_utils.h"
#include "engine/configuration_data_reader.h"
#include "engine/ranking_strategy.h"
#include "engine/virtual_row_fields.h"
#include "engine/virtual_row_geometry.h"
#include "geocoding/geocode_exceptions.h"
#include "geometry/spatial_reference.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

constexpr std::uint16_t no_index = 0xFFFF;

// Section ids of the directory.
enum Section : std::uint8_t {
  // These ids index the eight-element arrays in load_sections_, and the range check there runs
  // from the first to the last of them; a new id has to fit both.
  properties_section = 1,
  address_inputs_section = 2,
  mapping_schema_section = 3,
  aliases_section = 4,
  grammar_section = 5,
  formatters_section = 6,
  equivalency_tables_section = 7,
};

// Virtual values nest through method parameters; a deeper expression than
// any real locator writes is a malformed file, not a reason to exhaust the
// call stack.
constexpr unsigned max_value_depth = 64;

[[noreturn]] void malformed()
{
  Configuration_data_reader::malformed();
}

// A kind outside 1 to 3 refuses the whole file, unlike the two mappings below, which have a
// default for codes they do not know.
std::int32_t geometry_type_code(std::uint8_t kind)
{
  switch (kind) {
  case 1:
    return 513;
  case 2:
    return 25607;
  case 3:
    return 27656;
  default:
    malformed();
  }
}

// The two numberings differ in order, so a code cannot be passed through: 3 becomes 4 and 4
// becomes 3, while 1, 2 and 8 all become 2. An unknown code gives 0 and is not refused.
std::uint8_t field_type_of_code(std::uint8_t code)
{
  switch (code) {
  case 0:
    return 1;
  case 1:
  case 2:
  case 8:
    return 2;
  case 3:
    return 4;
  case 4:
    return 3;
  case 5:
    return 5;
  case 6:
    return 6;
  case 7:
    return 7;
  default:
    return 0;
  }
}

Variant_type variant_type_of_code(std::uint8_t code)
{
  switch (code) {
  case 1:
  case 5:
  case 8:
    return Variant_type::integer;
  case 2:
    return Variant_type::boolean;
  case 4:
    return Variant_type::real;
  default:
    return Variant_type::text;
  }
}

// A wide text read as a text value and converted to the kind the code names.
Variant typed_value(std::uint8_t code, std::wstring text)
{
  Variant value(std::move(text));
  value.change_type(variant_type_of_code(code));
  return value;
}

bool is_true(const Property_set& properties, const std::string& key)
{
  Variant value;
  if (!properties.get_property(key, value))
    return false;
  try {
    return static_cast<bool>(value);
  } catch (const std::runtime_error&) {
    // A list or a pointer kind switches nothing on.
    return false;
  }
}

} // namespace

void Initialized_plugin::reinitialize(const Property_set& configuration_properties,
                                      std::vector<Equivalency_table*>* tables,
                                      const Plugin_field_map& field_map) const
{
  // Both sources are merged into a local set, so neither is changed and the call can be repeated
  // when the configuration's properties change. The set is gone on return, so a plugin has to copy
  // whatever it wants to keep.
  Property_set_impl merged;
  if (properties)
    merged.copy(*properties);
  merged.copy(configuration_properties);
  plugin->initialize(merged, tables, field_map);
}

namespace Prop {

namespace {
// The pointer leads into the entries and is good only as long as they are unchanged. A missing key
// gives null, or refuses the file when the key is required.
const std::string* find_entry(const Description_entries& entries, const std::string& key,
                              bool required)
{
  // The first entry of the key: find may answer any of its repeats.
  const auto found = entries.lower_bound(key);
  if (found != entries.end() && !entries.key_comp()(key, found->first))
    return &found->second;
  if (required)
    malformed();
  return nullptr;
}
} // namespace

// The value is compared as it stands, without trimming: "1" and "-1" are true, " 1" is not. An
// optional key that is missing reads as false.
bool get_property_bool(const Description_entries& entries, const std::string& key, bool required)
{
  const std::string* value = find_entry(entries, key, required);
  if (value == nullptr)
    return false;
  return gc_stricmp(*value, std::string("true")) == 0 || *value == "1" || *value == "-1";
}

std::string get_property_string(const Description_entries& entries, const std::string& key,
                                bool required)
{
  const std::string* value = find_entry(entries, key, required);
  return value != nullptr ? *value : std::string();
}

} // namespace Prop

Halvenn_configuration::Halvenn_configuration(const std::shared_ptr<Input_stream>& stream,
                                             const std::shared_ptr<Property_set>& description,
                                             Plugin_maker make_plugin)
    : make_plugin_(std::move(make_plugin))
{
  // Checked before anything is read, because the reader is built on the stream and load_plugin_
  // calls the maker for every method it meets.
  if (!stream || !make_plugin_)
    throw std::invalid_argument("A configuration needs a stream and a plugin maker");
  Configuration_data_reader in(*stream);

  // Which part of the file was being read when it turned out malformed: a
  // reader of the locator needs that more than the bare refusal.
  const char* part = "header";
  try {
    // load_sections_ moves part along as it goes, so a bare refusal inside the formatters comes
    // out as "its formatters section cannot be read". An exception that already carries a message
    // passes through unchanged.
    load_sections_(in, description, part);
  } catch (const Unsupported_file_format_exception& e) {
    if (e.message()[0] != '\0')
      throw;
    throw Unsupported_file_format_exception(std::string("its ") + part + " cannot be read",
                                            Common::component_geocoding);
  }
  // The reference turns up in the middle of the mapping schema, after plugins have already been
  // initialised without it. Setting it again here publishes it as a property and initialises every
  // plugin once more.
  if (spatial_reference_)
    set_spatial_reference(spatial_reference_);
}

void Halvenn_configuration::load_sections_(Configuration_data_reader& in,
                                           const std::shared_ptr<Property_set>& description,
                                           const char*& part)
{
  part = "header";
  in.seek(0);
  const char magic[4] = {'K', 'Q', 'X', 'M'};
  // Four fixed bytes and a version number of 1 must open the stream; anything else is refused
  // before an offset is trusted.
  for (char c : magic)
    if (in.read_uint8() != static_cast<std::uint8_t>(c))
      malformed();
  if (in.read_uint32() != 1)
    malformed();

  // Later entries of an id replace earlier ones; ids outside the table are
  // ignored. Offsets are checked when a section is read.
  std::array<bool, 8> present{};
  std::array<std::uint64_t, 8> offsets{};
  part = "section directory";
  // The argument is the least number of bytes one entry takes, here one for the id and eight for
  // the offset. The other read_count calls follow the same rule, so a change to a record's layout
  // has to change its number too.
  const std::uint16_t entries = in.read_count(9);
  for (std::uint16_t i = 0; i < entries; ++i) {
    const std::uint8_t id = in.read_uint8();
    const std::uint64_t offset = in.read_uint64();
    if (id >= properties_section && id <= equivalency_tables_section) {
      present[id] = true;
      offsets[id] = offset;
    }
  }
  // The part name is set before the presence test, so that a mandatory section that is absent is
  // named in the message as well. An absent optional section leaves its members at their defaults.
  const auto open = [&](Section id, const char* name) {
    part = name;
    if (!present[id])
      return false;
    in.seek(offsets[id]);
    return true;
  };

  // The tables come first because every plugin is handed the table list when it is initialised,
  // and the mapping schema already creates plugins.
  if (open(equivalency_tables_section, "equivalency tables section"))
    load_equivalency_tables_(in);
  if (open(properties_section, "properties section"))
    load_properties_(in, *properties_);
  // The description is merged in before the first plugin is initialised and before an output field
  // looks up its enabling property, so both take it into account.
  if (description)
    properties_->copy(*description);
  if (open(address_inputs_section, "address inputs section"))
    load_address_inputs_(in);
  // The only section a file cannot do without.
  if (!open(mapping_schema_section, "mapping schema section"))
    malformed();
  load_mapping_schema_(in);
  if (open(formatters_section, "formatters section"))
    load_formatters_(in);
  if (open(grammar_section, "grammar section"))
    load_grammar_(in);
  if (open(aliases_section, "aliases section"))
    load_aliases_(in);
  // What is checked once every section is in: the grammar's links and the
  // symbols the other sections name.
  part = "grammar section";

  // The number was noted while the address inputs were read, when there were no symbols to look it
  // up in. Zero means that none was named.
  if (single_line_symbol_ != 0)
    grammar_.single_line = symbol_at_(single_line_symbol_);
  finish_grammar_();
  resolve_references_();
  // Has to follow resolve_references_, which fills in the field symbols this step marks; before it
  // they would all be null and nothing would be marked.
  mark_indexed_symbols_();
}

Halvenn_configuration::~Halvenn_configuration() = default;

// With five symbols, 1 to 5 are accepted and 5 gives symbols[4]. Zero is refused here, so a caller
// for whom zero means "none" has to test for it first.
Symbol* Halvenn_configuration::symbol_at_(std::uint32_t one_based) const
{
  if (one_based == 0 || one_based > grammar_.symbols.size())
    malformed();
  return grammar_.symbols[one_based - 1].get();
}

void Halvenn_configuration::load_equivalency_tables_(Configuration_data_reader& in)
{
  // A table is at least its name's length and five counts.
  const std::uint16_t count = in.read_count(12);
  for (std::uint16_t t = 0; t < count; ++t) {
    auto table = std::make_unique<Equivalency_table>();
    table->name = in.read_string();
    for (auto* list : {&table->insignificant_characters, &table->double_characters,
                       &table->last_skip_characters}) {
      // The three lists share one record layout: a text length of two bytes, two floats and a
      // flag, eleven bytes at least.
      const std::uint16_t items = in.read_count(11);
      list->resize(items);
      for (Character_list_item& item : *list) {
        item.characters = in.read_wstring();
        item.cost = in.read_float32();
        item.level = in.read_float32();
        item.case_sensitive = in.read_flag();
      }
    }
    const std::uint16_t penalties = in.read_count(6);
    table->penalties.resize(penalties);
    for (Penalties_list_item& item : table->penalties) {
      const std::uint16_t codes = in.read_count(2);
      item.max_penalties.resize(codes);
      // Codes are stored as 16 bits in the file and widened to the 32-bit elements of the list.
      for (std::uint32_t& code : item.max_penalties)
        code = in.read_uint16();
      item.level = in.read_float32();
    }
    const std::uint16_t transitions = in.read_count(15);
    table->transitions.resize(transitions);
    for (Transition_item& item : table->transitions) {
      item.from = in.read_wstring();
      item.to = in.read_wstring();
      // Only the value 1 makes a character transition; every other value makes a string
      // transition. The byte is kept aside because the type is set after the rest of the record
      // has been read.
      const std::uint8_t direction = in.read_uint8();
      item.cost = in.read_float32();
      item.level = in.read_float32();
      item.reserved_flag = in.read_flag();
      item.both_directions = in.read_flag();
      item.type = direction == 1 ? Transition_item::character_transition
                                 : Transition_item::string_transition;
    }
    equivalency_tables_.push_back(std::move(table));
  }
  // Plugins receive the address of this list, and the raw pointers in it stay good while the
  // vector of owners grows, because each table is its own allocation.
  table_list_.clear();
  for (const auto& table : equivalency_tables_)
    table_list_.push_back(table.get());
}

void Halvenn_configuration::load_properties_(Configuration_data_reader& in, Property_set& target)
{
  const std::uint16_t count = in.read_count(4);
  for (std::uint16_t p = 0; p < count; ++p) {
    const std::string name = in.read_string();
    const std::uint16_t values = in.read_count(2);
    // Exactly one value is stored as a plain text. Any other count, zero included, is stored as a
    // list, so a property without values is an empty list and not an empty text. Plugins' own
    // properties are read by the same code.
    if (values == 1) {
      target.set_property(name, Variant(in.read_wstring()));
      continue;
    }
    std::vector<Variant> list;
    list.reserve(values);
    for (std::uint16_t v = 0; v < values; ++v)
      list.emplace_back(in.read_wstring());
    target.set_property(name, Variant(std::move(list)));
  }
}

void Halvenn_configuration::load_address_inputs_(Configuration_data_reader& in)
{
  // Multi-line records become the address inputs in file order; the last
  // single-line record becomes the single-line input.
  const std::uint16_t count = in.read_count(12);
  // Maps a record's number in the file to its position among the address inputs, with -1 for a
  // single-line record: multi, single, multi gives 0, -1, 1.
  input_positions_.assign(count, -1);
  for (std::uint16_t r = 0; r < count; ++r) {
    const bool multi_line = in.read_uint8() != 0;
    Field_impl field;
    field.name = in.read_string();
    // Read only to step over it; without this the alias would start two bytes too early.
    in.read_uint16();
    field.alias = in.read_string();
    const std::uint16_t symbol = in.read_uint16();
    field.required = in.read_flag();
    const std::uint16_t names = in.read_count(2);
    field.further_names.reserve(names);
    for (std::uint16_t n = 0; n < names; ++n)
      field.further_names.push_back(in.read_string());
    if (multi_line) {
      input_positions_[r] = static_cast<std::int32_t>(address_inputs_.size());
      address_inputs_.push_back(std::move(field));
    } else {
      single_line_input_ = std::move(field);
      has_single_line_ = true;
      single_line_symbol_ = symbol;
    }
  }
}

void Halvenn_configuration::load_mapping_schema_(Configuration_data_reader& in)
{
  Mapping_schema& schema = mapping_schema_;
  schema.shape_type = geometry_type_code(in.read_uint8());

  const std::uint16_t fields = in.read_count(6);
  schema.datasource_fields.resize(fields);
  for (std::uint16_t f = 0; f < fields; ++f) {
    Mapping_schema::Datasource_field& field = schema.datasource_fields[f];
    field.name = in.read_string();
    field.mapped = in.read_flag();
    const std::uint16_t symbol = in.read_uint16();
    // The grammar has not been read yet, so the symbol's number is set aside with the field's
    // position until resolve_references_ runs. Zero means the field has no symbol.
    if (symbol != 0)
      pending_field_symbols_.emplace_back(f, symbol);
    field.method = load_method_(in);
    // A name that occurs twice keeps the index of the later field.
    datasource_names_[field.name] = f;
  }

  const std::uint16_t computed = in.read_count(3);
  for (std::uint16_t c = 0; c < computed; ++c) {
    // Computed fields are stored by name, and row_over_fields looks them up by name too. The index
    // is zero-based, and a second record for the same field replaces the method of the first.
    const std::uint16_t index = in.read_uint16();
    if (index >= fields)
      malformed();
    schema.virtual_fields[schema.datasource_fields[index].name] = load_method_(in);
  }

  // The formatter references can go straight into the pending list, since this vector stays where
  // it is; the reverse geocoding modes need a detour because theirs are moved.
  load_output_fields_(in, schema.output_fields, pending_formatters_);
  schema.geometry_method = load_method_(in);

  const std::uint16_t dictionaries = in.read_count(9);
  schema.dictionaries.resize(dictionaries);
  for (Mapping_schema::Dictionary_info& info : schema.dictionaries) {
    const std::uint16_t index = in.read_uint16();
    // mark_indexed_symbols_ uses this index without testing it again, so the bound has to be
    // enforced here.
    if (index >= fields)
      malformed();
    info.field_index = index;
    info.flag_a = in.read_uint8() == 1;
    info.indexed = in.read_uint8() != 0;
    info.input_name = in.read_string();
    info.word_separators = in.read_string();
    // Mode 1 comes out of get_dictionaries_search_modes as skip_leading_zeros and mode 2 as
    // digits_only. Any other value sets neither flag and leaves the field without a special mode.
    const std::uint8_t mode = in.read_uint8();
    info.search_mode_b = mode == 1;
    info.search_mode_a = mode == 2;
  }

  load_index_groups_(in, schema.field_groups_a);
  load_index_groups_(in, schema.field_groups_b);

  if (in.read_flag()) {
    auto ranking = std::make_unique<Ranking_strategy>();
    const std::uint16_t field = in.read_uint16();
    if (field == no_index)
      malformed();
    const bool order = in.read_flag();
    const bool third = in.read_flag();
    ranking->initialize(field, order, third);
    const std::uint16_t pairs = in.read_count(4);
    for (std::uint16_t p = 0; p < pairs; ++p) {
      // The first text is read into a variable of its own because the order in which function
      // arguments are evaluated is unspecified; two reads in one call could swap value and
      // replacement.
      const std::wstring value = in.read_wstring();
      ranking->map(value, in.read_wstring());
    }
    schema.ranking_strategy = std::move(ranking);
  }

  load_reverse_geocodings_(in);
}

void Halvenn_configuration::load_index_groups_(Configuration_data_reader& in,
                                               std::vector<std::vector<std::uint32_t>>& groups)
{
  const std::uint16_t count = in.read_count(4);
  groups.resize(count);
  for (auto& group : groups) {
    const std::uint16_t members = in.read_count(2);
    // A group without members, or with a member that carries the "no index" value, refuses the
    // file.
    if (members == 0)
      malformed();
    group.resize(members);
    for (std::uint32_t& member : group) {
      member = in.read_uint16();
      if (member == no_index)
        malformed();
    }
  }
}

void Halvenn_configuration::load_reverse_geocodings_(Configuration_data_reader& in)
{
  auto& modes = mapping_schema_.reverse_geocodings;
  const std::uint16_t count = in.read_count(6);
  for (std::uint16_t m = 0; m < count; ++m) {
    Mapping_schema::Reverse_geocoding mode;
    mode.name = in.read_string();
    mode.searches_index = in.read_flag();
    // Collected apart from the shared list because the references recorded during the read point
    // into the local mode, which is gone at the end of the pass.
    std::vector<Pending_formatter> pending;
    load_output_fields_(in, mode.output_fields, pending);
    if (in.read_flag())
      mode.plugin = load_plugin_(in);

    // A later mode of the same name replaces the earlier one whole, and
    // with it the formatter references of its fields.
    Mapping_schema::Reverse_geocoding& slot = modes[mode.name];
    // Assigning to the slot replaces the contents of this vector but not its address, so the
    // pointer identifies the old mode's references now and the new one's after the move. The slot
    // itself must stay put while later modes are inserted.
    std::vector<Mapping_schema::Output_field>* list = &slot.output_fields;
    pending_formatters_.erase(
        std::remove_if(pending_formatters_.begin(), pending_formatters_.end(),
                       [list](const Pending_formatter& p) { return p.list == list; }),
        pending_formatters_.end());
    slot = std::move(mode);
    // Redirects the references from the local mode to the stored one before they join the list
    // that resolve_references_ works through.
    for (Pending_formatter& p : pending) {
      p.list = list;
      pending_formatters_.push_back(p);
    }
  }
}

void Halvenn_configuration::load_output_fields_(Configuration_data_reader& in,
                                                std::vector<Mapping_schema::Output_field>& fields,
                                                std::vector<Pending_formatter>& pending)
{
  const std::uint16_t count = in.read_count(16);
  // Sized once, up front. Pending formatters are recorded as a list and a position, so they lead
  // to the right element whenever they are resolved.
  fields.resize(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    Mapping_schema::Output_field& field = fields[i];
    field.type = field_type_of_code(in.read_uint8());
    const std::uint8_t source = in.read_uint8();
    field.name = in.read_string();
    field.alias = in.read_string();
    field.enable_property = in.read_string();
    // The 16 bits are taken as signed: 0xFFFF is stored as -1.
    field.aux_value = static_cast<std::int16_t>(in.read_uint16());
    field.length = in.read_uint16();
    field.in_output_a = in.read_flag();
    field.in_output_b = in.read_flag();
    // Source 1 names a component, source 2 a datasource field by its zero-based index, and every
    // other value a formatter by its one-based number, which has to wait because formatters are
    // read after the schema.
    if (source == 1) {
      field.value = std::make_unique<Virtual_value_component>(in.read_string(), Variant());
      field.value->set_host(&mapping_schema_.record_base);
    } else if (source == 2) {
      const std::uint16_t index = in.read_uint16();
      if (index >= mapping_schema_.datasource_fields.size())
        malformed();
      field.source_field = index;
      field.value = std::make_unique<Virtual_value_db>(index);
      // The host is a member of this object, so the values can be used only while the
      // configuration lives.
      field.value->set_host(&mapping_schema_.record_base);
    } else {
      pending.push_back({&fields, i, in.read_uint16()});
    }
    // Only a shape field is followed by this extra data; reading it for another type, or leaving
    // out one of the two bytes that are dropped, would put every later field out of step. If
    // several shape fields carry a reference, the last one read stays.
    if (field.type == Mapping_schema::Output_field::shape_type_code) {
      const std::string reference = in.read_string();
      in.read_uint8();
      in.read_uint8();
      if (!reference.empty()) {
        try {
          spatial_reference_ = Geometry::Spatial_reference::create(reference);
        } catch (const std::bad_alloc&) {
          throw;
        } catch (const std::exception&) {
          // Text that is no coordinate system is a fault of the file.
          malformed();
        }
      }
    }
    // Decided once, at load time: a property changed afterwards does not switch the field on or
    // off. A field that names no property is enabled.
    field.enabled = field.enable_property.empty() || is_true(*properties_, field.enable_property);
  }
}

std::shared_ptr<Plugin_method> Halvenn_configuration::load_plugin_(Configuration_data_reader& in)
{
  const std::string name = in.read_string();
  auto own_properties = std::make_shared<Property_set_impl>();
  load_properties_(in, *own_properties);
  std::shared_ptr<Plugin_method> plugin;
  try {
    // Only the exception for an unknown name is turned into a malformed file; any other failure of
    // the maker passes through as it is.
    plugin = make_plugin_(name);
  } catch (const Invalid_locator_properties_exception&) {
    // A name the engine does not know: the file asks for something that
    // does not exist here.
    malformed();
  }
  if (!plugin)
    malformed();
  // The plugin is kept together with its own properties so that reinitialize_plugins can repeat
  // the merge later. The first initialisation follows at once, with the configuration's properties
  // as they stand.
  plugins_.push_back({plugin, own_properties});
  plugins_.back().reinitialize(*properties_, &table_list_, datasource_names_);
  return plugin;
}

std::unique_ptr<Virtual_value_method>
Halvenn_configuration::load_method_(Configuration_data_reader& in)
{
  // A cleared flag means that no method was written. The callers decide whether that is allowed: a
  // datasource field may go without one, a method value may not.
  if (!in.read_flag())
    return nullptr;
  // load_virtual_value_ calls back into this method for a parameter that is itself a method, so
  // the counter tracks the depth of the call stack. Level 64 is still read, level 65 is refused.
  // The counter is not wound back on a throw, which abandons the whole load.
  if (++value_depth_ > max_value_depth)
    malformed();
  auto method = std::make_unique<Virtual_value_method>();
  method->set_method(load_plugin_(in));
  const std::uint16_t parameters = in.read_count(1);
  for (std::uint16_t p = 0; p < parameters; ++p)
    method->add_parameter(load_virtual_value_(in).release());
  --value_depth_;
  return method;
}

std::unique_ptr<Virtual_value>
Halvenn_configuration::load_virtual_value_(Configuration_data_reader& in)
{
  const std::uint8_t kind = in.read_uint8();
  switch (kind) {
  case 0: {
    const std::uint8_t type = in.read_uint8();
    return std::make_unique<Virtual_value_variant>(typed_value(type, in.read_wstring()));
  }
  case 1: {
    const std::uint16_t field = in.read_uint16();
    // Zero stands for the geometry, which shifts the field numbers by one: 3 means the datasource
    // field at index 2.
    if (field == 0)
      return std::make_unique<Virtual_value_geometry>();
    return std::make_unique<Virtual_value_db>(field - 1u);
  }
  case 2: {
    // A method value without a method would be a hole in the expression
    // that every evaluation falls into.
    std::unique_ptr<Virtual_value_method> method = load_method_(in);
    if (!method)
      malformed();
    return method;
  }
  case 3:
    return std::make_unique<Virtual_value_input>();
  case 4: {
    std::string name = in.read_string();
    const std::uint8_t type = in.read_uint8();
    return std::make_unique<Virtual_value_component>(std::move(name),
                                                     typed_value(type, in.read_wstring()));
  }
  case 5: {
    const std::string name = in.read_string();
    // At most one read from the stream stands in each argument list here; a second would leave the
    // order of the reads open.
    return std::make_unique<Virtual_value_search>(name, in.read_flag());
  }
  default:
    malformed();
  }
}

void Halvenn_configuration::load_formatters_(Configuration_data_reader& in)
{
  const std::uint16_t count = in.read_count(2);
  for (std::uint16_t f = 0; f < count; ++f) {
    // Each formatter is an allocation of its own because it is the host of its entries' values and
    // output fields keep its address; both have to survive the growth of formatters_.
    auto formatter = std::make_unique<Candidate_formatter>();
    const std::uint16_t entries = in.read_count(7);
    for (std::uint16_t e = 0; e < entries; ++e) {
      const std::wstring separator = in.read_wstring();
      const std::wstring null_text = in.read_wstring();
      const std::uint16_t path_length = in.read_count(2);
      std::vector<std::uint32_t> path(path_length);
      for (std::uint32_t& step : path)
        step = in.read_uint16();
      std::unique_ptr<Virtual_value> value = load_virtual_value_(in);
      formatter->add_entry(value.release(), separator, null_text, std::move(path));
    }
    formatters_.push_back(std::move(formatter));
  }
}

void Halvenn_configuration::resolve_references_()
{
  for (const auto& ref : pending_field_symbols_)
    mapping_schema_.datasource_fields[ref.first].symbol = symbol_at_(ref.second);
  for (const Pending_formatter& ref : pending_formatters_) {
    // With two formatters, number 2 gives formatters_[1] and number 3 is refused. So is zero,
    // which means that an output field drawing on a formatter has to name a real one.
    if (ref.index == 0 || ref.index > formatters_.size())
      malformed();
    (*ref.list)[ref.position].formatter = formatters_[ref.index - 1u].get();
  }
  // The entries hold raw pointers into lists of the schema and have no use once the load is over.
  pending_field_symbols_.clear();
  pending_formatters_.clear();
}

void Halvenn_configuration::mark_indexed_symbols_()
{
  for (const Mapping_schema::Dictionary_info& info : mapping_schema_.dictionaries) {
    if (!info.indexed)
      continue;
    // The symbol is null for a field the file ties to none; such a dictionary is passed over
    // without an error.
    Symbol* symbol = mapping_schema_.datasource_fields[info.field_index].symbol;
    if (symbol != nullptr)
      symbol->indexed = true;
  }
}

Equivalency_table* Halvenn_configuration::get_equivalency_table(const std::string& name) const
{
  // The first table in file order wins when names differ only in case. The configuration keeps
  // ownership of the result, and null tells the caller there is no such table.
  for (const auto& table : equivalency_tables_)
    if (gc_stricmp(table->name, name) == 0)
      return table.get();
  return nullptr;
}

void Halvenn_configuration::get_dictionaries_search_modes(
    std::vector<Data_manager_impl::Parameters::Search_mode>& modes) const
{
  using Mode = Data_manager_impl::Parameters::Search_mode;
  // One slot per datasource field, so the result is indexed by field and not by dictionary. When
  // two dictionaries share a field, a later one replaces the mode only if it has one itself.
  modes.assign(mapping_schema_.datasource_fields.size(), Mode::none);
  for (const Mapping_schema::Dictionary_info& info : mapping_schema_.dictionaries) {
    if (info.field_index >= modes.size())
      malformed();
    if (info.search_mode_a)
      modes[info.field_index] = Mode::digits_only;
    else if (info.search_mode_b)
      modes[info.field_index] = Mode::skip_leading_zeros;
  }
}

void Halvenn_configuration::get_dictionaries_word_separators(
    std::vector<std::wstring>& separators) const
{
  // Laid out like the search modes, by datasource field; a field without a dictionary keeps an
  // empty text.
  separators.assign(mapping_schema_.datasource_fields.size(), std::wstring());
  for (const Mapping_schema::Dictionary_info& info : mapping_schema_.dictionaries) {
    if (info.field_index >= separators.size())
      malformed();
    Common::String_utils::string_to_wstring(info.word_separators, separators[info.field_index]);
  }
}

void Halvenn_configuration::get_indexed_symbols(bool group, std::set<Symbol*>& symbols) const
{
  symbols.clear();
  for (const Mapping_schema::Dictionary_info& info : mapping_schema_.dictionaries) {
    // The argument selects one of two disjoint groups of dictionaries: true takes those flagged as
    // indexed, false those that are not.
    if (info.indexed != group)
      continue;
    if (info.field_index >= mapping_schema_.datasource_fields.size())
      malformed();
    const Mapping_schema::Datasource_field& field =
        mapping_schema_.datasource_fields[info.field_index];
    // Symbols of computed fields are left out, as are fields without a symbol. The set folds
    // repeats together, and since it orders by pointer, its order says nothing about the grammar.
    if (field.symbol != nullptr && mapping_schema_.virtual_fields.count(field.name) == 0)
      symbols.insert(field.symbol);
  }
}

namespace {

// The row gets one data field for each datasource field, in schema order. A field with an entry in
// virtual_fields is computed; any other is read from its column, with its own method if it has
// one. The methods are passed as raw pointers the schema still owns, so the configuration must
// outlive the row.
std::shared_ptr<Virtual_row_impl> row_over_fields(const Mapping_schema& schema)
{
  auto row = std::make_shared<Virtual_row_impl>();
  for (std::size_t i = 0; i < schema.datasource_fields.size(); ++i) {
    const Mapping_schema::Datasource_field& field = schema.datasource_fields[i];
    const auto computed = schema.virtual_fields.find(field.name);
    std::unique_ptr<Data_field_base> data;
    if (computed != schema.virtual_fields.end())
      data = std::make_unique<Virtual_field>(field.name, computed->second.get());
    else
      data = std::make_unique<Real_field>(field.name, static_cast<std::uint32_t>(i),
                                          field.method.get());
    data->set_mapped_symbol(field.symbol);
    row->add_data_field(data.release());
  }
  return row;
}

} // namespace

std::shared_ptr<Virtual_row_impl> Halvenn_configuration::get_query_processor() const
{
  std::shared_ptr<Virtual_row_impl> row = row_over_fields(mapping_schema_);
  // A geometry method in the schema takes the place of the stored shape; the row is given a
  // pointer to it, not the ownership.
  if (mapping_schema_.geometry_method)
    row->set_get_geometry_method(
        new Get_virtual_geometry_method(mapping_schema_.geometry_method.get()));
  else
    row->set_get_geometry_method(new Get_db_geometry_method());
  return row;
}

std::shared_ptr<Virtual_row_impl> Halvenn_configuration::get_reverse_query_processor() const
{
  std::shared_ptr<Virtual_row_impl> row = row_over_fields(mapping_schema_);
  // The stored geometry is used here even when the schema has a geometry method, which is what
  // sets this row apart from the one for forward queries.
  row->set_get_geometry_method(new Get_db_geometry_method());
  return row;
}

void Halvenn_configuration::set_spatial_reference(
    std::shared_ptr<Geometry::Spatial_reference> reference)
{
  spatial_reference_ = std::move(reference);
  // The property has to be set before the plugins are initialised again, because the merged
  // property set is the way the reference reaches them. Calling this later with another reference
  // therefore updates every plugin as well.
  properties_->set_property("Locator.SpatialReference", Variant(spatial_reference_));
  reinitialize_plugins();
}

void Halvenn_configuration::reinitialize_plugins()
{
  // Runs initialize again on the same plugin objects, in load order, so a plugin has to cope with
  // being initialised more than once. During the load a plugin saw only the field names read up to
  // that point; now the map is complete.
  for (const Initialized_plugin& entry : plugins_)
    entry.reinitialize(*properties_, &table_list_, datasource_names_);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
