// Symbols given as layered parts: reading a single layered symbol or a
// multi-part document, writing them back in layer order, turning them for
// drawing and making their hit-test forms.
#include "map_renderer/graphics_pipeline/cim_symbol.h"

#include "map_renderer/graphics_pipeline/symbol_json.h"

#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/json_export.h"
#include "cim_rasterizer/json_import.h"
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/stroke_layer.h"
#include "common/exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"

#include <cstring>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace cim = Cim_rasterizer;
using Common::JSON_iterator;

// Keeps a symbol as a list of parts, each with an id, a layered symbol and overrides, and a second
// list, ordered_, with the same symbols rearranged by the layer drawing order while one is set.
// from_JSON fills the parts, hashing the text for an id when the document is a single symbol, and
// then rebuilds ordered_. Drawing goes through push_parts, which hands out the ordered form where
// there is one, turns the overrides and, for picking, replaces patterned layers with plain ones on
// copies. Writing, highlighting and envelopes read the parts themselves. The two lists match by
// index, so a change to one has to reach the other.
std::uint32_t murmur_hash_2(const void* data, std::size_t size, std::uint32_t seed)
{
  constexpr std::uint32_t m = 0x5bd1e995;
  constexpr int r = 24;
  std::uint32_t h = seed ^ static_cast<std::uint32_t>(size);
  const auto* p = static_cast<const unsigned char*>(data);
  while (size >= 4) {
    // The word is put together byte by byte, lowest first, so the hash is the same on hosts of
    // either byte order and the data needs no alignment.
    std::uint32_t k = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                      std::uint32_t(p[3]) << 24;
    k *= m;
    k ^= k >> r;
    k *= m;
    h *= m;
    h ^= k;
    p += 4;
    size -= 4;
  }
  // One to three bytes may be left over, and the cases fall through to take them all. Seven bytes
  // make one round of the loop and leave 3, so p[2], p[1] and p[0] are mixed in before the single
  // multiplication. With nothing left no case applies.
  switch (size) {
  case 3:
    h ^= std::uint32_t(p[2]) << 16;
    [[fallthrough]];
  case 2:
    h ^= std::uint32_t(p[1]) << 8;
    [[fallthrough]];
  case 1:
    h ^= p[0];
    h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

std::string cim_part_id(const std::string& json)
{
  // The id depends on nothing but the text and the fixed seed, so the same text gets the same id
  // on each reading. Changing the hash or the seed would change the ids of symbols that were read
  // without one.
  return std::to_string(murmur_hash_2(json.data(), json.size(), 0xC70F6907u));
}

CIM_symbol::CIM_symbol(CIM_symbol_type type)
    : Symbol_2D(static_cast<std::int32_t>(Symbol_type::CIM)), type_(type)
{
  set_color({255, 255, 255, 255});
}

// The part list is copied but the layered symbols in it are shared pointers, so both objects refer
// to the same layers. Code that wants to alter a layer has to clone the symbol first, as
// make_pick_forms does.
CIM_symbol::CIM_symbol(const CIM_symbol& other)
    : Symbol_2D(other), parts_(other.parts_), ordered_(other.ordered_), type_(other.type_)
{
}

CIM_symbol& CIM_symbol::operator=(const CIM_symbol& other)
{
  if (this != &other) {
    parts_ = other.parts_;
    ordered_ = other.ordered_;
    type_ = other.type_;
    highlight_type_ = 0;
  }
  return *this;
}

void CIM_symbol::append_symbol_part(const Symbol_part& part)
{
  // Any type but multi_part is refused here, before either list is touched.
  if (type_ != multi_part)
    throw Common::Internal_error_exception("Can't append part to a standard CIM Symbol",
                                           Common::component_map_renderer);
  parts_.push_back(part);
  // While an order is set, ordered_ must grow together with parts_, or drawn_symbol_ would hand
  // out the new part in its unordered form.
  if (layer_drawing_order())
    ordered_.push_back(with_layer_drawing_order(part.symbol, *layer_drawing_order()));
  highlight_type_ = 0;
}

void CIM_symbol::set_layer_drawing_order(std::shared_ptr<const Symbol_layer_drawing_order> order)
{
  // The forms are made from parts_ and not from the earlier ordered ones, so one order never
  // builds on another. A null order leaves ordered_ empty, which puts the parts' own symbols back
  // into use.
  Symbol_2D::set_layer_drawing_order(order);
  ordered_.clear();
  if (!order)
    return;
  ordered_.reserve(parts_.size());
  for (const auto& part : parts_)
    ordered_.push_back(with_layer_drawing_order(part.symbol, *order));
}

std::shared_ptr<cim::Symbol> CIM_symbol::drawn_symbol_(std::size_t part) const
{
  // An index past the end of ordered_ falls back to the part's own symbol; with no order set that
  // holds for every part. The index must be below parts_.size().
  return part < ordered_.size() ? ordered_[part] : parts_[part].symbol;
}

std::int32_t CIM_symbol::highlight_type() const
{
  // Zero means not worked out yet, as the results are 1 or 2. Code that changes the parts has to
  // set it back to zero.
  if (highlight_type_ != 0)
    return highlight_type_;
  bool has_fill = false, has_stroke = false;
  for (const auto& part : parts_)
    for (unsigned i = 0; i < part.symbol->get_layer_count(); ++i) {
      const auto layer = part.symbol->get_layer(i);
      cim::Color_RGBA c;
      if (const auto* fill = dynamic_cast<const cim::Fill_layer*>(layer.get())) {
        if (fill->m_pattern && fill->m_pattern->get_color(c))
          has_fill = c.a != 0;
      } else if (const auto* stroke = dynamic_cast<const cim::Stroke_layer*>(layer.get())) {
        if (stroke->m_stroke)
          has_stroke = stroke->m_stroke->color().a != 0 && stroke->m_stroke->m_width > 0;
      }
    }
  // 1 stands for a visible fill without a visible stroke, 2 for the rest, including symbols with
  // neither, such as one of text layers alone.
  highlight_type_ = has_fill && !has_stroke ? 1 : 2;
  return highlight_type_;
}

void CIM_symbol::push_symbols(Cim_list& out, float angle, Internal_symbol_use_case use) const
{
  push_parts(out, angle, use);
}

// Entries are appended and the list is not cleared. At angle 0 the parts' overrides are passed on
// as they are, otherwise turned_overrides supplies them. With pick the whole list is converted,
// entries that were in it before included.
void CIM_symbol::push_parts(Part_list& out, float angle, Internal_symbol_use_case use) const
{
  if (angle == 0) {
    for (std::size_t i = 0; i < parts_.size(); ++i)
      out.emplace_back(drawn_symbol_(i), parts_[i].overrides);
  } else {
    for (std::size_t i = 0; i < parts_.size(); ++i)
      out.emplace_back(drawn_symbol_(i), turned_overrides(parts_[i].overrides.get(), angle));
  }
  if (use == pick)
    make_pick_forms(out);
}

namespace {

// True for fills and strokes that have effects or a pattern other than a solid one. A stroke layer
// without a stroke gives false, which plain_form relies on, and other kinds of layer are left as
// they are.
bool needs_plain_form(const cim::Symbol_layer& layer)
{
  if (const auto* fill = dynamic_cast<const cim::Fill_layer*>(&layer))
    return layer.get_effect_count() > 0 ||
           (fill->m_pattern && fill->m_pattern->get_pattern_type() != cim::Pattern::pattern_solid);
  if (const auto* stroke = dynamic_cast<const cim::Stroke_layer*>(&layer))
    return stroke->m_stroke &&
           (layer.get_effect_count() > 0 ||
            stroke->m_stroke->pattern()->get_pattern_type() != cim::Pattern::pattern_solid);
  return false;
}

std::shared_ptr<cim::Symbol_layer> plain_form(const cim::Symbol_layer& layer)
{
  const cim::Color_RGBA white{255, 255, 255, 255};
  if (const auto* stroke = dynamic_cast<const cim::Stroke_layer*>(&layer)) {
    auto plain = std::make_shared<cim::Stroke_layer>();
    plain->m_stroke = std::make_shared<cim::Stroke>(stroke->m_stroke->m_width, white,
                                                    cim::Cap_type::Butt, cim::Join_type::Round);
    return plain;
  }
  return std::make_shared<cim::Fill_layer>(std::make_shared<cim::Solid_pattern>(white));
}

} // namespace

void CIM_symbol::make_pick_forms(Part_list& list)
{
  for (auto& entry : list) {
    if (!entry.first)
      continue;
    std::shared_ptr<cim::Symbol> copy;
    for (std::size_t j = 0; j < entry.first->get_layer_count(); ++j) {
      // After the first replacement the layers are read from the copy. Its indices still agree
      // with those of the original, since each replacement leaves the number of layers unchanged.
      const auto& source = copy ? *copy : *entry.first;
      const auto layer = source.get_layer(j);
      if (!layer || !needs_plain_form(*layer))
        continue;
      // The part's own symbol is shared: only a copy is rewritten.
      if (!copy)
        copy = std::shared_ptr<cim::Symbol>(entry.first->clone());
      // The plain layer goes in at j, which pushes the old one to j + 1, where it is removed. With
      // three layers and j = 1 the count goes to 4 and back to 3, so the stacking order and the
      // loop's bound both hold.
      copy->insert_layer(j, plain_form(*layer));
      copy->remove_layer(j + 1);
    }
    if (copy)
      entry.first = std::move(copy);
  }
}

Geometry::Envelope_2D CIM_symbol::get_inflate_envelope() const
{
  Geometry::Envelope_2D reach;
  for (const auto& part : parts_)
    reach.merge(part.symbol->get_inflate_envelope());
  return reach;
}

void CIM_symbol::read_part_(Common::JSON_parser& parser)
{
  start_symbol_object(parser);
  Symbol_part part;
  std::string name;
  while (next_symbol_member(parser, name)) {
    if (name == "id") {
      part.id = parser.current_string();
    } else if (name == "content" && parser.current_token() == JSON_iterator::start_array) {
      while (parser.next_token() != JSON_iterator::end_array) {
        // Text that ends inside the array yields no_token and never end_array, so without this
        // test the loop would not finish.
        if (parser.current_token() == JSON_iterator::no_token)
          throw Common::Invalid_argument_exception("Invalid JSON.", Common::component_map_renderer);
        if (parser.current_token() != JSON_iterator::start_object) {
          // A nested array is skipped whole, otherwise its closing bracket would be taken for the
          // end of the content.
          if (parser.current_token() == JSON_iterator::start_array)
            parser.skip_children();
          continue;
        }
        auto symbol = cim::import_symbol_from_JSON(parser);
        if (!symbol)
          continue;
        // The first symbol that can be read becomes the part's symbol and the layers of later ones
        // are added on top of it in order. This joins again what to_JSON splits up.
        if (!part.symbol)
          part.symbol = symbol;
        else
          for (unsigned i = 0; i < symbol->get_layer_count(); ++i)
            part.symbol->add_layer(symbol->get_layer(i));
      }
    } else if (parser.current_token() == JSON_iterator::start_object ||
               parser.current_token() == JSON_iterator::start_array) {
      parser.skip_children();
    }
  }
  // A part without a readable symbol is dropped, because the other methods use part.symbol without
  // a null test.
  if (part.symbol)
    parts_.push_back(std::move(part));
}

void CIM_symbol::from_JSON(Common::JSON_parser& parser)
{
  start_symbol_object(parser);
  // Read into a fresh list; the symbol changes only when all was read.
  CIM_symbol read(type_);
  // The type decides how the rest is read but may stand anywhere in the object, so a first pass
  // looks for it and the position is then restored.
  parser.push_position();
  std::string name;
  bool several = false;
  while (next_symbol_member(parser, name)) {
    if (name == "type") {
      several = parser.current_token() == JSON_iterator::value_string &&
                parser.current_string() == "wexoMultiPartCIMSymbol";
      break;
    }
    if (parser.current_token() == JSON_iterator::start_object ||
        parser.current_token() == JSON_iterator::start_array)
      parser.skip_children();
  }
  parser.pop_position();
  if (several) {
    while (next_symbol_member(parser, name)) {
      if (name == "parts" && parser.current_token() == JSON_iterator::start_array) {
        while (parser.next_token() != JSON_iterator::end_array) {
          if (parser.current_token() == JSON_iterator::no_token)
            throw Common::Invalid_argument_exception("Invalid JSON.",
                                                     Common::component_map_renderer);
          read.read_part_(parser);
        }
      } else if (parser.current_token() == JSON_iterator::start_object ||
                 parser.current_token() == JSON_iterator::start_array) {
        parser.skip_children();
      }
    }
  } else {
    // Taking the text moves the parser on, so the position is saved for the import to read the
    // same object again.
    parser.push_position();
    const std::string text = parser.children_as_string();
    parser.pop_position();
    auto symbol = cim::import_symbol_from_JSON(parser);
    if (!symbol)
      throw Common::Invalid_argument_exception("Invalid JSON.", Common::component_map_renderer);
    Symbol_part part;
    part.id = cim_part_id(text);
    part.symbol = std::move(symbol);
    read.parts_.push_back(std::move(part));
  }
  parts_ = std::move(read.parts_);
  highlight_type_ = 0;
  // The ordered forms follow the new parts.
  set_layer_drawing_order(layer_drawing_order());
}

namespace {

void add_content(Common::JSON_string_writer& writer, const cim::Symbol& symbol)
{
  // When the export fails or gives no text nothing is written, so the surrounding array stays well
  // formed.
  std::string text;
  if (cim::export_symbol_to_JSON(symbol, text) && !text.empty())
    writer.add_JSON(text);
}

} // namespace

std::string CIM_symbol::to_JSON() const
{
  if (parts_.empty())
    return {};
  // The standard form is the bare symbol of the first part, without its id; reading it back makes
  // an id from the text.
  if (type_ == standard) {
    std::string text;
    cim::export_symbol_to_JSON(parts_.front().symbol, text);
    return text;
  }
  if (type_ != multi_part)
    throw Common::Internal_error_exception("Unknown type", Common::component_map_renderer);
  Common::JSON_string_writer writer;
  writer.start_object();
  writer.add_pair("type", "wexoMultiPartCIMSymbol");
  writer.add_field_name("parts");
  writer.start_array();
  for (const auto& part : parts_) {
    writer.start_object();
    writer.add_pair("id", part.id);
    writer.add_field_name("content");
    writer.start_array();
    // Layer order is kept: each text layer on its own, each stretch of
    // other layers together, so reading it back stacks them as they were.
    std::unique_ptr<cim::Symbol> stretch = part.symbol->clone();
    // The emptied clone keeps what the symbol holds besides its layers and serves as the container
    // for each stretch.
    stretch->remove_layers();
    // Layers fill, stroke, text, fill come out as three symbols: fill with stroke, the text alone,
    // and the last fill.
    for (unsigned i = 0; i < part.symbol->get_layer_count(); ++i) {
      const auto layer = part.symbol->get_layer(i);
      if (layer->get_symbol_layer_type() != cim::Symbol_layer::symbol_layer_text) {
        stretch->add_layer(layer);
        continue;
      }
      if (stretch->get_layer_count() > 0) {
        add_content(writer, *stretch);
        stretch->remove_layers();
      }
      std::unique_ptr<cim::Symbol> alone = part.symbol->clone();
      alone->remove_layers();
      alone->add_layer(layer);
      add_content(writer, *alone);
    }
    // Layers after the last text are still waiting here; a symbol that ends with a text layer has
    // none.
    if (stretch->get_layer_count() > 0)
      add_content(writer, *stretch);
    writer.end_array();
    writer.end_object();
  }
  writer.end_array();
  writer.end_object();
  return writer.get_JSON_string();
}

std::shared_ptr<Symbol> CIM_symbol::clone() const
{
  return std::make_shared<CIM_symbol>(*this);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
