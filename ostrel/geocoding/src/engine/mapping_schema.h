// How a locator's reference data maps onto the geocoder: the data fields
// and the grammar symbols they feed, computed fields, the record geometry,
// the candidate's output attributes, the dictionaries' search settings,
// the ranking and the reverse-geocoding modes. Filled once by the
// configuration reader and read-only afterwards; it computes nothing but
// the lookup of data fields by name.
#pragma once

#include "engine/candidate_formatter.h"
#include "engine/plugins/plugin_method.h"
#include "engine/ranking_strategy.h"
#include "engine/virtual_value.h"
#include "engine/virtual_value_host.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Symbol;

class Mapping_schema {
public:
  struct Datasource_field {
    std::string name;
    // False when the reference data does not carry the field.
    bool mapped = false;
    Symbol* symbol = nullptr;
    // Conversion applied to the value read from the record; may be null.
    std::unique_ptr<Virtual_value_method> method;
  };

  struct Output_field {
    static constexpr std::uint8_t shape_type_code = 7;

    std::uint8_t type = 0;
    std::string name;
    std::string alias;
    // A locator property whose boolean value switches the attribute on;
    // empty: always on.
    std::string enable_property;
    std::int16_t aux_value = 0;
    std::int32_t length = 0;
    bool in_output_a = true;
    // Only these attributes are listed among the candidate fields.
    bool in_output_b = true;
    // The data field whose value the attribute copies, -1 for none.
    std::int32_t source_field = -1;
    bool enabled = false;
    // Hosted by the schema's record_base.
    std::unique_ptr<Virtual_value> value;
    // Not owned; when set, the attribute is the formatted candidate text.
    Candidate_formatter* formatter = nullptr;
  };

  struct Dictionary_info {
    std::uint32_t field_index = 0xFFFFFFFFu;
    bool flag_a = false;
    // The field's symbol is backed by a dictionary.
    bool indexed = false;
    // The multi-line input whose values the dictionary holds; empty: none.
    std::string input_name;
    std::string word_separators;
    bool search_mode_b = false;
    // Takes precedence over search_mode_b.
    bool search_mode_a = false;
  };

  struct Reverse_geocoding {
    std::string name;
    // True: records near the point are found through the index and may be
    // refined by the plugin; false: the plugin alone makes the candidate.
    bool searches_index = false;
    std::vector<Output_field> output_fields;
    std::shared_ptr<Plugin_method> plugin;
  };

  Mapping_schema() = default;
  // Takes over everything but record_base, which starts fresh; the output
  // values hosted by the other's record base are bound to this one.
  Mapping_schema(Mapping_schema&& other) noexcept;
  Mapping_schema(const Mapping_schema&) = delete;
  Mapping_schema& operator=(const Mapping_schema&) = delete;
  Mapping_schema& operator=(Mapping_schema&&) = delete;

  // The first data field whose name equals name ignoring case, or -1.
  std::int32_t find_datasource_field(const std::string& name) const;

  std::int32_t shape_type = 0;
  std::vector<Datasource_field> datasource_fields;
  std::vector<Output_field> output_fields;
  std::unordered_map<std::string, std::unique_ptr<Virtual_value_method>> virtual_fields;
  std::unique_ptr<Virtual_value_method> geometry_method;
  std::vector<Dictionary_info> dictionaries;
  std::vector<std::vector<std::uint32_t>> field_groups_a;
  std::vector<std::vector<std::uint32_t>> field_groups_b;
  std::unique_ptr<Ranking_strategy> ranking_strategy;
  std::unordered_map<std::string, Reverse_geocoding> reverse_geocodings;
  Virtual_record_base record_base;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
