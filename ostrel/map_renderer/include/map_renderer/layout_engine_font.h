// The font object of all text shaping and measuring: one face at one pixel
// size and style, shared by every thread that lays out or draws text. It
// caches what shaping asks again and again (glyph ids per character, glyph
// metrics, OpenType tables) and hands the shaper a font made once. The
// concrete font reads the face through three hooks.
#pragma once

#include "cim_rasterizer/flat_symbol.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace Wexo_ostrel {
namespace Map_renderer {

class Physical_font;

class Layout_engine_font : public std::enable_shared_from_this<Layout_engine_font> {
public:
  // Bit values: 1 bold, 2 italic, 4 underline, 8 strike-through, 16 anti-aliased.
  using Style = unsigned;
  enum : Style { bold = 1, italic = 2, underline = 4, strike_through = 8, anti_aliased = 16 };

  struct Descriptor {
    std::string name; // family name
    float size = 0;   // em size in pixels
    Style style = 0;
    // Low word: the family name's hash (`name_hash`); high word: the size
    // in half pixels (9 bits) at bit 18 and the style at bit 27.
    std::uint64_t hash = 0;

    // Same style, the same half-pixel step of the size (`size_step`) and the
    // same name bytes: exactly what the hash word is made of, so equal
    // descriptors always hash equal.
    bool operator==(const Descriptor& o) const;
    bool operator!=(const Descriptor& o) const { return !(*this == o); }
    // Whether this equals the descriptor of `family`, `pixels` and
    // `font_style`, without one being made.
    bool matches(const std::string& family, float pixels, Style font_style) const;
  };
  struct Descriptor_hasher {
    std::size_t operator()(const Descriptor& d) const
    {
      return std::size_t(std::uint32_t(d.hash) ^ std::uint32_t(d.hash >> 32));
    }
  };
  // The hash word for a name, size and style.
  static std::uint64_t descriptor_hash(const std::string& name, float size, Style style);
  // The size in whole half pixels, truncated; 0 for a size that is not a
  // number or out of range.
  static std::uint32_t size_step(float size);
  // A 32-bit hash of the name's bytes, written out here so that font ids
  // are the same whichever standard library built the program (the same
  // values as the 64-bit GNU library's string hash).
  static std::uint32_t name_hash(const std::string& name);

  // Pixels. Bearing y is the distance from the baseline up to the top.
  struct Glyph_metrics {
    float width = 0, height = 0;
    float bearing_x = 0, bearing_y = 0, advance = 0;
    float vertical_bearing_x = 0, vertical_bearing_y = 0, vertical_advance = 0;
  };
  struct Font_table {
    std::uint32_t tag = 0;
    std::vector<std::uint8_t> bytes;
  };
  struct Advance {
    float x = 0, y = 0;
  };

  virtual ~Layout_engine_font();

  // The same font as the face that draws its glyphs, null when it draws
  // none; a font that is one answers without a cast across its bases.
  virtual Physical_font* physical_font();

  // The font style flags of a symbol's font, masked to the five bits.
  static Style style_from_font_info(const Cim_rasterizer::Flat::Font_info& info);

  const Descriptor& descriptor() const { return descriptor_; }
  // The table's bytes, null when the face has none; read once per face and
  // shared by all sizes.
  const std::vector<std::uint8_t>* getFontTable(std::uint32_t tag) const;
  std::uint16_t getUnitsPerEM() const { return units_per_em_; }
  // 0 when the face has no glyph for it.
  std::uint32_t mapCharToGlyph(std::uint32_t code_point) const;
  void getGlyphAdvance(std::uint32_t glyph, Advance& advance) const;
  Glyph_metrics glyph_metrics(std::uint32_t glyph) const;
  // What a plain line asks of each of its bytes: mapCharToGlyph(byte), and
  // for a glyph the advance getGlyphAdvance gives its pen across (`advance`
  // is left alone for a byte without one). Known after the first time in
  // one word, not looked up in the glyph and metrics pages again.
  std::uint32_t byte_glyph(unsigned char byte, float& advance) const
  {
    const std::uint64_t known = byte_glyphs_[byte].load(std::memory_order_acquire);
    if (known == 0)
      return byte_glyph_first_(byte, advance);
    const std::uint32_t glyph = std::uint32_t(known) - 1;
    if (glyph != 0) {
      const std::uint32_t bits = std::uint32_t(known >> 32);
      std::memcpy(&advance, &bits, sizeof advance);
    }
    return glyph;
  }
  // The metrics of every glyph of the list, in order, under one hold of
  // the font's lock.
  void glyph_metrics(const std::vector<std::uint32_t>& glyphs,
                     std::vector<Glyph_metrics>& metrics) const;
  float getXPixelsPerEm() const { return descriptor_.size; }
  float getYPixelsPerEm() const { return descriptor_.size; }
  float getScaleFactorX() const { return 1.0f; }
  float getScaleFactorY() const { return 1.0f; }
  // Truncated toward zero: ascent; minus the descender; the space between
  // lines beyond ascent and descent.
  int getAscent() const { return int(ascent_); }
  int getDescent() const { return int(-descender_); }
  int getLeading() const { return int(line_spacing_ - (ascent_ - descender_)); }

  float ascent() const { return ascent_; }
  float descender() const { return descender_; }
  float line_spacing() const { return line_spacing_; }
  bool vertical() const { return vertical_; }

  // The shaper's font over this font's tables, scaled to font units; made
  // on first use and immutable after, so any thread may shape with it.
  // Null when the shaper cannot use the face.
  hb_font_t* shaping_font() const;

protected:
  explicit Layout_engine_font(const Descriptor& descriptor);

  virtual std::uint32_t codepoint_to_glyph_(std::uint32_t code_point) = 0;
  virtual Glyph_metrics get_glyph_metrics_(std::uint32_t glyph) = 0;
  virtual std::vector<std::uint8_t> get_font_table_(std::uint32_t tag) = 0;

  Descriptor descriptor_;
  std::uint16_t units_per_em_ = 0;
  float ascent_ = 0;       // pixels above the baseline
  float descender_ = 0;    // pixels, negative below the baseline
  float line_spacing_ = 0; // pixels between baselines
  bool vertical_ = false;

private:
  mutable std::mutex mutex_;
  // The face's tables in the factory's table cache, held from the first
  // table asked for on: the bytes the shaper reads stay put while this font
  // lives, whatever the cache drops.
  mutable std::shared_ptr<const void> face_tables_;
  // Glyph ids of the basic plane's characters and the metrics of the first
  // 65,536 glyphs sit in pages of 256 that are filled under the mutex and
  // read without it (a page and each entry in it are published with release
  // stores), since every glyph of every label asks; the maps hold the rest.
  static constexpr std::uint32_t page_bits = 8;
  static constexpr std::uint32_t page_size = 1u << page_bits;
  struct Char_page {
    std::array<std::atomic<std::uint32_t>, page_size> glyph_plus_one{}; // 0: not asked yet
  };
  struct Metrics_page {
    std::array<std::atomic<bool>, page_size> known{};
    std::array<Glyph_metrics, page_size> metrics{};
  };
  mutable std::array<std::atomic<Char_page*>, page_size> char_pages_{};
  mutable std::array<std::atomic<Metrics_page*>, page_size> metrics_pages_{};
  // Per byte, once known: the glyph plus one in the low half, its advance's
  // bits in the high half; 0 until then. One release store publishes both.
  mutable std::array<std::atomic<std::uint64_t>, 256> byte_glyphs_{};
  std::uint32_t byte_glyph_first_(unsigned char byte, float& advance) const;
  mutable std::unordered_map<std::uint32_t, std::uint32_t> chars_;
  mutable std::unordered_map<std::uint32_t, Glyph_metrics> metrics_;
  // The metrics of `glyph` if already cached, without the mutex.
  const Glyph_metrics* cached_metrics_(std::uint32_t glyph) const;
  // Reads and caches; the mutex is held.
  const Glyph_metrics& metrics_locked_(std::uint32_t glyph) const;
  // The shaper asks for some tables at every string: each tag's blob is
  // made once (an empty blob for a table the face lacks).
  hb_blob_t* table_blob_(std::uint32_t tag) const;
  static hb_blob_t* reference_table_(hb_face_t* face, std::uint32_t tag, void* font);
  // The tag's table through the factory; the font's mutex is held.
  const std::vector<std::uint8_t>* table_locked_(std::uint32_t tag) const;
  mutable std::unordered_map<std::uint32_t, hb_blob_t*> blobs_;
  mutable std::once_flag shaping_once_;
  mutable hb_font_t* shaping_font_ = nullptr;
};

// One shared font per descriptor, and the font tables of every face. Both
// caches are bounded: past the bound the least recently used entries that
// nothing else holds are dropped (a font still held elsewhere stays cached
// and valid, and so do the tables of a face one of whose fonts lives).
class Layout_font_factory {
public:
  static constexpr std::size_t max_cached_fonts = 256;
  static constexpr std::size_t max_cached_faces = 64;

  static std::shared_ptr<Layout_engine_font> create(const std::string& name, float size,
                                                    Layout_engine_font::Style style);
  static std::shared_ptr<Layout_engine_font>
  create(const Layout_engine_font::Descriptor& descriptor);
  // The tag's table for the descriptor's face (every size shares it); the
  // loader runs only when the table is not cached. Null for a table the
  // face does not have. The bytes stay valid while a font of the face lives
  // or until the face leaves the cache.
  using Table_loader = std::function<Layout_engine_font::Font_table(std::uint32_t tag)>;
  static const std::vector<std::uint8_t>*
  get_table(const Layout_engine_font::Descriptor& descriptor, std::uint32_t tag,
            const Table_loader& loader);

private:
  friend class Layout_engine_font;
  // As `get_table`; `holder`, when given and empty, takes a share of the
  // face's tables.
  static const std::vector<std::uint8_t>*
  get_table_(const Layout_engine_font::Descriptor& descriptor, std::uint32_t tag,
             const Table_loader& loader, std::shared_ptr<const void>* holder);
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
