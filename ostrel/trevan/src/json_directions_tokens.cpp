// The sections of a style that serve the text generators: token
// definitions (sector, select, system and position tokens, with their
// sectors, cases, params and resources) and the formatting's distance
// units and output groups.
#include "json_directions_parser.h"

#include "json_directions_reading.h"

namespace Wexo_ostrel {
namespace Trevan {

using namespace Directions_configuration;
using namespace Details::Directions_json;

// Definitions are appended to the list of their kind, so document order holds within a kind, but
// the order between kinds is not kept.
void JSON_directions_parser::parse_tokens_(Parser& parser, Tokens_lists& lists) const
{
  read_list(parser, [&] { parse_single_token_(parser, lists); });
}

void JSON_directions_parser::parse_single_token_(Parser& parser, Tokens_lists& lists) const
{
  // Every member is read and checked whatever the type; the type then
  // says which of them the definition keeps.
  std::string id;
  // A token without "type" becomes a system token, and one without "feedType" gets eTFTAzimuth.
  // The id is not required here and may stay empty.
  Token_type type = Token_type::eTTSystem;
  Token_feed_type feed_type = Token_feed_type::eTFTAzimuth;
  std::vector<Sector> sectors;
  Sector none_sector;
  Sector other_sector;
  std::vector<Case> cases;
  std::vector<Token_parameter> params;
  std::vector<Token_resource> resources;
  read_object(parser, [&](std::string_view key) {
    // The string is new for each key and is converted only after read_string has filled it, so a
    // value that is no string leaves the default type standing and does not fail as an empty name.
    std::string name;
    if (key == "id") {
      read_string(parser, id);
    } else if (key == "type") {
      if (read_string(parser, name))
        type = convert_name<Token_type>(name);
    } else if (key == "feedType") {
      if (read_string(parser, name))
        feed_type = convert_name<Token_feed_type>(name);
    } else if (key == "sectors") {
      parse_sectors_(parser, sectors, none_sector, other_sector);
    } else if (key == "cases") {
      parse_cases_(parser, cases);
    } else if (key == "params") {
      parse_params_(parser, params);
    } else if (key == "resources") {
      parse_resources_(parser, resources);
    } else {
      return false;
    }
    return true;
  });
  // The choice waits until the object has ended because "type" may follow the members it governs,
  // as in {"cases": [...], "type": ...}. Members the chosen kind does not list are dropped: a
  // sector token loses its cases, params and resources, a position token its resources. A bad
  // value in a dropped member has still thrown by now.
  switch (type) {
  case Token_type::eTTSystem:
    lists.system_tokens.push_back({std::move(id), type, std::move(params), std::move(resources)});
    break;
  case Token_type::eTTSector:
    lists.sector_tokens.push_back(
        {std::move(id), type, feed_type, none_sector, other_sector, std::move(sectors)});
    break;
  case Token_type::eTTSelect:
    lists.select_tokens.push_back({std::move(id), type, feed_type, std::move(cases)});
    break;
  case Token_type::eTTPosition:
    lists.position_tokens.push_back({std::move(id), type, std::move(params)});
    break;
  }
}

void JSON_directions_parser::parse_sectors_(Parser& parser, std::vector<Sector>& sectors,
                                            Sector& none_sector, Sector& other_sector) const
{
  // A second "sectors" in one token starts these two afresh, even when its value is not an array,
  // while its range sectors are added to those already in the list.
  none_sector = Sector();
  other_sector = Sector();
  read_list(parser, [&] {
    Sector sector = parse_single_sector_(parser);
    // Range sectors keep their document order. The none sector and the other sector are single
    // slots, so with two of a kind the later one replaces the earlier. The last branch takes any
    // span type that is neither range nor none.
    if (sector.span_type == Sector_type::eSSTRange)
      sectors.push_back(std::move(sector));
    else if (sector.span_type == Sector_type::eSSTNone)
      none_sector = std::move(sector);
    else
      other_sector = std::move(sector);
  });
}

namespace {

// A sector's or a case's "resources": the last "stringId" met is the
// string id; other members of their objects are not looked at.
void read_string_id(Parser& parser, std::string& string_id)
{
  // When no "stringId" is met, the caller's string keeps its value. With two entries of "A" and
  // "B" the result is "B".
  read_list(parser, [&] {
    read_object(parser, [&](std::string_view key) {
      if (key != "stringId")
        return false;
      // Taken as text and not through read_string: a number 7 becomes "7", while an object or
      // array throws instead of being passed over.
      string_id = read_text(parser);
      return true;
    });
  });
}

Direction_maneuver_type read_maneuver_type(Parser& parser, Direction_maneuver_type current)
{
  std::string name;
  // read_string consumes the value in both cases, so the caller can go straight on to the next
  // key. A value that is no string gives back the type passed in; a string with an unknown name
  // throws.
  return read_string(parser, name) ? convert_name<Direction_maneuver_type>(name) : current;
}

} // namespace

Sector JSON_directions_parser::parse_single_sector_(Parser& parser) const
{
  Sector sector;
  // The span type decides which slot parse_sectors_ fills, so it has no silent default. The flag
  // is set only for a string: a "spanType" of 3 counts as missing.
  bool has_span_type = false;
  read_object(parser, [&](std::string_view key) {
    if (key == "from") {
      // Both bounds go through read_number, so "45" in quotes is as good as 45 and null becomes
      // NaN. Neither the presence nor the order of the bounds is checked here.
      sector.from = read_number(parser);
    } else if (key == "to") {
      sector.to = read_number(parser);
    } else if (key == "spanType") {
      std::string name;
      if (read_string(parser, name)) {
        sector.span_type = convert_name<Sector_type>(name);
        has_span_type = true;
      }
    } else if (key == "maneuverType") {
      sector.maneuver_type = read_maneuver_type(parser, sector.maneuver_type);
    } else if (key == "resources") {
      read_string_id(parser, sector.string_id);
    } else {
      return false;
    }
    return true;
  });
  if (!has_span_type)
    fail_required("sectors.spanType");
  return sector;
}

void JSON_directions_parser::parse_cases_(Parser& parser, std::vector<Case>& cases) const
{
  read_list(parser, [&] { cases.push_back(parse_single_case_(parser)); });
}

// Nothing is required of a case. Its value counts only as a string, so a bare number 3 is passed
// over and the value stays as Case sets it.
Case JSON_directions_parser::parse_single_case_(Parser& parser) const
{
  Case result;
  read_object(parser, [&](std::string_view key) {
    if (key == "value")
      read_string(parser, result.value);
    else if (key == "maneuverType")
      result.maneuver_type = read_maneuver_type(parser, result.maneuver_type);
    else if (key == "resources")
      read_string_id(parser, result.string_id);
    else
      return false;
    return true;
  });
  return result;
}

void JSON_directions_parser::parse_params_(Parser& parser,
                                           std::vector<Token_parameter>& params) const
{
  read_list(parser, [&] {
    // Both are declared inside the element callback, so an entry never inherits the name or value
    // of the one before it.
    Token_parameter_type type = Token_parameter_type::Unnamed;
    std::string value;
    read_object(parser, [&](std::string_view key) {
      if (key == "name") {
        // A name that is no parameter is kept as unnamed: the landmarks
        // read only the value.
        if (!Enums_converter::convert(read_text(parser), type))
          type = Token_parameter_type::Unnamed;
      } else if (key == "value") {
        // A number is kept as it is written, so 50 and "50" are stored alike;
        // parse_single_landmark_ later turns such a text back into a number.
        value = read_text(parser);
      } else {
        return false;
      }
      return true;
    });
    // Checked once the entry has ended, so it covers both a missing "value" and an empty one, and
    // holds for unnamed entries too.
    if (value.empty())
      fail_required("param.value");
    // Duplicates are kept and the order is that of the document, which parse_single_landmark_
    // relies on when it takes the front entry.
    params.emplace_back(type, std::move(value));
  });
}

void JSON_directions_parser::parse_resources_(Parser& parser,
                                              std::vector<Token_resource>& resources) const
{
  read_list(parser, [&] {
    // An entry without a "key" stays Empty, but a key text that is not known throws, unlike the
    // parameter names in parse_params_.
    Token_resource_key resource_key = Token_resource_key::Empty;
    std::string string_id;
    read_object(parser, [&](std::string_view key) {
      if (key == "key")
        resource_key = convert_name<Token_resource_key>(read_text(parser));
      else if (key == "stringId")
        string_id = read_text(parser);
      else
        return false;
      return true;
    });
    // An empty string id is let through here. parse_single_landmark_ makes its own check on the
    // one it uses, while a system token stores the list as it is.
    resources.emplace_back(resource_key, std::move(string_id));
  });
}

// The key stays text because the callers use it differently: units convert it to a
// Unit_style_type, groups to a Direction_string_type, and instructions only test whether it is
// empty. The string id is required for all three.
JSON_directions_parser::Config_resource
JSON_directions_parser::parse_single_resource_(Parser& parser) const
{
  Config_resource resource;
  read_object(parser, [&](std::string_view key) {
    if (key == "key")
      read_string(parser, resource.first);
    else if (key == "stringId")
      read_string(parser, resource.second);
    else
      return false;
    return true;
  });
  if (resource.second.empty())
    fail_required("resources.stringId");
  return resource;
}

void JSON_directions_parser::parse_formatting_(Parser& parser, Formatting& formatting) const
{
  // Entered with the "formatting" key current, so the value is stepped onto first. Units and
  // groups are appended, so a second "formatting" adds to the first.
  if (parser.next_token() != Token::start_object) {
    parser.skip_children();
    return;
  }
  read_object(parser, [&](std::string_view key) {
    if (key == "unit")
      read_list(parser, [&] { formatting.units.push_back(parse_single_unit_(parser)); });
    else if (key == "group")
      read_list(parser, [&] { formatting.groups.push_back(parse_single_group_(parser)); });
    else
      return false;
    return true;
  });
}

Unit JSON_directions_parser::parse_single_unit_(Parser& parser) const
{
  Unit unit;
  // The two unit names are held as text until the object has ended, so that a missing one is
  // reported as a required item and not as a failed conversion.
  std::string id;
  std::string base_unit;
  bool has_ratio = false;
  read_object(parser, [&](std::string_view key) {
    if (key == "id") {
      read_string(parser, id);
    } else if (key == "baseUnit") {
      read_string(parser, base_unit);
    } else if (key == "ratio") {
      unit.ratio = read_number(parser);
      // The flag records that the key was there, whatever number it held, so a ratio of 0 is not
      // mistaken for a missing one.
      has_ratio = true;
    } else if (key == "resources") {
      read_list(parser, [&] {
        Config_resource resource = parse_single_resource_(parser);
        unit.resources.emplace_back(convert_name<Unit_style_type>(resource.first),
                                    std::move(resource.second));
      });
    } else {
      return false;
    }
    return true;
  });
  if (id.empty())
    fail_required("unit.id");
  if (base_unit.empty())
    fail_required("unit.baseUnit");
  // Without a ratio the unit could convert no distance.
  if (!has_ratio)
    fail_required("unit.ratio");
  // Converted only after the three checks above: a unit with an unknown id and no ratio reports
  // the missing ratio.
  unit.id = convert_name<Attribute_units>(id);
  unit.base_unit = convert_name<Attribute_units>(base_unit);
  return unit;
}

// The id is checked and converted only when a resource is met. A group without resources is
// therefore returned even without an id, its type as Group sets it.
std::unique_ptr<Group> JSON_directions_parser::parse_single_group_(Parser& parser) const
{
  auto group = std::make_unique<Group>();
  std::string id;
  read_object(parser, [&](std::string_view key) {
    if (key == "id") {
      read_string(parser, id);
    } else if (key == "resources") {
      // The group's id says how its resources are read, so it comes first.
      read_list(parser, [&] {
        Config_resource resource = parse_single_resource_(parser);
        if (id.empty())
          fail_required("group.id");
        // Repeated for each resource, as the type is needed before the resource can be read.
        group->type = convert_name<Output_group_type>(id);
        // In a Stop group the string id "StopTimeWindow" settles the type by itself and the
        // resource's key is not converted, so even an unknown key passes there. In a group of
        // another type the same string id has no special meaning and the key must convert.
        const Direction_string_type type =
            group->type == Output_group_type::Stop && resource.second == "StopTimeWindow"
                ? Direction_string_type::time_window
                : convert_name<Direction_string_type>(resource.first);
        // The string id is moved out only here, after the comparison above has read it.
        group->resources.emplace_back(type, std::move(resource.second));
      });
    } else {
      return false;
    }
    return true;
  });
  return group;
}

} // namespace Trevan
} // namespace Wexo_ostrel
