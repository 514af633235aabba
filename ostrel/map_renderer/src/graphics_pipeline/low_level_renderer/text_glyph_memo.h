// The glyphs a thread's last texture-font texts were drawn with, kept by
// glyph index for each pass (font, halo or text, halo width), so that a
// text whose letters were all seen before takes its glyphs without the
// textures' lock, a digest probe per letter and a reference count per
// glyph. Labels repeat the same few letters in the same few fonts: after
// the first labels of a font nearly every text finds all of its glyphs here.
//
// An answer is the one the textures would give: a glyph, once stored,
// stays stored with fixed fields until it is removed from its mosaic, and
// every removal anywhere empties every thread's memo at its next use, as
// does a use with another textures manager. A text with a letter the memo
// does not know goes the textures' way and its glyphs are remembered after.
//
// Memory: per thread, at most `pass_count` tables of `dense_indices` glyph
// references (8 KiB each, 64 KiB in all), holding the glyphs they name
// alive (not their mosaics) until the thread uses another manager, a
// glyph is removed, or the thread ends.
//
// Threads: each thread has its own memo; nothing in it is shared.
#pragma once

#include "common/fixed_128.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

class Texture_glyph;
class Textures_manager;

class Text_glyph_memo {
public:
  static constexpr std::size_t pass_count = 8;
  // Glyph indices (as glyph keys hold them, 16 bits) below this are kept.
  static constexpr std::size_t dense_indices = 512;

  // The calling thread's memo, emptied first when `textures` is not the
  // manager it last served or a glyph left a mosaic since.
  static Text_glyph_memo& for_thread(const Textures_manager& textures);

  // out[i] points at the glyph of indices[i] in the pass `pass_id` when the
  // memo knows every one of them (true); false leaves `out` partly set.
  // The pointers stay valid until the next remember() or for_thread().
  bool find(const Common::Fixed_128& pass_id, const std::uint32_t* indices, std::size_t count,
            const std::shared_ptr<Texture_glyph>** out) const;
  // Keeps the stored glyphs of a pass's indices (null ones are skipped).
  void remember(const Common::Fixed_128& pass_id, const std::uint32_t* indices, std::size_t count,
                const std::shared_ptr<Texture_glyph>* glyphs);

  Text_glyph_memo() = default;
  Text_glyph_memo(const Text_glyph_memo&) = delete;
  Text_glyph_memo& operator=(const Text_glyph_memo&) = delete;

private:
  struct Table {
    Common::Fixed_128 pass_id;
    bool used = false;
    std::unique_ptr<std::shared_ptr<Texture_glyph>[]> glyphs;
  };
  const Table* table_of_(const Common::Fixed_128& pass_id) const;
  Table& table_for_(const Common::Fixed_128& pass_id);
  void clear_();

  std::uint64_t manager_ = 0;
  std::uint64_t removals_ = 0;
  Table tables_[pass_count];
  std::size_t next_victim_ = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
