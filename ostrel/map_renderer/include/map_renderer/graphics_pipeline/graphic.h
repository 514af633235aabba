// The graphic model shared by both graphics layers: Graphic_base keeps the
// named attribute values a renderer picks symbols from, Graphic adds the
// geometry, the symbol and the display state a layer draws, selects, orders
// and filters by time. A graphic holds no lock: whoever shares it (the
// layers, under their own locks) serialises access.
//
// A kind of graphic may hold a few attributes of its own apart from the
// map (a placed label's state: tens of thousands are made a second, and
// four map nodes each cost more than the rest of the label's attribute
// work). Reads, copies and writes of those names are answered from where
// they are held; any other change takes them into the map first, after
// which the graphic is like any other.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "common/json_parser.h"
#include "geometry/geometry.h"
#include "map_renderer/time_extent.h"
#include "map_renderer/variant.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Symbol;

// Names compare byte by byte, so "Name" and "name" are two attributes.
using Graphic_attributes = std::map<std::string, Variant>;
// A declared attribute type is the Variant kind it is stored as.
using Attribute_type = Variant::Kind;
using Attribute_types = std::map<std::string, Attribute_type>;

// A word a renderer leaves on a graphic to find its last choice for the
// graphic's attributes again without reading them: the renderer's stamp
// (from Graphic_base::next_choice_stamp, taken anew whenever what it
// chooses by changes) in the high bits, what it chose in the low ones. It
// is cleared whenever the attributes change, and copied with them. One
// word, read and written whole, so that a reader never meets half of one
// renderer's choice beside half of another's.
class Renderer_choice_memo {
public:
  Renderer_choice_memo() = default;
  Renderer_choice_memo(const Renderer_choice_memo& other) : word_(other.get()) {}
  Renderer_choice_memo& operator=(const Renderer_choice_memo& other)
  {
    set(other.get());
    return *this;
  }
  std::uint64_t get() const { return word_.load(std::memory_order_relaxed); }
  void set(std::uint64_t word) const { word_.store(word, std::memory_order_relaxed); }

private:
  mutable std::atomic<std::uint64_t> word_{0};
};

class Graphic_base {
public:
  virtual ~Graphic_base() = default;
  virtual const std::shared_ptr<Symbol>& symbol() const = 0;
  virtual void set_symbol(const std::shared_ptr<Symbol>& symbol) = 0;

  // A missing name gives a value of the empty kind and adds nothing.
  const Variant& get_attribute(const std::string& name) const;
  Graphic_attributes get_attributes() const;
  // Takes the attributes held apart into the map, which then stays.
  const Graphic_attributes& get_attributes_const_ref() const
  {
    take_held_values_in_();
    return attributes_;
  }
  void set_attribute(const std::string& name, const Variant& value);
  void set_attributes(const Graphic_attributes& attributes)
  {
    values_held_apart_ = false;
    attributes_ = attributes;
    attributes_changed_();
  }
  // Takes the map itself: a graphic made with its attributes known builds
  // them once and hands them over without copying a node.
  void set_attributes(Graphic_attributes&& attributes)
  {
    values_held_apart_ = false;
    attributes_ = std::move(attributes);
    attributes_changed_();
  }
  void remove_attribute(const std::string& name)
  {
    take_held_values_in_();
    attributes_.erase(name);
    attributes_changed_();
  }

  // The memo of the last renderer that chose for these attributes.
  const Renderer_choice_memo& renderer_choice() const { return renderer_choice_; }
  // Moves on with every change of the attributes and with every copy,
  // never back: whoever keeps pointers into the attributes, or values read
  // from them, knows they still hold while this reads as it did.
  std::uint64_t attributes_version() const { return attributes_version_; }
  // A stamp no renderer state had before (never 0, the cleared memo's).
  static std::uint64_t next_choice_stamp();

protected:
  Graphic_base() = default;
  // A copy's count starts past its source's, and an assigned one moves past
  // both, so that no copy reads as a state someone saw before.
  Graphic_base(const Graphic_base& other)
      : renderer_choice_(other.renderer_choice_), attributes_version_(other.attributes_version_ + 1)
  {
    copy_attributes_of_(other);
  }
  Graphic_base& operator=(const Graphic_base& other)
  {
    copy_attributes_of_(other);
    renderer_choice_ = other.renderer_choice_;
    attributes_version_ = std::max(attributes_version_, other.attributes_version_) + 1;
    tell_watcher_();
    return *this;
  }

  // For a kind of graphic that holds some attributes apart: it sets
  // values_held_apart_ while it does, with attributes_ empty. The value
  // held under a name, or null; and all of them written into `out`.
  virtual Variant* held_value_(const std::string& name) const;
  virtual void write_held_values_(Graphic_attributes& out) const;
  // The map becomes the whole of the attributes. The count moves on:
  // pointers to the held values no longer point at the attributes.
  void take_held_values_in_() const
  {
    if (!values_held_apart_)
      return;
    write_held_values_(attributes_);
    values_held_apart_ = false;
    ++attributes_version_;
    tell_watcher_();
  }
  // This graphic's attributes become a copy of the other's, held apart or
  // not (the copy's are in its map).
  void copy_attributes_of_(const Graphic_base& other)
  {
    if (&other == this)
      return;
    values_held_apart_ = false;
    if (!other.values_held_apart_) {
      attributes_ = other.attributes_;
      return;
    }
    attributes_.clear();
    other.write_held_values_(attributes_);
  }

  // Every change of attributes_ ends with this call, or with the next one
  // where they were copied from another graphic.
  void attributes_changed_()
  {
    renderer_choice_.set(0);
    ++attributes_version_;
    tell_watcher_();
  }
  void attributes_copied_from_(const Graphic_base& source)
  {
    renderer_choice_.set(0);
    attributes_version_ = std::max(attributes_version_, source.attributes_version_) + 1;
    tell_watcher_();
  }
  // Told of every change of the attributes while watched_ is set: a kind
  // of graphic whose state others keep on the promise that it has not
  // changed since they read it tells them here (one flag read for every
  // other graphic). A copy starts unwatched.
  virtual void attributes_changed_while_watched_() const {}
  void tell_watcher_() const
  {
    if (__builtin_expect(watched_, false))
      attributes_changed_while_watched_();
  }

  // A const read changes these only where it takes the held values in,
  // serialised by the owner like every other change.
  mutable Graphic_attributes attributes_;
  mutable bool values_held_apart_ = false;
  bool watched_ = false;

private:
  Renderer_choice_memo renderer_choice_;
  mutable std::uint64_t attributes_version_ = 0;
};

class Graphic : public Graphic_base {
public:
  enum Selection_draw_mode : int { sdm_halo = 0, sdm_selection_symbol = 1 };

  ~Graphic() override = default;

  const std::shared_ptr<Symbol>& symbol() const override { return symbol_; }
  // The layers read and bind the symbol through this reference.
  std::shared_ptr<Symbol>& query_symbol() { return symbol_; }
  // The symbol's kind code; -1 without a symbol.
  std::int32_t symbol_type() const;
  // The symbol's own clone; null without a symbol.
  std::shared_ptr<Symbol> symbol_copy() const;

  const std::shared_ptr<Geometry::Geometry>& geometry() const { return geometry_; }
  // Shares the geometry; nothing is redrawn.
  void set_geometry(std::shared_ptr<Geometry::Geometry> geometry)
  {
    geometry_ = std::move(geometry);
  }
  // 0 without a geometry.
  int geometry_type() const;

  virtual void set_alpha(std::uint8_t alpha) = 0;
  virtual void set_visible(bool visible) = 0;
  virtual void set_text_visible(bool visible) = 0;
  virtual std::string to_JSON() const = 0;
  // A deep copy: symbol and geometry are cloned too.
  virtual std::shared_ptr<Graphic> clone() const = 0;
  virtual void set_draw_index(std::int32_t index) = 0;

  std::int32_t id() const { return id_; }
  void set_id(std::int32_t id) { id_ = id; }
  std::int32_t draw_index() const { return draw_index_; }
  bool visible() const { return visible_; }
  bool text_visible() const { return text_visible_; }
  bool selected() const { return selected_; }
  // Stores the flag only; the layer that selects also redraws.
  void set_selected(bool selected) { selected_ = selected; }
  bool has_scale_dependent_sequences() const { return scale_dependent_sequences_; }
  std::uint8_t alpha() const { return alpha_from_group_ ? shared_alpha_() : alpha_; }
  float orientation_angle() const { return orientation_angle_; }
  float scale_factor() const { return scale_factor_; }

  // Whether a graphics container holds this very object. A container
  // claims it when it stores it and releases it when it lets it go, so one
  // object never sits under two ids; copies start unclaimed.
  bool held_by_container() const { return held_by_container_.load(); }
  // True when the graphic was free and is now claimed.
  bool claim_for_container_() { return !held_by_container_.exchange(true); }
  void release_from_container_() { held_by_container_.store(false); }

  void set_info_template_name(const std::string& name) { info_template_name_ = name; }
  const std::string& info_template_name() const { return info_template_name_; }
  void set_info_template_string(const std::string& text) { info_template_string_ = text; }
  const std::string& info_template_string() const { return info_template_string_; }

  // The graphic's span from its start and end attributes, shifted by the
  // offset (milliseconds). No attribute at all: the unbounded span.
  Time_extent graphic_time(const std::string& start_field, const std::string& end_field,
                           std::int64_t time_offset) const;
  bool intersects_time_extent(const Time_extent& extent, const std::string& start_field,
                              const std::string& end_field, std::int64_t time_offset) const;

  // Reads a flat JSON object of attribute values. Without declared types
  // each value is typed by its token and nested objects and arrays are
  // skipped; with them only declared members (and nulls) are kept, each
  // converted by its type. The parser may stand at or before the object's
  // start and is left on its end; anything else than an object reads as no
  // attributes. Malformed text and values a type cannot take raise.
  static Graphic_attributes attributes_from_JSON(Common::JSON_parser& parser,
                                                 const Attribute_types& types);
  static Graphic_attributes attributes_from_JSON(const std::string& text,
                                                 const Attribute_types& types);
  // Replaces the attributes only once the whole object has been read.
  void from_JSON(Common::JSON_parser& parser, const Attribute_types& types);
  void from_JSON(const std::string& text, const Attribute_types& types);
  // The attributes as a JSON object, in name order.
  static std::string attributes_to_JSON(const Graphic_attributes& attributes);

protected:
  Graphic() = default;
  Graphic(const Graphic& other) : Graphic_base(other) { *this = other; }
  // Only asked while alpha_from_group_ is set.
  virtual std::uint8_t shared_alpha_() const { return alpha_; }
  // Deep: the target gets clones of the source's symbol and geometry. The
  // scale-dependent flag stays: it describes sequences a copy has not got.
  Graphic& operator=(const Graphic& other);

  std::int32_t id_ = -1;
  std::int32_t draw_index_ = 0;
  std::string info_template_name_;
  std::string info_template_string_;
  bool visible_ = true;
  bool text_visible_ = true;
  bool selected_ = false;
  bool scale_dependent_sequences_ = false;
  std::uint8_t alpha_ = 255;
  // The alpha is one that the graphic shares with others and reads where
  // it is kept (shared_alpha_) instead of alpha_: a fade gives thousands
  // of labels one alpha a frame.
  bool alpha_from_group_ = false;
  float orientation_angle_ = 0.0f;
  float scale_factor_ = 1.0f;
  std::shared_ptr<Symbol> symbol_;
  std::shared_ptr<Geometry::Geometry> geometry_;

private:
  std::atomic<bool> held_by_container_{false};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
