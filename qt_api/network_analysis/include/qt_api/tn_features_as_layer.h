// Locations given as a query on a network-analysis layer of the service:
// its name, a where clause and a spatial filter.
#pragma once

#include "qt_api/spatial_filter.h"
#include "qt_api/tn_features.h"

namespace Gavlin {

class TN_features_as_layer_impl;

class TNFeaturesAsLayer : public TNFeatures {
  Q_OBJECT
public:
  explicit TNFeaturesAsLayer(QObject* parent = nullptr);
  explicit TNFeaturesAsLayer(const QString& layerName, QObject* parent = nullptr);
  TNFeaturesAsLayer(const QString& layerName, const QString& where, QObject* parent = nullptr);
  TNFeaturesAsLayer(const QString& layerName, const SpatialFilter& spatialFilter, QObject* parent = nullptr);
  ~TNFeaturesAsLayer() override;

  QString layerName() const;
  void setLayerName(const QString& name);
  QString where() const;
  void setWhere(const QString& where);
  SpatialFilter spatialFilter() const;
  void setSpatialFilter(const SpatialFilter& filter);
  bool isDoNotLocateOnRestrictedElements() const;
  void setDoNotLocateOnRestrictedElements(const bool& value);

  // The "layer" JSON object; "geometry" and "spatialRel" only for a filter
  // with a geometry.
  QString toJson() const override;

private:
  TN_features_as_layer_impl* layer_impl_() const;
};

} // namespace Gavlin
