// The shared font's caches and the process-wide font and table caches.
// Shaping asks for the same glyphs and tables many times a string, so all
// three lookups are cached; tables are read once per face and shared by
// every size. Both caches keep a least-recently-used order and drop, past
// their bound, what nothing outside them holds. Lock order: a font's mutex
// before the table cache's; the font cache's mutex is never held while a
// font's mutex is taken.
#include "map_renderer/layout_engine_font.h"
#include "map_renderer/physical_font.h"

#include "skia_font.h"

#include <hb.h>

#include <algorithm>
#include <iterator>
#include <list>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Descriptor = Layout_engine_font::Descriptor;
using Hasher = Layout_engine_font::Descriptor_hasher;

// A cache with a least-recently-used order (front: the latest used) whose
// entries are shared pointers: past the bound the oldest entries that only
// the cache holds are dropped. Callers hold `mutex`.
template <typename Value>
struct Lru_cache {
  using Entry = std::pair<Descriptor, std::shared_ptr<Value>>;
  std::mutex mutex;
  std::list<Entry> order;
  std::unordered_map<Descriptor, typename std::list<Entry>::iterator, Hasher> index;

  std::shared_ptr<Value>* find(const Descriptor& d)
  {
    auto it = index.find(d);
    if (it == index.end())
      return nullptr;
    order.splice(order.begin(), order, it->second);
    return &it->second->second;
  }
  std::shared_ptr<Value>& insert(const Descriptor& d, std::shared_ptr<Value> value)
  {
    order.emplace_front(d, std::move(value));
    index.emplace(d, order.begin());
    return order.front().second;
  }
  // Moves what is dropped into `dropped`, to be released once the mutex is
  // let go. The latest entry always stays. An entry only the cache holds
  // cannot be taken by anyone else meanwhile, as copies are only handed
  // out under the mutex.
  void trim(std::size_t bound, std::vector<std::shared_ptr<Value>>& dropped)
  {
    if (order.size() <= bound)
      return;
    std::size_t excess = order.size() - bound;
    for (auto it = std::prev(order.end()); excess > 0 && it != order.begin();) {
      auto here = it--;
      if (here->second.use_count() != 1)
        continue;
      dropped.push_back(std::move(here->second));
      index.erase(here->first);
      order.erase(here);
      --excess;
    }
  }
};

// A face's tables; a list, so that bytes never move once handed out.
struct Face_tables {
  std::list<Layout_engine_font::Font_table> tables;
};

Lru_cache<Layout_engine_font>& font_cache()
{
  static Lru_cache<Layout_engine_font> cache;
  return cache;
}

Lru_cache<Face_tables>& table_cache()
{
  static Lru_cache<Face_tables> cache;
  return cache;
}

std::uint64_t load_le(const unsigned char* p, std::size_t n)
{
  std::uint64_t v = 0;
  for (std::size_t i = n; i-- > 0;)
    v = v << 8 | p[i];
  return v;
}

std::uint64_t shift_mix(std::uint64_t v)
{
  return v ^ (v >> 47);
}

} // namespace

bool Layout_engine_font::Descriptor::operator==(const Descriptor& o) const
{
  return matches(o.name, o.size, o.style);
}

bool Layout_engine_font::Descriptor::matches(const std::string& family, float pixels,
                                             Style font_style) const
{
  return style == font_style && size_step(size) == size_step(pixels) && name == family;
}

std::uint32_t Layout_engine_font::size_step(float size)
{
  const double half_pixels = double(size) * 2;
  return half_pixels >= 0 && half_pixels < 4294967296.0 ? std::uint32_t(half_pixels) : 0u;
}

std::uint32_t Layout_engine_font::name_hash(const std::string& name)
{
  // A multiply-and-mix hash over 8-byte little-endian words, seeded.
  constexpr std::uint64_t mul = (std::uint64_t(0xc6a4a793u) << 32) + 0x5bd1e995u;
  constexpr std::uint64_t seed = 0xc70f6907u;
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  const std::size_t length = name.size();
  std::uint64_t hash = seed ^ (std::uint64_t(length) * mul);
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    hash ^= shift_mix(load_le(bytes + i, 8) * mul) * mul;
    hash *= mul;
  }
  if (i < length) {
    hash ^= load_le(bytes + i, length - i);
    hash *= mul;
  }
  hash = shift_mix(shift_mix(hash) * mul);
  return std::uint32_t(hash);
}

std::uint64_t Layout_engine_font::descriptor_hash(const std::string& name, float size, Style style)
{
  // Nine bits of half pixels; the style's five bits on top.
  const std::uint32_t high = ((size_step(size) & 0x1ffu) << 18) | (std::uint32_t(style) << 27);
  return std::uint64_t(high) << 32 | name_hash(name);
}

Layout_engine_font::Style
Layout_engine_font::style_from_font_info(const Cim_rasterizer::Flat::Font_info& info)
{
  return Style(info.style) & 0x1fu;
}

Layout_engine_font::Layout_engine_font(const Descriptor& descriptor) : descriptor_(descriptor) {}

Physical_font* Layout_engine_font::physical_font()
{
  return dynamic_cast<Physical_font*>(this);
}

Layout_engine_font::~Layout_engine_font()
{
  if (shaping_font_)
    hb_font_destroy(shaping_font_);
  for (auto& b : blobs_)
    hb_blob_destroy(b.second);
  for (auto& page : char_pages_)
    delete page.load(std::memory_order_relaxed);
  for (auto& page : metrics_pages_)
    delete page.load(std::memory_order_relaxed);
}

std::uint32_t Layout_engine_font::mapCharToGlyph(std::uint32_t code_point) const
{
  const std::uint32_t page_index = code_point >> page_bits;
  const std::uint32_t slot = code_point & (page_size - 1);
  if (page_index < page_size) {
    if (const Char_page* page = char_pages_[page_index].load(std::memory_order_acquire)) {
      const std::uint32_t known = page->glyph_plus_one[slot].load(std::memory_order_acquire);
      if (known != 0)
        return known - 1;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (page_index < page_size) {
    Char_page* page = char_pages_[page_index].load(std::memory_order_relaxed);
    if (!page) {
      page = new Char_page;
      char_pages_[page_index].store(page, std::memory_order_release);
    }
    const std::uint32_t known = page->glyph_plus_one[slot].load(std::memory_order_relaxed);
    if (known != 0)
      return known - 1;
    const std::uint32_t glyph =
        const_cast<Layout_engine_font*>(this)->codepoint_to_glyph_(code_point);
    if (glyph != 0xffffffffu) {
      page->glyph_plus_one[slot].store(glyph + 1, std::memory_order_release);
      return glyph;
    }
  }
  auto it = chars_.find(code_point);
  if (it != chars_.end())
    return it->second;
  const std::uint32_t glyph =
      const_cast<Layout_engine_font*>(this)->codepoint_to_glyph_(code_point);
  chars_.emplace(code_point, glyph);
  return glyph;
}

std::uint32_t Layout_engine_font::byte_glyph_first_(unsigned char byte, float& advance) const
{
  const std::uint32_t glyph = mapCharToGlyph(byte);
  float across = 0;
  if (glyph != 0) {
    Advance a;
    getGlyphAdvance(glyph, a);
    across = advance = a.x;
  }
  // Threads that meet here store the same word. The last glyph id wraps
  // to 0 below, and comes back as itself; with an advance of +0 the word is
  // 0, and that byte is asked for again each time.
  std::uint32_t bits;
  std::memcpy(&bits, &across, sizeof bits);
  byte_glyphs_[byte].store(std::uint64_t(bits) << 32 | std::uint32_t(glyph + 1),
                           std::memory_order_release);
  return glyph;
}

const Layout_engine_font::Glyph_metrics*
Layout_engine_font::cached_metrics_(std::uint32_t glyph) const
{
  const std::uint32_t page_index = glyph >> page_bits;
  if (page_index >= page_size)
    return nullptr;
  const Metrics_page* page = metrics_pages_[page_index].load(std::memory_order_acquire);
  const std::uint32_t slot = glyph & (page_size - 1);
  if (!page || !page->known[slot].load(std::memory_order_acquire))
    return nullptr;
  return &page->metrics[slot];
}

const Layout_engine_font::Glyph_metrics&
Layout_engine_font::metrics_locked_(std::uint32_t glyph) const
{
  const std::uint32_t page_index = glyph >> page_bits;
  if (page_index < page_size) {
    Metrics_page* page = metrics_pages_[page_index].load(std::memory_order_relaxed);
    if (!page) {
      page = new Metrics_page;
      metrics_pages_[page_index].store(page, std::memory_order_release);
    }
    const std::uint32_t slot = glyph & (page_size - 1);
    if (!page->known[slot].load(std::memory_order_relaxed)) {
      // Written once, before it is marked known: readers without the mutex
      // look at it only after seeing the mark.
      page->metrics[slot] = const_cast<Layout_engine_font*>(this)->get_glyph_metrics_(glyph);
      page->known[slot].store(true, std::memory_order_release);
    }
    return page->metrics[slot];
  }
  auto it = metrics_.find(glyph);
  if (it == metrics_.end())
    it = metrics_.emplace(glyph, const_cast<Layout_engine_font*>(this)->get_glyph_metrics_(glyph))
             .first;
  return it->second;
}

Layout_engine_font::Glyph_metrics Layout_engine_font::glyph_metrics(std::uint32_t glyph) const
{
  if (const Glyph_metrics* cached = cached_metrics_(glyph))
    return *cached;
  std::lock_guard<std::mutex> lock(mutex_);
  return metrics_locked_(glyph);
}

void Layout_engine_font::glyph_metrics(const std::vector<std::uint32_t>& glyphs,
                                       std::vector<Glyph_metrics>& metrics) const
{
  metrics.resize(glyphs.size());
  std::size_t i = 0;
  for (; i < glyphs.size(); ++i) {
    const Glyph_metrics* cached = cached_metrics_(glyphs[i]);
    if (!cached)
      break;
    metrics[i] = *cached;
  }
  if (i == glyphs.size())
    return;
  // The glyphs not seen before are read under one hold of the lock.
  std::lock_guard<std::mutex> lock(mutex_);
  for (; i < glyphs.size(); ++i)
    metrics[i] = metrics_locked_(glyphs[i]);
}

void Layout_engine_font::getGlyphAdvance(std::uint32_t glyph, Advance& advance) const
{
  const Glyph_metrics m = glyph_metrics(glyph);
  advance.x = vertical_ ? m.vertical_advance : m.advance;
  advance.y = 0;
}

const std::vector<std::uint8_t>* Layout_engine_font::getFontTable(std::uint32_t tag) const
{
  // The font's mutex first, the table cache's inside it.
  std::lock_guard<std::mutex> lock(mutex_);
  return table_locked_(tag);
}

const std::vector<std::uint8_t>* Layout_engine_font::table_locked_(std::uint32_t tag) const
{
  return Layout_font_factory::get_table_(
      descriptor_, tag,
      [this](std::uint32_t t) {
        return Font_table{t, const_cast<Layout_engine_font*>(this)->get_font_table_(t)};
      },
      &face_tables_);
}

hb_blob_t* Layout_engine_font::table_blob_(std::uint32_t tag) const
{
  // Tag 0 asks for the whole font file, which the tables cannot give.
  if (tag == HB_TAG_NONE)
    return hb_blob_get_empty();
  // The font's mutex first, the table cache's inside it.
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = blobs_.find(tag);
  if (it == blobs_.end()) {
    const std::vector<std::uint8_t>* bytes = table_locked_(tag);
    // The face's tables live as long as this font holds them.
    hb_blob_t* blob =
        bytes ? hb_blob_create(reinterpret_cast<const char*>(bytes->data()),
                               unsigned(bytes->size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr)
              : hb_blob_get_empty();
    it = blobs_.emplace(tag, blob).first;
  }
  return hb_blob_reference(it->second);
}

hb_blob_t* Layout_engine_font::reference_table_(hb_face_t*, std::uint32_t tag, void* font)
{
  return static_cast<const Layout_engine_font*>(font)->table_blob_(tag);
}

hb_font_t* Layout_engine_font::shaping_font() const
{
  std::call_once(shaping_once_, [this] {
    hb_face_t* face =
        hb_face_create_for_tables(reference_table_, const_cast<Layout_engine_font*>(this), nullptr);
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
  std::vector<std::shared_ptr<Layout_engine_font>> dropped;
  auto& cache = font_cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (std::shared_ptr<Layout_engine_font>* found = cache.find(descriptor))
    return *found;
  std::shared_ptr<Layout_engine_font> font =
      cache.insert(descriptor, Skia_font::create(descriptor));
  cache.trim(max_cached_fonts, dropped);
  return font;
}

const std::vector<std::uint8_t>* Layout_font_factory::get_table(const Descriptor& descriptor,
                                                                std::uint32_t tag,
                                                                const Table_loader& loader)
{
  return get_table_(descriptor, tag, loader, nullptr);
}

const std::vector<std::uint8_t>*
Layout_font_factory::get_table_(const Descriptor& descriptor, std::uint32_t tag,
                                const Table_loader& loader, std::shared_ptr<const void>* holder)
{
  // Every size of a face shares one entry: the key has size 0.
  Descriptor key;
  key.name = descriptor.name;
  key.style = descriptor.style;
  key.size = 0;
  key.hash = Layout_engine_font::descriptor_hash(descriptor.name, 0, descriptor.style);
  std::vector<std::shared_ptr<Face_tables>> dropped;
  auto& cache = table_cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  std::shared_ptr<Face_tables>* found = cache.find(key);
  std::shared_ptr<Face_tables>& face =
      found ? *found : cache.insert(key, std::make_shared<Face_tables>());
  if (holder && !*holder)
    *holder = face;
  std::list<Layout_engine_font::Font_table>& tables = face->tables;
  auto it = std::find_if(tables.begin(), tables.end(),
                         [tag](const Layout_engine_font::Font_table& t) { return t.tag == tag; });
  if (it == tables.end()) {
    // A table the face lacks is kept too (empty), so it is not asked again.
    tables.push_back(loader(tag));
    tables.back().tag = tag;
    it = std::prev(tables.end());
  }
  const std::vector<std::uint8_t>* bytes = it->bytes.empty() ? nullptr : &it->bytes;
  cache.trim(max_cached_faces, dropped);
  return bytes;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
