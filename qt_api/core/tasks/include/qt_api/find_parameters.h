// A search of the attribute values of a map service's layers for a text,
// with the output options, as the fields of a "/find" request. Copies are
// deep and own clones of the dynamic layer descriptions; parameters that
// were given descriptions through setDynamicLayers leave them to the caller.
#pragma once

#include "qt_api/spatial_reference.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace Gavlin {

class Find_parameters_impl;
class LayerInfo;

class FindParameters {
public:
  FindParameters();
  FindParameters(const QString& searchText, const QList<int>& layerIds);
  FindParameters(const FindParameters& other);
  FindParameters(FindParameters&& other) noexcept;
  FindParameters& operator=(const FindParameters& other);
  FindParameters& operator=(FindParameters&& other) noexcept;
  ~FindParameters();

  QString searchText() const;
  void setSearchText(const QString& text);
  bool isContainsSearchText() const;
  void setContainsSearchText(const bool& contains);
  QStringList searchFields() const;
  void setSearchFields(const QStringList& fields);
  SpatialReference outputSpatialRef() const;
  void setOutputSpatialRef(const SpatialReference& reference);
  QMap<int, QString> layerDefs() const;
  void setLayerDefs(const QMap<int, QString>& definitions);
  QList<int> layerIds() const;
  void setLayerIds(const QList<int>& ids);
  bool isReturnGeometry() const;
  void setReturnGeometry(const bool& value);
  // NaN until set.
  double maxAllowableOffset() const;
  void setMaxAllowableOffset(const double& offset);
  int geometryPrecision() const;
  void setGeometryPrecision(const int& precision);
  QList<LayerInfo*> dynamicLayers() const;
  void setDynamicLayers(const QList<LayerInfo*>& layers);
  bool isReturnZ() const;
  void setReturnZ(const bool& value);
  bool isReturnM() const;
  void setReturnM(const bool& value);
  QString geodatabaseVersion() const;
  void setGeodatabaseVersion(const QString& version);

  // A search text set to "" is not empty.
  bool isEmpty() const;
  void clear();
  // Dynamic layers are not compared; an unset offset (NaN) never equals.
  bool operator==(const FindParameters& other) const;

  // Empty without a search text; every value is text.
  QMap<QString, QVariant> generateRequestParams() const;
  void fromJson(const QString& json);

private:
  std::shared_ptr<Find_parameters_impl> impl_;
};

} // namespace Gavlin
