// The private objects of the geoprocessing values: one per data type, each
// reading, writing and copying its own fields. Public objects cast their
// impl_ to the class their constructor made.
#pragma once

#include "qt_api/geometry.h"
#include "qt_api/gp_job_resource.h"
#include "qt_api/spatial_reference.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace Gavlin {

class Graphic;
class GPRasterData;
struct Feature_set_answer;

class GP_parameter_impl : public Object_impl {
  Q_OBJECT
public:
  explicit GP_parameter_impl(QObject* parent = nullptr) : Object_impl(parent) {}
  GP_parameter_impl(const QString& type, const QString& name) : data_type(type), param_name(name) {}

  // Parses the text and reads it with from_map.
  virtual void from_JSON(const QString& json);
  // The value from an object already parsed: a response's value is read
  // once, not written out and parsed again.
  virtual void from_map(const QVariantMap& map);
  virtual QVariantMap request_map() const;
  virtual QVariant generate_value_params() const;
  // Same class, data type, name and value; no parent.
  virtual GP_parameter_impl* copy() const;

  QString data_type;
  QString param_name;
};

class GP_string_impl : public GP_parameter_impl {
  Q_OBJECT
public:
  using GP_parameter_impl::GP_parameter_impl;
  void from_map(const QVariantMap& map) override;
  QVariant generate_value_params() const override { return value; }
  GP_parameter_impl* copy() const override { return new GP_string_impl(*this); }
  GP_string_impl(const GP_string_impl& o) : GP_parameter_impl(o.data_type, o.param_name), value(o.value) {}
  QString value;
};

class GP_long_impl : public GP_parameter_impl {
  Q_OBJECT
public:
  using GP_parameter_impl::GP_parameter_impl;
  void from_map(const QVariantMap& map) override;
  QVariant generate_value_params() const override { return value; }
  GP_parameter_impl* copy() const override { return new GP_long_impl(*this); }
  GP_long_impl(const GP_long_impl& o) : GP_parameter_impl(o.data_type, o.param_name), value(o.value) {}
  qint64 value = 0;
};

class GP_double_impl : public GP_parameter_impl {
  Q_OBJECT
public:
  using GP_parameter_impl::GP_parameter_impl;
  void from_map(const QVariantMap& map) override;
  QVariant generate_value_params() const override { return value; }
  GP_parameter_impl* copy() const override { return new GP_double_impl(*this); }
  GP_double_impl(const GP_double_impl& o) : GP_parameter_impl(o.data_type, o.param_name), value(o.value) {}
  double value = std::numeric_limits<double>::quiet_NaN();
};

class GP_boolean_impl : public GP_parameter_impl {
  Q_OBJECT
public:
  using GP_parameter_impl::GP_parameter_impl;
  void from_map(const QVariantMap& map) override;
  QVariant generate_value_params() const override { return value; }
  GP_parameter_impl* copy() const override { return new GP_boolean_impl(*this); }
  GP_boolean_impl(const GP_boolean_impl& o) : GP_parameter_impl(o.data_type, o.param_name), value(o.value) {}
  bool value = false;
};

class GP_date_impl : public GP_parameter_impl {
  Q_OBJECT
public:
  using GP_parameter_impl::GP_parameter_impl;
  void from_map(const QVariantMap& map) override;
  QVariant generate_value_params() const override { return value.toMSecsSinceEpoch(); }
  GP_parameter_impl* copy() const override { return new GP_date_impl(*this); }
  GP_date_impl(const GP_date_impl& o) : GP_parameter_impl(o.data_type, o.param_name), value(o.value) {}
  QDateTime value;
};

class GP_data_file_impl : public GP_parameter_impl {
  Q_OBJECT
public:
  using GP_parameter_impl::GP_parameter_impl;
  void from_map(const QVariantMap& map) override;
  QVariant generate_value_params() const override;
  GP_parameter_impl* copy() const override { return new GP_data_file_impl(*this); }
  GP_data_file_impl(const GP_data_file_impl& o) : GP_parameter_impl(o.data_type, o.param_name), url(o.url) {}
  QUrl url;
};

class GP_linear_unit_impl : public GP_parameter_impl {
  Q_OBJECT
public:
  using GP_parameter_impl::GP_parameter_impl;
  void from_map(const QVariantMap& map) override;
  QVariant generate_value_params() const override;
  GP_parameter_impl* copy() const override { return new GP_linear_unit_impl(*this); }
  GP_linear_unit_impl(const GP_linear_unit_impl& o)
      : GP_parameter_impl(o.data_type, o.param_name), distance(o.distance), units(o.units)
  {
  }
  double distance = std::numeric_limits<double>::quiet_NaN();
  QString units;
};

class GP_raster_data_impl : public GP_parameter_impl {
  Q_OBJECT
public:
  using GP_parameter_impl::GP_parameter_impl;
  void from_map(const QVariantMap& map) override;
  QVariant generate_value_params() const override;
  GP_parameter_impl* copy() const override { return new GP_raster_data_impl(*this); }
  GP_raster_data_impl(const GP_raster_data_impl& o)
      : GP_parameter_impl(o.data_type, o.param_name), url(o.url), format(o.format)
  {
  }
  QUrl url;
  QString format;
};

class GP_raster_data_layer_impl : public GP_parameter_impl {
  Q_OBJECT
public:
  using GP_parameter_impl::GP_parameter_impl;
  void from_map(const QVariantMap& map) override;
  QVariant generate_value_params() const override;
  // A copy refers to the original's map image and raster data.
  GP_parameter_impl* copy() const override { return new GP_raster_data_layer_impl(*this); }
  GP_raster_data_layer_impl(const GP_raster_data_layer_impl& o)
      : GP_parameter_impl(o.data_type, o.param_name), map_image(o.map_image), raster_data(o.raster_data)
  {
  }
  GPRasterData* raster(); // made on first need
  QPointer<GPMapImage> map_image;
  QPointer<GPRasterData> raster_data;
};

// What the two record sets share: their graphics and the features' form.
class GP_record_set_impl : public GP_parameter_impl {
  Q_OBJECT
public:
  using GP_parameter_impl::GP_parameter_impl;
  GP_record_set_impl(const GP_record_set_impl& o);
  void from_map(const QVariantMap& map) override;
  QVariantMap request_map() const override;
  QVariant generate_value_params() const override;
  GP_parameter_impl* copy() const override { return new GP_record_set_impl(*this); }

  // The same from a value whose features were read as records, its other
  // members as variants in the answer's keys.
  virtual void from_records(Feature_set_answer& answer);
  // Reads "features" in the spatial reference sr.
  void read_features(const QVariantMap& map, const SpatialReference& sr);
  // Makes the graphics of records read in sr.
  void adopt_records(Feature_set_answer& answer, const SpatialReference& sr);
  QVariantList features_value() const;

  // The graphics still alive: one given by the caller may be deleted while
  // the record set refers to it.
  QList<Graphic*> live_graphics() const;
  void set_graphics(const QList<Graphic*>& list);

  QList<QPointer<Graphic>> graphics;
  bool exceeded_transfer_limit = false;

private:
  void read_flag(const QVariantMap& map);
};

class GP_feature_record_set_layer_impl : public GP_record_set_impl {
  Q_OBJECT
public:
  using GP_record_set_impl::GP_record_set_impl;
  GP_feature_record_set_layer_impl(const GP_feature_record_set_layer_impl& o)
      : GP_record_set_impl(o), geometry_type(o.geometry_type), spatial_reference(o.spatial_reference),
        map_image(o.map_image)
  {
  }
  void from_map(const QVariantMap& map) override;
  void from_records(Feature_set_answer& answer) override;
  QVariantMap request_map() const override;
  QVariant generate_value_params() const override;
  GP_parameter_impl* copy() const override { return new GP_feature_record_set_layer_impl(*this); }
  // The first graphic with a spatial reference sets an empty one.
  void adopt_spatial_reference(const Graphic* graphic);

  GeometryType geometry_type = GeometryType::Geometry;
  SpatialReference spatial_reference;
  QPointer<GPMapImage> map_image;

private:
  // The members beside the features, once they are read.
  void read_type_image_and_flag(const QVariantMap& map);
};

} // namespace Gavlin
