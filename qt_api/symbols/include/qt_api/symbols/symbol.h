// The public symbols: value handles over the core symbols graphics, layers
// and renderers draw with. Like the geometries they share one private
// implementation between copies through a use-count block, and every
// changing operation first takes a private copy (with a deep clone of the
// core symbol) when another handle shares it. The core symbol holds every
// property and reads and writes the symbol JSON; the handles only forward.
// A handle that wraps a core symbol owned by a graphic, a renderer or a
// fill's outline changes that object in place while it is not shared:
// change such symbols on the thread that owns their holder (pictures are
// the exception, swapped under the core symbol's image lock). Copying,
// releasing and detaching handles is safe from any thread.
#pragma once

#include "qt_api/geometry/geometry.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {
class Symbol;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Symbol_impl;
class Marker_symbol_impl;
class Line_symbol_impl;
class Fill_symbol_impl;

// The kinds; the values are fixed (they cross to scripts and stored
// settings).
enum class SymbolType {
  Symbol = 0,
  MarkerSymbol = 1,
  LineSymbol = 2,
  FillSymbol = 3,
  SceneSymbol = 4,
  MultiLayerSymbol = 5,
  CompositeSymbol = 6,
  SimpleMarkerSymbol = 7,
  PictureMarkerSymbol = 8,
  TextureFontMarkerSymbol = 9,
  TextSymbol = 10,
  SimpleLineSymbol = 11,
  SimpleFillSymbol = 12,
  PictureFillSymbol = 13
};

enum class MarkerAngleAlignment { Screen = 0, North = 1 };

class Symbol {
public:
  // Null: no core symbol.
  Symbol();
  Symbol(const Symbol& other);
  Symbol(Symbol&& other) noexcept;
  Symbol& operator=(const Symbol& other);
  Symbol& operator=(Symbol&& other) noexcept;
  virtual ~Symbol();

  virtual bool isNull() const;
  virtual SymbolType symbolType() const;
  virtual SymbolType type() const;
  // A null string for a null symbol.
  virtual QString toJson() const;
  // Loads the text into this symbol's own core symbol: the kind never
  // changes and a null symbol stays null.
  virtual void fromJson(const QString& json);

  // Equal JSON texts; two null symbols are equal.
  bool operator==(const Symbol& other);

  // The kind named by the object's "type", compared without regard to
  // case; a null symbol for other kinds and for text that is no object.
  // Errors of the core reader are dropped with what was read so far.
  static Symbol symbolFromJson(const QString& json);

  // The symbol drawn over a sample shape of the geometry's type on a
  // width x height image cleared to background; transparent where nothing
  // was drawn, and a null image for a side not in 1 to 8192.
  QImage createSymbolImage(const Geometry& geometry, int width, int height, const QColor& background) const;
  // One image per symbol and geometry at the same index; empty when the
  // two lists differ in length.
  static QList<QImage> createSymbolImages(const QList<Symbol>& symbols, const QList<Geometry>& geometries, int width,
                                          int height, QColor background);

protected:
  // Adopts the implementation; a null pointer gives an unbound handle.
  explicit Symbol(Symbol_impl* impl);
  Symbol_impl* getImpl() const { return impl_; }
  // The implementation, first cloned when another handle shares it.
  Symbol_impl* detach_();

private:
  void release_() noexcept;

  Geometry_use_count* block_ = nullptr;
  Symbol_impl* impl_ = nullptr;

  friend Symbol_impl* symbol_impl_of(const Symbol& symbol) { return symbol.impl_; }
};

class MarkerSymbol : public Symbol {
public:
  // Null, of type MarkerSymbol.
  MarkerSymbol();
  // Shares the other's implementation, whatever its kind.
  MarkerSymbol(const Symbol& other);
  MarkerSymbol(const MarkerSymbol& other) = default;
  MarkerSymbol(MarkerSymbol&& other) noexcept = default;
  MarkerSymbol& operator=(const MarkerSymbol& other) = default;
  MarkerSymbol& operator=(MarkerSymbol&& other) noexcept = default;
  ~MarkerSymbol() override = default;

  bool isNull() const override;
  SymbolType symbolType() const override;
  SymbolType type() const override;

  virtual float angle() const;
  virtual void setAngle(const float& degrees);
  virtual float xOffset() const;
  virtual void setXOffset(const float& x);
  virtual float yOffset() const;
  virtual void setYOffset(const float& y);
  virtual void setOffset(const float& x, const float& y);
  virtual float xAnchor() const;
  virtual void setXAnchor(const float& x);
  virtual float yAnchor() const;
  virtual void setYAnchor(const float& y);
  virtual MarkerAngleAlignment alignment() const;
  virtual void setAlignment(const MarkerAngleAlignment& alignment);
  float width() const;
  void setWidth(const float& width);
  float height() const;
  void setHeight(const float& height);

  bool operator==(const MarkerSymbol& other) { return Symbol::operator==(other); }

protected:
  explicit MarkerSymbol(Symbol_impl* impl);
  Marker_symbol_impl* getInnerr() const;
  Marker_symbol_impl* getInnerw();
};

class LineSymbol : public Symbol {
public:
  // Null, of type Symbol (there is no plain core line).
  LineSymbol();
  // A simple line of the colour and width.
  LineSymbol(const QColor& color, const float& width);
  LineSymbol(const Symbol& other);
  LineSymbol(const LineSymbol& other) = default;
  LineSymbol(LineSymbol&& other) noexcept = default;
  LineSymbol& operator=(const LineSymbol& other) = default;
  LineSymbol& operator=(LineSymbol&& other) noexcept = default;
  ~LineSymbol() override = default;

  SymbolType symbolType() const override;
  SymbolType type() const override;

  // Points. The core keeps a new width only when it changes the drawn
  // width, so a nearly equal width reads back as the previous one.
  float width() const;
  void setWidth(const float& width);
  // Invalid for a null symbol.
  QColor color() const;
  void setColor(const QColor& color);

  bool operator==(const LineSymbol& other) { return Symbol::operator==(other); }

protected:
  explicit LineSymbol(Line_symbol_impl* impl);
  Line_symbol_impl* getInnerr() const;
  Line_symbol_impl* getInnerw();
};

class FillSymbol : public Symbol {
public:
  // Null, of type FillSymbol.
  FillSymbol();
  FillSymbol(const Symbol& other);
  FillSymbol(const FillSymbol& other) = default;
  FillSymbol(FillSymbol&& other) noexcept = default;
  FillSymbol& operator=(const FillSymbol& other) = default;
  FillSymbol& operator=(FillSymbol&& other) noexcept = default;
  ~FillSymbol() override = default;

  SymbolType symbolType() const override;
  SymbolType type() const override;

  // Opaque black for a null symbol.
  QColor color() const;
  void setColor(const QColor& color);
  // Shares the fill's core outline: changing the returned line while it
  // is not shared changes the fill's outline in place.
  LineSymbol outline() const;
  // The fill and the line's handles then share one core line.
  void setOutline(const LineSymbol& outline);

  bool operator==(const FillSymbol& other) { return Symbol::operator==(other); }

protected:
  explicit FillSymbol(Symbol_impl* impl);
  Fill_symbol_impl* getInnerr() const;
  Fill_symbol_impl* getInnerw();
};

} // namespace Gavlin
