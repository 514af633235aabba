// The record behind a MapServiceLayerInfo; the service reader builds it
// directly from the "layers" array.
#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <vector>

#include "qt_api/geometry.h"
#include "qt_api/object.h"

namespace Gavlin {

class MapServiceLayerInfo;

class Map_service_layer_info_impl : public Object_impl {
  Q_OBJECT
public:
  explicit Map_service_layer_info_impl(QObject* parent = nullptr);
  Map_service_layer_info_impl(const QString& name, int layer_id, bool default_visibility, double min_scale,
                              double max_scale, GeometryType geometry_type, QObject* parent = nullptr);

  void set_layer_id(int id) { layer_id = id; }
  void set_url(const QString& u) { url = u; }
  void set_name(const QString& name);
  // Scales are whole numbers: the fraction is cut off.
  void set_min_scale(double scale);
  void set_max_scale(double scale);

  int layer_id = -1;
  QString name;
  int max_scale = 0;
  int min_scale = 0;
  bool visible = true;
  QString url;
  // Guarded: the parent belongs to the service or the application.
  QPointer<MapServiceLayerInfo> parent_layer;
  GeometryType geometry_type = GeometryType::Geometry;
  // Guarded: a child the application deletes reads as null.
  std::vector<QPointer<MapServiceLayerInfo>> children;

signals:
  void property_changed(QString property_name, QVariant old_value, QVariant new_value);
};

} // namespace Gavlin
