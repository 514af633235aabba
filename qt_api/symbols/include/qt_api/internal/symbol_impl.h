// The private side of the public symbols: one implementation class per
// public kind, each holding the core symbol (or none) and reaching its own
// core class by a downcast. Only the picture marker keeps data of its own
// (the local URL it was loaded from). Other parts of the public API reach
// the core symbol of a handle through core_symbol_of.
#pragma once

#include "qt_api/symbols/symbol.h"

#include "cim_rasterizer/color_rgba.h"

#include <QUrl>

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {
class Symbol;
class Marker_symbol;
class Line_symbol;
class Fill_symbol;
class Simple_marker_symbol;
class Simple_line_symbol;
class Simple_fill_symbol;
class Picture_marker_symbol;
class Text_symbol;
class CIM_symbol;
} // namespace Map_renderer
} // namespace Wexo_ostrel

namespace Gavlin {

using Core_symbol = std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol>;

// Fixed public values against the core kind codes; 261 reads as a text
// symbol.
SymbolType symbol_type_from_core_type(int core_type);
int core_type_from_symbol_type(SymbolType type);

// Colours cross as the bytes red, green, blue, alpha.
Wexo_ostrel::Cim_rasterizer::Color_RGBA color_to_core(const QColor& color);
QColor color_from_core(const Wexo_ostrel::Cim_rasterizer::Color_RGBA& color);

class Symbol_impl {
public:
  Symbol_impl() = default;
  explicit Symbol_impl(Core_symbol core) : core_(std::move(core)) {}
  // A new core symbol of the public kind's core code (none for the
  // families, which the core does not make).
  explicit Symbol_impl(SymbolType type);
  virtual ~Symbol_impl() = default;

  virtual SymbolType symbolType() const;
  virtual QString toJson() const;
  virtual void fromJson(const QString& json);
  virtual Symbol_impl* clone() const;
  virtual bool isNull() const { return !core_; }

  const Core_symbol& core() const { return core_; }
  void set_core(Core_symbol core) { core_ = std::move(core); }

protected:
  Symbol_impl(const Symbol_impl&) = default;
  // The core symbol cloned, or none.
  Core_symbol cloned_core_() const;

private:
  Core_symbol core_;
};

class Marker_symbol_impl : public Symbol_impl {
public:
  using Symbol_impl::Symbol_impl;
  SymbolType symbolType() const override;
  Symbol_impl* clone() const override;

  // Null when there is none or it is no marker.
  std::shared_ptr<Wexo_ostrel::Map_renderer::Marker_symbol> core_marker_symbol() const;

  virtual float angle() const;
  virtual void setAngle(const float& degrees);
  virtual void setOffset(const float& x, const float& y);
  virtual float xOffset() const;
  virtual void setXOffset(const float& x);
  virtual float yOffset() const;
  virtual void setYOffset(const float& y);
  virtual float xAnchor() const;
  virtual void setXAnchor(const float& x);
  virtual float yAnchor() const;
  virtual void setYAnchor(const float& y);
  virtual MarkerAngleAlignment alignment() const;
  virtual void setAlignment(const MarkerAngleAlignment& alignment);
};

class Line_symbol_impl : public Symbol_impl {
public:
  using Symbol_impl::Symbol_impl;
  Symbol_impl* clone() const override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Line_symbol> core_line_symbol() const;
};

class Fill_symbol_impl : public Symbol_impl {
public:
  using Symbol_impl::Symbol_impl;
  SymbolType symbolType() const override { return SymbolType::FillSymbol; }
  Symbol_impl* clone() const override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Fill_symbol> core_fill_symbol() const;
};

class Simple_marker_symbol_impl final : public Marker_symbol_impl {
public:
  using Marker_symbol_impl::Marker_symbol_impl;
  SymbolType symbolType() const override;
  Symbol_impl* clone() const override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Simple_marker_symbol> core_simple_marker() const;
};

class Simple_line_symbol_impl final : public Line_symbol_impl {
public:
  using Line_symbol_impl::Line_symbol_impl;
  SymbolType symbolType() const override;
  Symbol_impl* clone() const override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Simple_line_symbol> core_simple_line() const;
};

class Simple_fill_symbol_impl final : public Fill_symbol_impl {
public:
  using Fill_symbol_impl::Fill_symbol_impl;
  SymbolType symbolType() const override;
  Symbol_impl* clone() const override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Simple_fill_symbol> core_simple_fill() const;
};

class Picture_marker_symbol_impl final : public Marker_symbol_impl {
public:
  using Marker_symbol_impl::Marker_symbol_impl;
  SymbolType symbolType() const override { return SymbolType::PictureMarkerSymbol; }
  // A null string also when the core writer fails.
  QString toJson() const override;
  Symbol_impl* clone() const override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Picture_marker_symbol> core_picture_marker() const;

  // The local URL the picture was loaded from; empty otherwise.
  QUrl url;
};

class Text_symbol_impl final : public Marker_symbol_impl {
public:
  using Marker_symbol_impl::Marker_symbol_impl;
  SymbolType symbolType() const override;
  Symbol_impl* clone() const override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Text_symbol> core_text() const;
};

class Multi_layer_symbol_impl final : public Symbol_impl {
public:
  using Symbol_impl::Symbol_impl;
  SymbolType symbolType() const override { return SymbolType::MultiLayerSymbol; }
  Symbol_impl* clone() const override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::CIM_symbol> core_cim() const;
};

// The handle's core symbol, shared; null for a null or unbound handle.
inline Core_symbol core_symbol_of(const Symbol& symbol)
{
  const Symbol_impl* impl = symbol_impl_of(symbol);
  return impl ? impl->core() : nullptr;
}

// The typed handle that shares the core symbol (no clone); a null Symbol
// for null and for kinds without a public class.
Symbol create_symbol_from_core(const Core_symbol& core);

} // namespace Gavlin

namespace Gavlin {

// The core marker or fill of a handle; null for other kinds.
std::shared_ptr<Wexo_ostrel::Map_renderer::Marker_symbol> core_marker_of(const Symbol& symbol);
std::shared_ptr<Wexo_ostrel::Map_renderer::Fill_symbol> core_fill_of(const Symbol& symbol);

} // namespace Gavlin
