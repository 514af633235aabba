// Envelopes, anchors, resize factors, border colours and copies of the four
// marker kinds, and the decoding of picture markers' data URLs.
#include "cim_rasterizer/marker.h"

#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"

#include "common/base64.h"
#include "geometry/transformation_2d.h"
#include "hal/image_argb_32.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;

namespace {

// Works out how large a marker is, where it sits and which single colour stands for its border,
// and makes independent copies of it. An envelope starts as a box around the origin, or as the
// merged boxes of a vector marker's graphics, and then passes through one shared step that rotates
// and offsets it; an explicit envelope bypasses all of this. Border colours recurse, since a
// vector marker asks its symbols and a symbol may ask the markers in its layers. Picture markers
// decode their data URL on first need, after a size check on the image header, and keep the result
// under a mutex.
bool is_visible(Color_RGBA c)
{
  return c.a != 0;
}

// The caller must make sure that four bytes exist from at on. Each char goes through uint8_t
// first, because a signed char of 0x80 or more would spread its sign over the higher bytes. Bytes
// 00 00 01 2C give 300.
std::uint32_t big_endian_32(const std::string& b, std::size_t at)
{
  return (std::uint32_t(std::uint8_t(b[at])) << 24) |
         (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

// One visible colour of a symbol's outline, by three passes: strokes, then
// fills, then markers. Each pass that finds colours decides.
bool symbol_border_color(const Symbol& symbol, Color_RGBA& out)
{
  const unsigned n = symbol.get_layer_count();
  bool found = false;
  Color_RGBA colour;
  // Returns false only when a second, different visible colour turns up, which ends the whole
  // search without a result. Invisible colours are passed over and do not count as a conflict.
  auto take = [&](Color_RGBA c) {
    if (!is_visible(c))
      return true;
    if (found && c != colour)
      return false;
    found = true;
    colour = c;
    return true;
  };
  for (unsigned i = 0; i < n; ++i) {
    const auto layer = symbol.get_layer(i);
    if (!layer || layer->get_symbol_layer_type() != Symbol_layer::symbol_layer_stroke)
      continue;
    const auto& stroke = static_cast<const Stroke_layer&>(*layer).m_stroke;
    if (!stroke)
      continue;
    Color_RGBA c;
    // A failed get_color may have left something in c, so it is reset before take looks at it.
    if (!stroke->pattern()->get_color(c))
      c = Color_RGBA{};
    if (!take(c))
      return false;
  }
  // Leaving here whenever a colour was found means the next pass starts with found still false, so
  // colours of different layer kinds are never compared.
  if (found) {
    out = colour;
    return true;
  }
  for (unsigned i = 0; i < n; ++i) {
    const auto layer = symbol.get_layer(i);
    if (!layer || layer->get_symbol_layer_type() != Symbol_layer::symbol_layer_fill)
      continue;
    const auto& pattern = static_cast<const Fill_layer&>(*layer).m_pattern;
    if (!pattern)
      continue;
    Color_RGBA c;
    if (!pattern->get_color(c))
      c = Color_RGBA{};
    if (!take(c))
      return false;
  }
  if (found) {
    out = colour;
    return true;
  }
  for (unsigned i = 0; i < n; ++i) {
    const auto layer = symbol.get_layer(i);
    if (!layer || layer->get_symbol_layer_type() != Symbol_layer::symbol_layer_marker)
      continue;
    const auto& marker = static_cast<const Marker_layer&>(*layer).m_marker;
    if (!marker)
      continue;
    Color_RGBA c;
    // For a vector marker this comes back into symbol_border_color for its own symbols. A marker
    // that reports no colour is skipped.
    if (!marker->get_border_color(c))
      continue;
    if (found && c != colour)
      return false;
    found = true;
    colour = c;
  }
  if (found)
    out = colour;
  return found;
}

// The length of the URL's image data prefix, 0 when it has none.
std::size_t image_data_prefix(const std::string& url)
{
  static const char* const prefixes[] = {"data:image/png;base64,", "data:image/gif;base64,",
                                         "data:image/bmp;base64,", "data:image/jpeg;base64,"};
  for (const char* prefix : prefixes) {
    const std::size_t n = std::char_traits<char>::length(prefix);
    // The match is case-sensitive and must start at the first character. A URL shorter than the
    // prefix compares unequal, so no length check is needed.
    if (url.compare(0, n, prefix) == 0)
      return n;
  }
  return 0;
}

bool oversized(const std::string& bytes)
{
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Only a size that image_header_size could read can make this true. A side of exactly
  // max_image_side is still accepted.
  return image_header_size(bytes, width, height) &&
         (width > std::uint32_t(max_image_side) || height > std::uint32_t(max_image_side));
}

} // namespace

bool image_header_size(const std::string& b, std::uint32_t& width, std::uint32_t& height)
{
  static const char png_signature[] = "\x89PNG\r\n\x1a\n";
  // A PNG has 8 signature bytes, a 4-byte chunk length and the name IHDR at 12, then width at 16
  // and height at 20, hence the minimum of 24 bytes. The signature length is passed explicitly.
  if (b.size() >= 24 && b.compare(0, 8, png_signature, 8) == 0 && b.compare(12, 4, "IHDR") == 0) {
    width = big_endian_32(b, 16);
    height = big_endian_32(b, 20);
    return true;
  }
  if (b.size() < 4 || std::uint8_t(b[0]) != 0xFF || std::uint8_t(b[1]) != 0xD8)
    return false;
  // From here the JPEG segments are walked, starting behind the two bytes of the start marker,
  // until a frame header gives the size. Running out of bytes first means no size.
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (std::uint8_t(b[at]) != 0xFF)
      return false;
    const std::uint8_t marker = std::uint8_t(b[at + 1]);
    if (marker == 0xFF) { // fill byte
      // Advancing by one byte lets the second 0xFF serve as the lead byte of the marker that
      // follows.
      ++at;
      continue;
    }
    // These markers stand alone without a length field, so reading one would take the next
    // marker's bytes for a length.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    const std::size_t length =
        (std::size_t(std::uint8_t(b[at + 2])) << 8) | std::uint8_t(b[at + 3]);
    // C4, C8 and CC lie inside the range of frame markers but do not start a frame, so their
    // contents must not be read as a size.
    const bool start_of_frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (start_of_frame) {
      // Lead byte, marker, two length bytes and one precision byte come before the height, and the
      // width follows it, which makes 9 bytes in all.
      if (at + 9 > b.size())
        return false;
      height = (std::uint32_t(std::uint8_t(b[at + 5])) << 8) | std::uint8_t(b[at + 6]);
      width = (std::uint32_t(std::uint8_t(b[at + 7])) << 8) | std::uint8_t(b[at + 8]);
      return true;
    }
    // The length counts its own two bytes, so a smaller value is malformed.
    if (length < 2)
      return false;
    // The lead byte and marker are not part of the length: a segment at 2 with length 16 is
    // followed by one at 20.
    at += 2 + length;
  }
  return false;
}

bool decode_data_url(const std::string& url, std::string& bytes)
{
  const std::size_t skip = image_data_prefix(url);
  if (skip == 0)
    return false;
  bytes = Common::base64_decode(url.substr(skip));
  // An oversized image returns false with bytes already filled, so callers must go by the result
  // and not by whether bytes is empty.
  return !oversized(bytes);
}

bool is_oversized_data_url_image(const std::string& url)
{
  const std::size_t skip = image_data_prefix(url);
  return skip != 0 && oversized(Common::base64_decode(url.substr(skip)));
}

// Marker ---------------------------------------------------------------

Marker::~Marker() = default;

std::unique_ptr<Marker> Marker::clone() const
{
  // create_instance picks the concrete kind and copy_to fills it, so a new marker kind has to
  // supply both.
  auto copy = create_instance();
  copy_to(*copy);
  return copy;
}

void Marker::copy_to(Marker& other) const
{
  // A field added to the base class needs a line here, or clones silently lose it.
  other.m_size = m_size;
  other.m_rotation = m_rotation;
  other.m_rotate_clockwise = m_rotate_clockwise;
  other.m_anchor_point = m_anchor_point;
  other.m_anchor_point_units = m_anchor_point_units;
  other.m_scale_strokes_and_fills = m_scale_strokes_and_fills;
  other.m_dominant_size_axis_3D = m_dominant_size_axis_3D;
  other.m_angle_x = m_angle_x;
  other.m_angle_y = m_angle_y;
  other.m_offset_x = m_offset_x;
  other.m_offset_y = m_offset_y;
  other.m_offset_z = m_offset_z;
  other.m_identifier = m_identifier;
  other.m_envelope = m_envelope;
}

void Marker::check_kind_(const Marker& other, const char* message) const
{
  // Each copy_to calls this before its static_cast and before writing anything, so a mismatch
  // throws with the target unchanged.
  if (other.get_marker_type() != get_marker_type())
    throw std::invalid_argument(message);
}

void Marker::normalize_cim_anchor_point()
{
  if (m_anchor_point_units != anchor_relative)
    return;
  // A magnitude above 1 is taken as a percentage, so 50 becomes 0.5 while 1 stays 1. Each axis is
  // judged by itself.
  if (std::fabs(m_anchor_point.x) > 1)
    m_anchor_point.x /= 100;
  if (std::fabs(m_anchor_point.y) > 1)
    m_anchor_point.y /= 100;
}

void Marker::rotate_envelope_(Envelope_2D& e) const
{
  if (m_rotation == 0)
    return;
  // m_rotation is in degrees and counter-clockwise unless the flag negates it. The result is again
  // an upright box: one of 4 by 2 turned by 90 degrees becomes 2 by 4.
  double a = m_rotation * 0.017453292519943295;
  if (m_rotate_clockwise)
    a = -a;
  Geometry::Transformation_2D t;
  t.set_rotate(std::cos(a), std::sin(a));
  t.transform(e);
}

Envelope_2D Marker::place_envelope_(Envelope_2D e) const
{
  // The rotation is about the origin and must come before the offset, which is therefore applied
  // unrotated. An empty envelope is not moved and stays empty.
  e.normalize();
  rotate_envelope_(e);
  if (!e.is_empty())
    e.move(m_offset_x, m_offset_y);
  return e;
}

// Simple ----------------------------------------------------------------

std::unique_ptr<Marker> Simple_marker::create_instance() const
{
  return std::make_unique<Simple_marker>();
}

void Simple_marker::copy_to(Marker& other) const
{
  check_kind_(other, "not a simple marker");
  Marker::copy_to(other);
  auto& o = static_cast<Simple_marker&>(other);
  o.m_fill_color = m_fill_color;
  o.m_outline_color = m_outline_color;
  o.m_outline_width = m_outline_width;
  o.m_type = m_type;
}

Envelope_2D Simple_marker::get_envelope() const
{
  if (!get_explicit_envelope().is_empty())
    return get_explicit_envelope();
  // Half the outline lies outside the shape on each side: size 10 with outline width 2 gives h =
  // 6, a box from -6 to 6.
  const double h = (m_size + m_outline_width) * 0.5;
  return place_envelope_(Envelope_2D(-h, -h, h, h));
}

bool Simple_marker::get_border_color(Color_RGBA& out) const
{
  // With a positive outline width the outline alone decides. If it is invisible there is no border
  // colour, even over a visible fill.
  const Color_RGBA c = m_outline_width > 0 ? m_outline_color : m_fill_color;
  if (!is_visible(c))
    return false;
  out = c;
  return true;
}

// Vector ----------------------------------------------------------------

std::unique_ptr<Marker> Vector_marker::create_instance() const
{
  return std::make_unique<Vector_marker>();
}

void Vector_marker::copy_to(Marker& other) const
{
  check_kind_(other, "not a vector marker");
  Marker::copy_to(other);
  auto& o = static_cast<Vector_marker&>(other);
  // Geometries and symbols are cloned, so changing the copy leaves this marker alone. Null entries
  // are copied as nulls to keep both arrays paired by index. Graphics are appended to the target,
  // which clone passes in fresh.
  for (std::size_t i = 0; i < m_geom_array.size(); ++i) {
    const auto& g = m_geom_array[i];
    const auto& s = i < m_symbol_array.size() ? m_symbol_array[i] : nullptr;
    o.add_graphic(g ? std::shared_ptr<Geometry::Geometry>(g->clone()) : nullptr,
                  s ? std::shared_ptr<Symbol>(s->clone()) : nullptr);
  }
  o.m_frame = m_frame;
}

double Vector_marker::get_resize_factor() const
{
  if (m_frame.is_empty())
    return 1.0;
  const double height = m_frame.ymax - m_frame.ymin;
  // Frame height 20 and size 10 give 0.5, and the width is scaled by the same factor. A zero size
  // or a flat frame gives 1, which also avoids dividing by zero.
  if (m_size != 0 && height != 0)
    return m_size / height;
  return 1.0;
}

Point_2D Vector_marker::anchor_point() const
{
  if (std::isnan(m_anchor_point.x) || std::isnan(m_anchor_point.y)) {
    if (!m_frame.is_empty())
      return Point_2D(-(m_frame.xmin + m_frame.xmax) / 2, -(m_frame.ymin + m_frame.ymax) / 2);
    return m_anchor_point;
  }
  // A relative anchor is a fraction of the frame at its final size. For a 40 by 20 frame, size 10
  // and anchor (0.5, 0.5) the factor is 0.5, giving x = 0.5 * 40 * 0.5 = 10 and y = 0.5 * 10 = 5.
  if (m_anchor_point_units == anchor_relative && !m_frame.is_empty())
    return Point_2D(get_resize_factor() * (m_frame.xmax - m_frame.xmin) * m_anchor_point.x,
                    m_anchor_point.y * m_size);
  return m_anchor_point;
}

Envelope_2D Vector_marker::get_envelope() const
{
  if (!get_explicit_envelope().is_empty())
    return get_explicit_envelope();
  Envelope_2D e;
  // Graphics are paired by index, so arrays of different lengths contribute nothing and the result
  // is empty.
  if (m_geom_array.size() == m_symbol_array.size())
    for (std::size_t i = 0; i < m_geom_array.size(); ++i)
      if (m_symbol_array[i] && m_geom_array[i])
        e.merge(m_symbol_array[i]->get_graphic_envelope(m_geom_array[i]));
  if (e.is_empty())
    return e;
  // Centring on the frame must precede the scaling, which works about the origin, and the anchor,
  // already in final size, comes off last. Graphics filling a frame from (0, 0) to (40, 20), with
  // size 10 and relative anchor (0.5, 0.5), go to -20..20 by -10..10, then -10..10 by -5..5, then
  // -20..0 by -10..0.
  if (!m_frame.is_empty()) {
    const Point_2D c = m_frame.get_center();
    e.move(-c.x, -c.y);
  }
  const double k = get_resize_factor();
  if (k != 1)
    e.set_coords(e.xmin * k, e.ymin * k, e.xmax * k, e.ymax * k);
  const Point_2D anchor = anchor_point();
  // The anchor stays NaN when it is unset and there is no frame; moving by it would turn every
  // coordinate into NaN.
  if (!std::isnan(anchor.x) && !std::isnan(anchor.y))
    e.move(-anchor.x, -anchor.y);
  return place_envelope_(e);
}

bool Vector_marker::get_border_color(Color_RGBA& out) const
{
  bool any = false;
  Color_RGBA common;
  for (const auto& symbol : m_symbol_array) {
    if (!symbol)
      continue;
    Color_RGBA c;
    if (!symbol_border_color(*symbol, c))
      continue;
    // Two symbols with different colours leave out untouched, whereas finding no colour at all
    // resets it below.
    if (any && c != common)
      return false;
    any = true;
    common = c;
  }
  out = any ? common : Color_RGBA{};
  return any;
}

std::shared_ptr<Geometry::Geometry> Vector_marker::get_graphic_geometry(std::size_t index) const
{
  if (index >= m_geom_array.size())
    throw std::out_of_range("geometry index out of range");
  // The caller shares the object with the marker, so edits made through the result show up here.
  return m_geom_array[index];
}

std::shared_ptr<Symbol> Vector_marker::get_graphic_symbol(std::size_t index) const
{
  if (index >= m_symbol_array.size())
    throw std::out_of_range("symbol index out of range");
  return m_symbol_array[index];
}

void Vector_marker::add_graphic(std::shared_ptr<Geometry::Geometry> geometry,
                                std::shared_ptr<Symbol> symbol)
{
  m_geom_array.push_back(std::move(geometry));
  m_symbol_array.push_back(std::move(symbol));
}

void Vector_marker::insert_graphic(std::size_t index, std::shared_ptr<Geometry::Geometry> geometry,
                                   std::shared_ptr<Symbol> symbol)
{
  // An index past the end appends instead of throwing, unlike remove_graphic.
  if (index >= m_geom_array.size() || index > m_symbol_array.size()) {
    add_graphic(std::move(geometry), std::move(symbol));
    return;
  }
  m_geom_array.insert(m_geom_array.begin() + std::ptrdiff_t(index), std::move(geometry));
  m_symbol_array.insert(m_symbol_array.begin() + std::ptrdiff_t(index), std::move(symbol));
}

void Vector_marker::remove_graphic(std::size_t index)
{
  // Both arrays are checked before either is erased from, so a throw cannot leave them out of
  // step.
  if (index >= m_geom_array.size() || index >= m_symbol_array.size())
    throw std::out_of_range("graphic index out of range");
  m_geom_array.erase(m_geom_array.begin() + std::ptrdiff_t(index));
  m_symbol_array.erase(m_symbol_array.begin() + std::ptrdiff_t(index));
}

void Vector_marker::remove_graphics()
{
  m_geom_array.clear();
  m_symbol_array.clear();
}

// Character ---------------------------------------------------------------

std::unique_ptr<Marker> Character_marker::create_instance() const
{
  return std::make_unique<Character_marker>();
}

void Character_marker::copy_to(Marker& other) const
{
  check_kind_(other, "not a character marker");
  Marker::copy_to(other);
  auto& o = static_cast<Character_marker&>(other);
  o.m_font_family_name = m_font_family_name;
  o.m_font_style_name = m_font_style_name;
  o.m_character_index = m_character_index;
  o.m_scale_x = m_scale_x;
  o.m_depth_3D = m_depth_3D;
  o.m_vertical_orientation_3D = m_vertical_orientation_3D;
  // The symbol is cloned, not shared, so the copy can be restyled separately.
  o.m_symbol = m_symbol ? std::shared_ptr<Symbol>(m_symbol->clone()) : nullptr;
}

Envelope_2D Character_marker::get_envelope() const
{
  if (!get_explicit_envelope().is_empty())
    return get_explicit_envelope();
  // The box comes from the size and m_scale_x, not from the glyph: size 12 and scale 0.5 give 6 by
  // 12.
  const double h = m_size * 0.5;
  const double w = h * m_scale_x;
  return place_envelope_(Envelope_2D(-w, -h, w, h));
}

// Picture ---------------------------------------------------------------

std::unique_ptr<Marker> Picture_marker::create_instance() const
{
  return std::make_unique<Picture_marker>();
}

void Picture_marker::copy_to(Marker& other) const
{
  check_kind_(other, "not a picture marker");
  Marker::copy_to(other);
  auto& o = static_cast<Picture_marker&>(other);
  o.m_url = m_url;
  o.m_texture_filter = m_texture_filter;
  o.m_scale_x = m_scale_x;
  o.m_invert_backface_texture = m_invert_backface_texture;
  o.m_color_substitutions = m_color_substitutions;
  o.m_opacity = m_opacity;
  // Another thread may be storing a decoded image in this marker through get_image_data. The copy
  // shares the image itself, not its pixels' duplicate.
  const std::lock_guard<std::mutex> lock(m_image_mutex);
  o.m_image = m_image;
}

void Picture_marker::set_image_data(std::shared_ptr<HAL::Image_ARGB_32> image)
{
  const std::lock_guard<std::mutex> lock(m_image_mutex);
  // An image set here takes precedence over the URL and gets no colour substitutions. Setting null
  // makes the next get_image_data decode the URL again.
  m_image = std::move(image);
}

Envelope_2D Picture_marker::get_envelope() const
{
  if (!get_explicit_envelope().is_empty())
    return get_explicit_envelope();
  double ratio = 1.0;
  // This may decode the whole picture on the first call. Without a usable image the ratio stays 1;
  // a 200 by 100 image at size 10 and scale 1 gives a box of 20 by 10.
  const auto& image = get_image_data();
  if (image && image->width() > 0 && image->height() > 0)
    ratio = double(image->width()) / double(image->height());
  const double h = m_size * 0.5;
  const double w = h * ratio * m_scale_x;
  return place_envelope_(Envelope_2D(-w, -h, w, h));
}

const std::shared_ptr<HAL::Image_ARGB_32>& Picture_marker::get_image_data() const
{
  const std::lock_guard<std::mutex> lock(m_image_mutex);
  if (m_image)
    return m_image;
  std::string bytes;
  // A failure is not remembered: m_image stays null and a later call tries the URL again.
  if (!decode_data_url(m_url, bytes))
    return m_image;
  auto image = HAL::Image_ARGB_32::create(bytes.data(), static_cast<unsigned>(bytes.size()));
  // Pairs are applied in order to the same image, so a later pair works on the result of the
  // earlier ones. This happens before the image is stored, hence once per decoding.
  if (image)
    for (const auto& pair : m_color_substitutions) {
      HAL::Image_ARGB_32::color from{pair.first.a, pair.first.r, pair.first.g, pair.first.b};
      HAL::Image_ARGB_32::color to{pair.second.a, pair.second.r, pair.second.g, pair.second.b};
      image->substitute_colors(from, to);
    }
  m_image = std::move(image);
  return m_image;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
