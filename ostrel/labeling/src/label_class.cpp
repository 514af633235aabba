// Label_class_: construction with the defaults, copying for the engine,
// the derived priority, the scale range and validity.
#include "labeling/label_class_impl.h"

#include "labeling/label_symbol_interface.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Labeling {

// Atomic, so classes constructed on different threads get different ids. The first id handed out
// is 1, as fetch_add returns the value before the increment.
std::atomic<int> Label_class_::s_next_id{1};

Label_class_::Label_class_()
    : id_(s_next_id.fetch_add(1)),
      label_priority_(get_default_label_priority(priority_by_feature_type,
                                                 Wexo_server_point_placement_above_right)),
      vertical_threshold_rad_(get_default_left_to_right_threshold_rad())
{
}

// Delegates to the default constructor for the id and the defaults. The symbol is shared with the
// caller, not cloned.
Label_class_::Label_class_(const std::shared_ptr<Label_symbol_interface>& symbol,
                           const std::string& expression)
    : Label_class_()
{
  label_symbol_ = symbol;
  label_expression_.set_expression(expression);
}

Label_class_::Label_class_(const std::shared_ptr<Label_symbol_interface>& symbol,
                           const std::string& expression, const std::string& where_clause)
    : Label_class_(symbol, expression)
{
  set_where_clause(where_clause);
}

// The copy keeps the source's id instead of drawing a new one, so both count as the same class
// wherever ids are compared. The symbol is cloned, and a null symbol stays null.
Label_class_::Label_class_(const Label_class_& other)
    : Label_class(), data_source_id_(other.data_source_id_),
      label_symbol_(other.label_symbol_ ? other.label_symbol_->clone() : nullptr), id_(other.id_),
      where_clause_(other.where_clause_), label_priority_level_(other.label_priority_level_),
      label_priority_(other.label_priority_), maxscale_(other.maxscale_),
      minscale_(other.minscale_), own_maxscale_(other.own_maxscale_),
      own_minscale_(other.own_minscale_), placement_position_(other.placement_position_),
      deconfliction_type_(other.deconfliction_type_),
      overlap_point_features_(other.overlap_point_features_), offset_angle_(other.offset_angle_),
      offset_angle_attribute_(other.offset_angle_attribute_),
      use_coded_values_(other.use_coded_values_),
      vertical_threshold_rad_(other.vertical_threshold_rad_),
      num_label_buffer_pixels_(other.num_label_buffer_pixels_),
      stack_after_num_chars_(other.stack_after_num_chars_), visible_(other.visible_),
      opacity_(other.opacity_),
      // Copied: layout must see a class's false.
      keep_upright_(other.keep_upright_)
{
  // The evaluators are not copied but set up again from their expression texts.
  where_clause_evaluator_.set_expression(where_clause_);
  label_expression_.set_expression(other.label_expression_.get_expression());
  // These setters run in the body because a stored default is resolved against *this, which by now
  // holds the source's other fields.
  set_remove_duplicates(other.remove_duplicates_);
  set_stacking(other.stacking_);
}

// Unlike the copy constructor this leaves id_ alone: the target takes over settings but remains
// the class it was.
Label_class_& Label_class_::operator=(const Label_class_& other)
{
  if (this == &other)
    return *this;
  if (other.label_symbol_)
    label_symbol_ = other.label_symbol_->clone();
  where_clause_ = other.where_clause_;
  where_clause_evaluator_.set_expression(where_clause_);
  label_expression_.set_expression(other.label_expression_.get_expression());
  label_priority_level_ = other.label_priority_level_;
  label_priority_ = other.label_priority_;
  set_remove_duplicates(other.remove_duplicates_);
  maxscale_ = other.maxscale_;
  minscale_ = other.minscale_;
  own_maxscale_ = other.own_maxscale_;
  own_minscale_ = other.own_minscale_;
  deconfliction_type_ = other.deconfliction_type_;
  overlap_point_features_ = other.overlap_point_features_;
  placement_position_ = other.placement_position_;
  offset_angle_ = other.offset_angle_;
  offset_angle_attribute_ = other.offset_angle_attribute_;
  use_coded_values_ = other.use_coded_values_;
  vertical_threshold_rad_ = other.vertical_threshold_rad_;
  num_label_buffer_pixels_ = other.num_label_buffer_pixels_;
  set_stacking(other.stacking_);
  stack_after_num_chars_ = other.stack_after_num_chars_;
  visible_ = other.visible_;
  opacity_ = other.opacity_;
  return *this;
}

Label_class_::~Label_class_() = default;

void Label_class_::set_label_symbol(const std::shared_ptr<Label_symbol_interface>& symbol)
{
  label_symbol_ = symbol;
}

std::shared_ptr<Label_symbol_interface> Label_class_::get_label_symbol() const
{
  return label_symbol_;
}

// Without a symbol the text measures as a box of zero size, so callers need no null check of their
// own.
Geometry::Envelope_2D Label_class_::measure_text(const std::string& text) const
{
  if (label_symbol_)
    return label_symbol_->measure_text(text);
  Geometry::Envelope_2D zero;
  zero.xmin = zero.ymin = zero.xmax = zero.ymax = 0.0;
  return zero;
}

void Label_class_::set_expression(const std::string& expression)
{
  label_expression_.set_expression(expression);
}

const Label_expression& Label_class_::get_label_expression() const
{
  return label_expression_;
}

// The text and its evaluator must change together: copies rebuild the evaluator from the text, so
// a text set alone would make a copy filter differently from its source.
void Label_class_::set_where_clause(const std::string& where_clause)
{
  where_clause_ = where_clause;
  where_clause_evaluator_.set_expression(where_clause);
}

const Where_clause& Label_class_::get_where_clause_evaluator() const
{
  return where_clause_evaluator_;
}

int Label_class_::get_where_clause_status() const
{
  return where_clause_evaluator_.status();
}

// Derives the number from the level and the current placement, replacing any number set by hand.
void Label_class_::set_label_priority_level(Priority_level level)
{
  label_priority_level_ = level;
  label_priority_ = get_default_label_priority(level, placement_position_);
}

// Marks the level as custom, since the number no longer follows from a named level.
void Label_class_::set_label_priority(int priority)
{
  label_priority_ = priority;
  label_priority_level_ = priority_custom;
}

// Sets the class's own range and the effective one alike, which drops an earlier constraint;
// constrain_scale_range has to be called again for it to apply.
void Label_class_::set_scale_range(double maxscale, double minscale)
{
  own_maxscale_ = maxscale_ = maxscale;
  own_minscale_ = minscale_ = minscale;
}

// Intersects the class's own range with an outer one. It starts from the own values each time, so
// repeated calls do not narrow the range further and an outer range of 0, 0 restores it. Own 1000
// and 50000 within outer 5000 and 20000 gives 5000 and 20000.
void Label_class_::constrain_scale_range(double outer_maxscale, double outer_minscale)
{
  maxscale_ = own_maxscale_ < outer_maxscale ? outer_maxscale : own_maxscale_;
  // A minscale of 0 means no limit, so the two zero cases are handled first: std::min of 0 and
  // 20000 would give 0 and lose the real limit. For maxscale the larger value wins, so 0 needs no
  // case there.
  if (outer_minscale == 0)
    minscale_ = own_minscale_;
  else if (own_minscale_ == 0)
    minscale_ = outer_minscale;
  else
    minscale_ = std::min(own_minscale_, outer_minscale);
}

// A default is resolved at the time of the call and the result stored, so later changes to the
// class do not alter it.
void Label_class_::set_remove_duplicates(Remove_duplicates value)
{
  remove_duplicates_ =
      value == remove_duplicates_default ? get_default_remove_duplicates(*this) : value;
}

// The number is worked out from the level as it stood before the call; set_label_priority then
// leaves the level at priority_custom.
void Label_class_::set_placement_position(Label_position position)
{
  placement_position_ = position;
  set_label_priority(get_default_label_priority(label_priority_level_, position));
}

// Stored in radians: 90 degrees becomes about 1.5708.
void Label_class_::set_vertical_threshold_deg(double degrees)
{
  vertical_threshold_rad_ = degrees * 0.017453292519943295;
}

// Resolves a default on the spot, in the same way as set_remove_duplicates.
void Label_class_::set_stacking(Stacking stacking)
{
  stacking_ = stacking == stacking_default ? get_default_stacking(*this) : stacking;
}

// Evaluates the expression alone; whether the feature passes the where clause is not asked here.
std::string Label_class_::evaluate_text_expression(const Attribute_map& attributes) const
{
  return label_expression_.eval(attributes).value_as_string();
}

void Label_class_::from_JSON(const std::string& json,
                             const std::shared_ptr<Label_symbol_interface>& symbol)
{
  init_label_class_from_json(json, symbol, *this);
}

// Does not check validity: an empty expression or a null symbol still gives a class, one that
// is_valid rejects.
std::shared_ptr<Label_class>
Label_class::create(const std::shared_ptr<Label_symbol_interface>& symbol,
                    const std::string& expression)
{
  return std::make_shared<Label_class_>(symbol, expression);
}

// Returns null for a missing symbol, and also when the class read from the JSON turns out invalid,
// so callers must check the result. A rejected class has still used up an id.
std::shared_ptr<Label_class>
Label_class::create(const std::string& json, const std::shared_ptr<Label_symbol_interface>& symbol)
{
  if (!symbol)
    return nullptr;
  auto cls = std::make_shared<Label_class_>();
  cls->from_JSON(json, symbol);
  if (!is_valid(*cls))
    return nullptr;
  return cls;
}

// The pointer must not be null and must refer to a Label_class_, as the cast is unchecked. The
// clone has the same id and its own symbol.
std::shared_ptr<Label_class> Label_class::clone(const std::shared_ptr<Label_class>& cls)
{
  return std::make_shared<Label_class_>(static_cast<const Label_class_&>(*cls));
}

// Needs a non-empty expression and a symbol that reports itself valid. The where clause plays no
// part; its state is read through get_where_clause_status.
bool is_valid(const Label_class& cls)
{
  if (cls.get_label_expression().empty())
    return false;
  const auto symbol = cls.get_label_symbol();
  return symbol && symbol->is_valid();
}

} // namespace Labeling
} // namespace Wexo_ostrel
