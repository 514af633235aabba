// A marker drawn as a picture, given as an image or a URL. A local URL is
// loaded at once and remembered; a web URL is only handed to the core
// symbol, whose drawing layer fetches it.
#pragma once

#include "qt_api/symbols/symbol.h"

#include <QUrl>

namespace Gavlin {

class Picture_marker_symbol_impl;

class PictureMarkerSymbol : public MarkerSymbol {
public:
  PictureMarkerSymbol();
  explicit PictureMarkerSymbol(const QImage& image);
  PictureMarkerSymbol(const QImage& image, const float& width, const float& height);
  explicit PictureMarkerSymbol(const QUrl& url);
  PictureMarkerSymbol(const QUrl& url, const float& width, const float& height);
  explicit PictureMarkerSymbol(Picture_marker_symbol_impl* impl);
  PictureMarkerSymbol(const Symbol& other);
  PictureMarkerSymbol(const MarkerSymbol& other);
  PictureMarkerSymbol(const PictureMarkerSymbol& other) = default;
  PictureMarkerSymbol(PictureMarkerSymbol&& other) noexcept = default;
  PictureMarkerSymbol& operator=(const PictureMarkerSymbol& other) = default;
  PictureMarkerSymbol& operator=(PictureMarkerSymbol&& other) noexcept = default;
  ~PictureMarkerSymbol() override = default;

  SymbolType symbolType() const override;
  SymbolType type() const override;
  QString toJson() const override;
  void fromJson(const QString& json) override;

  // A premultiplied copy of the held picture; null when there is none.
  QImage image() const;
  // Stored premultiplied; a null image gives an empty picture.
  void setImage(const QImage& image);
  QUrl url() const;
  // An http or https URL goes to the core symbol only (and forgets an
  // earlier local URL and its picture); any other is loaded from its local
  // path now.
  void setUrl(const QUrl& url);
  // 0 to 1.
  double opacity() const;
  // Clamped to 0 to 1 (NaN counts as 1).
  void setOpacity(const double& opacity);

protected:
  Picture_marker_symbol_impl* getInnerr() const;
  Picture_marker_symbol_impl* getInnerw();
};

} // namespace Gavlin
