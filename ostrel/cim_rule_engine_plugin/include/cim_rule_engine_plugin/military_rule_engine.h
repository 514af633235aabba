// The rules shared by both military symbology standards. One class plays
// two parts: as the dispatcher that a standard's engine owns, it holds the
// dictionary's reader and the appendix engines in selection order, picks
// the first that claims a symbol identifier and lets it answer, reads the
// label rules itself and converts control points through its geometry
// converter; as the base of every appendix engine it gives the default
// answers and the central icon machinery (derivation, the dictionary query,
// the per-engine cache of answers).
//
// Identifiers are the 15-character symbol codes, positions counted from 1:
// 1 coding scheme, 2 standard identity, 3 battle dimension or category, 4
// status, 5 to 10 function, 11 and 12 modifiers. Every identifier read from
// the attributes is upper-cased before an appendix engine sees it.
//
// Threading: no lock of its own; the id tables and the converter are
// written while answering, so the symbol dictionary calls an engine under
// its lock, one thread at a time.
#pragma once

#include "cim_rule_engine/dictionary_data_provider.h"
#include "cim_rule_engine/rule_engine.h"
#include "cim_rule_engine_plugin/geometry_converter.h"
#include "cim_rule_engine_plugin/projection_cache.h"

#include "geometry/geometry.h"
#include "geometry/multi_point.h"
#include "geometry/spatial_reference.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

class Military_rule_engine {
public:
  using Attributes = Cim_rule_engine::Symbol_attributes;
  using Id_table = std::map<std::string, bool>;

  static constexpr const char* sic_attribute = "sic";
  static constexpr const char* wkid_attribute = "_wkid";
  static constexpr const char* wkt_attribute = "_wkt";
  // The key used when nothing better is found; also the label key of points.
  static constexpr const char* unknown_point_key = "SUGPU-----";
  static constexpr const char* generic_line_key = "GUGPGLB---";
  static constexpr const char* generic_area_key = "GUGPGAG---";
  // The most answers an id table keeps; a full table is emptied first.
  static constexpr std::size_t max_id_table_entries = 65536;

  Military_rule_engine();
  virtual ~Military_rule_engine();
  Military_rule_engine(const Military_rule_engine&) = delete;
  Military_rule_engine& operator=(const Military_rule_engine&) = delete;

  // Display geometry of the control points; lines and areas are stamped with
  // their conversion type's ordinal (semantics 7, vertex 0, ordinate 0).
  // Empty without "sic" or when the converter gives nothing. Throws
  // Common::Invalid_argument_exception "Invalid spatial reference" when no
  // spatial reference can be had for the control points.
  virtual std::shared_ptr<Geometry::Geometry> get_derived_geometry_from_control_points(
      const Attributes& attributes, const std::shared_ptr<Geometry::Geometry>& control_points,
      const std::shared_ptr<Geometry::Spatial_reference>& sr);
  // The control points of a display geometry, stamped like the way there
  // when the selected engine knows the conversion type and there are points.
  virtual std::shared_ptr<Geometry::Multi_point>
  get_control_points_from_geometry(const Attributes& attributes,
                                   const std::shared_ptr<Geometry::Geometry>& geometry,
                                   const std::shared_ptr<Geometry::Spatial_reference>& sr);

  virtual bool is_point(const std::string& identifier);
  virtual bool is_line(const std::string& identifier);
  virtual bool is_area(const std::string& identifier);
  virtual bool is_symbol_id_valid_for_engine(const std::string& identifier);
  virtual std::string appendix_string() const;
  virtual std::string base_rule_engine_geometry() const;
  virtual std::string unknown_symbol_json_id() const;
  // Appends exactly one key: the central icon, or the unknown key.
  virtual void add_central_icon_id(const std::string& identifier, std::vector<std::string>& keys);
  virtual std::string name() const;
  // How positions 2 and 4 are rewritten in a central icon id: the identity
  // reduced to a frame affiliation (F, H, N, U or '-'), the status 'P'.
  virtual char replace_second_character(char identity);
  virtual char replace_fourth_character(char status);
  virtual std::vector<std::string> get_json_ids(const std::string& identifier);
  virtual std::string get_geometry_conversion_type(const std::string& identifier);
  // Positions 1 to 10 with 2 and 4 rewritten, or in the friendly, present
  // form when the dictionary has no icon for the rewritten one. Empty for
  // an identifier of fewer than ten characters.
  virtual std::string symbold_id_to_central_icon_id(const std::string& identifier);
  virtual bool has_central_icon(const std::string& icon_id);
  // The statement selecting the icon among the engine's geometry class,
  // with the icon id bound as :icon_id; empty in the base (no icon).
  virtual std::string central_icon_query(const std::string& icon_id);
  virtual Id_table& main_id_table();

  // Keeps the first provider given; an empty one while none is held is
  // logged.
  void
  set_data_provider(const std::shared_ptr<Cim_rule_engine::Dictionary_data_provider>& provider);
  const std::shared_ptr<Cim_rule_engine::Dictionary_data_provider>& data_provider() const
  {
    return m_data_provider;
  }
  // The keys of the symbol's layers; ["SUGPU-----"] when no engine claims
  // the identifier; empty without "sic".
  std::vector<std::string> get_symbol_names(const Attributes& attributes);
  // The label rule ids of the symbol's first key; a lone "-1" of a full
  // key stands for the generic key of the symbol's geometry. Empty without
  // "sic" or label rules.
  std::vector<std::string> symbol_attributes_to_label_ids(const Attributes& attributes);
  Geometry::Geometry::Geometry_type get_geometry_type(const Attributes& attributes);
  // Fills the ordinals and, for "mil2525c" and "app6b", that standard's
  // line and area conversion rows; entries already there are kept.
  void populate_gct_(std::string dictionary_name);
  // The label ids of a label rules text (";"-separated); false for an
  // empty text, which leaves the list as it is.
  static bool label_string_to_label_ids(const std::string& text, std::vector<std::string>& ids);

  // The appendix engines in selection order (the configurator appends).
  std::vector<std::shared_ptr<Military_rule_engine>>& rule_engines() { return m_rule_engines; }
  const std::map<std::string, std::int32_t>& gct_ordinals() const { return m_gct_ordinals; }
  const std::map<std::string, std::string>& line_gct_table() const { return m_line_gct_table; }
  const std::map<std::string, std::string>& area_gct_table() const { return m_area_gct_table; }

  // The first attribute whose name equals the name in upper case; empty
  // when none does.
  static boost::any case_insensitive_search_(const Attributes& attributes, const std::string& name);
  // The upper-cased identifier of "sic" as text (through the text table);
  // false when there is none or its value has no text form.
  static bool identifier_of_(const Attributes& attributes, std::string& identifier);
  std::shared_ptr<Military_rule_engine> select_engine_(const std::string& identifier);
  Geometry::Geometry::Geometry_type get_geometry_type_(const std::string& identifier);
  std::string get_geometry_conversion_type_(const std::string& identifier);
  // "_wkid" above 0, then "_wkt", then the argument, then 4326; empty when
  // a value does not make a spatial reference (logged).
  std::shared_ptr<Geometry::Spatial_reference>
  get_spatial_reference_for_(const Attributes& attributes,
                             const std::shared_ptr<Geometry::Spatial_reference>& sr);
  void initialize_geometry_converter_(const std::shared_ptr<Geometry::Spatial_reference>& sr);
  // The converter made on the first map reference, and the control points'
  // reference; throws "Invalid spatial reference" without either.
  std::shared_ptr<Geometry::Spatial_reference>
  control_spatial_reference_(const Attributes& attributes,
                             const std::shared_ptr<Geometry::Spatial_reference>& sr);

protected:
  // The statement of the base geometries' central icon queries for a class
  // name ("Point Symbol" ...).
  static std::string central_icon_query_for_class_(const char* class_name);
  // The geometry test of an appendix engine: the identifier's coding
  // scheme is the engine's and its central icon is in the dictionary.
  bool scheme_icon_exists_(const std::string& identifier, char scheme);
  // Stores an answer in the table, within its cap.
  static void remember_(Id_table& table, const std::string& id, bool answer);

  bool m_converter_ready = false;
  std::shared_ptr<Cim_rule_engine::Dictionary_data_provider> m_data_provider;
  std::vector<std::shared_ptr<Military_rule_engine>> m_rule_engines;
  Id_table m_appendix_a_point_ids;
  Id_table m_appendix_b_point_ids;
  Id_table m_appendix_c_point_ids;
  Id_table m_appendix_d_point_ids;
  Id_table m_appendix_e_point_ids;
  Id_table m_appendix_g_point_ids;
  Id_table m_appendix_b_area_ids;
  Id_table m_appendix_b_line_ids;
  Id_table m_appendix_c_area_ids;
  Id_table m_appendix_c_line_ids;
  Id_table m_main_ids;
  std::map<std::string, std::int32_t> m_gct_ordinals;
  std::map<std::string, std::string> m_area_gct_table;
  std::map<std::string, std::string> m_line_gct_table;
  std::shared_ptr<Geometry_converter> m_geometry_converter;
  std::shared_ptr<Projection_cache> m_projection_cache;

private:
  // Writes the ordinal of the conversion type, when the engine selected
  // for the identifier knows it, into vertex 0 of the geometry.
  void tag_with_ordinal_(const std::string& identifier, const std::string& conversion_type,
                         Geometry::Geometry& geometry);
  std::string label_rules_of_(const std::string& key);
};

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
