// The parameters of an on-device route solve. Declared in QML they have no
// public object until their LocalRouteTask has opened its network: until
// then every property is kept in the property cache, and once the task is
// valid its default parameters are taken and the cache applied to them,
// each property announced once. A later change of the task's database or
// network takes that network's defaults again; what was written since the
// previous defaults is not carried over, and a warning names each such
// property.
#pragma once

#include "qml_route_task_parameters.h"

#include <qt_api/local_route_task_parameters.h>

#include <QPointer>
#include <QStringList>

class QmlLocalRouteTask;

class QmlLocalRouteTaskParameters : public QmlRouteTaskParameters {
  Q_OBJECT
  Q_PROPERTY(QmlLocalRouteTask* task READ task WRITE setTask NOTIFY taskChanged)

public:
  // Caching until a valid task gives its defaults.
  explicit QmlLocalRouteTaskParameters(QObject* parent = nullptr);
  // Over existing parameters (a task's defaults): no cache, the values are
  // those of the given object.
  QmlLocalRouteTaskParameters(Gavlin::LocalRouteTaskParameters* parameters, QObject* parent);
  QmlLocalRouteTaskParameters(Gavlin::TNTaskParameters* parameters, QObject* parent);
  ~QmlLocalRouteTaskParameters() override;

  // Null while caching.
  const Gavlin::RouteTaskParameters* rtRouteTaskParameters() const override { return parameters_; }
  Gavlin::RouteTaskParameters* rtRouteTaskParameters() override { return parameters_; }
  Gavlin::LocalRouteTaskParameters* rtLocalRouteTaskParameters() const { return parameters_; }
  void tnFlushCache() override;
  bool tnCachingEnabled() const override { return caching_; }

  QmlLocalRouteTask* task() const;
  // Always announced, then the defaults are taken when the task is valid.
  void setTask(QmlLocalRouteTask* task);

signals:
  void taskChanged();

private slots:
  void onTaskChanged();

private:
  void updateDefaults();
  void disconnectTaskSignals();
  void tnWroteProperty(const QString& name) override;

  // Guarded: the defaults belong to the public task, which a change of
  // database or network replaces.
  QPointer<Gavlin::LocalRouteTaskParameters> parameters_;
  QPointer<QmlLocalRouteTask> task_;
  bool caching_;
  // Written straight to the current defaults since they were taken.
  QStringList writtenSinceDefaults_;
};
