// The core marker that carries a picture. The core's own symbol set has no
// picture marker yet; this one keeps the image for whoever draws it and
// the size the map lays the marker out with.
#pragma once

#include "map_renderer/symbol.h"

#include <QImage>

namespace Gavlin {

class Picture_marker_core final : public Wexo_ostrel::Map_renderer::Marker_symbol {
public:
  // The kind after the core's simple marker (258) in the marker range.
  static constexpr std::int32_t picture_marker_kind = 257;

  // How the picture is encoded in symbol JSON.
  enum Content_type : int { jpeg = 0, png = 1 };

  explicit Picture_marker_core(const QImage& image);
  const QImage& image() const { return image_; }
  Content_type content_type() const { return content_type_; }
  void set_content_type(Content_type type) { content_type_ = type; }
  std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol> clone() const override;

private:
  QImage image_;
  Content_type content_type_ = png;
};

}  // namespace Gavlin
