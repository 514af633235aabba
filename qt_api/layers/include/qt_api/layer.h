// The public base of every layer an application adds to a Map. It keeps
// visibility, opacity and scale range until the layer's core layer exists,
// reports initialisation through its status and the layerCreateComplete /
// layerCreateError signals, and hands out extents, legend and thumbnail.
// A Layer made with the plain constructor has no private object and
// answers fixed defaults.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include "qt_api/envelope.h"
#include "qt_api/layer_legend_info.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class Layer_impl;
class Map;
class UserCredentials;

enum LayerStatus {
  LayerStatusErrored = 0,
  LayerStatusInitializing = 1,
  LayerStatusInitialized = 2,
  LayerStatusUninitialized = 3
};

enum LayerType {
  LayerTypeNoType = 0,
  LayerTypeTorvikLocalTiled = 1,
  LayerTypeTorvikTiledMapService = 2,
  LayerTypeTorvikDynamicMapService = 3,
  LayerTypeTorvikFeatureService = 4,
  LayerTypeFeature = 5,
  LayerTypeTorvikImageService = 6,
  LayerTypeGraphics = 7,
  LayerTypeGroup = 8,
  LayerTypeMessageGroup = 9,
  LayerTypeWmsDynamicMapService = 10,
  LayerTypeSerialPortGPS = 11,
  LayerTypeFileGPS = 12,
  LayerTypePosition = 13,
  LayerTypeOpenStreetMap = 14
};

class Layer : public Object {
  Q_OBJECT
public:
  explicit Layer(QObject* parent = nullptr);
  // Takes impl as a Qt child.
  Layer(Layer_impl* impl, QObject* parent);
  // Leaves its map first: every derived layer's destructor does so before
  // any of its own members goes, so that what the map says on the way out
  // (cancelled tile requests) reaches a whole object.
  ~Layer() override;

  void initConnections();

  int layerId() const;
  LayerStatus status() const;
  bool isReady() const;
  // Only while uninitialised or errored; the layer does not own them.
  UserCredentials* credentials() const;
  void setCredentials(UserCredentials* credentials);
  // Starts again unless initialised, with these credentials.
  void reinitialize(UserCredentials* credentials);

  Map* map() const;
  void setMap(Map* map);

  QString name() const;
  void setName(const QString& name);
  QString description() const;
  void setDescription(const QString& text);
  QString copyrightText() const;
  void setCopyrightText(const QString& text);
  QString serviceDescription() const;
  void setServiceDescription(const QString& text);

  bool visible() const;
  void setVisible(bool visible);
  double opacity() const;
  void setOpacity(double opacity);

  QList<double> resolutionList() const;
  SpatialReference spatialReference() const;
  void setDefaultSpatialReference(const SpatialReference& sr);
  Envelope extent() const;
  Envelope fullExtent() const;
  void setFullExtent(const Envelope& extent);
  Envelope initialExtent() const;
  void setInitialExtent(const Envelope& extent);

  LayerType layerType() const;
  LayerType type() const { return layerType(); }
  int progress() const;

  Layer_impl* getImpl() const { return impl_; }

  virtual SpatialReference defaultSpatialReference() const;
  virtual LayerLegendInfoCollection legend();
  virtual double maxScale() const;
  virtual void setMaxScale(const double& scale);
  virtual double minScale() const;
  virtual void setMinScale(const double& scale);
  virtual double resolution() const;
  virtual QString url() const;
  virtual void initialize();
  virtual QImage thumbnail() const;
  virtual void setThumbnail(const QImage& image);

signals:
  void layerProgress(const int& progress);
  void layerCreateComplete();
  void layerCreateError(const QString& error);

protected:
  // Removes this layer from the map holding it; nothing when none does.
  void leave_map_();

  Layer_impl* impl_ = nullptr;
};

} // namespace Gavlin
