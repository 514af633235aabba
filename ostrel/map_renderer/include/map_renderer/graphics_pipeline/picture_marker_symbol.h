// Pictures drawn at points. The picture comes inline in the JSON or from a
// URL that the drawing layer fetches; Symbol_image is what every picture
// symbol offers the layers for that: the URL, the image under a lock (a
// download can complete on another thread while the drawing side builds
// from it) and whether a download is still needed. Only http and https
// URLs, and URLs relative to the service, are fetched; pictures larger
// than max_image_side pixels on a side are refused from their header,
// before anything is decoded.
#pragma once

#include "map_renderer/symbol.h"

#include <memory>
#include <mutex>
#include <string>

namespace Wexo_ostrel {
namespace HAL {
class Image_ARGB_32;
}
namespace Map_renderer {

class Symbol_image {
public:
  // The encoding of written image data.
  enum Content_type : int { jpeg = 0, png = 1 };

  virtual ~Symbol_image() = default;
  const std::string& url() const { return url_; }
  void set_url(const std::string& url) { url_ = url; }
  // True when there is no image with pixels and the URL may be fetched.
  virtual bool image_download_required() const;
  virtual std::shared_ptr<HAL::Image_ARGB_32> image() const = 0;
  virtual void set_image(const std::shared_ptr<HAL::Image_ARGB_32>& image, bool force) = 0;
  // Decodes fetched bytes and takes them as the image (force false); false,
  // with nothing changed, for bytes that are no picture or too large.
  bool take_downloaded_image(const std::string& bytes);

  // http and https URLs, and URLs without a scheme (relative to the
  // service).
  static bool is_fetchable_url(const std::string& url);
  // Decodes encoded picture bytes; null when they are no picture or their
  // header says they are larger than max_image_side on a side.
  static std::shared_ptr<HAL::Image_ARGB_32> decode_image(const std::string& bytes);
  // "image/png" and "image/jpeg"; false for other text.
  static bool content_type_from_name(const std::string& name, Content_type& type);
  // The image encoded as base64 text; false when it cannot be encoded.
  static bool encode_image(HAL::Image_ARGB_32& image, Content_type type, std::string& text);
  // The member name of the type; Invalid_argument_exception outside the two.
  static const char* content_type_name(Content_type type);

protected:
  Symbol_image() = default;
  Symbol_image(const Symbol_image& other) : url_(other.url_) {}
  Symbol_image& operator=(const Symbol_image& other)
  {
    url_ = other.url_;
    return *this;
  }

  mutable std::recursive_mutex image_lock_;

private:
  std::string url_;
};

class Picture_marker_symbol final : public Marker_symbol, public Symbol_image {
public:
  // White, no image, sized 0.
  Picture_marker_symbol();
  // Sized from the image at 96 dpi.
  explicit Picture_marker_symbol(const std::shared_ptr<HAL::Image_ARGB_32>& image);
  static std::shared_ptr<Picture_marker_symbol> create()
  {
    return std::make_shared<Picture_marker_symbol>();
  }
  // A copy takes url, image, opacity and content type, but not the dpi.
  Picture_marker_symbol(const Picture_marker_symbol& other);
  Picture_marker_symbol& operator=(const Picture_marker_symbol& other);

  std::shared_ptr<HAL::Image_ARGB_32> image() const override;
  // An image with the pixels already held changes nothing; otherwise it is
  // stored and, when forced or not yet sized, the symbol is sized from it.
  void set_image(const std::shared_ptr<HAL::Image_ARGB_32>& image, bool force) override;

  // An explicit size switches from sizing by dpi to fixed sizing.
  void set_width(float width) override;
  void set_height(float height) override;
  float dpi() const { return dpi_; }
  void set_dpi(float dpi);
  int opacity() const { return opacity_; }
  // Also the alpha of the colour.
  void set_opacity(int opacity);
  Content_type content_type() const { return content_type_; }
  void set_content_type(Content_type type) { content_type_ = type; }
  bool offset_top_left_relative() const { return top_left_relative_; }

  void set_dirty() override;
  using Symbol::from_JSON;
  void from_JSON(Common::JSON_parser& parser) override;
  std::string to_JSON() const override;
  std::shared_ptr<Symbol> clone() const override;
  // The picture's box as drawn (size, anchor, angle and offset), in points
  // about its point; none without an image.
  Geometry::Envelope_2D get_inflate_envelope() const override;

protected:
  // Runs under the image lock, taken by the cache check.
  void build_internal_symbol(Internal_symbol_use_case use) override;
  std::unique_lock<std::recursive_mutex> lock_cache_() const override
  {
    return std::unique_lock<std::recursive_mutex>(image_lock_);
  }

private:
  // The picture's own size in points.
  void natural_size_(float& width, float& height) const;
  void size_from_image_();

  std::shared_ptr<HAL::Image_ARGB_32> image_;
  float dpi_ = 96.0f;
  int opacity_ = 255;
  Content_type content_type_ = png;
  bool top_left_relative_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
