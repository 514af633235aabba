// A label class: which features of a layer get labels (where clause), what
// they say (label expression), how the text is drawn (symbol), where it goes
// (placement position) and how the placement pass treats it (priority,
// scale range, deconfliction, stacking). Layers make classes from their
// label JSON; the engine works on copies of its own.
#pragma once

#include "geometry/envelope_2d.h"
#include "labeling/label_position.h"

#include <map>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Map_renderer {
class Variant;
}
namespace Labeling {

class Label_expression;
class Label_symbol_interface;
class Where_clause;

// Overlap with point features: the placement pass tells 0 from the rest.
enum Overlap : int { overlap_none = 0, overlap_allowed = 1, overlap_default = 2 };

class Label_class {
public:
  enum Priority_level : int {
    priority_by_feature_type = 0,
    priority_lowest = 1,
    priority_low = 2,
    priority_medium = 3,
    priority_high = 4,
    priority_highest = 5,
    priority_custom = 6
  };
  enum Remove_duplicates : int {
    remove_duplicates_default = 0,
    remove_duplicates_none = 1,
    remove_duplicates_by_feature_type = 2,
    remove_duplicates_by_feature_type_alt = 3
  };
  enum Stacking : int { stacking_default = 0, stacking_off = 1, stacking_on = 2 };
  enum Label_deconfliction_type : int {
    deconfliction_none = 0,
    deconfliction_fixed_position = 1,
    deconfliction_alternative_positions = 2
  };

  virtual ~Label_class() = default;

  virtual void set_label_symbol(const std::shared_ptr<Label_symbol_interface>& symbol) = 0;
  virtual std::shared_ptr<Label_symbol_interface> get_label_symbol() const = 0;
  // The same symbol without a count of the caller's own: valid while the
  // class keeps it, for a caller that reads it at once (a placed label's
  // layer, once a label).
  virtual const Label_symbol_interface* label_symbol() const = 0;
  // Four zeros without a symbol.
  virtual Geometry::Envelope_2D measure_text(const std::string& text) const = 0;
  virtual void set_expression(const std::string& expression) = 0;
  virtual const Label_expression& get_label_expression() const = 0;
  virtual int get_id() const = 0;
  virtual void set_where_clause(const std::string& where_clause) = 0;
  virtual const std::string& get_where_clause() const = 0;
  virtual bool is_where_clause_empty() const = 0;
  virtual const Where_clause& get_where_clause_evaluator() const = 0;
  // Where_clause::Parsing_status of the where clause text.
  virtual int get_where_clause_status() const = 0;
  virtual void set_label_priority_level(Priority_level level) = 0;
  virtual Priority_level get_label_priority_level() const = 0;
  // Makes the level priority_custom.
  virtual void set_label_priority(int priority) = 0;
  virtual int label_priority() const = 0;
  // The effective range; 0 is no limit at that end.
  virtual double get_maxscale() const = 0;
  virtual double get_minscale() const = 0;
  virtual void set_scale_range(double maxscale, double minscale) = 0;
  // Effective range from the own range within an outer one; the own range
  // stays as set.
  virtual void constrain_scale_range(double outer_maxscale, double outer_minscale) = 0;
  virtual void set_keep_upright(bool keep_upright) = 0;
  virtual bool get_keep_upright() const = 0;
  // 0 is replaced by the default.
  virtual void set_remove_duplicates(Remove_duplicates value) = 0;
  virtual Remove_duplicates get_remove_duplicates() const = 0;
  // Also resets the priority to the level's default for the position.
  virtual void set_placement_position(Label_position position) = 0;
  virtual Label_position get_placement_position() const = 0;
  // Radians.
  virtual void set_offset_angle(double angle) = 0;
  virtual double get_offset_angle() const = 0;
  virtual void set_offset_angle_attribute(const std::string& name) = 0;
  virtual const std::string& get_offset_angle_attribute() const = 0;
  virtual void set_use_coded_values(bool use) = 0;
  virtual bool use_coded_values() const = 0;
  virtual void set_vertical_threshold_deg(double degrees) = 0;
  virtual double get_vertical_threshold_rad() const = 0;
  virtual void set_num_label_buffer_pixels(int pixels) = 0;
  virtual int get_num_label_buffer_pixels() const = 0;
  // 0 is replaced by the default for the position at that moment.
  virtual void set_stacking(Stacking stacking) = 0;
  virtual Stacking get_stacking() const = 0;
  virtual void set_stack_after_num_chars(int count) = 0;
  virtual int get_stack_after_num_chars() const = 0;
  virtual void set_deconfliction_type(Label_deconfliction_type type) = 0;
  virtual Label_deconfliction_type get_deconfliction_type() const = 0;
  virtual void set_overlap_point_features(Overlap overlap) = 0;
  virtual Overlap get_overlap_point_features() const = 0;
  virtual void set_visibility(bool visible) = 0;
  virtual bool is_visible() const = 0;
  virtual void set_opacity(double opacity) = 0;
  virtual double get_opacity() const = 0;

  // Not validated.
  static std::shared_ptr<Label_class> create(const std::shared_ptr<Label_symbol_interface>& symbol,
                                             const std::string& expression);
  // Null unless the class read from the JSON is valid (and for a null
  // symbol, which the "symbol" member would initialise).
  static std::shared_ptr<Label_class> create(const std::string& json,
                                             const std::shared_ptr<Label_symbol_interface>& symbol);
  // A copy with the same id.
  static std::shared_ptr<Label_class> clone(const std::shared_ptr<Label_class>& cls);
};

// The default priority number of a level at a position: a smaller number
// wins conflicts.
int get_default_label_priority(Label_class::Priority_level level, Label_position position);
Label_class::Remove_duplicates get_default_remove_duplicates(const Label_class& cls);
// Off for line positions, on for the others.
Label_class::Stacking get_default_stacking(const Label_class& cls);
// -5 degrees.
double get_default_left_to_right_threshold_rad();
// A non-empty label expression and a symbol that can draw.
bool is_valid(const Label_class& cls);
// Reads the members of a label JSON object into the class (Label_class
// setters only); parser exceptions pass to the caller.
void init_label_class_from_json(const std::string& json,
                                const std::shared_ptr<Label_symbol_interface>& symbol,
                                Label_class& cls);
// Breaks a long text into rows of about num_chars bytes in place.
void stack_string_if_needed(std::string& text, int num_chars);
// False when stack_string_if_needed would leave the text as it is because
// it fits in one row (or no row length is set): a caller can then skip
// copying it.
inline bool may_stack(const std::string& text, int num_chars)
{
  return num_chars >= 0 && static_cast<std::size_t>(num_chars) < text.size();
}

} // namespace Labeling
} // namespace Wexo_ostrel
