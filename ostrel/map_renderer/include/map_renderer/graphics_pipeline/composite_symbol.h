// Several symbols drawing one geometry together, in list order (a marker
// over another marker, a fill with a separate line). A composite owns its
// members: copies are deep, so the clones handed to other threads share
// nothing with the original, and a composite never holds itself, directly
// or through a member, so walking it always ends.
#pragma once

#include "map_renderer/symbol.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Composite_symbol final : public Symbol_2D {
public:
  Composite_symbol();
  static std::shared_ptr<Composite_symbol> create() { return std::make_shared<Composite_symbol>(); }
  // Members are cloned; the copy keeps the source's index.
  Composite_symbol(const Composite_symbol& other);
  Composite_symbol& operator=(const Composite_symbol& other);

  // Appends the symbol (shared). False, with nothing changed, for an empty
  // pointer, for this composite itself and for a composite that holds it.
  bool add_symbol(const std::shared_ptr<Symbol>& symbol);
  // Removes the first member with the symbol index (a clone of a member
  // finds it); false when none has it.
  bool remove_symbol(int symbol_index);
  bool remove_symbol(const std::shared_ptr<Symbol>& symbol);
  // The first member with the index, or an empty pointer.
  const std::shared_ptr<Symbol>& query_symbol(int symbol_index) const;
  const std::vector<std::shared_ptr<Symbol>>& get_symbols() const { return symbols_; }
  // True when the symbol is this composite or is held at any depth.
  bool holds(const Symbol* symbol) const;

  // Every member's drawing forms, in list order.
  void push_symbols(Cim_list& out, float angle, Internal_symbol_use_case use) const override;
  // The union of the members' reach, starting from none at all.
  Geometry::Envelope_2D get_inflate_envelope() const override;

  using Symbol::from_JSON;
  // Composites have no JSON form: Not_implemented_exception.
  void from_JSON(Common::JSON_parser& parser) override;
  std::string to_JSON() const override;
  std::shared_ptr<Symbol> clone() const override;

private:
  void copy_members_(const Composite_symbol& other);

  std::vector<std::shared_ptr<Symbol>> symbols_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
