// The fix-unnamed plugin: where a short stretch of records without names
// lies between two stretches of the same names, or trails the route after
// a named stretch, the stretch takes its neighbours' full names, so that
// directions do not announce a nameless stretch of the same road. Only the
// full names are filled; how short is short follows the style's
// sensitivity.
//
// Not thread-safe: one update at a time, on the thread that generates the
// route's directions.
#pragma once

#include "directions_evaluators.h"
#include "directions_name_generator.h"

#include "geodatabase/transportation_network_definition.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace Trevan {

class Fix_unnamed_plugin {
public:
  using Attribute_units = Geodatabase::Transportation_network_definition::Attribute_units;
  using Name = Directions_name_generator::Name;
  using Names = Directions_name_generator::Names;
  using Road_names = Directions_name_generator::Road_names;

  // sensitivity strictly between 0 and 1 (0.5 is the styles' own),
  // std::runtime_error "Invalid plugin sensitivity: " otherwise; units are
  // those of the length evaluator's attribute, std::invalid_argument
  // "Unsupported conversion" when they are not a length. The evaluator
  // answers a record's length and must outlive the plugin.
  Fix_unnamed_plugin(double sensitivity, Evaluator_observer& length_evaluator,
                     Attribute_units units);

  // Lengths refer to the settings' route afterwards.
  void update(const Evaluators_manager::Evaluators_settings& settings);
  // Fills the short gaps of the route's names in place.
  void update_names(Road_names& road_names);

  // In the length attribute's units; the ratio is a pure number.
  double get_short_gap_length() const { return short_gap_length_; }
  double get_trailing_gap_length() const { return trailing_gap_length_; }
  double get_length_ratio() const { return length_ratio_; }

private:
  std::int32_t skip_unnamed_roads_in_begin_();
  double calculate_length_(std::int32_t from, std::int32_t to) const;
  static std::int32_t calculate_empty_names_count_(const Names& names);
  bool check_unnamed_length_ratio_(std::int32_t record);
  // How the current record's full names stand to the last named record's:
  // the same, different, or the same where present with a hole to fill.
  enum class Match { same, different, fixable };
  Match match_current_names_() const;
  static bool compare_name_sets_(const Names& first, const Names& second);
  void copy_record_values_(std::int32_t source, std::int32_t from, std::int32_t to);
  bool try_fix_unnamed_chain_(std::int32_t record, std::int32_t empty_records);
  bool try_fix_trailing_chain_(std::int32_t record_count);

  double short_gap_length_;
  double trailing_gap_length_;
  double length_ratio_;
  Road_names* m_road_names = nullptr;
  const Names* m_last_non_empty_name_set = nullptr;
  const Names* m_current_name_set = nullptr;
  const Names* compared_name_set_ = nullptr;
  std::int32_t named_stretch_start_ = -1;
  std::int32_t m_last_non_empty_record = -1;
  Evaluator_observer& length_evaluator_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
