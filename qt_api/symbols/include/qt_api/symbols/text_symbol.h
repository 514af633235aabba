// A text drawn at a point, with its font, colours and alignments.
#pragma once

#include "qt_api/symbols/symbol.h"

namespace Gavlin {

class Text_symbol_impl;

// Out-of-range numbers are stored as 0, so a stray 7 reads back as Left. Keep the meaning of 0 in
// mind before reordering the values.
enum class HorizontalAlignment { Left = 0, Center = 1, Right = 2, Justify = 3 };
// Here the fallback value 0 is Bottom, not BaseLine.
enum class VerticalAlignment { Bottom = 0, Middle = 1, Top = 2, BaseLine = 3 };

// Placement comes from MarkerSymbol: angle, offsets, anchors and angle alignment are inherited,
// and this class adds only what belongs to the text itself.
class TextSymbol : public MarkerSymbol {
public:
  // 15 points, black, centred, empty text.
  TextSymbol();
  explicit TextSymbol(const QString& text);
  // The fixed family "Arial", anti-aliased, with an opaque white outline
  // colour.
  TextSymbol(const QColor& color, const float& size, const QString& text);
  // Explicit, so a raw implementation pointer never turns into a symbol by accident.
  explicit TextSymbol(Text_symbol_impl* impl);
  // Not explicit: any symbol handle converts silently where a TextSymbol is expected.
  TextSymbol(const Symbol& other);
  TextSymbol(const MarkerSymbol& other);
  // Spelled out because declaring the move operations would otherwise delete the implicit copies.
  TextSymbol(const TextSymbol& other) = default;
  TextSymbol(TextSymbol&& other) noexcept = default;
  TextSymbol& operator=(const TextSymbol& other) = default;
  TextSymbol& operator=(TextSymbol&& other) noexcept = default;
  ~TextSymbol() override = default;

  bool isNull() const override;
  SymbolType symbolType() const override;
  SymbolType type() const override;
  QString toJson() const override;
  void fromJson(const QString& json) override;

  QString text() const;
  void setText(const QString& text);
  QString fontFamily() const;
  void setFontFamily(const QString& family);
  float size() const;
  void setSize(const float& size);
  QColor textColor() const;
  void setTextColor(const QColor& color);
  bool bold() const;
  void setBold(const bool& on);
  bool italic() const;
  void setItalic(const bool& on);
  bool underline() const;
  void setUnderline(const bool& on);
  bool strikeThrough() const;
  void setStrikeThrough(const bool& on);
  bool antiAliased() const;
  void setAntiAliased(const bool& on);
  float textOutlineWidth() const;
  void setTextOutlineWidth(const float& width);
  QColor textOutlineColor() const;
  void setTextOutlineColor(const QColor& color);
  QColor backgroundColor() const;
  void setBackgroundColor(const QColor& color);
  bool rightToLeft() const;
  void setRightToLeft(const bool& on);
  // Values outside the enumeration are stored as 0.
  HorizontalAlignment horizontalAlignment() const;
  void setHorizontalAlignment(const HorizontalAlignment& alignment);
  VerticalAlignment verticalAlignment() const;
  void setVerticalAlignment(const VerticalAlignment& alignment);

protected:
  // For the const getters.
  Text_symbol_impl* getInnerr() const;
  // Not const, so that a const getter cannot reach the implementation for writing.
  Text_symbol_impl* getInnerw();
};

} // namespace Gavlin
