// Public symbols: value handles over the core symbols the map draws with.
// Only the kinds the map's own graphics need are here (markers, lines and
// fills, simple and picture markers); copies share the core symbol, as the
// core location display shares the symbols it is given. Symbols read and
// write the services' symbol JSON of these kinds.
#pragma once

#include <QColor>
#include <QImage>

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {
class Symbol;
class Marker_symbol;
class Line_symbol;
class Fill_symbol;
}  // namespace Map_renderer
}  // namespace Wexo_ostrel

namespace Gavlin {

enum class SymbolType { Unknown = 0, SimpleMarker = 1, PictureMarker = 2, SimpleLine = 3, SimpleFill = 4 };
enum class MarkerAngleAlignment { Screen = 0, North = 1 };
enum class SimpleMarkerSymbolStyle { Circle = 0, Square, Cross, X, Diamond, Triangle };
// The core lines and fills draw solid only; other styles come with the
// symbol model.
enum class SimpleLineSymbolStyle { Solid = 0 };
enum class SimpleFillSymbolStyle { Solid = 0 };

class Symbol {
public:
  Symbol() = default;
  explicit Symbol(std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol> core);
  virtual ~Symbol() = default;

  bool isNull() const { return !core_; }
  SymbolType type() const;
  // Alpha in the alpha channel; an invalid colour for a null symbol.
  QColor color() const;
  void setColor(const QColor& color);
  std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol> core() const { return core_; }

  // The kind named by the object's "type" ("wexoSMS", "wexoSLS", "wexoSFS",
  // "wexoPMS"); an empty symbol for any other text, and for a member value
  // the kind does not know (a style, a content type, an outline that is no
  // line).
  static Symbol symbolFromJson(const QString& json);
  // The symbol's JSON object; empty text for an empty symbol.
  QString toJson() const;

protected:
  std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol> core_;
};

class MarkerSymbol : public Symbol {
public:
  MarkerSymbol() = default;
  // Null when the core symbol is not a marker.
  explicit MarkerSymbol(const std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol>& core);

  double angle() const;
  void setAngle(double degrees);
  MarkerAngleAlignment alignment() const;
  void setAlignment(MarkerAngleAlignment alignment);
  float size() const;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Marker_symbol> coreMarker() const;
};

class LineSymbol : public Symbol {
public:
  LineSymbol() = default;
  explicit LineSymbol(const std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol>& core);
  float width() const;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Line_symbol> coreLine() const;
};

class FillSymbol : public Symbol {
public:
  FillSymbol() = default;
  explicit FillSymbol(const std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol>& core);
  // Null when the fill has no outline.
  LineSymbol outline() const;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Fill_symbol> coreFill() const;
};

class SimpleLineSymbol : public LineSymbol {
public:
  SimpleLineSymbol(const QColor& color, float width,
                   SimpleLineSymbolStyle style = SimpleLineSymbolStyle::Solid);
};

class SimpleMarkerSymbol : public MarkerSymbol {
public:
  SimpleMarkerSymbol(const QColor& color, float size,
                     SimpleMarkerSymbolStyle style = SimpleMarkerSymbolStyle::Circle);
  SimpleMarkerSymbolStyle style() const;
  void setOutline(const SimpleLineSymbol& outline);
  LineSymbol outline() const;
};

class SimpleFillSymbol : public FillSymbol {
public:
  SimpleFillSymbol(const QColor& color, SimpleFillSymbolStyle style, const SimpleLineSymbol& outline);
};

class PictureMarkerSymbol : public MarkerSymbol {
public:
  // Sized to the image's logical size.
  explicit PictureMarkerSymbol(const QImage& image);
  // Null for a symbol that is not a picture marker.
  QImage image() const;
};

// The matching public symbol over a core symbol (shared, not copied).
Symbol create_symbol_from_core(const std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol>& core);
// The matching public symbol read from symbol JSON (Symbol::symbolFromJson).
Symbol create_symbol_from_json(const QString& json);

}  // namespace Gavlin
