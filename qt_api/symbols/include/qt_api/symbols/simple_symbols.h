// The three simple symbol kinds: a marker drawn as a geometric shape, a
// line drawn with a dash style and a fill drawn with a hatch style. The
// style values are those of the core symbols and of their JSON names.
#pragma once

#include "qt_api/symbols/symbol.h"

namespace Gavlin {

class Simple_marker_symbol_impl;
class Simple_line_symbol_impl;
class Simple_fill_symbol_impl;

enum class SimpleMarkerSymbolStyle { Circle = 0, Cross = 1, Diamond = 2, Square = 3, X = 4, Triangle = 5 };
enum class SimpleLineSymbolStyle { Dash = 0, DashDot = 1, DashDotDot = 2, Dot = 3, Null = 4, Solid = 5 };
enum class SimpleFillSymbolStyle {
  BackwardDiagonal = 0,
  Cross = 1,
  DiagonalCross = 2,
  ForwardDiagonal = 3,
  Horizontal = 4,
  Null = 5,
  Solid = 6,
  Vertical = 7
};

class SimpleLineSymbol : public LineSymbol {
public:
  // Solid, opaque black, 1 point.
  SimpleLineSymbol();
  SimpleLineSymbol(const QColor& color, const float& width,
                   const SimpleLineSymbolStyle& style = SimpleLineSymbolStyle::Solid);
  explicit SimpleLineSymbol(Simple_line_symbol_impl* impl);
  SimpleLineSymbol(const LineSymbol& other);
  SimpleLineSymbol(const SimpleLineSymbol& other) = default;
  SimpleLineSymbol(SimpleLineSymbol&& other) noexcept = default;
  SimpleLineSymbol& operator=(const SimpleLineSymbol& other) = default;
  SimpleLineSymbol& operator=(SimpleLineSymbol&& other) noexcept = default;
  ~SimpleLineSymbol() override = default;

  SymbolType symbolType() const override;
  SymbolType type() const override;
  QString toJson() const override;
  void fromJson(const QString& json) override;

  // Solid for a null symbol.
  SimpleLineSymbolStyle style() const;
  void setStyle(const SimpleLineSymbolStyle& style);
  // Invalid for a null symbol.
  QColor color() const;
  void setColor(const QColor& color);

  bool operator==(const SimpleLineSymbol& other) { return Symbol::operator==(other); }

protected:
  Simple_line_symbol_impl* getInnerr() const;
  Simple_line_symbol_impl* getInnerw();
};

class SimpleMarkerSymbol : public MarkerSymbol {
public:
  // The core's new simple marker.
  SimpleMarkerSymbol();
  SimpleMarkerSymbol(const QColor& color, const int& size,
                     const SimpleMarkerSymbolStyle& style = SimpleMarkerSymbolStyle::Circle);
  SimpleMarkerSymbol(const QColor& color, const int& size, const SimpleMarkerSymbolStyle& style,
                     const SimpleLineSymbol& outline);
  explicit SimpleMarkerSymbol(Marker_symbol_impl* impl);
  SimpleMarkerSymbol(const Symbol& other);
  SimpleMarkerSymbol(const MarkerSymbol& other);
  SimpleMarkerSymbol(const SimpleMarkerSymbol& other) = default;
  SimpleMarkerSymbol(SimpleMarkerSymbol&& other) noexcept = default;
  SimpleMarkerSymbol& operator=(const SimpleMarkerSymbol& other) = default;
  SimpleMarkerSymbol& operator=(SimpleMarkerSymbol&& other) noexcept = default;
  ~SimpleMarkerSymbol() override = default;

  SymbolType symbolType() const override;
  SymbolType type() const override;
  QString toJson() const override;
  void fromJson(const QString& json) override;

  // Circle for a null symbol.
  SimpleMarkerSymbolStyle style() const;
  void setStyle(const SimpleMarkerSymbolStyle& style);
  // The width, truncated.
  int size() const;
  // Width and height.
  void setSize(const int& size);
  // Invalid for a null symbol.
  QColor color() const;
  void setColor(const QColor& color);
  // Shares the marker's core outline; a new default line for a handle
  // without core symbol.
  SimpleLineSymbol outline() const;
  void setOutline(const SimpleLineSymbol& outline);

protected:
  Simple_marker_symbol_impl* getInnerr() const;
  Simple_marker_symbol_impl* getInnerw();
};

class SimpleFillSymbol : public FillSymbol {
public:
  // Opaque black, with the core's style and outline.
  SimpleFillSymbol();
  SimpleFillSymbol(const QColor& color, const SimpleFillSymbolStyle& style);
  SimpleFillSymbol(const QColor& color, const SimpleFillSymbolStyle& style, const LineSymbol& outline);
  explicit SimpleFillSymbol(Symbol_impl* impl);
  SimpleFillSymbol(const Symbol& other);
  SimpleFillSymbol(const FillSymbol& other);
  SimpleFillSymbol(const SimpleFillSymbol& other) = default;
  SimpleFillSymbol(SimpleFillSymbol&& other) noexcept = default;
  SimpleFillSymbol& operator=(const SimpleFillSymbol& other) = default;
  SimpleFillSymbol& operator=(SimpleFillSymbol&& other) noexcept = default;
  ~SimpleFillSymbol() override = default;

  SymbolType symbolType() const override;
  SymbolType type() const override;
  QString toJson() const override;
  void fromJson(const QString& json) override;

  // Solid for a null symbol.
  SimpleFillSymbolStyle style() const;
  void setStyle(const SimpleFillSymbolStyle& style);

  bool operator==(const SimpleFillSymbol& other) { return Symbol::operator==(other); }

protected:
  Simple_fill_symbol_impl* getInnerr() const;
  Simple_fill_symbol_impl* getInnerw();
};

} // namespace Gavlin
