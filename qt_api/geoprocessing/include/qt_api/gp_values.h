// One value class per data type of the geoprocessing services. Each keeps
// its value in its own private object (gp_parameter_impl.h); the readers
// and writers are described there and in gp_parameter.h.
#pragma once

#include <QDateTime>
#include <QList>
#include <QUrl>

#include "qt_api/geometry.h"
#include "qt_api/gp_job_resource.h"
#include "qt_api/gp_parameter.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class Graphic;

class GP_string_impl;

// create_gp_value makes this class for the name "GPString", matched with case. createFromJson
// passes a response's text on as {"value": text}. An empty text is passed over there, so the
// object then keeps the value it was constructed with.
class GPString : public GPParameter {
  Q_OBJECT
public:
  explicit GPString(QObject* parent = nullptr);
  GPString(const QString& paramName, QObject* parent);
  // clone() arrives here through wrap_impl, after a qobject_cast has shown that impl is a
  // GP_string_impl. The base constructor makes this object the Qt parent of impl, so impl needs no
  // other owner and must not be deleted elsewhere.
  GPString(GP_parameter_impl* impl, QObject* parent);
  QString value() const;
  void setValue(const QString& value);
  QString toString() const;

private:
  GP_string_impl* d() const;
};

class GP_long_impl;

// A response's 0 is a value like any other: its text "0" is not empty, so it is read. A response
// without "value" leaves the number as constructed.
class GPLong : public GPParameter {
  Q_OBJECT
public:
  explicit GPLong(QObject* parent = nullptr);
  GPLong(const QString& paramName, QObject* parent);
  GPLong(GP_parameter_impl* impl, QObject* parent);
  // 64 bits wide: 3000000000, too large for a 32-bit int, fits.
  qint64 value() const;
  void setValue(qint64 value);
  QString toString() const;

private:
  GP_long_impl* d() const;
};

class GP_double_impl;

class GPDouble : public GPParameter {
  Q_OBJECT
public:
  explicit GPDouble(QObject* parent = nullptr);
  GPDouble(const QString& paramName, QObject* parent);
  GPDouble(GP_parameter_impl* impl, QObject* parent);
  double value() const;
  void setValue(double value);
  QString toString() const;

private:
  GP_double_impl* d() const;
};

class GP_boolean_impl;

// A false variant has the text "false", which is not empty, so read_value hands it on instead of
// treating it as a missing value.
class GPBoolean : public GPParameter {
  Q_OBJECT
public:
  explicit GPBoolean(QObject* parent = nullptr);
  GPBoolean(const QString& paramName, QObject* parent);
  GPBoolean(GP_parameter_impl* impl, QObject* parent);
  bool value() const;
  void setValue(bool value);
  QString toString() const;

private:
  GP_boolean_impl* d() const;
};

class GP_date_impl;

class GPDate : public GPParameter {
  Q_OBJECT
public:
  explicit GPDate(QObject* parent = nullptr);
  GPDate(const QString& paramName, QObject* parent);
  GPDate(GP_parameter_impl* impl, QObject* parent);
  QDateTime value() const;
  void setValue(const QDateTime& value);
  QString toString() const;

private:
  GP_date_impl* d() const;
};

class GP_data_file_impl;

class GPDataFile : public GPParameter {
  Q_OBJECT
public:
  explicit GPDataFile(QObject* parent = nullptr);
  GPDataFile(const QString& paramName, QObject* parent);
  GPDataFile(GP_parameter_impl* impl, QObject* parent);
  QUrl url() const;
  // Parsed tolerantly.
  void setUrl(const QString& url);

private:
  GP_data_file_impl* d() const;
};

class GP_linear_unit_impl;

// When a response's value is an object, it has no text form, and read_value gives its members to
// from_map directly, without the {"value": text} wrapper of a scalar. An object with no members is
// passed over.
class GPLinearUnit : public GPParameter {
  Q_OBJECT
public:
  explicit GPLinearUnit(QObject* parent = nullptr);
  GPLinearUnit(const QString& paramName, QObject* parent);
  GPLinearUnit(GP_parameter_impl* impl, QObject* parent);
  double distance() const;
  void setDistance(double distance);
  QString units() const;
  void setUnits(const QString& units);
  QString toString() const;

private:
  GP_linear_unit_impl* d() const;
};

class GP_raster_data_impl;

class GPRasterData : public GPParameter {
  Q_OBJECT
public:
  explicit GPRasterData(QObject* parent = nullptr);
  GPRasterData(const QString& paramName, QObject* parent);
  GPRasterData(GP_parameter_impl* impl, QObject* parent);
  QUrl url() const;
  void setUrl(const QString& url);
  QString format() const;
  void setFormat(const QString& format);

private:
  GP_raster_data_impl* d() const;
};

class GP_raster_data_layer_impl;

// A sibling of GPRasterData, not a subclass: a qobject_cast to GPRasterData gives null.
class GPRasterDataLayer : public GPParameter {
  Q_OBJECT
public:
  explicit GPRasterDataLayer(QObject* parent = nullptr);
  GPRasterDataLayer(const QString& paramName, QObject* parent);
  GPRasterDataLayer(GP_parameter_impl* impl, QObject* parent);
  // Owned by this object when fromJson made it; else only referred to.
  GPMapImage* mapImage() const;
  // The caller keeps ownership, so image has to outlive its use here.
  void setMapImage(GPMapImage* image);
  QString format() const;
  void setFormat(const QString& format);
  QUrl rasterDataUrl() const;
  void setRasterDataUrl(const QString& url);

private:
  GP_raster_data_layer_impl* d() const;
};

class GP_record_set_impl;

// createFromJson fills this type in one of two ways. If "dataType" precedes "value" in the
// response, the features become records and go through from_records; if "value" comes first, its
// type is not yet known and the features go through variants and from_map. A change to how
// features are read has to cover both.
class GPRecordSet : public GPParameter {
  Q_OBJECT
public:
  explicit GPRecordSet(QObject* parent = nullptr);
  GPRecordSet(const QString& paramName, QObject* parent);
  GPRecordSet(GP_parameter_impl* impl, QObject* parent);
  // Graphics fromJson made are owned here; those added are referred to.
  QList<Graphic*> graphics() const;
  void setGraphics(const QList<Graphic*>& graphics);
  // A null graphic is ignored.
  void addGraphic(Graphic* graphic);

private:
  GP_record_set_impl* d() const;
};

class GP_feature_record_set_layer_impl;

// Not a GPRecordSet, although its private object is a GP_record_set_impl as well: createFromJson's
// static_cast relies on that, and wrap_impl has to test for the layer first, or a clone would come
// out as a plain GPRecordSet.
class GPFeatureRecordSetLayer : public GPParameter {
  Q_OBJECT
public:
  explicit GPFeatureRecordSetLayer(QObject* parent = nullptr);
  GPFeatureRecordSetLayer(const QString& paramName, QObject* parent);
  GPFeatureRecordSetLayer(GP_parameter_impl* impl, QObject* parent);
  QList<Graphic*> graphics() const;
  // Each graphic in turn may give an empty spatial reference its own.
  void setGraphics(const QList<Graphic*>& graphics);
  void addGraphic(Graphic* graphic);
  GeometryType geometryType() const;
  void setGeometryType(GeometryType type);
  SpatialReference spatialReference() const;
  // A non-empty reference set before the graphics stays, since the graphics fill in only an empty
  // one.
  void setSpatialReference(const SpatialReference& sr);
  GPMapImage* mapImage() const;
  void setMapImage(GPMapImage* image);

private:
  GP_feature_record_set_layer_impl* d() const;
};

} // namespace Gavlin
