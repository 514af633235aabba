// The 2D-kit stand-in's typeface: one font face found by family name and
// style through fontconfig and read with FreeType. Everything is kept in
// the face's design units, so one typeface serves every text size; paints
// scale by text size ÷ units per em. Glyph outlines, advances and bounds
// are cached per glyph. A typeface is shared by every thread that draws or
// measures text; its face is only touched under its own mutex.
#pragma once

#include "platform/sk_path.h"
#include "platform/sk_types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class SkTypeface {
public:
  enum Style { kNormal = 0, kBold = 1, kItalic = 2, kBoldItalic = 3 };

  // Null when no installed face has that family name (the match of a
  // different family does not count), or the face cannot be opened.
  static std::shared_ptr<SkTypeface> CreateFromName(const char* family, Style style);
  // The platform's sans-serif face, regular; null when the machine has no
  // fonts at all.
  static std::shared_ptr<SkTypeface> RefDefault();
  // Makes the face in a font file (its first face) known by its own family
  // name and style, ahead of any installed face with the same name, as an
  // application's bundled fonts are. Returns the family name; empty when
  // the file is not a scalable face. Registering the same file again does
  // nothing.
  static std::string RegisterFontFile(const char* path);

  // The face is opaque outside the typeface's own source: only the two
  // factories above can make one.
  struct Face;
  SkTypeface(std::unique_ptr<Face> face, std::string family, Style style);
  ~SkTypeface();
  SkTypeface(const SkTypeface&) = delete;
  SkTypeface& operator=(const SkTypeface&) = delete;

  const std::string& familyName() const { return family_; }
  Style style() const { return style_; }
  int getUnitsPerEm() const { return units_per_em_; }

  // Size of the OpenType table with that tag, 0 when the face has none;
  // the bytes from `offset`, at most `length`, returning how many came.
  std::size_t getTableSize(std::uint32_t tag) const;
  std::size_t getTableData(std::uint32_t tag, std::size_t offset, std::size_t length,
                           void* data) const;

  // Design-unit metrics, y up as the face stores them.
  struct Unit_metrics {
    float ascender = 0;  // above the baseline, positive
    float descender = 0; // below the baseline, negative
    float line_gap = 0;  // extra space between lines
    float underline_position = 0;
    float underline_thickness = 0;
    float strikeout_position = 0;
    float strikeout_thickness = 0;
  };
  const Unit_metrics& unit_metrics() const { return metrics_; }

  // 0 when the face has no glyph for the code point.
  std::uint16_t charToGlyph(std::uint32_t code_point) const;
  // A glyph in design units, y down (ready for a device with y down), its
  // origin on the baseline; bounds are the outline's control box.
  struct Glyph {
    float advance = 0;
    SkRect bounds{};
    SkPath outline;
  };
  // Null for a glyph id the face does not have.
  const Glyph* glyph(std::uint16_t id) const;

private:
  std::unique_ptr<Face> face_;
  std::string family_;
  Style style_;
  int units_per_em_ = 1000;
  Unit_metrics metrics_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::uint32_t, std::uint16_t> chars_;
  mutable std::unordered_map<std::uint16_t, std::unique_ptr<Glyph>> glyphs_;
};
