// What a layer needs of a geoprocessing job: its id, the relative URLs of
// its output parameters, and the map image a result parameter describes.
// The geoprocessing tasks that run jobs build on these.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "qt_api/envelope.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class GPJobParameter : public Object {
  Q_OBJECT
public:
  explicit GPJobParameter(QObject* parent = nullptr) : Object(parent) {}
  GPJobParameter(const QString& param_url, QObject* parent) : Object(parent), param_url_(param_url)
  {
  }
  // Relative to the job, e.g. "results/Output".
  QString paramURL() const { return param_url_; }
  void setParamURL(const QString& url) { param_url_ = url; }

private:
  QString param_url_;
};

class GPJobResource : public Object {
  Q_OBJECT
public:
  explicit GPJobResource(QObject* parent = nullptr) : Object(parent) {}
  QString jobId() const { return job_id_; }
  void setJobId(const QString& id) { job_id_ = id; }
  // Not owned; deleted parameters are left out.
  QList<GPJobParameter*> outputParameters() const;
  void setOutputParameters(const QList<GPJobParameter*>& parameters);

private:
  QString job_id_;
  QList<QPointer<GPJobParameter>> output_parameters_;
};

class GPMapImage : public Object {
  Q_OBJECT
public:
  explicit GPMapImage(QObject* parent = nullptr) : Object(parent) {}
  // {"extent": {...}, ...}: the extent and its spatial reference.
  void fromJson(const QString& json);
  Envelope extent() const { return extent_; }
  SpatialReference spatialReference() const { return extent_.spatialReference(); }

private:
  Envelope extent_;
};

} // namespace Gavlin
