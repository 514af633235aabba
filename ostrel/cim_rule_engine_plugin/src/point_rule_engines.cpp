// The point engines: the modifier keys of framed symbols, from the coding
// scheme and positions 2, 4, 11 and 12 of the identifier, and the six
// point appendices with the layers each draws.
#include "cim_rule_engine_plugin/appendix_rule_engines.h"

#include <cstring>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

namespace {

// Whether the identifier's character at the position (from 1) is one of
// the characters; false past its end.
bool at_is(const std::string& identifier, std::size_t position, const char* characters)
{
  // strchr also finds the closing zero of the character list, so without the zero test a zero byte
  // in the identifier would count as a match. Positions start at 1; a 0 would wrap around in the
  // index.
  return identifier.size() >= position && identifier[position - 1] != '\0' &&
         std::strchr(characters, identifier[position - 1]) != nullptr;
}

// Echelon keys by position 12, "A" to "N".
const char* echelon_key(const std::string& identifier)
{
  // The order follows the letters: 'A' picks entry 0, "SA", 'C' entry 2, "SC-", and 'N' entry 13,
  // "SN". The range test below has to match the number of entries.
  static const char* const keys[] = {"SA", "SB", "SC-", "SD-", "SE-", "SFF", "SG",
                                     "SH", "SI", "SJ",  "SK",  "SL",  "SM",  "SN"};
  if (identifier.size() < 12)
    return nullptr;
  const char echelon = identifier[11];
  const char modifier = identifier[10];
  // A '-' at position 12 fails this test, so an identifier without an echelon gets no key.
  if (echelon < 'A' || echelon > 'N')
    return nullptr;
  // Feint or dummy installations and towed mobility use position 12 too.
  if ((echelon == 'B' && modifier == 'H') || (echelon == 'L' && modifier == 'N'))
    return nullptr;
  return keys[echelon - 'A'];
}

} // namespace

std::string Military_point_rule_engine::name() const
{
  return appendix_string() + base_rule_engine_geometry() + "Rule Engine";
}

// The argument is not used, because the key is bound later as a parameter. The statement is thus
// the same for each call and is built once.
std::string Military_point_rule_engine::central_icon_query(const std::string&)
{
  static const std::string query = central_icon_query_for_class_("Point Symbol");
  return query;
}

// Adds at most one key. 'J' and 'K' have keys of their own, the letters D, G, L, M and W share
// one, and other affiliations add nothing. The length test protects the reads of identifier[1].
void Military_point_rule_engine::add_frame_modifier(const std::string& identifier,
                                                    std::vector<std::string>& keys)
{
  if (!at_is(identifier, 1, "SIOE") || identifier.size() < 2)
    return;
  if (at_is(identifier, 2, "DGLMW"))
    keys.emplace_back("EX_F");
  else if (identifier[1] == 'J')
    keys.emplace_back("JOKER");
  else if (identifier[1] == 'K')
    keys.emplace_back("FAKER");
}

// Reads position 4 from the full identifier, since the icon key has that character replaced.
// "SFGDUCI---" adds "SD".
void Military_point_rule_engine::add_damaged(const std::string& identifier,
                                             std::vector<std::string>& keys)
{
  if (identifier.size() >= 4 && at_is(identifier, 1, "SIO") && at_is(identifier, 4, "CDXF"))
    keys.push_back(std::string("S") + identifier[3]);
}

void Military_point_rule_engine::add_feint_dummy(const std::string& identifier,
                                                 std::vector<std::string>& keys)
{
  if (identifier.size() < 12 || !at_is(identifier, 1, "SIO"))
    return;
  // The pair "HB" is the one that echelon_key refuses, so "SFGPUCI---HB" adds "SF-" here and no
  // echelon key.
  if (at_is(identifier, 11, "CDFG") || (identifier[10] == 'H' && identifier[11] == 'B'))
    keys.emplace_back("SF-");
}

// The key "SE" is not the echelon key "SE-"; an identifier can have both. The modifier letters
// overlap with other steps too: a 'D' at position 11 adds this key as well as those for feint and
// headquarters.
void Military_point_rule_engine::add_task_force(const std::string& identifier,
                                                std::vector<std::string>& keys)
{
  if (identifier.size() >= 12 && at_is(identifier, 1, "SIO") && at_is(identifier, 11, "BDEG"))
    keys.emplace_back("SE");
}

void Military_point_rule_engine::add_head_quarters(const std::string& identifier,
                                                   std::vector<std::string>& keys)
{
  if (identifier.size() < 12 || !at_is(identifier, 1, "SIO") || !at_is(identifier, 11, "ABCD"))
    return;
  // The frame is the reduced affiliation, so 'K' becomes 'H' and gives "HQ_H". A '-' stays '-' and
  // adds no key.
  const char frame = replace_second_character(identifier[1]);
  if (std::strchr("FHNU", frame) && frame != '\0')
    keys.push_back(std::string("HQ_") + frame);
}

void Military_point_rule_engine::add_mobility(const std::string& identifier,
                                              std::vector<std::string>& keys)
{
  // Positions 11 and 12 are copied into the key, so "MO" gives "SMO". Position 12 is not checked,
  // and a pair without a matching symbol still makes a key.
  if (identifier.size() >= 12 && at_is(identifier, 1, "SIOE") && at_is(identifier, 11, "MN"))
    keys.push_back("S" + identifier.substr(10, 2));
}

void Military_point_rule_engine::add_installation(const std::string& identifier,
                                                  std::vector<std::string>& keys)
{
  // Position 12 is not read here, so eleven characters are enough. With 'F' at position 2 the key
  // is "SINSTALLF".
  if (identifier.size() < 11 || !at_is(identifier, 1, "SOE") || identifier[10] != 'H')
    return;
  const char frame = replace_second_character(identifier[1]);
  if (std::strchr("FHNU", frame) && frame != '\0')
    keys.push_back(std::string("SINSTALL") + frame);
}

void Military_point_rule_engine::add_echelon(const std::string& identifier,
                                             std::vector<std::string>& keys)
{
  if (const char* key = echelon_key(identifier))
    keys.emplace_back(key);
}

// The order of the calls is the order of the keys. The central icon has to stay first, as the
// label rules are looked up by the front key; the steps after it depend only on the identifier and
// not on each other.
std::vector<std::string>
Military_point_rule_engine::all_modifier_keys_(const std::string& identifier)
{
  std::vector<std::string> keys;
  add_central_icon_id(identifier, keys);
  add_frame_modifier(identifier, keys);
  add_damaged(identifier, keys);
  add_feint_dummy(identifier, keys);
  add_task_force(identifier, keys);
  add_head_quarters(identifier, keys);
  add_mobility(identifier, keys);
  add_installation(identifier, keys);
  add_echelon(identifier, keys);
  return keys;
}

std::string Military_line_rule_engine::name() const
{
  return appendix_string() + base_rule_engine_geometry() + "Rule Engine";
}

// Asks the same question as the point engines, but within the line class, so a key that exists
// only as a point is not found here.
std::string Military_line_rule_engine::central_icon_query(const std::string&)
{
  static const std::string query = central_icon_query_for_class_("Line Symbol");
  return query;
}

// Lines take only the echelon as a further layer; the frame, mobility and headquarters steps
// belong to framed points.
std::vector<std::string> Military_line_rule_engine::get_json_ids(const std::string& identifier)
{
  std::vector<std::string> keys;
  add_central_icon_id(identifier, keys);
  add_echelon(identifier, keys);
  return keys;
}

void Military_line_rule_engine::add_echelon(const std::string& identifier,
                                            std::vector<std::string>& keys)
{
  // The suffix sets the line's echelon apart from the point's. "SFGPGLB----H" has 'H' at position
  // 12 and gives "SH/L".
  if (const char* key = echelon_key(identifier))
    keys.push_back(std::string(key) + "/L");
}

std::string Military_area_rule_engine::name() const
{
  return appendix_string() + base_rule_engine_geometry() + "Rule Engine";
}

// The stored class for areas is called a polygon, and the name has to match the dictionary's text.
std::string Military_area_rule_engine::central_icon_query(const std::string&)
{
  static const std::string query = central_icon_query_for_class_("Polygon Symbol");
  return query;
}

std::vector<std::string> Military_area_rule_engine::get_json_ids(const std::string& identifier)
{
  std::vector<std::string> keys;
  add_central_icon_id(identifier, keys);
  add_echelon(identifier, keys);
  return keys;
}

// Uses the same letters as the line version with a suffix for areas, so 'H' at position 12 gives
// "SH/A".
void Military_area_rule_engine::add_echelon(const std::string& identifier,
                                            std::vector<std::string>& keys)
{
  if (const char* key = echelon_key(identifier))
    keys.push_back(std::string(key) + "/A");
}

bool Appendix_a_point_rule_engine::is_point(const std::string& identifier)
{
  return scheme_icon_exists_(identifier, 'S');
}

// An 'S' identifier is accepted only if its icon exists among the points. Otherwise the engine
// declines, and select_engine_ can go on to a later one.
bool Appendix_a_point_rule_engine::is_symbol_id_valid_for_engine(const std::string& identifier)
{
  return identifier.size() >= 10 && identifier[0] == 'S' && is_point(identifier);
}

std::vector<std::string> Appendix_a_point_rule_engine::get_json_ids(const std::string& identifier)
{
  return all_modifier_keys_(identifier);
}

bool Appendix_e_point_rule_engine::is_point(const std::string& identifier)
{
  return scheme_icon_exists_(identifier, 'O');
}

// The scheme letter is enough here. An identifier with an unknown icon is still accepted; is_point
// then says false, and the geometry type falls back to a point.
bool Appendix_e_point_rule_engine::is_symbol_id_valid_for_engine(const std::string& identifier)
{
  return identifier.size() >= 10 && identifier[0] == 'O';
}

std::vector<std::string> Appendix_e_point_rule_engine::get_json_ids(const std::string& identifier)
{
  return all_modifier_keys_(identifier);
}

bool Appendix_g_point_rule_engine::is_point(const std::string& identifier)
{
  return scheme_icon_exists_(identifier, 'E');
}

// Accepts by scheme letter and length alone, without a dictionary lookup.
bool Appendix_g_point_rule_engine::is_symbol_id_valid_for_engine(const std::string& identifier)
{
  return identifier.size() >= 10 && identifier[0] == 'E';
}

// The damage, feint, task force and headquarters steps would add nothing, as they do not accept
// scheme 'E'. The echelon step tests no scheme, so it has to be left out here to keep its key
// away. Installation needs 'H' at position 11 and mobility 'M' or 'N', so at most one of the two
// adds a key.
std::vector<std::string> Appendix_g_point_rule_engine::get_json_ids(const std::string& identifier)
{
  std::vector<std::string> keys;
  add_central_icon_id(identifier, keys);
  add_frame_modifier(identifier, keys);
  add_installation(identifier, keys);
  add_mobility(identifier, keys);
  return keys;
}

bool Appendix_d_point_rule_engine::is_point(const std::string& identifier)
{
  return scheme_icon_exists_(identifier, 'I');
}

bool Appendix_d_point_rule_engine::is_symbol_id_valid_for_engine(const std::string& identifier)
{
  return identifier.size() >= 10 && identifier[0] == 'I';
}

// Feint, task force, headquarters and mobility would accept scheme 'I', so leaving out their calls
// is what keeps those layers from being drawn.
std::vector<std::string> Appendix_d_point_rule_engine::get_json_ids(const std::string& identifier)
{
  std::vector<std::string> keys;
  add_central_icon_id(identifier, keys);
  add_frame_modifier(identifier, keys);
  add_damaged(identifier, keys);
  return keys;
}

bool Appendix_c_point_rule_engine::is_point(const std::string& identifier)
{
  return scheme_icon_exists_(identifier, 'W');
}

// Needs a known point icon besides the scheme letter, so that other 'W' identifiers are left to
// later engines.
bool Appendix_c_point_rule_engine::is_symbol_id_valid_for_engine(const std::string& identifier)
{
  return identifier.size() >= 10 && identifier[0] == 'W' && is_point(identifier);
}

bool Appendix_b_point_rule_engine::is_point(const std::string& identifier)
{
  return scheme_icon_exists_(identifier, 'G');
}

// Scheme 'G' is accepted only with a known point icon; an identifier that is a line or an area
// there has to be declined here.
bool Appendix_b_point_rule_engine::is_symbol_id_valid_for_engine(const std::string& identifier)
{
  return identifier.size() >= 10 && identifier[0] == 'G' && is_point(identifier);
}

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
