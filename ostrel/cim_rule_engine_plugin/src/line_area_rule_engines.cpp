// The line and area appendices (tactical graphics and weather), with the
// tactical graphics' conversion types read from the standard's rows, and
// the fallback engine that answers from the dictionary item of the whole
// identifier.
#include "cim_rule_engine_plugin/appendix_rule_engines.h"

#include "cim_rule_engine/dictionary_tables.h"

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

namespace {

namespace tables = Cim_rule_engine::Dictionary_tables;

// The key is the eight characters from index 2, so "GFGPGLB---" is looked up as "GPGLB---" and the
// first two characters play no part. substr throws for an identifier shorter than two characters,
// so callers check the identifier first.
std::string conversion_type_of(const std::map<std::string, std::string>& table,
                               const std::string& identifier, const char* fallback)
{
  const auto found = table.find(identifier.substr(2, 8));
  return found == table.end() ? fallback : found->second;
}

} // namespace

bool Appendix_c_line_rule_engine::is_line(const std::string& identifier)
{
  return scheme_icon_exists_(identifier, 'W');
}

bool Appendix_c_line_rule_engine::is_symbol_id_valid_for_engine(const std::string& identifier)
{
  // Length and first letter come first, so a short identifier or one of another scheme is refused
  // without the lookup.
  return identifier.size() >= 10 && identifier[0] == 'W' && is_line(identifier);
}

bool Appendix_c_area_rule_engine::is_area(const std::string& identifier)
{
  return scheme_icon_exists_(identifier, 'W');
}

bool Appendix_c_area_rule_engine::is_symbol_id_valid_for_engine(const std::string& identifier)
{
  return identifier.size() >= 10 && identifier[0] == 'W' && is_area(identifier);
}

bool Appendix_b_line_rule_engine::is_line(const std::string& identifier)
{
  return scheme_icon_exists_(identifier, 'G');
}

bool Appendix_b_line_rule_engine::is_symbol_id_valid_for_engine(const std::string& identifier)
{
  // Ten characters are the least that fill the eight-character key conversion_type_of cuts from
  // index 2.
  return identifier.size() >= 10 && identifier[0] == 'G' && is_line(identifier);
}

std::string Appendix_b_line_rule_engine::get_geometry_conversion_type(const std::string& identifier)
{
  // Without this test an unknown identifier would take the fallback below and pass for a plain
  // line.
  if (!is_line(identifier))
    return "GCT_Indeterminate";
  // A known line with no table entry takes the plain conversion, which needs two control points
  // and gives them back in order.
  return conversion_type_of(m_line_gct_table, identifier, "GCT_Polyline");
}

bool Appendix_b_area_rule_engine::is_area(const std::string& identifier)
{
  return scheme_icon_exists_(identifier, 'G');
}

bool Appendix_b_area_rule_engine::is_symbol_id_valid_for_engine(const std::string& identifier)
{
  return identifier.size() >= 10 && identifier[0] == 'G' && is_area(identifier);
}

std::string Appendix_b_area_rule_engine::get_geometry_conversion_type(const std::string& identifier)
{
  if (!is_area(identifier))
    return "GCT_Indeterminate";
  // The fallback needs three control points, and its way back closes the ring by repeating the
  // first one.
  return conversion_type_of(m_area_gct_table, identifier, "GCT_Polygon");
}

std::string Fallback_rule_engine::name() const
{
  return appendix_string() + "Rule Engine";
}

// Empty when there is no provider, no matching item or no class. An empty name equals none of the
// three compared below, so is_point, is_line and is_area are then all false.
std::string Fallback_rule_engine::geometry_type_(const std::string& identifier)
{
  if (!m_data_provider)
    return std::string();
  // The identifier is bound as a parameter, so one query text serves every call and a quote in an
  // identifier stays data.
  static const std::string query = std::string("SELECT ") + tables::class_name + " FROM " +
                                   tables::classes + " WHERE " + tables::id + " = (SELECT " +
                                   tables::class_id + " FROM " + tables::items + " WHERE " +
                                   tables::key + " = :identifier)";
  const auto rows = m_data_provider->custom_query(query, {{":identifier", identifier}});
  if (rows.empty() || rows.front().empty())
    return std::string();
  return rows.front().front();
}

bool Fallback_rule_engine::is_point(const std::string& identifier)
{
  return geometry_type_(identifier) == "Point Symbol";
}

bool Fallback_rule_engine::is_line(const std::string& identifier)
{
  return geometry_type_(identifier) == "Line Symbol";
}

bool Fallback_rule_engine::is_area(const std::string& identifier)
{
  return geometry_type_(identifier) == "Polygon Symbol";
}

// The list holds exactly one key: the identifier itself if the items table has it, otherwise
// unknown_point_key.
std::vector<std::string> Fallback_rule_engine::get_json_ids(const std::string& identifier)
{
  // Whether the identifier is a key is asked once: the file is read-only.
  auto known = m_main_ids.find(identifier);
  if (known == m_main_ids.end()) {
    // A missing provider counts as not found.
    const bool found =
        m_data_provider &&
        !m_data_provider->get_content(tables::key, tables::items, tables::key, identifier).empty();
    remember_(m_main_ids, identifier, found);
    // known still holds end() from the first search, so the entry must be found again before it is
    // read.
    known = m_main_ids.find(identifier);
  }
  if (known->second)
    return {identifier};
  return {unknown_point_key};
}

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
