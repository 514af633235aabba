// Symbols by ranges of one numeric attribute: the value, optionally
// normalised, falls into one of the class breaks (ordered by their maximum,
// each ending at its maximum) and takes its symbol; values outside every
// break take the default symbol. Values within a small epsilon of a break's
// maximum still belong to it; the epsilon follows the spacing of the
// breaks.
#pragma once

#include "map_renderer/renderer.h"

#include <limits>
#include <list>
#include <set>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

struct Class_break_info {
  // NaN: from the previous break's maximum.
  double min_value = std::numeric_limits<double>::quiet_NaN();
  double max_value = std::numeric_limits<double>::quiet_NaN();
  std::shared_ptr<Symbol> symbol;
  std::string label;
  std::string description;
};

class Class_breaks_renderer final : public Renderer {
  struct Private_key {};

public:
  enum class Normalization_type : std::int32_t {
    none = 0,
    by_field = 1,
    by_log = 2,
    by_percent_of_total = 3
  };

  static std::shared_ptr<Class_breaks_renderer> create();

  explicit Class_breaks_renderer(Private_key);
  Class_breaks_renderer(const Class_breaks_renderer& other);
  // The rotation stays this renderer's.
  Class_breaks_renderer& operator=(const Class_breaks_renderer& other);

  void from_JSON(const std::string& text) override;
  void from_JSON(Common::JSON_parser& parser) override;
  std::string to_JSON() const override;
  std::shared_ptr<Renderer> clone() const override;

  std::shared_ptr<Symbol> get_symbol(const std::shared_ptr<Graphic_base>& graphic) const override;
  Geometry::Envelope_2D get_symbol_envelope() const override;
  // The row's value of the field (and of the normalisation field) chooses;
  // a field the row lacks or a null value gives the default symbol.
  const std::shared_ptr<Symbol>&
  get_symbol(const Geodatabase::Cursor& cursor,
             const std::unordered_set<std::string>& fields) const override;
  bool uses_attributes(const Graphic_attributes&) const override { return true; }
  bool uses_attribute(const std::string& name) const override;
  void query_required_fields(std::vector<std::string>& fields) const override;
  void get_symbols_(std::list<std::shared_ptr<Symbol>>& symbols) const override;
  void query_symbols_(std::list<std::shared_ptr<Symbol>>& symbols) override;

  const std::string& attribute_field() const { return field_; }
  // An empty name is ignored.
  void set_attribute_field(const std::string& name);
  const std::string& classification_method() const { return method_; }
  void set_classification_method(const std::string& method) { method_ = method; }
  Normalization_type normalization_type() const { return normalization_type_; }
  void set_normalization_type(Normalization_type type);
  const std::string& normalization_field() const { return normalization_field_; }
  void set_normalization_field(const std::string& field);
  double normalization_total() const { return normalization_total_; }
  void set_normalization_total(double total);
  double min_value() const { return min_value_; }
  // The epsilon follows the new minimum.
  void set_min_value(const double& value);
  const std::string& default_label() const { return default_label_; }
  void set_default_label(const std::string& label) { default_label_ = label; }
  const std::shared_ptr<Symbol>& default_symbol() const { return default_symbol_; }
  // Shared; an empty pointer allowed.
  void set_default_symbol(const std::shared_ptr<Symbol>& symbol);
  const std::shared_ptr<Symbol>& background_fill_symbol() const { return background_fill_symbol_; }
  void set_background_fill_symbol(const std::shared_ptr<Symbol>& symbol);
  double epsilon() const { return epsilon_; }

  // Copies in ascending maximum order, symbols shared.
  void query_class_break_infos(std::list<Class_break_info>& infos) const;
  // Replaces the breaks; of breaks with equal maxima the first in the list
  // stays, breaks with a NaN maximum are dropped. Symbols are shared.
  void set_class_break_infos(const std::list<Class_break_info>& infos);

  // The symbol of a value and a normalisation value.
  const std::shared_ptr<Symbol>& choose(double value, double normalization) const;

private:
  struct By_maximum {
    bool operator()(const Class_break_info& a, const Class_break_info& b) const
    {
      return a.max_value < b.max_value;
    }
  };
  using Breaks = std::set<Class_break_info, By_maximum>;

  void copy_(const Class_breaks_renderer& other);
  void compute_epsilon_();
  // The sorted maxima and their breaks, for the binary search of choose.
  void reindex_();
  void read_members_(Common::JSON_parser& parser);

  std::string field_;
  std::string method_;
  Normalization_type normalization_type_ = Normalization_type::none;
  std::string normalization_field_;
  double normalization_total_ = std::numeric_limits<double>::quiet_NaN();
  std::shared_ptr<Symbol> default_symbol_;
  std::string default_label_;
  std::shared_ptr<Symbol> background_fill_symbol_;
  double min_value_ = std::numeric_limits<double>::quiet_NaN();
  Breaks breaks_;
  std::vector<double> maxima_;
  std::vector<const Class_break_info*> ordered_;
  double epsilon_ = 1e-7;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
