// The base of the layers a symbol is stacked from (fills, strokes, markers,
// texts and groups), with the effects that apply to one layer alone, and
// the second base of the layers that are placed as boxes (markers, texts,
// groups): their text placement, their alignment to another layer and the
// box the drawing code computes for them. Layers are held by shared
// pointers; clone makes a deep copy, copy_to refuses another kind.
#pragma once

#include "cim_rasterizer/alignment.h"
#include "cim_rasterizer/geometric_effect.h"
#include "cim_rasterizer/text_placement.h"

#include "geometry/envelope_2d.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

// The effects of a symbol or a layer, run in order; an empty result means
// there are none and the geometry is drawn as it is.
class Effect_list {
public:
  std::size_t get_effect_count() const { return m_effects.size(); }
  // Out of range throws std::out_of_range "geometric effect index out of range".
  std::shared_ptr<Geometric_effect> get_effect(std::size_t index) const;
  void add_effect(std::shared_ptr<Geometric_effect> effect)
  {
    m_effects.push_back(std::move(effect));
  }
  // Before the index, or appended when the index is not below the count.
  void insert_effect(std::size_t index, std::shared_ptr<Geometric_effect> effect);
  void remove_effect(std::size_t index);
  void remove_effects() { m_effects.clear(); }

  std::shared_ptr<Geometry::Geometry_cursor>
  execute_effects(const std::shared_ptr<Geometry::Geometry>& geometry,
                  double units_per_point) const;
  // Appends deep copies of other's effects (empty entries stay empty).
  void append_copies_of(const Effect_list& other);
  // Whether other's effects are these, one for one, or have the same values
  // (Property_set::has_same_values): run on one geometry, they give the
  // same result, since an effect's output depends on nothing else.
  bool has_same_effects(const Effect_list& other) const;
  const std::vector<std::shared_ptr<Geometric_effect>>& effects() const { return m_effects; }

private:
  std::vector<std::shared_ptr<Geometric_effect>> m_effects;
};

class Symbol_layer : public Effect_list {
public:
  enum Symbol_layer_type : int {
    symbol_layer_fill = 0,
    symbol_layer_stroke = 1,
    symbol_layer_marker = 2,
    symbol_layer_text = 3,
    symbol_layer_group = 4
  };

  Symbol_layer() = default;
  virtual ~Symbol_layer();
  virtual std::unique_ptr<Symbol_layer> create_instance() const = 0;
  // The name, integer identifier and copies of the effects; each kind adds
  // its own and refuses a target of another kind. The target forgets its
  // one-tile form: it is worked out again from what it now holds.
  virtual void copy_to(Symbol_layer& other) const;
  std::unique_ptr<Symbol_layer> clone() const;
  virtual Symbol_layer_type get_symbol_layer_type() const = 0;

  // The layer as one repeating tile, for back ends that draw textured
  // strokes and fills (see texture_conversion.h): worked out on the first
  // call, with `index` (the layer's place in its symbol) naming the tile,
  // and kept for the life of the layer; later calls return it whatever
  // their index. Null when the layer has no such form; texts and groups
  // never have one. A conversion that throws keeps nothing, so the next
  // call tries again.
  //
  // Threads: may be called on several threads at once (draws of one symbol
  // on canvas tasks and hit tests); the first computation is serialised.
  // Changing the layer in place while it is drawn is not safe, and leaves
  // a tile already worked out as it was.
  std::shared_ptr<Symbol_layer> get_optimized_layer(unsigned index) const;

  std::string m_name;
  int m_layer_id = -1;

protected:
  Symbol_layer(const Symbol_layer&) = delete;
  Symbol_layer& operator=(const Symbol_layer&) = delete;
  void check_kind_(const Symbol_layer& other, const char* message) const;

private:
  void forget_optimized_layer_();

  mutable std::atomic<bool> optimized_computed_{false};
  mutable std::shared_ptr<Symbol_layer> optimized_layer_;
};

class Boxed_layer {
public:
  virtual ~Boxed_layer();
  // The placement and alignment are replaced by copies only when this
  // layer has them; the box is copied.
  void copy_to(Boxed_layer& other) const;

  std::shared_ptr<Text_placement> m_text_placement;
  std::shared_ptr<Alignment> m_alignment;
  Geometry::Envelope_2D m_box;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
