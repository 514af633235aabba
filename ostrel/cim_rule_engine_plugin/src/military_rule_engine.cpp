// The dispatcher and base of the military rule engines: attribute lookup,
// engine selection, the central icon steps with their cached answers, the
// label rules, the geometry type and conversion type, and the control
// point conversions with their ordinal stamp.
#include "cim_rule_engine_plugin/military_rule_engine.h"

#include "cim_rule_engine/attribute_value.h"
#include "cim_rule_engine/dictionary_search.h"
#include "cim_rule_engine/dictionary_tables.h"
#include "cim_rule_engine_plugin/gct_tables.h"

#include "common/exception.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/vertex_description.h"
#include "platform/system_log.h"

#include <boost/lexical_cast.hpp>

#include <cctype>
#include <iostream>
#include <locale>
#include <sstream>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

namespace {

namespace tables = Cim_rule_engine::Dictionary_tables;

constexpr const char* log_tag = "Ostrel";
// The conversion ordinal travels with the geometry in this vertex attribute, so whoever reads it
// back has to ask for the same semantics.
constexpr auto ordinal_semantics = Geometry::Vertex_description::enum_texture_3d;

// Changes only the letters a to z, whatever the locale, and keeps the length, so positions in an
// identifier stay where they were. The engines compare with capital letters, which makes this step
// necessary before any of them is asked.
std::string upper_ascii(std::string text)
{
  for (char& c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool same_name_ignoring_case(const std::string& a, const std::string& b)
{
  // Names of different length can't match here, and the test also keeps b[i] in range in the loop.
  if (a.size() != b.size())
    return false;
  // A default-constructed locale copies the global one, so a single copy holds the same case rules
  // for the whole name.
  const std::locale locale;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(a[i], locale) != std::toupper(b[i], locale))
      return false;
  return true;
}

// Control points as the converter reads them: x "," y per point, points
// joined by ";", each ordinate with up to 20 significant digits.
std::string control_points_text(const Geometry::Multi_point& points)
{
  std::ostringstream text;
  // The classic locale writes a plain decimal point and no digit grouping. A global locale with a
  // decimal comma would otherwise clash with the "," between x and y. The points (1.5, 2) and (3,
  // 4) give "1.5,2;3,4".
  text.imbue(std::locale::classic());
  text.precision(20);
  for (int i = 0; i < points.get_point_count(); ++i) {
    const auto xy = points.get_xy(i);
    if (i > 0)
      text << ';';
    text << xy.x << ',' << xy.y;
  }
  return text.str();
}

[[noreturn]] void invalid_spatial_reference()
{
  throw Common::Invalid_argument_exception("Invalid spatial reference",
                                           Common::component_map_renderer);
}

} // namespace

Military_rule_engine::Military_rule_engine() = default;
Military_rule_engine::~Military_rule_engine() = default;

// These three defaults refuse every identifier. An engine that overrides none of them ends up as a
// point in get_geometry_type_ and get_geometry_conversion_type.
bool Military_rule_engine::is_point(const std::string&)
{
  return false;
}
bool Military_rule_engine::is_line(const std::string&)
{
  return false;
}
bool Military_rule_engine::is_area(const std::string&)
{
  return false;
}
// With this default an engine is never picked by select_engine_.
bool Military_rule_engine::is_symbol_id_valid_for_engine(const std::string&)
{
  return false;
}
std::string Military_rule_engine::appendix_string() const
{
  return std::string();
}
std::string Military_rule_engine::base_rule_engine_geometry() const
{
  return "Geometry";
}
std::string Military_rule_engine::unknown_symbol_json_id() const
{
  return unknown_point_key;
}
std::string Military_rule_engine::name() const
{
  return "Rule Engine";
}
// An empty query tells has_central_icon not to ask the data provider, so an icon that is not in
// the table yet is answered with false.
std::string Military_rule_engine::central_icon_query(const std::string&)
{
  return std::string();
}
// Holds the answers of has_central_icon, misses as well as hits. The reference lets the callers
// both read and extend the table.
Military_rule_engine::Id_table& Military_rule_engine::main_id_table()
{
  return m_main_ids;
}

// Reduces the affiliation at position 2 to the few letters for which icons and frames are drawn. A
// character outside the table's range, lower-case letters included, gives 'U'; '-' has index 0 and
// stays '-'.
char Military_rule_engine::replace_second_character(char identity)
{
  // Indexed by the character's code minus '-', from '-' to 'W'.
  static constexpr char reduction[] = "-UUUUUUUUUUUUUUUUUUUFUUFUFUHUHHNFNUUUUHUUUU";
  const int index = static_cast<unsigned char>(identity) - '-';
  // sizeof counts the closing zero of the string, hence the minus 1. 'W' has index 87 - 45 = 42,
  // the last entry, while 'X' has 43 and falls to 'U'.
  if (index < 0 || index >= static_cast<int>(sizeof reduction - 1))
    return 'U';
  return reduction[index];
}

// Gives the same letter for any input, so identifiers that differ only at position 4 share one
// icon key and one cached answer. The character itself is read separately by add_damaged.
char Military_rule_engine::replace_fourth_character(char)
{
  return 'P';
}

// The first match in the map's own order wins. An empty result can mean a missing attribute or one
// that holds an empty value; callers treat both alike.
boost::any Military_rule_engine::case_insensitive_search_(const Attributes& attributes,
                                                          const std::string& name)
{
  for (const auto& entry : attributes)
    if (same_name_ignoring_case(entry.first, name))
      return entry.second;
  return boost::any();
}

// On success the identifier is in capitals. On false it is left untouched, because the assignment
// comes after the conversion that may throw. An empty text still counts as success and is turned
// away later by select_engine_.
bool Military_rule_engine::identifier_of_(const Attributes& attributes, std::string& identifier)
{
  const boost::any value = case_insensitive_search_(attributes, sic_attribute);
  if (value.empty())
    return false;
  try {
    // Messages may carry the identifier as another type than text.
    identifier = upper_ascii(Cim_rule_engine::convert_to_text(value));
  } catch (const Common::Conversion_failed_exception&) {
    return false;
  }
  return true;
}

// The first engine in the list that accepts the identifier wins, so the order of m_rule_engines
// decides where two would accept it. Pass the identifier in capitals. Asking an engine may query
// the dictionary, since some accept only identifiers with a known icon.
std::shared_ptr<Military_rule_engine>
Military_rule_engine::select_engine_(const std::string& identifier)
{
  if (identifier.empty())
    return nullptr;
  for (const auto& engine : m_rule_engines)
    if (engine && engine->is_symbol_id_valid_for_engine(identifier))
      return engine;
#ifndef NDEBUG
  std::cout << "Could not select a correct rule engine." << std::endl;
#endif
  return nullptr;
}

// Two failures look different to the caller: no readable identifier gives an empty list, while an
// identifier that no engine accepts gives the unknown key alone. With an identifier the list
// therefore has at least one entry.
std::vector<std::string> Military_rule_engine::get_symbol_names(const Attributes& attributes)
{
  std::string identifier;
  if (!identifier_of_(attributes, identifier))
    return {};
  if (const auto engine = select_engine_(identifier)) {
    auto keys = engine->get_json_ids(identifier);
    if (keys.empty())
      keys.emplace_back(unknown_point_key);
    return keys;
  }
  return {unknown_point_key};
}

// Builds the ten-character key under which an icon is stored. "SHGCUCI----K" is cut to
// "SHGCUCI---", becomes "SHGPUCI---", and if that has no icon, "SFGPUCI---". The friendly form is
// returned without a check of its own, so callers ask has_central_icon again. An identifier under
// ten characters gives an empty string.
std::string Military_rule_engine::symbold_id_to_central_icon_id(const std::string& identifier)
{
  if (identifier.size() < 10)
    return std::string();
  std::string icon = upper_ascii(identifier.substr(0, 10));
  icon[1] = replace_second_character(identifier[1]);
  icon[3] = replace_fourth_character(identifier[3]);
  if (!has_central_icon(icon)) {
    icon[1] = 'F';
    icon[3] = 'P';
  }
  return icon;
}

// Looks in the table first and queries only for an icon it has no answer for. Misses are
// remembered too, and so is a false given while no data provider was set, so the provider has to
// come before the first lookup.
bool Military_rule_engine::has_central_icon(const std::string& icon_id)
{
  auto& table = main_id_table();
  const auto known = table.find(icon_id);
  if (known != table.end())
    return known->second;
  bool found = false;
  const std::string sql = central_icon_query(icon_id);
  if (!sql.empty() && m_data_provider) {
    // The identifier comes from messages: it is bound, never written into
    // the statement.
    const auto rows = m_data_provider->custom_query(sql, {{":icon_id", icon_id.substr(0, 10)}});
    // The query selects the key column, so a filled first cell of the first row is proof enough
    // that the icon exists.
    found = !rows.empty() && !rows.front().empty() && !rows.front().front().empty();
  }
  remember_(table, icon_id, found);
  return found;
}

// Appends exactly one key on every path. The callers run it before the other steps, which puts the
// central icon at the front of the list, where symbol_attributes_to_label_ids expects it.
void Military_rule_engine::add_central_icon_id(const std::string& identifier,
                                               std::vector<std::string>& keys)
{
  const std::string icon = symbold_id_to_central_icon_id(identifier);
  auto& table = main_id_table();
  if (icon.size() >= 10 && has_central_icon(icon)) {
    keys.push_back(table.count(icon) ? icon : unknown_symbol_json_id());
    return;
  }
  if (icon.size() < 10) {
    keys.push_back(unknown_symbol_json_id());
    return;
  }
  std::string friendly = icon.substr(0, 10);
  friendly[1] = 'F';
  friendly[3] = 'P';
  keys.push_back(table.count(friendly) ? friendly : unknown_symbol_json_id());
}

// By default a symbol is its central icon alone; engines that draw further layers override this.
std::vector<std::string> Military_rule_engine::get_json_ids(const std::string& identifier)
{
  std::vector<std::string> keys;
  add_central_icon_id(identifier, keys);
  return keys;
}

// The tests run in a fixed order, so an identifier that passes as both point and line is a point.
// One that passes none is a point as well.
std::string Military_rule_engine::get_geometry_conversion_type(const std::string& identifier)
{
  if (is_point(identifier))
    return "GCT_Point";
  if (is_line(identifier))
    return "GCT_Polyline";
  if (is_area(identifier))
    return "GCT_Polygon";
#ifndef NDEBUG
  std::cout << "Warning: " << identifier << "  : SIDC is not valid. Treating as gct_point"
            << std::endl;
#endif
  return "GCT_Point";
}

// The class name is written into the statement itself, so pass only fixed names from the code. The
// icon key stays a parameter, and :icon_id has to match the name that has_central_icon binds.
std::string Military_rule_engine::central_icon_query_for_class_(const char* class_name)
{
  return std::string("SELECT ") + tables::key + " FROM " + tables::items + " WHERE " +
         tables::class_id + " = (SELECT " + tables::id + " FROM " + tables::classes + " WHERE " +
         tables::class_name + " = '" + class_name + "') AND " + tables::key + " = :icon_id";
}

// Clearing loses nothing but time, as each answer can be queried again. It happens before the
// insert, so the new id is in the table on return. The id must not refer to a key inside the
// table, which clear would destroy, and emplace leaves an existing answer as it is.
void Military_rule_engine::remember_(Id_table& table, const std::string& id, bool answer)
{
  // Identifiers come from messages: a table that reaches its cap starts
  // again rather than grow with every identifier ever sent.
  if (table.size() >= max_id_table_entries)
    table.clear();
  table.emplace(id, answer);
}

// The scheme is compared first, so identifiers of another scheme cost no query. Through the
// friendly fallback an identifier also passes when only its friendly icon exists.
bool Military_rule_engine::scheme_icon_exists_(const std::string& identifier, char scheme)
{
  if (identifier.size() < 10 || identifier[0] != scheme)
    return false;
  return has_central_icon(symbold_id_to_central_icon_id(identifier));
}

// The first provider that is not null stays for good and later calls are ignored. A null one is
// logged and leaves the place open for a later call.
void Military_rule_engine::set_data_provider(
    const std::shared_ptr<Cim_rule_engine::Dictionary_data_provider>& provider)
{
  if (m_data_provider)
    return;
  m_data_provider = provider;
  if (!m_data_provider)
    Platform::log_write(Platform::log_error, log_tag, "Data Provider not set in the Rule Engine!!");
}

// Fills the ordinals that tag_with_ordinal_ looks up in the selected engine. A conversion type
// missing there leaves its geometry untagged.
void Military_rule_engine::populate_gct_(std::string dictionary_name)
{
  fill_gct_tables(dictionary_name, m_gct_ordinals, m_line_gct_table, m_area_gct_table);
}

// Returns false for an empty text and then leaves ids as they were, so a caller should start with
// an empty list.
bool Military_rule_engine::label_string_to_label_ids(const std::string& text,
                                                     std::vector<std::string>& ids)
{
  if (text.empty())
    return false;
  ids = Cim_rule_engine::Dictionary_search::split(text, ';');
  return true;
}

// Without a data provider the answer is an empty text, which label_string_to_label_ids takes as no
// rules.
std::string Military_rule_engine::label_rules_of_(const std::string& key)
{
  if (!m_data_provider)
    return std::string();
  return m_data_provider->get_content(tables::label_rules_column, tables::items, tables::key, key);
}

std::vector<std::string>
Military_rule_engine::symbol_attributes_to_label_ids(const Attributes& attributes)
{
  const auto names = get_symbol_names(attributes);
  // Without an identifier the symbol has no labels.
  if (names.empty())
    return {};
  // The front key is the central icon, and its rules alone decide the labels; the keys of the
  // other layers are not looked up. The reference is good as long as names lives.
  const std::string& key = names.front();
  std::vector<std::string> ids;
  // The redirection needs "-1" as the only entry. In a list such as "-1;5" it is kept like any
  // other id.
  if (label_string_to_label_ids(label_rules_of_(key), ids) && ids.size() == 1 &&
      ids.front() == "-1" && key.size() > 9) {
    // "-1" stands for the labels of the generic symbol of the geometry.
    const auto type = get_geometry_type(attributes);
    const char* generic = type == Geometry::Geometry::enum_polyline  ? generic_line_key
                          : type == Geometry::Geometry::enum_polygon ? generic_area_key
                                                                     : unknown_point_key;
    std::vector<std::string> generic_ids;
    // The generic symbol's rules are taken as they stand, with no second redirection. If it has
    // none, the list is emptied rather than left holding "-1".
    if (label_string_to_label_ids(label_rules_of_(generic), generic_ids) && !generic_ids.empty())
      ids = std::move(generic_ids);
    else
      ids.clear();
  }
  return ids;
}

// Runs on the engine already selected, with the identifier in capitals. It keeps the order of
// tests of get_geometry_conversion_type, so that the geometry type and the conversion type agree.
Geometry::Geometry::Geometry_type
Military_rule_engine::get_geometry_type_(const std::string& identifier)
{
  if (is_point(identifier))
    return Geometry::Geometry::enum_point;
  if (is_line(identifier))
    return Geometry::Geometry::enum_polyline;
  if (is_area(identifier))
    return Geometry::Geometry::enum_polygon;
#ifndef NDEBUG
  std::cout << "Warning: " << identifier << "  : SIDC is not valid. Treating as Point" << std::endl;
#endif
  return Geometry::Geometry::enum_point;
}

// Selects the engine and lets it decide through get_geometry_type_. A missing identifier and one
// that no engine accepts both count as a point.
Geometry::Geometry::Geometry_type
Military_rule_engine::get_geometry_type(const Attributes& attributes)
{
  std::string identifier;
  if (!identifier_of_(attributes, identifier))
    return Geometry::Geometry::enum_point;
  const auto engine = select_engine_(identifier);
  return engine ? engine->get_geometry_type_(identifier) : Geometry::Geometry::enum_point;
}

// An identifier under ten characters is answered at once, without asking the engines, some of
// which would query the dictionary.
std::string Military_rule_engine::get_geometry_conversion_type_(const std::string& identifier)
{
  if (identifier.size() < 10)
    return "GCT_Point";
  const std::string upper = upper_ascii(identifier);
  const auto engine = select_engine_(upper);
  return engine ? engine->get_geometry_conversion_type(upper) : "GCT_Point";
}

// Tries the wkid attribute, then the text attribute, then the map's reference, and last a fixed
// default. Only an absent or unusable-but-readable value moves on to the next source; a value that
// makes a step throw ends in the log and a null result.
std::shared_ptr<Geometry::Spatial_reference> Military_rule_engine::get_spatial_reference_for_(
    const Attributes& attributes, const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  // Keeps the value being tried outside the try block, so that the log line after a failure can
  // name it.
  boost::any last;
  try {
    last = case_insensitive_search_(attributes, wkid_attribute);
    if (!last.empty()) {
      const int wkid = Cim_rule_engine::convert_to_int(last);
      // Zero or a negative number counts as not given, and the text attribute is tried next.
      if (wkid > 0)
        return Geometry::Spatial_reference::create(wkid);
    }
    const boost::any wkt = case_insensitive_search_(attributes, wkt_attribute);
    if (!wkt.empty()) {
      last = wkt;
      const std::string text = Cim_rule_engine::convert_to_text(wkt);
      if (!text.empty())
        return Geometry::Spatial_reference::create(text);
    }
    if (sr)
      return sr;
    return Geometry::Spatial_reference::create(4326);
  } catch (const Common::Exception&) {
    // The engine's refusal (an unknown text, a value of no known type) is
    // logged below and counts as no spatial reference.
  } catch (const boost::bad_lexical_cast&) {
    // A value of a message that is no whole number in range is no spatial
    // reference either; callers then see "Invalid spatial reference".
  }
  std::string text;
  // The value that failed above may fail again when turned into text, so this conversion needs its
  // own guard to keep the log line from throwing.
  try {
    if (!last.empty())
      text = Cim_rule_engine::convert_to_text(last);
  } catch (const Common::Exception&) {
    text.clear(); // a value with no text form is logged without it
  }
  Platform::log_print(Platform::log_error, log_tag,
                      "Geometry Exception constructing spatial reference from %s.", text.c_str());
  return nullptr;
}

// A null reference changes nothing and leaves m_converter_ready false, so the next control point
// call tries again. The cache has to exist before the converter, which is built on it.
void Military_rule_engine::initialize_geometry_converter_(
    const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  if (!sr)
    return;
  m_projection_cache = Projection_cache::create(sr);
  m_geometry_converter = Geometry_converter::create(m_projection_cache);
  m_converter_ready = true;
}

// Reads the ordinal from the selected engine's table, not from this object's. Each failed lookup
// just leaves the geometry untagged.
void Military_rule_engine::tag_with_ordinal_(const std::string& identifier,
                                             const std::string& conversion_type,
                                             Geometry::Geometry& geometry)
{
  const auto engine = select_engine_(upper_ascii(identifier));
  if (!engine)
    return;
  const auto ordinal = engine->m_gct_ordinals.find(conversion_type);
  if (ordinal == engine->m_gct_ordinals.end())
    return;
  auto* vertices = dynamic_cast<Geometry::Multi_vertex_geometry*>(&geometry);
  // An empty geometry has no vertex 0 to carry the ordinal.
  if (!vertices || vertices->get_point_count() == 0)
    return;
  // The attribute has to be part of the vertex description before a value can be set. The ordinal
  // is written to vertex 0 only.
  vertices->add_attribute(ordinal_semantics);
  vertices->set_attribute(ordinal_semantics, 0, 0, static_cast<int>(ordinal->second));
}

// The converter is set up once, from the first map reference that is not null. Later calls keep
// it, and their sr serves only as a fallback for the control points' own reference. Throws rather
// than return null, so callers can use both the result and the converter unchecked.
std::shared_ptr<Geometry::Spatial_reference> Military_rule_engine::control_spatial_reference_(
    const Attributes& attributes, const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  if (!m_converter_ready)
    initialize_geometry_converter_(sr);
  auto control_sr = get_spatial_reference_for_(attributes, sr);
  // Without a converter (no map reference came yet) nothing can convert.
  if (!control_sr || !m_geometry_converter)
    invalid_spatial_reference();
  return control_sr;
}

std::shared_ptr<Geometry::Geometry> Military_rule_engine::get_derived_geometry_from_control_points(
    const Attributes& attributes, const std::shared_ptr<Geometry::Geometry>& control_points,
    const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  // Comes before the identifier is read, so a bad reference throws even for a symbol without an
  // identifier, which would otherwise give null.
  const auto control_sr = control_spatial_reference_(attributes, sr);
  const auto* points = dynamic_cast<const Geometry::Multi_point*>(control_points.get());
  // Anything other than a multipoint, null included, reaches the converter as an empty text.
  const std::string text = points ? control_points_text(*points) : std::string();
  std::string identifier;
  if (!identifier_of_(attributes, identifier))
    return nullptr;
  const std::string conversion_type = get_geometry_conversion_type_(identifier);
  auto geometry = m_geometry_converter->control_points_to_geometry(text, control_sr, attributes,
                                                                   conversion_type);
  if (!geometry)
    return nullptr;
  // A geometry of dimension 0 is returned without an ordinal; only lines and areas are tagged on
  // this path.
  if (geometry->get_dimension() == 0)
    return geometry;
  tag_with_ordinal_(identifier, conversion_type, *geometry);
  return geometry;
}

// The reverse of get_derived_geometry_from_control_points: the converter answers with a text of
// points, which is parsed into a multipoint.
std::shared_ptr<Geometry::Multi_point> Military_rule_engine::get_control_points_from_geometry(
    const Attributes& attributes, const std::shared_ptr<Geometry::Geometry>& geometry,
    const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  const auto control_sr = control_spatial_reference_(attributes, sr);
  std::string identifier;
  if (!identifier_of_(attributes, identifier))
    return nullptr;
  const std::string conversion_type = get_geometry_conversion_type_(identifier);
  const std::string text =
      m_geometry_converter->control_points_from_geometry(geometry, control_sr, conversion_type);
  std::vector<Geometry::Point_2D> points;
  Geometry_converter::control_points_string_to_points(text, points);
  auto result = std::make_shared<Geometry::Multi_point>();
  for (const auto& point : points)
    result->add(point.x, point.y);
  // The multipoint is tagged without the dimension test of the other direction; one without points
  // stays untagged.
  tag_with_ordinal_(identifier, conversion_type, *result);
  return result;
}

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
