// The label class the engine and the layers use. A copy keeps the source's
// id (the engine's copies answer to the caller's id) and parses the where
// clause and the expression again from their texts; assignment keeps the
// target's id. Ids come from a process-wide counter starting at 1.
//
// Threading: only the id counter is shared (atomic); a class object is not
// synchronised.
#pragma once

#include "labeling/attribute_map.h"
#include "labeling/label_class.h"
#include "labeling/label_expression.h"
#include "labeling/where_clause.h"

#include <atomic>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Labeling {

// Keeps the settings of one label class as plain fields that most accessors read and write
// directly. The setters without a body here are those whose value is tied to something else, such
// as a parsed clause, a derived range or a default that depends on the position. Because of these
// ties the order of calls matters: set the placement position before a priority or a default
// stacking, as both depend on it.
class Label_class_ : public Label_class {
public:
  Label_class_();
  Label_class_(const std::shared_ptr<Label_symbol_interface>& symbol,
               const std::string& expression);
  Label_class_(const std::shared_ptr<Label_symbol_interface>& symbol, const std::string& expression,
               const std::string& where_clause);
  Label_class_(const Label_class_& other);
  Label_class_& operator=(const Label_class_& other);
  ~Label_class_() override;

  void set_label_symbol(const std::shared_ptr<Label_symbol_interface>& symbol) override;
  std::shared_ptr<Label_symbol_interface> get_label_symbol() const override;
  // Null without a symbol. The pointer dangles once the symbol is replaced or the class is
  // destroyed, unless someone else shares the symbol.
  const Label_symbol_interface* label_symbol() const override { return label_symbol_.get(); }
  Geometry::Envelope_2D measure_text(const std::string& text) const override;
  void set_expression(const std::string& expression) override;
  const Label_expression& get_label_expression() const override;
  int get_id() const override { return id_; }
  void set_where_clause(const std::string& where_clause) override;
  // A reference to the member itself, so its content changes with the next set_where_clause.
  const std::string& get_where_clause() const override { return where_clause_; }
  bool is_where_clause_empty() const override { return where_clause_.empty(); }
  const Where_clause& get_where_clause_evaluator() const override;
  int get_where_clause_status() const override;
  void set_label_priority_level(Priority_level level) override;
  Priority_level get_label_priority_level() const override { return label_priority_level_; }
  void set_label_priority(int priority) override;
  int label_priority() const override { return label_priority_; }
  double get_maxscale() const override { return maxscale_; }
  double get_minscale() const override { return minscale_; }
  void set_scale_range(double maxscale, double minscale) override;
  void constrain_scale_range(double outer_maxscale, double outer_minscale) override;
  void set_keep_upright(bool keep_upright) override { keep_upright_ = keep_upright; }
  bool get_keep_upright() const override { return keep_upright_; }
  void set_remove_duplicates(Remove_duplicates value) override;
  Remove_duplicates get_remove_duplicates() const override { return remove_duplicates_; }
  void set_placement_position(Label_position position) override;
  Label_position get_placement_position() const override { return placement_position_; }
  void set_offset_angle(double angle) override { offset_angle_ = angle; }
  double get_offset_angle() const override { return offset_angle_; }
  void set_offset_angle_attribute(const std::string& name) override
  {
    offset_angle_attribute_ = name;
  }
  const std::string& get_offset_angle_attribute() const override { return offset_angle_attribute_; }
  void set_use_coded_values(bool use) override { use_coded_values_ = use; }
  bool use_coded_values() const override { return use_coded_values_; }
  void set_vertical_threshold_deg(double degrees) override;
  double get_vertical_threshold_rad() const override { return vertical_threshold_rad_; }
  // Stored as given; neither this nor the other inline setters check a range.
  void set_num_label_buffer_pixels(int pixels) override { num_label_buffer_pixels_ = pixels; }
  int get_num_label_buffer_pixels() const override { return num_label_buffer_pixels_; }
  void set_stacking(Stacking stacking) override;
  Stacking get_stacking() const override { return stacking_; }
  void set_stack_after_num_chars(int count) override { stack_after_num_chars_ = count; }
  int get_stack_after_num_chars() const override { return stack_after_num_chars_; }
  void set_deconfliction_type(Label_deconfliction_type type) override
  {
    deconfliction_type_ = type;
  }
  Label_deconfliction_type get_deconfliction_type() const override { return deconfliction_type_; }
  void set_overlap_point_features(Overlap overlap) override { overlap_point_features_ = overlap; }
  Overlap get_overlap_point_features() const override { return overlap_point_features_; }
  void set_visibility(bool visible) override { visible_ = visible; }
  bool is_visible() const override { return visible_; }
  void set_opacity(double opacity) override { opacity_ = opacity; }
  double get_opacity() const override { return opacity_; }

  // The label text of a feature.
  virtual std::string evaluate_text_expression(const Attribute_map& attributes) const;

  void from_JSON(const std::string& json, const std::shared_ptr<Label_symbol_interface>& symbol);
  void set_data_source_id(const int& id) { data_source_id_ = id; }
  int get_data_source_id() const { return data_source_id_; }
  // Doesn't touch the counter, so keeping ids distinct is up to the caller.
  void set_id(const int& id) { id_ = id; }

  // The id the next constructed class takes.
  static int peek_next_id() { return s_next_id.load(); }

private:
  static std::atomic<int> s_next_id;

  int data_source_id_ = -1;
  std::shared_ptr<Label_symbol_interface> label_symbol_;
  // Has no default here, like label_priority_ and vertical_threshold_rad_, so each constructor has
  // to set all three.
  int id_;
  std::string where_clause_;
  // The parsed form of where_clause_. Text and evaluator have to change together, or the class
  // would report one clause and apply another.
  Where_clause where_clause_evaluator_;
  Label_expression_ label_expression_;
  Priority_level label_priority_level_ = priority_by_feature_type;
  // The smaller number wins a conflict. It follows from level and position unless the level is
  // priority_custom.
  int label_priority_;
  Remove_duplicates remove_duplicates_ = remove_duplicates_default;
  // The effective range, with maxscale the smaller number and 0 meaning no limit. With 1000 and
  // 50000 a view at 10000 shows the class and one at 60000 doesn't.
  double maxscale_ = 0.0;
  double minscale_ = 0.0;
  // The range as it was set. The effective one is worked out from it, so a later, wider outer
  // range can give back what a narrower one cut off.
  double own_maxscale_ = 0.0;
  double own_minscale_ = 0.0;
  Label_position placement_position_ = Wexo_server_point_placement_above_right;
  Label_deconfliction_type deconfliction_type_ = deconfliction_fixed_position;
  Overlap overlap_point_features_ = overlap_default;
  double offset_angle_ = 0.0;
  std::string offset_angle_attribute_;
  bool use_coded_values_ = false;
  // Kept in radians while the setter takes degrees: -5 becomes about -0.0873.
  double vertical_threshold_rad_;
  int num_label_buffer_pixels_ = 10;
  Stacking stacking_ = stacking_default;
  // Counted in bytes, not characters. By may_stack a text of 9 bytes stays in one row and one of
  // 10 may be broken; a negative count turns breaking off.
  int stack_after_num_chars_ = 9;
  bool visible_ = true;
  double opacity_ = 1.0;
  bool keep_upright_ = true;
};

} // namespace Labeling
} // namespace Wexo_ostrel
