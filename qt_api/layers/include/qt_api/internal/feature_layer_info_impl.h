// The private record of a feature-service layer description, with the
// setters the layers use to change a description after reading it.
#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include "qt_api/feature_layer_info.h"
#include "qt_api/object.h"

namespace Gavlin {

namespace layer_description {
class Layer_values;
}

class Feature_layer_info_impl : public Object_impl {
  Q_OBJECT
public:
  explicit Feature_layer_info_impl(QObject* parent = nullptr) : Object_impl(parent) {}

  void read_json(const QString& json, const QString& url);
  // The same reading from JSON already taken apart (a service description
  // reads its layers so, without writing each back to text).
  void read_map(const QVariantMap& map, const QString& url);
  // A new record with every value; drawing and time info cloned as its
  // children.
  Feature_layer_info_impl* clone(QObject* parent) const;

  // The earlier drawing info is neither deleted nor re-parented.
  void set_drawing_info(DrawingInfo* info) { drawing_info = info; }
  // Nothing happens without drawing info.
  void set_renderer(Renderer* renderer);
  // Each type replaces the one stored under its id; other entries stay.
  void set_sub_types(const QList<FeatureType>& types);

  QString url;
  int layer_id = -1;
  QString name;
  bool default_visibility = false;
  int parent_layer_id = -1;
  QList<int> sub_layer_ids;
  Geometry extent;
  double min_scale = 0;
  double max_scale = 0;
  QString display_field;
  DrawingInfo* drawing_info = nullptr;
  QString geometry_type;
  QString object_id_field;
  QString global_id_field;
  QString type_id_field;
  bool has_attachments = false;
  QList<Field> fields;
  // Lower-cased name to position in fields.
  QHash<QString, int> field_index;
  // Taken anew whenever fields are set, never given to other fields: what
  // was checked against one version holds while it stays.
  quint64 fields_version = next_fields_version();
  static quint64 next_fields_version();
  QMap<QString, FeatureType> sub_types;
  QString definition_expression;
  QList<FeatureTemplate> templates;
  QList<LayerRelationship> relationships;
  QString type;
  QString capabilities;
  bool allow_geometry_updates = true;
  bool data_versioned = false;
  TimeInfo* time_info = nullptr;
  EditFieldsInfo edit_fields_info;
  bool supports_rollback_on_failure = false;
  bool supports_statistics = false;
  bool supports_advanced_queries = false;
  OwnershipBasedAccessControlForFeatures ownership_rules;
  bool z_defaults_enabled = false;
  double default_z = 0;
  bool has_z = false;
  bool has_m = false;

private:
  void normalise_field_names_();
  void read_values_(const layer_description::Layer_values& values, const QString& url);
};

// The layers' way to a description's record.
class Feature_layer_info_access {
public:
  static Feature_layer_info_impl* impl(const FeatureLayerInfo& info) { return info.getImpl(); }
  static FeatureLayerInfo* adopt(Feature_layer_info_impl* impl, QObject* parent)
  {
    return new FeatureLayerInfo(impl, parent);
  }
};

} // namespace Gavlin
