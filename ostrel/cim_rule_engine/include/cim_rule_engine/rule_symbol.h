// One piece of a military symbol as the dictionary builds it: the symbol
// model JSON of the piece and, for the first piece, its label definitions
// in the order the rule engine names them. A plain value, filled once and
// read afterwards.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

class Cim_rule_symbol {
public:
  struct Label {
    std::string label_id;       // the label's "ID" in the label rules, decimal
    std::string symbol_json;    // symbol model JSON of the label's text symbol
    std::string expression;     // the expression as stored: text with [attribute] names
    std::string placement_json; // JSON of the label's text placement
    std::string text;           // the expression with the symbol's attribute values put in
  };

  Cim_rule_symbol() = default;
  Cim_rule_symbol(std::string main_symbol, std::vector<Label> labels)
      : main_symbol_(std::move(main_symbol)), labels_(std::move(labels))
  {
  }

  void set_main_symbol_str(std::string text) { main_symbol_ = std::move(text); }
  const std::string& main_symbol_str() const { return main_symbol_; }
  void add_label(const Label& label) { labels_.push_back(label); }
  const std::vector<Label>& labels() const { return labels_; }

private:
  std::string main_symbol_;
  std::vector<Label> labels_;
};

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
