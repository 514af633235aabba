// The base of the renderers, which choose for each graphic (or feature row)
// the symbol it is drawn with from its attribute values. The base holds what
// every kind shares: the kind, a changed flag and an optional rotation read
// from an attribute field named in square brackets. It also makes renderers
// from the services' renderer JSON by looking ahead for the object's "type".
#pragma once

#include "map_renderer/graphics_pipeline/graphic.h"
#include "map_renderer/symbol.h"

#include "geometry/envelope_2d.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
class Cursor;
}
namespace Common {
class JSON_object;
class JSON_parser;
class JSON_string_writer;
} // namespace Common
namespace Map_renderer {

class Layer;
class Symbol;

enum class Renderer_type : std::int32_t {
  simple = 1,
  unique_value = 2,
  class_breaks = 3,
  dictionary = 4,
  temporal = 5
};

class Renderer {
public:
  // geographic: degrees clockwise from north; arithmetic: degrees
  // counter-clockwise from east.
  enum class Rotation_type : std::int32_t { geographic = 0, arithmetic = 1 };

  // A renderer of the kind with its defaults; Invalid_argument_exception
  // for a value that names no kind.
  static std::shared_ptr<Renderer> create(Renderer_type type);
  // The renderer of the object's own "type" member, compared exactly; empty
  // (and the parser back on the object's start) when the JSON is no object
  // or names no kind. The kind's reader errors reach the caller.
  static std::shared_ptr<Renderer> create(Common::JSON_parser& parser);
  static std::shared_ptr<Renderer> create(const std::string& text);
  // The public API's reading: the "type" compared without regard to case,
  // and any reading error gives an empty pointer.
  static std::shared_ptr<Renderer> create_from_JSON(const std::string& text);
  // Exact "type" names; Invalid_argument_exception for any other text.
  static Renderer_type type_from_string(const std::string& name);
  // The kind for a "type" value compared without regard to case; false
  // when none matches.
  static bool type_from_name(const std::string& name, Renderer_type& type);

  virtual ~Renderer() = default;

  Renderer_type renderer_type() const { return type_; }

  virtual void from_JSON(const std::string& text) = 0;
  virtual void from_JSON(Common::JSON_parser& parser) = 0;
  virtual std::string to_JSON() const = 0;
  virtual std::shared_ptr<Renderer> clone() const = 0;

  // The graphic's symbol; empty when there is none.
  virtual std::shared_ptr<Symbol>
  get_symbol(const std::shared_ptr<Graphic_base>& graphic) const = 0;
  virtual std::shared_ptr<Symbol> query_symbol(const std::shared_ptr<Graphic_base>& graphic);
  // How far (points) the renderer's symbols reach beyond a geometry.
  virtual Geometry::Envelope_2D get_symbol_envelope() const = 0;
  // The symbol of the row the cursor stands on; fields holds the cursor's
  // field names in lower case (a field the renderer reads and the cursor
  // lacks gives the default symbol). The reference is to a symbol the
  // renderer keeps: it stays valid while the renderer is unchanged. Rows
  // and graphics differ where their values do: a null row value is the
  // text "<Null>" to a unique-value renderer.
  virtual const std::shared_ptr<Symbol>&
  get_symbol(const Geodatabase::Cursor& cursor,
             const std::unordered_set<std::string>& fields) const = 0;
  // Whether a change of these attributes can change what is drawn.
  virtual bool uses_attributes(const Graphic_attributes& attributes) const;
  // True when a field the renderer reads begins with the name, ignoring
  // case, so every field counts for the empty name.
  virtual bool uses_attribute(const std::string& name) const;
  // Appends the fields a query must fetch for this renderer.
  virtual void query_required_fields(std::vector<std::string>& fields) const;
  // A layer starts or stops drawing with this renderer.
  virtual void on_bind_to_layer(const std::shared_ptr<Layer>&) {}
  virtual void on_unbind_from_layer(const std::shared_ptr<Layer>&) {}
  // Append every symbol the renderer can return.
  virtual void get_symbols_(std::list<std::shared_ptr<Symbol>>& symbols) const = 0;
  virtual void query_symbols_(std::list<std::shared_ptr<Symbol>>& symbols) = 0;

  bool changed() const { return changed_; }
  void set_changed(bool changed) { changed_ = changed; }

  Rotation_type rotation_type() const { return rotation_type_; }
  void set_rotation_type(Rotation_type type) { rotation_type_ = type; }
  // Exactly "arithmetic" selects arithmetic, any other text geographic.
  void set_rotation_type(const std::string& name);
  const std::string& rotation_expression() const { return rotation_expression_; }
  // Internal_error_exception when a bracket is left open; the previous
  // expression then stays.
  void set_rotation_expression(const std::string& expression);
  const std::vector<std::string>& rotation_fields() const { return rotation_fields_; }
  // Degrees clockwise from north in [0, 360), from the first rotation field;
  // 0 without one or when the graphic lacks it.
  float evaluate_rotation_expression(const std::shared_ptr<Graphic_base>& graphic) const;
  // The same for the cursor's row: 0 when the field's value is null.
  float evaluate_rotation_expression(const Geodatabase::Cursor& cursor) const;

  // A layer's "symbolLayerDrawing" object: the layers its "symbolLayers"
  // list names (by symbol reference and layer name) are drawn in list
  // order, the first with the highest number. The order stays with the
  // renderer and reaches its symbols (composite members included), each of
  // which numbers the layers of the layered symbols it builds; nothing
  // already built is changed. An object naming no layer changes nothing.
  void set_symbol_layer_drawing_info(const std::shared_ptr<Common::JSON_object>& info);
  const std::shared_ptr<const Symbol_layer_drawing_order>& symbol_layer_drawing_order() const
  {
    return drawing_order_;
  }

protected:
  explicit Renderer(Renderer_type type) : type_(type) {}
  Renderer(const Renderer& other) = default;
  // Assignment between renderers keeps the target's rotation.
  Renderer& operator=(const Renderer&) { return *this; }

  // The one empty symbol of the kinds that do not draw rows.
  static const std::shared_ptr<Symbol>& no_row_symbol_();

  // The rotation of a value in the renderer's convention.
  float normalised_rotation_(float value) const;
  // Moves the parser onto its object's start; Invalid_argument_exception
  // when it stands on anything else.
  static void enter_object_(Common::JSON_parser& parser);
  // The two rotation members, written only with an expression.
  void write_rotation_(Common::JSON_string_writer& writer) const;
  // Case-insensitive prefix rule of uses_attribute for one field.
  static bool field_begins_with_(const std::string& field, const std::string& name);

private:
  bool changed_ = false;
  Renderer_type type_;
  Rotation_type rotation_type_ = Rotation_type::geographic;
  std::string rotation_expression_;
  std::vector<std::string> rotation_fields_;
  std::shared_ptr<const Symbol_layer_drawing_order> drawing_order_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
