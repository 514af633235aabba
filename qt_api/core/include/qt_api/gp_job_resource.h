// What a geoprocessing service says about one of its jobs: the job resource
// that a submit and every status request answer (id, status, references to
// inputs and outputs, messages), and the map image a result parameter
// describes. The job values are plain values (copies are deep); the map
// image is a QObject because results hand it out by pointer.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

#include "qt_api/envelope.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

// The numbers are those the wire strings "wexoJob<Name>" stand for.
enum class JobStatus {
  Cancelled = 0,
  Cancelling = 1,
  Deleted = 2,
  Deleting = 3,
  Executing = 4,
  Failed = 5,
  NewJob = 6,
  Submitted = 7,
  Succeeded = 8,
  TimedOut = 9,
  Waiting = 10
};

// Whether polling a job in this status is over.
bool is_terminal_job_status(JobStatus status);

struct GP_job_parameter_impl;
struct GP_message_impl;
struct GP_job_resource_impl;
class GP_map_image_impl;

// A job's input or output: its name and the URL, relative to the job,
// under which the service offers it (e.g. "results/Output").
class GPJobParameter {
public:
  GPJobParameter();
  GPJobParameter(const GPJobParameter& other);
  GPJobParameter(GPJobParameter&& other) noexcept;
  GPJobParameter& operator=(const GPJobParameter& other);
  GPJobParameter& operator=(GPJobParameter&& other) noexcept;
  ~GPJobParameter();

  // {"name": {"paramUrl": "..."}, ...} or {"name": "...", ...}, in the
  // order of the text; a form broken part-way gives an empty list.
  static QList<GPJobParameter> fromJson(const QString& json);

  QString paramName() const;
  void setParamName(const QString& name);
  QString paramURL() const;
  void setParamURL(const QString& url);
  bool isEmpty() const;
  void clear();

private:
  std::shared_ptr<GP_job_parameter_impl> impl_;
};

// One message of a job; the type is the service's text, uninterpreted.
class GPMessage {
public:
  GPMessage();
  GPMessage(const GPMessage& other);
  GPMessage(GPMessage&& other) noexcept;
  GPMessage& operator=(const GPMessage& other);
  GPMessage& operator=(GPMessage&& other) noexcept;
  ~GPMessage();

  void fromJson(const QString& json);
  QString type() const;
  void setType(const QString& type);
  QString description() const;
  void setDescription(const QString& description);
  bool operator==(const GPMessage& other) const;
  bool operator!=(const GPMessage& other) const { return !(*this == other); }
  // Neither field set; a set empty text counts as set.
  bool isEmpty() const;
  void clear();

private:
  std::shared_ptr<GP_message_impl> impl_;
};

class GPJobResource {
public:
  GPJobResource();
  GPJobResource(const GPJobResource& other);
  GPJobResource(GPJobResource&& other) noexcept;
  GPJobResource& operator=(const GPJobResource& other);
  GPJobResource& operator=(GPJobResource&& other) noexcept;
  ~GPJobResource();

  // Missing "results" or "inputs" keep the lists read before; messages are
  // always replaced; an unknown or missing status reads as Failed.
  void fromJson(const QString& json);
  QString jobId() const;
  JobStatus jobStatus() const;
  QList<GPJobParameter> inputParameters() const;
  // Ordered by parameter name.
  QList<GPJobParameter> outputParameters() const;
  QList<GPMessage> messages() const;
  // Whatever the status.
  bool isEmpty() const;
  // Keeps the status.
  void clear();

  static QString statusToString(JobStatus status);
  static JobStatus statusFromString(const QString& wire);

  // For the tasks that run jobs: a job id where the reply had none, the
  // status of a job cancelled locally. Defined where the record is
  // complete, so that the header compiles alone.
  GP_job_resource_impl& getImpl();

private:
  std::shared_ptr<GP_job_resource_impl> impl_;
};

class GPMapImage : public Object {
  Q_OBJECT
public:
  explicit GPMapImage(QObject* parent = nullptr);
  ~GPMapImage() override;

  // Replaces all six fields: {"href", "width", "height", "scale", "extent"}.
  void fromJson(const QString& json);
  QUrl href() const;
  void setHref(const QUrl& href);
  int width() const;
  void setWidth(int width);
  int height() const;
  void setHeight(int height);
  Envelope extent() const;
  void setExtent(const Envelope& extent);
  double scale() const;
  void setScale(double scale);
  SpatialReference spatialReference() const;

private:
  GP_map_image_impl* impl_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::GPJobResource)
Q_DECLARE_METATYPE(Gavlin::GPMessage)
Q_DECLARE_METATYPE(QList<Gavlin::GPMessage>)
