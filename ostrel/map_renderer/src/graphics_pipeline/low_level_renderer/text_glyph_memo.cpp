// A thread's memo of texture-font glyphs: a few tables by glyph index, one
// per pass, the oldest table handed to a new pass when all are taken. A
// table is an array read by index, so that a text of known letters costs a
// compare of its pass and a load per letter.
#include "graphics_pipeline/low_level_renderer/text_glyph_memo.h"

#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"

namespace Wexo_ostrel {
namespace Map_renderer {

Text_glyph_memo& Text_glyph_memo::for_thread(const Textures_manager& textures)
{
  thread_local Text_glyph_memo memo;
  const std::uint64_t removals = Texture_mosaic::glyph_removals();
  if (memo.manager_ != textures.serial() || memo.removals_ != removals) {
    memo.clear_();
    memo.manager_ = textures.serial();
    memo.removals_ = removals;
  }
  return memo;
}

const Text_glyph_memo::Table* Text_glyph_memo::table_of_(const Common::Fixed_128& pass_id) const
{
  for (const Table& table : tables_)
    if (table.used && table.pass_id == pass_id)
      return &table;
  return nullptr;
}

bool Text_glyph_memo::find(const Common::Fixed_128& pass_id, const std::uint32_t* indices,
                           std::size_t count, const std::shared_ptr<Texture_glyph>** out) const
{
  const Table* table = table_of_(pass_id);
  if (!table)
    return false;
  for (std::size_t i = 0; i < count; ++i) {
    // Keys hold the low 16 bits of an index: so does the memo.
    const std::uint16_t index = static_cast<std::uint16_t>(indices[i]);
    if (index >= dense_indices || !table->glyphs[index])
      return false;
    out[i] = &table->glyphs[index];
  }
  return true;
}

Text_glyph_memo::Table& Text_glyph_memo::table_for_(const Common::Fixed_128& pass_id)
{
  for (Table& table : tables_)
    if (table.used && table.pass_id == pass_id)
      return table;
  Table& table = tables_[next_victim_];
  next_victim_ = (next_victim_ + 1) % pass_count;
  if (!table.glyphs)
    table.glyphs.reset(new std::shared_ptr<Texture_glyph>[dense_indices]);
  else
    for (std::size_t i = 0; i < dense_indices; ++i)
      table.glyphs[i].reset();
  table.pass_id = pass_id;
  table.used = true;
  return table;
}

void Text_glyph_memo::remember(const Common::Fixed_128& pass_id, const std::uint32_t* indices,
                               std::size_t count, const std::shared_ptr<Texture_glyph>* glyphs)
{
  Table* table = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t index = static_cast<std::uint16_t>(indices[i]);
    if (index >= dense_indices || !glyphs[i])
      continue;
    if (!table)
      table = &table_for_(pass_id);
    table->glyphs[index] = glyphs[i];
  }
}

void Text_glyph_memo::clear_()
{
  for (Table& table : tables_) {
    if (table.used && table.glyphs)
      for (std::size_t i = 0; i < dense_indices; ++i)
        table.glyphs[i].reset();
    table.used = false;
  }
  next_victim_ = 0;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
