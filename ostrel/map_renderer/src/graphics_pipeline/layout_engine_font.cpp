// The shared font's caches and the process-wide font and table caches.
// Shaping asks for the same glyphs and tables many times a string, so all
// three lookups are cached; tables are read once per face and shared by
// every size. Lock order: a font's mutex before the table cache's; the font
// cache's mutex is never held while a font's mutex is taken.
#include "map_renderer/layout_engine_font.h"

#include "skia_font.h"

#include <hb.h>

#include <cmath>
#include <list>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Descriptor = Layout_engine_font::Descriptor;

std::mutex& font_cache_mutex()
{
  static std::mutex m;
  return m;
}
std::unordered_map<Descriptor, std::shared_ptr<Layout_engine_font>, Layout_engine_font::Descriptor_hasher>&
font_cache()
{
  static std::unordered_map<Descriptor, std::shared_ptr<Layout_engine_font>,
                            Layout_engine_font::Descriptor_hasher>
      cache(10);
  return cache;
}

std::mutex& table_cache_mutex()
{
  static std::mutex m;
  return m;
}
// A list per face, so that the tables' bytes never move once handed out.
std::unordered_map<Descriptor, std::list<Layout_engine_font::Font_table>,
                   Layout_engine_font::Descriptor_hasher>&
table_cache()
{
  static std::unordered_map<Descriptor, std::list<Layout_engine_font::Font_table>,
                            Layout_engine_font::Descriptor_hasher>
      cache(10);
  return cache;
}

hb_blob_t* reference_table(hb_face_t*, hb_tag_t tag, void* user)
{
  // Tag 0 asks for the whole font file, which the tables cannot give.
  const std::vector<std::uint8_t>* bytes =
      tag == HB_TAG_NONE ? nullptr : static_cast<const Layout_engine_font*>(user)->getFontTable(tag);
  if (!bytes || bytes->empty())
    return hb_blob_get_empty();
  // The table cache keeps the bytes for the process.
  return hb_blob_create(reinterpret_cast<const char*>(bytes->data()), unsigned(bytes->size()),
                        HB_MEMORY_MODE_READONLY, nullptr, nullptr);
}

} // namespace

bool Layout_engine_font::Descriptor::operator==(const Descriptor& o) const
{
  return style == o.style && std::fabs(size - o.size) < 0.5f && name == o.name;
}

std::uint64_t Layout_engine_font::descriptor_hash(const std::string& name, float size, Style style)
{
  const std::uint32_t low = std::uint32_t(std::hash<std::string>{}(name));
  const double half_pixels = double(size) * 2;
  // Sizes are counted in half pixels, truncated, nine bits kept; a size
  // that is not a number or out of range counts as 0.
  const std::uint32_t steps =
      half_pixels >= 0 && half_pixels < 4294967296.0 ? std::uint32_t(half_pixels) : 0u;
  const std::uint32_t high = ((steps & 0x1ffu) << 18) | (std::uint32_t(style) << 27);
  return std::uint64_t(high) << 32 | low;
}

Layout_engine_font::Style Layout_engine_font::style_from_font_info(const Cim_rasterizer::Flat::Font_info& info)
{
  return Style(info.style) & 0x1fu;
}

Layout_engine_font::Layout_engine_font(const Descriptor& descriptor) : descriptor_(descriptor) {}

Layout_engine_font::~Layout_engine_font()
{
  if (shaping_font_)
    hb_font_destroy(shaping_font_);
}

std::uint32_t Layout_engine_font::mapCharToGlyph(std::uint32_t code_point) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = chars_.find(code_point);
  if (it != chars_.end())
    return it->second;
  const std::uint32_t glyph = const_cast<Layout_engine_font*>(this)->codepoint_to_glyph_(code_point);
  chars_.emplace(code_point, glyph);
  return glyph;
}

Layout_engine_font::Glyph_metrics Layout_engine_font::glyph_metrics(std::uint32_t glyph) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = metrics_.find(glyph);
  if (it != metrics_.end())
    return it->second;
  const Glyph_metrics m = const_cast<Layout_engine_font*>(this)->get_glyph_metrics_(glyph);
  metrics_.emplace(glyph, m);
  return m;
}

void Layout_engine_font::getGlyphAdvance(std::uint32_t glyph, Advance& advance) const
{
  const Glyph_metrics m = glyph_metrics(glyph);
  advance.x = vertical_ ? m.vertical_advance : m.advance;
  advance.y = 0;
}

const std::vector<std::uint8_t>* Layout_engine_font::getFontTable(std::uint32_t tag) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return Layout_font_factory::get_table(descriptor_, tag, [this](std::uint32_t t) {
    return Font_table{t, const_cast<Layout_engine_font*>(this)->get_font_table_(t)};
  });
}

hb_font_t* Layout_engine_font::shaping_font() const
{
  std::call_once(shaping_once_, [this] {
    hb_face_t* face = hb_face_create_for_tables(reference_table, const_cast<Layout_engine_font*>(this), nullptr);
    if (units_per_em_ > 0)
      hb_face_set_upem(face, units_per_em_);
    hb_font_t* font = hb_font_create(face);
    hb_face_destroy(face);
    const int upem = int(hb_face_get_upem(hb_font_get_face(font)));
    hb_font_set_scale(font, upem, upem);
    hb_font_make_immutable(font);
    shaping_font_ = font;
  });
  return shaping_font_;
}

std::shared_ptr<Layout_engine_font> Layout_font_factory::create(const std::string& name, float size,
                                                                Layout_engine_font::Style style)
{
  Descriptor d;
  d.name = name;
  d.size = size;
  d.style = style;
  d.hash = Layout_engine_font::descriptor_hash(name, size, style);
  return create(d);
}

std::shared_ptr<Layout_engine_font> Layout_font_factory::create(const Descriptor& descriptor)
{
  std::lock_guard<std::mutex> lock(font_cache_mutex());
  auto& cache = font_cache();
  auto it = cache.find(descriptor);
  if (it != cache.end())
    return it->second;
  std::shared_ptr<Layout_engine_font> font = Skia_font::create(descriptor);
  cache.emplace(descriptor, font);
  return font;
}

const std::vector<std::uint8_t>* Layout_font_factory::get_table(const Descriptor& descriptor,
                                                                std::uint32_t tag,
                                                                const Table_loader& loader)
{
  Descriptor key;
  key.name = descriptor.name;
  key.style = descriptor.style;
  key.size = 0;
  key.hash = Layout_engine_font::descriptor_hash(descriptor.name, 0, descriptor.style);
  std::lock_guard<std::mutex> lock(table_cache_mutex());
  std::list<Layout_engine_font::Font_table>& tables = table_cache()[key];
  for (const auto& t : tables)
    if (t.tag == tag)
      return t.bytes.empty() ? nullptr : &t.bytes;
  tables.push_back(loader(tag));
  tables.back().tag = tag;
  return tables.back().bytes.empty() ? nullptr : &tables.back().bytes;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
