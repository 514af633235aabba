// What an identify asks a map service: the features of its layers at a
// location of a map view (geometry, map extent, view size, tolerance).
// Copies are deep and own clones of the layer descriptions and time
// options; parameters made by a constructor never delete the descriptions
// given to them. operator== tells whether two objects are one and the same.
#pragma once

#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/geometry.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace Gavlin {

class Identify_parameters_impl;
class LayerInfo;
class LayerTimeOptions;
class TimeExtent;

enum class LayerMode { AllLayers = 0, VisibleLayers = 1, TopMostLayer = 2 };

class IdentifyParameters {
public:
  IdentifyParameters();
  IdentifyParameters(const Geometry& geometry, const Envelope& mapExtent, const QList<int>& layers, const int& mapWidth,
                     const int& mapHeight, const int& DPI);
  IdentifyParameters(const IdentifyParameters& other);
  IdentifyParameters(IdentifyParameters&& other) noexcept;
  IdentifyParameters& operator=(const IdentifyParameters& other);
  IdentifyParameters& operator=(IdentifyParameters&& other) noexcept;
  virtual ~IdentifyParameters();

  bool operator==(const IdentifyParameters& other) const;

  Geometry geometry() const;
  void setGeometry(const Geometry& geometry);
  Envelope mapExtent() const;
  void setMapExtent(const Envelope& extent);
  LayerMode layerMode() const;
  void setLayerMode(const LayerMode& mode);
  QList<int> layers() const;
  void setLayers(const QList<int>& layers);
  int mapWidth() const;
  void setMapWidth(const int& width);
  int mapHeight() const;
  void setMapHeight(const int& height);
  // Written by toJson only; requests send the screen's resolution.
  int DPI() const;
  void setDPI(const int& dpi);
  int tolerance() const;
  void setTolerance(const int& pixels);
  bool isReturnGeometry() const;
  void setReturnGeometry(const bool& value);
  bool isReturnZ() const;
  void setReturnZ(const bool& value);
  bool isReturnM() const;
  void setReturnM(const bool& value);
  QMap<int, QString> layerDefs() const;
  void setLayerDefs(const QMap<int, QString>& definitions);
  TimeExtent* time() const;
  void setTime(TimeExtent* time);
  QList<LayerTimeOptions*> layerTimeOptions() const;
  void setLayerTimeOptions(const QList<LayerTimeOptions*>& options);
  QList<LayerInfo*> dynamicLayers() const;
  void setDynamicLayers(const QList<LayerInfo*>& layers);
  int geometryPrecision() const;
  void setGeometryPrecision(const int& precision);
  QString geodatabaseVersion() const;
  void setGeodatabaseVersion(const QString& version);

  // Layer definitions play no part in either.
  bool isEmpty() const;
  void clear();
  QString toJson() const;
  void fromJson(const QString& json);

private:
  std::shared_ptr<Identify_parameters_impl> impl_;
};

} // namespace Gavlin
