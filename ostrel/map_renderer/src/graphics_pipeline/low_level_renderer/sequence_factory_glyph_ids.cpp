// The glyph ids of the symbol kinds. Small kinds write their drawing
// settings into the id's bytes directly; pictures and named parts hash what
// identifies their image. Every id starts with the symbol type, so ids of
// different kinds never meet, and bytes a kind does not set stay zero.
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"

#include "common/exception.h"
#include "common/md5.h"
#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/picture_fill_symbol.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/layout_engine_font.h"

#include <array>
#include <cstring>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Bytes = std::array<std::uint8_t, 16>;

// Keeps the low 16 bits, low byte first; higher bits are dropped, so 65537 is stored as 1.
void put16(Bytes& bytes, std::size_t at, std::uint32_t value)
{
  bytes[at] = std::uint8_t(value);
  bytes[at + 1] = std::uint8_t(value >> 8);
}

// Writes four bytes, so `at` may be 12 at most. The first put16() drops the high half, which the
// shift brings down for the second.
void put32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
  put16(bytes, at, value);
  put16(bytes, at + 2, value >> 16);
}

void put_color(Bytes& bytes, std::size_t at, const Cim_rasterizer::Color_RGBA& c)
{
  bytes[at] = c.r;
  bytes[at + 1] = c.g;
  bytes[at + 2] = c.b;
  bytes[at + 3] = c.a;
}

Bytes typed(Symbol_type type)
{
  Bytes bytes{};
  put16(bytes, 0, std::uint32_t(type));
  return bytes;
}

// Sets the byte order itself, so a number hashes alike on every platform; -1 goes in as four 0xFF
// bytes.
void append32(Common::MD5& md5, std::int32_t value)
{
  const std::uint32_t v = std::uint32_t(value);
  const std::uint8_t le[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                              std::uint8_t(v >> 24)};
  md5.append_chunk_(le, 4);
}

// Ends the hash, so nothing may be appended afterwards. The type replaces two digest bytes,
// leaving 14 to tell images apart.
Common::Fixed_128 digest_as(Common::MD5& md5, Symbol_type type)
{
  Bytes bytes = md5.finalize().bytes;
  put16(bytes, 0, std::uint32_t(type));
  return Common::Fixed_128::from_bytes(bytes);
}

std::int32_t pixels_truncated(float points)
{
  return std::int32_t(Symbol::device_points_to_pixels(points));
}

} // namespace

Common::Fixed_128 Sequence_factory::glyph_id(Simple_line_symbol::Style style, float width_pixels)
{
  Bytes bytes = typed(Symbol_type::simple_line);
  bytes[2] = std::uint8_t(style);
  // Tenths of a pixel, truncated: a width of 1.25 gives 12.
  put16(bytes, 3, std::uint32_t(width_pixels * 10));
  return Common::Fixed_128::from_bytes(bytes);
}

Common::Fixed_128 Sequence_factory::glyph_id(const Simple_line_symbol& symbol)
{
  Bytes bytes = typed(Symbol_type::simple_line);
  bytes[2] = std::uint8_t(symbol.style());
  put16(bytes, 3, std::uint32_t(symbol.width_sub_pixels()));
  return Common::Fixed_128::from_bytes(bytes);
}

// The style alone decides the id, so symbols that differ in anything else share one.
Common::Fixed_128 Sequence_factory::glyph_id(Simple_fill_symbol::Style style)
{
  Bytes bytes = typed(Symbol_type::simple_fill);
  bytes[2] = std::uint8_t(style);
  return Common::Fixed_128::from_bytes(bytes);
}

Common::Fixed_128 Sequence_factory::glyph_id(const Simple_fill_symbol& symbol)
{
  return glyph_id(symbol.style());
}

// The colours are in the id because create() draws them into the image and stamps it in white.
// Angle and offset are applied while stamping, so they stay out.
Common::Fixed_128 Sequence_factory::glyph_id(const Simple_marker_symbol& symbol)
{
  Bytes bytes = typed(Symbol_type::simple_marker);
  // A width of zero or less leaves only the type, so all such markers share one id.
  if (symbol.width() > 0) {
    bytes[2] = std::uint8_t(symbol.style());
    put16(bytes, 3, std::uint32_t(Symbol::device_points_to_pixels(symbol.width()) * 10));
    put_color(bytes, 5, symbol.color());
    if (const auto& outline = symbol.outline()) {
      bytes[9] = std::uint8_t(outline->style());
      put16(bytes, 10, std::uint32_t(outline->width_sub_pixels()));
      put_color(bytes, 12, outline->color());
    }
  }
  return Common::Fixed_128::from_bytes(bytes);
}

Common::Fixed_128 Sequence_factory::glyph_id(const Text_symbol& symbol)
{
  Bytes bytes = typed(Symbol_type::text);
  // The number takes bytes 2 to 5; text_glyph_id() may put a digest in bytes 6 to 15.
  put32(bytes, 2, std::uint32_t(symbol.glyph_id()));
  return Common::Fixed_128::from_bytes(bytes);
}

// The glyph index must stay in bytes 12 and 13, where with_glyph_index() replaces it. A symbol
// without a font gets hash 0.
Common::Fixed_128 Sequence_factory::glyph_id(const Texture_font_symbol& symbol, std::int32_t type,
                                             std::uint16_t glyph)
{
  Bytes bytes = typed(Symbol_type::texture_font);
  const auto& font = symbol.layout_font();
  const std::uint64_t hash = font ? font->descriptor().hash : 0;
  put32(bytes, 2, std::uint32_t(hash));
  put32(bytes, 6, std::uint32_t(hash >> 32));
  put16(bytes, 10, std::uint32_t(type));
  put16(bytes, 12, glyph);
  put16(bytes, 14, std::uint32_t(pixels_truncated(symbol.text_info().outline_width)));
  return Common::Fixed_128::from_bytes(bytes);
}

// Lets create_texture_font_() build one id per pass and swap in each glyph's index. The mask
// clears the old index and keeps bytes 14 and 15.
Common::Fixed_128 Sequence_factory::with_glyph_index(Common::Fixed_128 id, std::uint16_t glyph)
{
  // Bytes 12 and 13 hold the index: the low half of the last word.
  id.words[3] = (id.words[3] & 0xffff0000u) | glyph;
  return id;
}

Common::Fixed_128 Sequence_factory::glyph_id(const Picture_marker_symbol& symbol)
{
  Common::MD5 md5;
  append32(md5, std::int32_t(Symbol_type::picture_marker));
  const auto image = symbol.image();
  // The URL wins over image data, so the id a placeholder gets before the download still holds
  // once the image has arrived. The tags keep a URL and a checksum with equal bytes apart.
  if (!symbol.url().empty()) {
    md5.append_chunk_("url", 3);
    md5.append_chunk_(symbol.url());
  } else if (image && image->has_data()) {
    md5.append_chunk_("img", 3);
    const auto checksum = image->checksum();
    md5.append_chunk_(checksum.bytes.data(), checksum.bytes.size());
  } else {
    md5.append_chunk_("nil", 3);
    return digest_as(md5, Symbol_type::picture_marker);
  }
  std::int32_t w = pixels_truncated(symbol.width()), h = pixels_truncated(symbol.height());
  // A side of 0 means the picture's own size, while one that truncates to 0 draws nothing. So 0.4
  // by 0.4 pixels is hashed as -1 by -1, not as 0 by 0.
  if (symbol.width() != 0 && (w == 0 || h == 0))
    w = h = -1;
  append32(md5, w);
  append32(md5, h);
  return digest_as(md5, Symbol_type::picture_marker);
}

Common::Fixed_128 Sequence_factory::glyph_id(const Picture_fill_symbol& symbol)
{
  Common::MD5 md5;
  append32(md5, std::int32_t(Symbol_type::picture_fill));
  const auto image = symbol.image();
  if (!symbol.url().empty()) {
    md5.append_chunk_(symbol.url());
  } else if (image && image->has_data()) {
    const auto checksum = image->checksum();
    md5.append_chunk_(checksum.bytes.data(), checksum.bytes.size());
  } else {
    // With neither URL nor data the size is not hashed, so all such fills share one id.
    return digest_as(md5, Symbol_type::picture_fill);
  }
  append32(md5, pixels_truncated(symbol.width()));
  append32(md5, pixels_truncated(symbol.height()));
  return digest_as(md5, Symbol_type::picture_fill);
}

Common::Fixed_128 Sequence_factory::glyph_id(const Symbol_image* image)
{
  if (const auto* marker = dynamic_cast<const Picture_marker_symbol*>(image))
    return glyph_id(*marker);
  if (const auto* fill = dynamic_cast<const Picture_fill_symbol*>(image))
    return glyph_id(*fill);
  // A null image also ends here, since both casts then give null.
  throw Common::Internal_error_exception("Uknown symbol type", Common::component_map_renderer);
}

// Only the name is hashed, so equal names give equal ids.
Common::Fixed_128 Sequence_factory::cim_part_glyph_id(const std::string& part_name)
{
  Common::MD5 md5;
  append32(md5, std::int32_t(Symbol_type::CIM));
  md5.append_chunk_(part_name);
  return digest_as(md5, Symbol_type::CIM);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
