// Picture markers: sizing from the picture's pixels and dpi, offsets given
// from the picture's top-left corner, the JSON form with inline image data,
// and the checks on what may be fetched and decoded.
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"

#include "map_renderer/graphics_pipeline/symbol_conversion.h"
#include "map_renderer/graphics_pipeline/symbol_json.h"

#include "cim_rasterizer/marker.h"
#include "common/base64.h"
#include "common/exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"
#include "hal/image_argb_32.h"
#include "platform/system_log.h"

#include <cctype>
#include <optional>

namespace Wexo_ostrel {
namespace Map_renderer {

// Decides by the scheme alone. "images/a.png" stops at the slash, has no scheme and passes;
// "HTTPS:" passes after lowering; "file:" and "data:" are refused. A host with a port but no
// scheme, as in "host:8080/a", reads as the scheme "host" and is refused too.
bool Symbol_image::is_fetchable_url(const std::string& url)
{
  if (url.empty())
    return false;
  // A scheme is letters, digits, '+', '-' and '.' before the first ':'.
  std::size_t i = 0;
  // The cast to unsigned char is required: std::isalnum is undefined for negative values, which a
  // plain char holds for bytes above 127 where it is signed.
  while (i < url.size() && (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' ||
                            url[i] == '-' || url[i] == '.'))
    ++i;
  if (i == 0 || i >= url.size() || url[i] != ':')
    return true; // no scheme: relative to the service
  std::string scheme = url.substr(0, i);
  for (auto& c : scheme)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https";
}

std::shared_ptr<HAL::Image_ARGB_32> Symbol_image::decode_image(const std::string& bytes)
{
  // The size is read from the header first, so that a small file announcing huge dimensions is
  // turned down before memory for its pixels is allocated. A side of exactly max_image_side is
  // still accepted.
  std::uint32_t width = 0, height = 0;
  if (!Cim_rasterizer::image_header_size(bytes, width, height) ||
      width > std::uint32_t(Cim_rasterizer::max_image_side) ||
      height > std::uint32_t(Cim_rasterizer::max_image_side))
    return nullptr;
  auto image = HAL::Image_ARGB_32::create(bytes.data(), static_cast<unsigned>(bytes.size()));
  // Bytes that fail to decode and an image without pixels both come out as null, so callers have
  // one failure to test for.
  return image && image->has_data() ? image : nullptr;
}

// The match is exact and case-sensitive, so "image/PNG" is unknown. `type` is written only on
// success; a caller's default survives a failure.
bool Symbol_image::content_type_from_name(const std::string& name, Content_type& type)
{
  if (name == "image/png")
    type = png;
  else if (name == "image/jpeg")
    type = jpeg;
  else
    return false;
  return true;
}

bool Symbol_image::encode_image(HAL::Image_ARGB_32& image, Content_type type, std::string& text)
{
  return image.get_encoded_data(
      type == png ? HAL::Image_ARGB_32::png_encoder : HAL::Image_ARGB_32::jpeg_encoder, text);
}

const char* Symbol_image::content_type_name(Content_type type)
{
  // An enum variable can hold a value outside its names, so anything but the two known types
  // throws here instead of being written out as jpeg.
  if (type != png && type != jpeg)
    throw Common::Invalid_argument_exception("Invalid JSON. contentType unknown",
                                             Common::component_map_renderer);
  return type == png ? "image/png" : "image/jpeg";
}

bool Symbol_image::image_download_required() const
{
  // The picture is fetched once through image(), so both tests look at the same one. A picture
  // without data counts as missing.
  const auto held = image();
  return (!held || !held->has_data()) && is_fetchable_url(url_);
}

bool Symbol_image::take_downloaded_image(const std::string& bytes)
{
  auto decoded = decode_image(bytes);
  if (!decoded)
    return false;
  // Not forced, so a size that came with the symbol is kept and only a missing one is taken from
  // the picture. When decoding fails, this is not reached and the old picture stays.
  set_image(decoded, false);
  return true;
}

Picture_marker_symbol::Picture_marker_symbol()
    : Marker_symbol(static_cast<std::int32_t>(Symbol_type::picture_marker))
{
  set_color({255, 255, 255, 255});
  // A size of 0 marks the symbol as not sized yet: the first picture then gives it its size even
  // when set_image is not forced.
  Marker_symbol::set_width(0);
  Marker_symbol::set_height(0);
  // Comes last, since the setters above may mark the symbol dirty.
  clear_dirty();
}

Picture_marker_symbol::Picture_marker_symbol(const std::shared_ptr<HAL::Image_ARGB_32>& image)
    : Picture_marker_symbol()
{
  if (image)
    set_image(image, true);
  // Needed again after the delegated constructor, because set_image has marked the symbol dirty.
  clear_dirty();
}

Picture_marker_symbol::Picture_marker_symbol(const Picture_marker_symbol& other)
    : Marker_symbol(other), Symbol_image()
{
  *this = other;
}

Picture_marker_symbol& Picture_marker_symbol::operator=(const Picture_marker_symbol& other)
{
  if (this != &other) {
    // The base goes first and the picture after it: set_image looks at width(), height() and
    // top_left_relative_ to decide whether to size the symbol, so these must already be the
    // source's.
    Marker_symbol::operator=(other);
    Symbol_image::operator=(other);
    opacity_ = other.opacity_;
    top_left_relative_ = other.top_left_relative_;
    set_image(other.image(), false);
    content_type_ = other.content_type_;
  }
  return *this;
}

std::shared_ptr<HAL::Image_ARGB_32> Picture_marker_symbol::image() const
{
  std::lock_guard<std::recursive_mutex> guard(image_lock_);
  return image_;
}

void Picture_marker_symbol::set_image(const std::shared_ptr<HAL::Image_ARGB_32>& image, bool force)
{
  std::lock_guard<std::recursive_mutex> guard(image_lock_);
  // A picture with the same checksum is not stored again: nothing is marked dirty and the size
  // stays, even with `force`. A null image never matches, so the picture can still be removed.
  if (image_ && image && image_->checksum().bytes == image->checksum().bytes)
    return;
  image_ = image;
  // Offsets still counted from the top-left corner call for size_from_image_ even when the size is
  // known, because the conversion to centre offsets happens there.
  if (force || width() == 0 || height() == 0 || top_left_relative_)
    size_from_image_();
  set_dirty();
}

void Picture_marker_symbol::set_dirty()
{
  std::lock_guard<std::recursive_mutex> guard(image_lock_);
  Marker_symbol::set_dirty();
}

// The size of the picture in points. At a known dpi a point is 1/72 inch, so 64 pixels at 96 dpi
// give 64 * 72 / 96 = 48 points; with dpi_ at 0 the device's pixel density decides. image_ must
// not be null, which size_from_image_ checks first.
void Picture_marker_symbol::natural_size_(float& w, float& h) const
{
  const float pw = float(image_->width()), ph = float(image_->height());
  if (dpi_ > 0) {
    w = pw * 72 / dpi_;
    h = ph * 72 / dpi_;
  } else {
    w = pixels_to_device_points(pw);
    h = pixels_to_device_points(ph);
  }
}

// Does two jobs: it gives the symbol the picture's size, or, while top_left_relative_ is set, it
// completes the size and converts the offsets. Both callers, set_image and set_dpi, hold the image
// lock and mark the symbol dirty afterwards.
void Picture_marker_symbol::size_from_image_()
{
  if (!image_)
    return;
  float nw = 0, nh = 0;
  natural_size_(nw, nh);
  // The base's setters also leave dpi_ alone; this class's own would reset it to 0.
  if (!top_left_relative_) {
    // Stored as they are: the caller dirties once.
    Marker_symbol::set_width(nw);
    Marker_symbol::set_height(nh);
    return;
  }
  // A size already given wins here, and one missing side follows the picture's proportions: height
  // 10 with a 40 x 20 picture gives width 10 / 20 * 40 = 20. A picture with a zero side gives 0
  // instead of a division by zero.
  float w = width(), h = height();
  if (w <= 0 && h <= 0) {
    w = nw;
    h = nh;
  } else if (w <= 0) {
    w = nh > 0 ? h / nh * nw : 0;
  } else if (h <= 0) {
    h = nw > 0 ? w / nw * nh : 0;
  }
  // The offsets pointed from the top-left corner to the anchor, right and
  // down; they become offsets of the centre, right and up.
  const float x = w / 2 - offset_x(), y = offset_y() - h / 2;
  // For a 20 x 10 marker with offsets 4 right and 3 down, x = 10 - 4 = 6 and y = 3 - 5 = -2: the
  // centre lies 6 right of the anchor and 2 below it.
  set_width(w);
  set_height(h);
  Marker_symbol::set_offset(x, y);
  // The conversion must run once only. A second pass over the 6 and -2 above would take them for
  // corner offsets and give 4 and -7.
  top_left_relative_ = false;
}

// A size set by hand ends the hold of the picture's dpi: with dpi_ at 0, a later sizing from the
// picture goes by the device's pixel density.
void Picture_marker_symbol::set_width(float width)
{
  dpi_ = 0;
  Marker_symbol::set_width(width);
}

void Picture_marker_symbol::set_height(float height)
{
  dpi_ = 0;
  Marker_symbol::set_height(height);
}

void Picture_marker_symbol::set_dpi(float dpi)
{
  std::lock_guard<std::recursive_mutex> guard(image_lock_);
  // A negative dpi becomes 0, meaning unknown. The symbol is resized at once, over a width or
  // height set earlier; without a picture the value waits for the next one.
  dpi_ = dpi < 0 ? 0 : dpi;
  size_from_image_();
  set_dirty();
}

void Picture_marker_symbol::set_opacity(int opacity)
{
  if (opacity == opacity_)
    return;
  opacity_ = opacity;
  auto c = color();
  c.a = static_cast<std::uint8_t>(opacity);
  set_color(c);
  set_dirty();
}

Geometry::Envelope_2D Picture_marker_symbol::get_inflate_envelope() const
{
  // image_ is read directly below, so the cache lock has to be held until the marker is made. The
  // envelope comes from a marker built for this call, not from the cached symbol.
  const auto guard = lock_cache_();
  const auto marker = create_picture_marker(width(), height(), angle(), offset_x(), offset_y(),
                                            opacity_, image_, xanchor(), yanchor());
  return marker ? marker->get_envelope() : Geometry::Envelope_2D(0, 0, 0, 0);
}

void Picture_marker_symbol::build_internal_symbol(Internal_symbol_use_case)
{
  // The image lock is already held by the cache check.
  if (!image_ || !image_->has_data())
    return;
  // The display and pick forms are one shared object, so a hit test goes by the very marker that
  // is drawn. Without picture data neither form is set.
  auto symbol = create_symbol_pms(width(), height(), angle(), offset_x(), offset_y(), opacity_,
                                  image_, xanchor(), yanchor());
  set_internal_symbol_(display, symbol);
  set_internal_symbol_(pick, symbol);
}

void Picture_marker_symbol::from_JSON(Common::JSON_parser& parser)
{
  start_symbol_object(parser);
  std::optional<std::string> url;
  std::shared_ptr<HAL::Image_ARGB_32> decoded;
  std::optional<Content_type> content;
  std::optional<Cim_rasterizer::Color_RGBA> color;
  std::optional<double> angle;
  std::optional<float> xoffset, yoffset;
  std::optional<bool> top_left;
  std::optional<Marker_angle_alignment> alignment;
  float w = 0, h = 0;
  std::string name;
  while (next_symbol_member(parser, name)) {
    if (name == "url") {
      url = parser.current_string();
    } else if (name == "imageData") {
      // A picture that cannot be decoded is only logged, unlike an unknown content type, which
      // throws. The other members still apply, and the picture can still be fetched by its url.
      decoded = decode_image(Common::base64_decode(parser.current_string()));
      if (!decoded)
        Platform::log_print(
            Platform::log_error, "Ostrel",
            "Picture_marker_symbol: Error creating Image_ARGB_32 from JSON string!");
    } else if (name == "contentType") {
      Content_type type = png;
      if (!content_type_from_name(parser.current_string(), type))
        throw Common::Invalid_argument_exception("Invalid JSON. PictureMarker contentType unknown.",
                                                 Common::component_map_renderer);
      content = type;
    } else if (name == "color") {
      color = read_symbol_color(parser, {255, 255, 255, 255});
    } else if (name == "width") {
      w = static_cast<float>(parser.current_double_value());
    } else if (name == "height") {
      h = static_cast<float>(parser.current_double_value());
    } else if (name == "angle") {
      angle = parser.current_double_value();
    } else if (name == "xoffset") {
      xoffset = static_cast<float>(parser.current_double_value());
    } else if (name == "yoffset") {
      yoffset = static_cast<float>(parser.current_double_value());
    } else if (name == "__offsetTopLeftRelative") {
      // Only the integer 1 turns this on; true, 1.0 or "1" turn it off.
      top_left = parser.current_token() == Common::JSON_iterator::value_int32 &&
                 parser.current_int32_value() == 1;
    } else if (name == "angleAlignment") {
      alignment = parser.current_string() == "map" ? Marker_angle_alignment::map
                                                   : Marker_angle_alignment::screen;
    } else if (parser.current_token() == Common::JSON_iterator::start_object ||
               parser.current_token() == Common::JSON_iterator::start_array) {
      parser.skip_children();
    }
  }
  // The values were collected first, so an exception while parsing changes nothing. Held from here
  // on, the lock keeps a build from seeing some of the members without the rest.
  std::lock_guard<std::recursive_mutex> guard(image_lock_);
  if (url)
    set_url(*url);
  if (content)
    content_type_ = *content;
  if (color)
    set_color(*color);
  if (angle)
    set_angle(*angle);
  if (xoffset)
    set_xoffset(*xoffset);
  if (yoffset)
    set_yoffset(*yoffset);
  // The offsets and this flag go in before the picture, because set_image converts the one and
  // clears the other. With no picture in the JSON the flag stays set until a downloaded one
  // arrives.
  if (top_left)
    top_left_relative_ = *top_left;
  if (alignment)
    set_alignment(*alignment);
  if (decoded)
    set_image(decoded, true);
  if (w > 0) {
    set_width(w);
    if (h > 0)
      set_height(h);
  } else if (h > 0) {
    // A height alone scales the width in proportion, using the old height, so the width is set
    // first. With no height yet, as in a new symbol without a picture, the width is left alone.
    if (height() > 0)
      set_width(h * width() / height());
    set_height(h);
  }
}

std::string Picture_marker_symbol::to_JSON() const
{
  Common::JSON_string_writer writer;
  writer.start_object();
  writer.add_pair("type", "wexoPMS");
  if (!url().empty())
    writer.add_pair("url", url());
  // Held in a local so that the picture tested is the one encoded, even if it is replaced
  // meanwhile.
  const auto held = image();
  if (held) {
    std::string data;
    if (!encode_image(*held, content_type_, data))
      throw Common::Invalid_argument_exception("Invalid JSON. image encoding unknown",
                                               Common::component_map_renderer);
    writer.add_pair("imageData", data);
  }
  writer.add_pair("contentType", content_type_name(content_type_));
  write_symbol_color(writer, "color", color());
  write_symbol_number(writer, "width", width());
  write_symbol_number(writer, "height", height());
  write_symbol_number(writer, "angle", angle());
  write_symbol_number(writer, "xoffset", offset_x());
  write_symbol_number(writer, "yoffset", offset_y());
  writer.end_object();
  return writer.get_JSON_string();
}

std::shared_ptr<Symbol> Picture_marker_symbol::clone() const
{
  return std::make_shared<Picture_marker_symbol>(*this);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
