// The cache's flush runs inside the task's databaseChanged or
// networkChanged delivery, or inside setTask.
#include "qml_local_route_task_parameters.h"

#include "qml_route_task.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

#include <qt_api/local_route_task.h>

// Moves parameters from waiting to live. Until a valid task is set, caching_ is true and
// parameters_ is null; updateDefaults then takes the task's default parameters and tnFlushCache
// replays the cached values onto them. It runs from setTask and again on the task's database or
// network changes, but the cache is replayed only once. The names in writtenSinceDefaults_ tell
// which writes the next set of defaults will replace.
QmlLocalRouteTaskParameters::QmlLocalRouteTaskParameters(QObject* parent)
    : QmlRouteTaskParameters(parent), caching_(true)
{
  qCDebug(QML_TN) << Q_FUNC_INFO;
}

// Null parameters, such as those of another kind after the failed cast below, leave the object
// caching like one declared in QML.
QmlLocalRouteTaskParameters::QmlLocalRouteTaskParameters(Gavlin::LocalRouteTaskParameters* parameters, QObject* parent)
    : QmlRouteTaskParameters(parent), parameters_(parameters), caching_(!parameters)
{
  qCDebug(QML_TN) << Q_FUNC_INFO;
}

QmlLocalRouteTaskParameters::QmlLocalRouteTaskParameters(Gavlin::TNTaskParameters* parameters, QObject* parent)
    : QmlLocalRouteTaskParameters(qobject_cast<Gavlin::LocalRouteTaskParameters*>(parameters), parent)
{
}

QmlLocalRouteTaskParameters::~QmlLocalRouteTaskParameters() { qCDebug(QML_TN) << Q_FUNC_INFO; }

QmlLocalRouteTask* QmlLocalRouteTaskParameters::task() const { return task_; }

void QmlLocalRouteTaskParameters::setTask(QmlLocalRouteTask* task)
{
  qCDebug(QML_TN) << Q_FUNC_INFO << task;
  // Must run before task_ is overwritten, because disconnectTaskSignals reads the old task from
  // it. A task already destroyed reads as null here, and Qt has dropped its connections.
  if (task_)
    disconnectTaskSignals();
  task_ = task;
  if (task_) {
    qCDebug(QML_TN) << Q_FUNC_INFO << "connecting the task's database and network changes";
    connect(task_, &QmlLocalRouteTask::databaseChanged, this, &QmlLocalRouteTaskParameters::onTaskChanged);
    connect(task_, &QmlLocalRouteTask::networkChanged, this, &QmlLocalRouteTaskParameters::onTaskChanged);
  }
  emit taskChanged();
  updateDefaults();
}

void QmlLocalRouteTaskParameters::disconnectTaskSignals()
{
  qCDebug(QML_TN) << Q_FUNC_INFO;
  disconnect(task_, &QmlLocalRouteTask::databaseChanged, this, &QmlLocalRouteTaskParameters::onTaskChanged);
  disconnect(task_, &QmlLocalRouteTask::networkChanged, this, &QmlLocalRouteTaskParameters::onTaskChanged);
}

void QmlLocalRouteTaskParameters::onTaskChanged()
{
  qCDebug(QML_TN) << Q_FUNC_INFO;
  updateDefaults();
}

void QmlLocalRouteTaskParameters::updateDefaults()
{
  Gavlin::LocalRouteTask* rtTask = task_ ? task_->rtLocalRouteTask() : nullptr;
  // A missing or invalid task changes nothing: the current parameters or the cache stay, and a
  // later database or network change tries again.
  if (!rtTask || !rtTask->isValid())
    return;
  qCDebug(QML_TN) << Q_FUNC_INFO << "Updating default parameters";
  // The cache is applied once; what QML wrote to the previous defaults
  // since then stays behind with them.
  for (const QString& name : qAsConst(writtenSinceDefaults_))
    qCWarning(QML_TN).noquote() << Q_FUNC_INFO << name
                                << "was set after the parameters took their network's defaults; the new network's "
                                   "defaults replace it";
  writtenSinceDefaults_.clear();
  parameters_ = qobject_cast<Gavlin::LocalRouteTaskParameters*>(rtTask->defaultParameters());
  // Must come before the flush, which sets caching_ to false; this call needs to know whether the
  // object was still waiting.
  tnAdoptAttributeParameterValues(caching_);
  tnFlushCache();
}

void QmlLocalRouteTaskParameters::tnFlushCache()
{
  if (!caching_)
    return;
  // Cleared before the replay, so tnCachingEnabled already answers false while the values are
  // being applied.
  caching_ = false;
  const QHash<QString, QVariant> cache = takeCache();
  for (auto it = cache.cbegin(); it != cache.cend(); ++it)
    tnFlushCacheValue(it.key(), it.value());
  // The flushed values are the defaults' own now, not later writes.
  writtenSinceDefaults_.clear();
}

void QmlLocalRouteTaskParameters::tnWroteProperty(const QString& name)
{
  // One entry per property: writing the same one three times still gives a single warning when the
  // defaults are replaced.
  if (!writtenSinceDefaults_.contains(name))
    writtenSinceDefaults_.append(name);
}
