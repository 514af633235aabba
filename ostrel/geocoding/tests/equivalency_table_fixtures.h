// The equivalency tables of the strategy tests, read from the committed
// data/equivalency_tables.json (the same file the Python model of the
// cost rules reads), so both sides start from one set of tables.
#pragma once

#include "common/json_value.h"
#include "common/string_utils.h"
#include "engine/equivalency_table.h"
#include "index_test_support.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace equivalency_fixtures {

// Loads the equivalency tables into engine structures keyed by name: the JSON text is parsed as a
// whole, then each table's transitions, character lists and penalties are built in file order and
// moved into a map. Texts pass through one conversion to wide strings on the way. The name is
// handled apart from the entries, because assigning a table leaves the target's name as it was.
// Nothing is cached, so each call of the reader opens and parses the file again.
inline std::wstring wide(const std::string& utf8)
{
  std::wstring out;
  Wexo_ostrel::Common::String_utils::string_to_wstring(utf8, out);
  return out;
}

// Shared by the three character lists of a table, whose items have one shape. Every element must
// be a JSON object; the order of the list is kept.
inline std::vector<Wexo_ostrel::Geocoding::Character_list_item>
character_items(const std::shared_ptr<Wexo_ostrel::Common::JSON_array>& list)
{
  std::vector<Wexo_ostrel::Geocoding::Character_list_item> items;
  for (std::size_t i = 0; i < list->size(); ++i) {
    auto o = std::dynamic_pointer_cast<Wexo_ostrel::Common::JSON_object>(list->get_JSON_value(i));
    Wexo_ostrel::Geocoding::Character_list_item item;
    item.characters = wide(o->get_string("characters"));
    item.level = o->get_double("level");
    item.cost = o->get_double("cost");
    item.case_sensitive = o->get_bool("case_sensitive");
    items.push_back(std::move(item));
  }
  return items;
}

// Every table of the file by name.
inline std::map<std::string, Wexo_ostrel::Geocoding::Equivalency_table> read_tables()
{
  using namespace Wexo_ostrel::Common;
  using namespace Wexo_ostrel::Geocoding;
  std::ifstream in(index_test::data_path("equivalency_tables.json"));
  // A stream that failed to open would give an empty text, so the missing file is reported here by
  // name, before the parser sees it.
  if (!in)
    throw std::runtime_error("equivalency_tables.json is missing");
  std::stringstream text;
  text << in.rdbuf();
  const auto root = std::make_shared<JSON_object>(text.str());
  const auto tables = root->get_JSON_array("tables");
  std::map<std::string, Equivalency_table> out;
  for (std::size_t i = 0; i < tables->size(); ++i) {
    auto t = std::dynamic_pointer_cast<JSON_object>(tables->get_JSON_value(i));
    Equivalency_table table;
    const auto transitions = t->get_JSON_array("transitions");
    for (std::size_t k = 0; k < transitions->size(); ++k) {
      auto o = std::dynamic_pointer_cast<JSON_object>(transitions->get_JSON_value(k));
      Transition_item item;
      item.from = wide(o->get_string("from"));
      item.to = wide(o->get_string("to"));
      // The file holds the type as a plain number; only 0 to 255 survives the narrowing to eight
      // bits.
      item.type = static_cast<std::uint8_t>(o->get_int32("type"));
      item.level = o->get_double("level");
      item.cost = o->get_double("cost");
      item.both_directions = o->get_bool("both_directions");
      table.transitions.push_back(std::move(item));
    }
    table.insignificant_characters = character_items(t->get_JSON_array("insignificant_characters"));
    table.double_characters = character_items(t->get_JSON_array("double_characters"));
    table.last_skip_characters = character_items(t->get_JSON_array("last_skip_characters"));
    const auto penalties = t->get_JSON_array("penalties");
    for (std::size_t k = 0; k < penalties->size(); ++k) {
      auto o = std::dynamic_pointer_cast<JSON_object>(penalties->get_JSON_value(k));
      Penalties_list_item item;
      const auto limits = o->get_JSON_array("max_penalties");
      for (std::size_t j = 0; j < limits->size(); ++j)
        item.max_penalties.push_back(static_cast<std::uint32_t>(limits->get_int32(j)));
      item.level = o->get_double("level");
      table.penalties.push_back(std::move(item));
    }
    const std::string name = t->get_string("name");
    // Move assignment carries the entries but not the name, so the key lives in its own string and
    // is written to the stored table afterwards. Set on the local table alone, the name would be
    // lost. A repeated name replaces the earlier table's entries.
    out[name] = std::move(table);
    out[name].name = name;
  }
  return out;
}

} // namespace equivalency_fixtures
