// Locations given as graphics the application holds (never owned here),
// or as a URL the service reads them from. They are sent as a "features"
// JSON object, or, with compressedRequest, as a compressed point list.
#pragma once

#include "qt_api/tn_features.h"

#include <QList>

namespace Gavlin {

class Graphic;
class StopGraphic;
class TN_features_as_feature_impl;

class TNFeaturesAsFeature : public TNFeatures {
  Q_OBJECT
public:
  explicit TNFeaturesAsFeature(QObject* parent = nullptr);
  explicit TNFeaturesAsFeature(const QList<Graphic*>& features, QObject* parent = nullptr);
  TNFeaturesAsFeature(const QList<Graphic*>& features, const bool& hasZ, const bool& doNotLocateOnRestrictedElements,
                      QObject* parent = nullptr);
  explicit TNFeaturesAsFeature(QString url, QObject* parent = nullptr);
  TNFeaturesAsFeature(QString url, const bool& hasZ, const bool& doNotLocateOnRestrictedElements,
                      QObject* parent = nullptr);
  ~TNFeaturesAsFeature() override;

  QList<Graphic*> features() const;
  // Keeps null entries.
  void setFeatures(const QList<Graphic*>& features);
  // Keeps only the non-null stops.
  void setFeatures(const QList<StopGraphic*>& stops);
  // Appends even a null pointer.
  void addFeature(Graphic* feature);
  void addFeature(StopGraphic* stop);
  // Append only the non-null entries.
  void addFeatures(const QList<Graphic*>& features);
  void addFeatures(const QList<StopGraphic*>& stops);
  void clearFeatures();

  QString URL() const;
  void setURL(const QString& url);
  bool isHasZ() const;
  void setHasZ(const bool& hasZ);
  bool isDoNotLocateOnRestrictedElements() const;
  void setDoNotLocateOnRestrictedElements(const bool& value);
  bool isCompressedRequest() const;
  void setCompressedRequest(const bool& value);

  // Compressed: "x,y[,z]" per point graphic with 14 decimals, joined by
  // ";" (graphics of another geometry are left out). Else the JSON object.
  QString toJson() const override;

private:
  TN_features_as_feature_impl* feature_impl_() const;
};

} // namespace Gavlin
