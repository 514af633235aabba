// The 2D-kit stand-in's paint: how paths, rectangles, bitmaps and glyphs are
// drawn. Without a paint a drawn bitmap is sampled at the nearest pixel and
// composited source-over. Filtering samples bilinearly; the source mode
// replaces the covered pixels, which equals source-over onto transparent
// black and lets a fresh bitmap skip its clear. A default paint fills in
// opaque black without anti-aliasing.
#pragma once

#include "platform/sk_types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class SkPath;
class SkShader;
class SkTypeface;

class SkPaint {
public:
  enum Xfermode_mode { kSrcOver_Mode, kSrc_Mode };
  enum Style { kFill_Style, kStroke_Style, kStrokeAndFill_Style };
  enum Cap { kButt_Cap, kRound_Cap, kSquare_Cap, kCapCount };
  enum Join { kMiter_Join, kRound_Join, kBevel_Join, kJoinCount };
  enum TextEncoding {
    kUTF8_TextEncoding,
    kUTF16_TextEncoding,
    kUTF32_TextEncoding,
    kGlyphID_TextEncoding
  };
  enum Align { kLeft_Align, kCenter_Align, kRight_Align };

  void setFilterBitmap(bool filter) { filter_ = filter; }
  bool isFilterBitmap() const { return filter_; }
  void setXfermodeMode(Xfermode_mode mode) { mode_ = mode; }
  Xfermode_mode getXfermodeMode() const { return mode_; }

  void setAntiAlias(bool aa) { anti_alias_ = aa; }
  bool isAntiAlias() const { return anti_alias_; }
  void setStyle(Style style) { style_ = style; }
  Style getStyle() const { return style_; }
  // Width 0 strokes a one-pixel hairline.
  void setStrokeWidth(float width) { stroke_width_ = width; }
  float getStrokeWidth() const { return stroke_width_; }
  // Values outside the kit's caps or joins leave the setting as it was.
  void setStrokeCap(int cap)
  {
    if (cap >= 0 && cap < kCapCount)
      cap_ = Cap(cap);
  }
  Cap getStrokeCap() const { return cap_; }
  void setStrokeJoin(int join)
  {
    if (join >= 0 && join < kJoinCount)
      join_ = Join(join);
  }
  Join getStrokeJoin() const { return join_; }
  float getStrokeMiter() const { return 4.0f; }
  // Straight (not premultiplied) ARGB.
  void setColor(SkColor color) { color_ = color; }
  SkColor getColor() const { return color_; }
  void setAlpha(U8CPU a) { color_ = (color_ & 0x00FFFFFFu) | (SkColor(a & 0xFF) << 24); }
  U8CPU getAlpha() const { return SkColorGetA(color_); }
  void setShader(std::shared_ptr<SkShader> shader) { shader_ = std::move(shader); }
  const std::shared_ptr<SkShader>& getShader() const { return shader_; }

  void setTextEncoding(TextEncoding encoding) { encoding_ = encoding; }
  TextEncoding getTextEncoding() const { return encoding_; }
  void setTextAlign(Align align) { align_ = align; }
  Align getTextAlign() const { return align_; }
  void setTextSize(float size) { text_size_ = size; }
  float getTextSize() const { return text_size_; }
  void setTypeface(std::shared_ptr<SkTypeface> typeface) { typeface_ = std::move(typeface); }
  const std::shared_ptr<SkTypeface>& getTypeface() const { return typeface_; }
  void setSubpixelText(bool on) { subpixel_ = on; }
  bool isSubpixelText() const { return subpixel_; }
  void setUnderlineText(bool on) { underline_ = on; }
  bool isUnderlineText() const { return underline_; }
  void setStrikeThruText(bool on) { strike_ = on; }
  bool isStrikeThruText() const { return strike_; }
  void setVerticalText(bool on) { vertical_ = on; }
  bool isVerticalText() const { return vertical_; }

  // Pixels at the text size, y down: ascent negative, descent positive.
  struct FontMetrics {
    float fTop = 0, fAscent = 0, fDescent = 0, fBottom = 0, fLeading = 0;
  };
  // Returns the recommended distance between baselines.
  float getFontMetrics(FontMetrics* metrics) const;
  // The text in the paint's encoding as glyph ids of its typeface (0 for a
  // character the face lacks); returns the count. With `glyphs` null only
  // counts.
  int textToGlyphs(const void* text, std::size_t byteLength, std::uint16_t* glyphs) const;
  // Returns the advance; bounds, when given, are relative to the origin.
  // Without a typeface the stand-in's box font answers: every glyph
  // advances half the text size and reaches from the text size above the
  // baseline to a fifth of it below.
  float measureText(const void* text, std::size_t byteLength, SkRect* bounds = nullptr) const;
  // The outlines of the text's glyphs from (x, y) on the baseline, with the
  // paint's alignment, underline and strike-through; empty without a
  // typeface.
  void getTextPath(const void* text, std::size_t byteLength, float x, float y, SkPath* path) const;

  friend bool operator==(const SkPaint& a, const SkPaint& b);
  friend bool operator!=(const SkPaint& a, const SkPaint& b) { return !(a == b); }

private:
  bool filter_ = false;
  Xfermode_mode mode_ = kSrcOver_Mode;
  bool anti_alias_ = false;
  Style style_ = kFill_Style;
  float stroke_width_ = 0;
  Cap cap_ = kButt_Cap;
  Join join_ = kMiter_Join;
  SkColor color_ = 0xFF000000u;
  std::shared_ptr<SkShader> shader_;
  TextEncoding encoding_ = kUTF8_TextEncoding;
  Align align_ = kLeft_Align;
  float text_size_ = 12;
  std::shared_ptr<SkTypeface> typeface_;
  bool subpixel_ = false;
  bool underline_ = false;
  bool strike_ = false;
  bool vertical_ = false;
};
