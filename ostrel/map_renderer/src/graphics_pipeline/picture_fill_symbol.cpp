// Picture fills: the tile size from the picture, the JSON form with inline
// image data and an outline, and the drawn form (a repeated picture, or a
// plain opaque fill for hit tests) followed by the outline's layers.
#include "map_renderer/graphics_pipeline/picture_fill_symbol.h"

#include "map_renderer/graphics_pipeline/symbol_conversion.h"
#include "map_renderer/graphics_pipeline/symbol_json.h"

#include "common/base64.h"
#include "common/exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"
#include "hal/image_argb_32.h"

#include <optional>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Raises the refusals this file makes itself: bad members found by from_JSON and a picture that
// to_JSON cannot encode.
[[noreturn]] void fail(const char* message)
{
  throw Common::Invalid_argument_exception(message, Common::component_map_renderer);
}

} // namespace

Picture_fill_symbol::Picture_fill_symbol()
    : Fill_symbol(static_cast<std::int32_t>(Symbol_type::picture_fill))
{
  set_color({255, 255, 255, 255});
}

// The picture's size is taken by force here, whatever the default size is; a null image gives the
// same symbol as the default constructor.
Picture_fill_symbol::Picture_fill_symbol(const std::shared_ptr<HAL::Image_ARGB_32>& image)
    : Picture_fill_symbol()
{
  if (image)
    set_image(image, true);
}

// Copying goes through the assignment, so the list of copied fields is kept in one place; a new
// field has to be added there only.
Picture_fill_symbol::Picture_fill_symbol(const Picture_fill_symbol& other)
    : Fill_symbol(other), Symbol_image()
{
  *this = other;
}

Picture_fill_symbol& Picture_fill_symbol::operator=(const Picture_fill_symbol& other)
{
  if (this != &other) {
    Fill_symbol::operator=(other);
    Symbol_image::operator=(other);
    opacity_ = other.opacity_;
    // This must come before the sizes below. With a side of 0, set_image takes the picture's size,
    // and the copies of width_ and height_ then put the source's own values back, zeros included.
    set_image(other.image(), false);
    width_ = other.width_;
    height_ = other.height_;
    angle_ = other.angle_;
    xoffset_ = other.xoffset_;
    yoffset_ = other.yoffset_;
    xscale_ = other.xscale_;
    yscale_ = other.yscale_;
    content_type_ = other.content_type_;
    set_dirty();
  }
  return *this;
}

std::shared_ptr<HAL::Image_ARGB_32> Picture_fill_symbol::image() const
{
  // The lock covers only the copy of the pointer; the caller's reference keeps the picture alive
  // if another thread replaces it afterwards.
  std::lock_guard<std::recursive_mutex> guard(image_lock_);
  return image_;
}

// Without `force`, a size already set survives a change of picture. If either side is 0, both are
// taken from the new picture, so a width set alone is overwritten too. A null image removes the
// picture and leaves the size as it was.
void Picture_fill_symbol::set_image(const std::shared_ptr<HAL::Image_ARGB_32>& image, bool force)
{
  std::lock_guard<std::recursive_mutex> guard(image_lock_);
  image_ = image;
  if (force || width_ == 0 || height_ == 0)
    size_from_image_();
  set_dirty();
}

void Picture_fill_symbol::size_from_image_()
{
  if (!image_)
    return;
  width_ = pixels_to_device_points(float(image_->width()));
  height_ = pixels_to_device_points(float(image_->height()));
}

// Takes the image lock because the cache check holds it while building: a change made on another
// thread waits for the build to end instead of being marked halfway through it. The lock is
// recursive, so set_image can call this while holding it.
void Picture_fill_symbol::set_dirty()
{
  std::lock_guard<std::recursive_mutex> guard(image_lock_);
  Fill_symbol::set_dirty();
}

void Picture_fill_symbol::set_width(float width)
{
  // A negative width is ignored rather than clamped, and an unchanged one returns early so that
  // the drawn form is not marked for rebuilding for nothing. Zero is accepted, and makes the next
  // set_image take the picture's size.
  if (width < 0 || width == width_)
    return;
  width_ = width;
  set_dirty();
}

void Picture_fill_symbol::set_height(float height)
{
  if (height < 0 || height == height_)
    return;
  height_ = height;
  set_dirty();
}

void Picture_fill_symbol::set_opacity(int opacity)
{
  if (opacity == opacity_)
    return;
  opacity_ = opacity;
  // The opacity is kept twice, as opacity_ for the picture layer and as the alpha of the colour,
  // and the two are updated together here.
  auto c = color();
  c.a = static_cast<std::uint8_t>(opacity);
  set_color(c);
  set_dirty();
}

void Picture_fill_symbol::build_internal_symbol(Internal_symbol_use_case use)
{
  // The image lock is already held by the cache check.
  auto symbol = std::make_shared<Cim_rasterizer::Symbol>();
  symbol->m_symbol_type = Cim_rasterizer::Symbol::symbol_polygon;
  // Only the display form depends on the picture. The other form is solid and opaque, so a hit
  // counts even where the picture is transparent or has not arrived yet.
  if (use == display)
    add_picture_fill_layer(
        symbol, create_picture_marker(width_, height_, 0, 0, 0, opacity_, image_, 0, 0), 0);
  else
    add_fill_layer(symbol, {255, 255, 255, 255}, Simple_fill_symbol::Style::solid);
  // Appended after the fill layer in both forms, so that the outline can be hit as well as seen.
  append_outline_layers_(*symbol, use);
  set_internal_symbol_(use, std::move(symbol));
}

void Picture_fill_symbol::from_JSON(Common::JSON_parser& parser)
{
  start_symbol_object(parser);
  std::optional<std::string> url;
  std::shared_ptr<HAL::Image_ARGB_32> decoded;
  std::optional<Content_type> content;
  std::shared_ptr<Line_symbol> outline;
  std::optional<float> angle, xoffset, yoffset, xscale, yscale;
  float w = 0, h = 0;
  std::string name;
  while (next_symbol_member(parser, name)) {
    const auto token = parser.current_token();
    if (name == "url") {
      url = parser.current_string();
    } else if (name == "imageData") {
      decoded = decode_image(Common::base64_decode(parser.current_string()));
      if (!decoded)
        fail("Invalid JSON. picturefillSymbol failed to create image");
    } else if (name == "contentType") {
      Content_type type = png;
      // A value that is not a string, such as null, is passed over and leaves the current type; a
      // string that is not a known type is an error.
      if (token == Common::JSON_iterator::value_string) {
        if (!content_type_from_name(parser.current_string(), type))
          fail("Invalid JSON. picturefillSymbol contentType unknown");
        content = type;
      }
    } else if (name == "outline") {
      // Only a line can outline a fill.
      outline = read_outline_symbol(parser);
      if (!outline)
        fail("Invalid JSON. picturefillSymbol failed to create outline symbol");
    } else if (name == "width") {
      w = static_cast<float>(parser.current_double_value());
    } else if (name == "height") {
      h = static_cast<float>(parser.current_double_value());
    } else if (name == "angle") {
      angle = static_cast<float>(parser.current_double_value());
    } else if (name == "xoffset") {
      xoffset = static_cast<float>(parser.current_double_value());
    } else if (name == "yoffset") {
      yoffset = static_cast<float>(parser.current_double_value());
    } else if (name == "xscale") {
      xscale = static_cast<float>(parser.current_double_value());
    } else if (name == "yscale") {
      yscale = static_cast<float>(parser.current_double_value());
    } else if (token == Common::JSON_iterator::start_object ||
               token == Common::JSON_iterator::start_array) {
      // The children of an unknown object or array must be skipped, or its inner members, a nested
      // "width" for instance, would be read as this symbol's own.
      parser.skip_children();
    }
  }
  // Nothing above has touched the symbol, so an exception during parsing leaves it unchanged. The
  // lock is now held across all the setters, which lets no build see half of the new values;
  // set_image and set_dirty take it again, which needs a recursive mutex.
  std::lock_guard<std::recursive_mutex> guard(image_lock_);
  if (url)
    set_url(*url);
  // Comes before the width and height below: the forced sizing would otherwise overwrite the sizes
  // given in the JSON.
  if (decoded)
    set_image(decoded, true);
  if (content)
    content_type_ = *content;
  if (outline)
    set_outline(outline);
  if (angle)
    set_angle(*angle);
  if (xoffset)
    set_xoffset(*xoffset);
  if (yoffset)
    set_yoffset(*yoffset);
  if (xscale)
    set_xscale(*xscale);
  if (yscale)
    set_yscale(*yscale);
  // A size of 0 or less counts as not given. A height alone scales the width in proportion: a 40 x
  // 20 tile given height 10 gets width 10 * 40 / 20 = 20. The width has to be set first, since the
  // formula needs the old height_.
  if (w > 0) {
    set_width(w);
    if (h > 0)
      set_height(h);
  } else if (h > 0) {
    // Without a height so far there is no proportion to keep, and the division would be by zero.
    if (height_ > 0)
      set_width(h * width_ / height_);
    set_height(h);
  }
}

std::string Picture_fill_symbol::to_JSON() const
{
  Common::JSON_string_writer writer;
  writer.start_object();
  writer.add_pair("type", "wexoPFS");
  if (!url().empty())
    writer.add_pair("url", url());
  // One reference is taken for both the test and the encoding, so a picture replaced meanwhile on
  // another thread cannot turn null in between.
  if (const auto held = image()) {
    std::string data;
    if (!encode_image(*held, content_type_, data))
      fail("Invalid JSON. image encoding invalid");
    writer.add_pair("imageData", data);
  }
  writer.add_pair("contentType", content_type_name(content_type_));
  write_nested_symbol(writer, "outline", outline().get());
  write_symbol_number(writer, "width", width_);
  write_symbol_number(writer, "height", height_);
  write_symbol_number(writer, "angle", angle_);
  write_symbol_number(writer, "xoffset", xoffset_);
  write_symbol_number(writer, "yoffset", yoffset_);
  write_symbol_number(writer, "xscale", xscale_);
  write_symbol_number(writer, "yscale", yscale_);
  writer.end_object();
  return writer.get_JSON_string();
}

std::shared_ptr<Symbol> Picture_fill_symbol::clone() const
{
  return std::make_shared<Picture_fill_symbol>(*this);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
