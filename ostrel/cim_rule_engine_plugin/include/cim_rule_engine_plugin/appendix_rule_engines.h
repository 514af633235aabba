// The sub-engines a military rule engine asks in turn: one per appendix
// and geometry of the standards, over three bases that fix the geometry
// (point, line, area), and a fallback that claims every identifier. An
// engine claims an identifier by its coding scheme (position 1) and, for
// most, by finding its central icon among the dictionary's symbols of its
// geometry; it then names the dictionary keys of the symbol's layers,
// central icon first, then frame and modifiers.
//
// Threading: as Military_rule_engine; the id tables grow while answering.
#pragma once

#include "cim_rule_engine_plugin/military_rule_engine.h"

#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

class Military_point_rule_engine : public Military_rule_engine {
public:
  std::string base_rule_engine_geometry() const override { return "Point"; }
  std::string name() const override;
  std::string central_icon_query(const std::string& icon_id) override;

  // Each appends at most one key for the identifier's modifiers.
  virtual void add_mobility(const std::string& identifier, std::vector<std::string>& keys);
  virtual void add_damaged(const std::string& identifier, std::vector<std::string>& keys);
  virtual void add_echelon(const std::string& identifier, std::vector<std::string>& keys);
  virtual void add_task_force(const std::string& identifier, std::vector<std::string>& keys);
  virtual void add_feint_dummy(const std::string& identifier, std::vector<std::string>& keys);
  virtual void add_head_quarters(const std::string& identifier, std::vector<std::string>& keys);
  virtual void add_installation(const std::string& identifier, std::vector<std::string>& keys);
  virtual void add_frame_modifier(const std::string& identifier, std::vector<std::string>& keys);

protected:
  // Central icon, frame, damaged, feint or dummy, task force, headquarters,
  // mobility, installation, echelon.
  std::vector<std::string> all_modifier_keys_(const std::string& identifier);
};

class Military_line_rule_engine : public Military_rule_engine {
public:
  std::string base_rule_engine_geometry() const override { return "Line"; }
  std::string unknown_symbol_json_id() const override { return generic_line_key; }
  std::string name() const override;
  std::string central_icon_query(const std::string& icon_id) override;
  // Central icon, then the echelon.
  std::vector<std::string> get_json_ids(const std::string& identifier) override;
  // The point form's echelon key followed by "/L".
  virtual void add_echelon(const std::string& identifier, std::vector<std::string>& keys);
};

class Military_area_rule_engine : public Military_rule_engine {
public:
  std::string base_rule_engine_geometry() const override { return "Area"; }
  std::string unknown_symbol_json_id() const override { return generic_area_key; }
  std::string name() const override;
  std::string central_icon_query(const std::string& icon_id) override;
  std::vector<std::string> get_json_ids(const std::string& identifier) override;
  // The point form's echelon key followed by "/A".
  virtual void add_echelon(const std::string& identifier, std::vector<std::string>& keys);
};

// Warfighting symbols (scheme S).
class Appendix_a_point_rule_engine : public Military_point_rule_engine {
public:
  bool is_point(const std::string& identifier) override;
  bool is_symbol_id_valid_for_engine(const std::string& identifier) override;
  std::string appendix_string() const override { return "Appendix A"; }
  std::vector<std::string> get_json_ids(const std::string& identifier) override;
  Id_table& main_id_table() override { return m_appendix_a_point_ids; }
};

// Stability operations (scheme O), claimed on the scheme alone.
class Appendix_e_point_rule_engine : public Military_point_rule_engine {
public:
  bool is_point(const std::string& identifier) override;
  bool is_symbol_id_valid_for_engine(const std::string& identifier) override;
  std::string appendix_string() const override { return "Appendix E"; }
  std::vector<std::string> get_json_ids(const std::string& identifier) override;
  Id_table& main_id_table() override { return m_appendix_e_point_ids; }
};

// Emergency management (scheme E), claimed on the scheme alone.
class Appendix_g_point_rule_engine : public Military_point_rule_engine {
public:
  bool is_point(const std::string& identifier) override;
  bool is_symbol_id_valid_for_engine(const std::string& identifier) override;
  std::string appendix_string() const override { return "Appendix G"; }
  std::vector<std::string> get_json_ids(const std::string& identifier) override;
  Id_table& main_id_table() override { return m_appendix_g_point_ids; }
};

// Signals intelligence (scheme I), claimed on the scheme alone.
class Appendix_d_point_rule_engine : public Military_point_rule_engine {
public:
  bool is_point(const std::string& identifier) override;
  bool is_symbol_id_valid_for_engine(const std::string& identifier) override;
  std::string appendix_string() const override { return "Appendix D"; }
  std::vector<std::string> get_json_ids(const std::string& identifier) override;
  Id_table& main_id_table() override { return m_appendix_d_point_ids; }
};

// Meteorological and oceanographic symbols (scheme W): positions 2 and 4
// are part of the icon, never rewritten.
class Appendix_c_point_rule_engine : public Military_point_rule_engine {
public:
  bool is_point(const std::string& identifier) override;
  bool is_symbol_id_valid_for_engine(const std::string& identifier) override;
  std::string appendix_string() const override { return "Appendix C"; }
  char replace_second_character(char identity) override { return identity; }
  char replace_fourth_character(char status) override { return status; }
  Id_table& main_id_table() override { return m_appendix_c_point_ids; }
};

class Appendix_c_line_rule_engine : public Military_line_rule_engine {
public:
  bool is_line(const std::string& identifier) override;
  bool is_symbol_id_valid_for_engine(const std::string& identifier) override;
  std::string appendix_string() const override { return "Appendix C"; }
  char replace_second_character(char identity) override { return identity; }
  char replace_fourth_character(char status) override { return status; }
  void add_echelon(const std::string&, std::vector<std::string>&) override {}
  Id_table& main_id_table() override { return m_appendix_c_line_ids; }
};

class Appendix_c_area_rule_engine : public Military_area_rule_engine {
public:
  bool is_area(const std::string& identifier) override;
  bool is_symbol_id_valid_for_engine(const std::string& identifier) override;
  std::string appendix_string() const override { return "Appendix C"; }
  char replace_second_character(char identity) override { return identity; }
  char replace_fourth_character(char status) override { return status; }
  void add_echelon(const std::string&, std::vector<std::string>&) override {}
  Id_table& main_id_table() override { return m_appendix_c_area_ids; }
};

// Tactical graphics (scheme G).
class Appendix_b_point_rule_engine : public Military_point_rule_engine {
public:
  bool is_point(const std::string& identifier) override;
  bool is_symbol_id_valid_for_engine(const std::string& identifier) override;
  std::string appendix_string() const override { return "Appendix B"; }
  std::string unknown_symbol_json_id() const override { return "GUGPGPP---"; }
  Id_table& main_id_table() override { return m_appendix_b_point_ids; }
};

class Appendix_b_line_rule_engine : public Military_line_rule_engine {
public:
  bool is_line(const std::string& identifier) override;
  bool is_symbol_id_valid_for_engine(const std::string& identifier) override;
  std::string appendix_string() const override { return "Appendix B"; }
  // From the standard's line rows, "GCT_Polyline" for a line without one,
  // "GCT_Indeterminate" for an identifier that is no line.
  std::string get_geometry_conversion_type(const std::string& identifier) override;
  Id_table& main_id_table() override { return m_appendix_b_line_ids; }
};

class Appendix_b_area_rule_engine : public Military_area_rule_engine {
public:
  bool is_area(const std::string& identifier) override;
  bool is_symbol_id_valid_for_engine(const std::string& identifier) override;
  std::string appendix_string() const override { return "Appendix B"; }
  std::string get_geometry_conversion_type(const std::string& identifier) override;
  Id_table& main_id_table() override { return m_appendix_b_area_ids; }
};

// Claims every identifier; its geometry is the class of the dictionary
// item whose key is the whole identifier, asked on every call.
class Fallback_rule_engine : public Military_rule_engine {
public:
  bool is_point(const std::string& identifier) override;
  bool is_line(const std::string& identifier) override;
  bool is_area(const std::string& identifier) override;
  bool is_symbol_id_valid_for_engine(const std::string&) override { return true; }
  std::string appendix_string() const override { return "Fallback"; }
  std::string name() const override;
  // The identifier when it is a dictionary key, else "SUGPU-----"; the
  // answer is kept in the engine's id table.
  std::vector<std::string> get_json_ids(const std::string& identifier) override;
  // The class name of the item keyed by the identifier; empty without one.
  std::string geometry_type_(const std::string& identifier);
};

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
