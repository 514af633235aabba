// The search wrappers: the shared paging state, and per search its
// operation and result list.
#include "qml_portal_search.h"

#include "qml_portal_result_list.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>

// Runs the group, item and user searches for QML and announces their paging state and results. A
// search first turns away a null parameter object, then copies the parameters and passes a sending
// lambda to run(), which sets the state, sends and announces. The paging setters write to the
// operation that searchTask() returns, so the wrapper holds no paging numbers itself. Results are
// read lazily through a list property whose cache the base's emitAllChanged empties, so each
// override calls its base first and emits resultsChanged last.
void QmlPortalSearchTask::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit nextStartChanged();
  emit limitChanged();
  emit queryChanged();
  emit startChanged();
  emit totalResultsChanged();
}

// The value goes into the concrete operation, and nextStart() reads it back from there; both must
// use the same searchTask().
void QmlPortalSearchTask::setNextStart(int value)
{
  setChanged(this, searchTask(), value, &Gavlin::PortalSearchTask::nextStart, &Gavlin::PortalSearchTask::setNextStart,
             &QmlPortalSearchTask::nextStartChanged);
}

void QmlPortalSearchTask::setLimit(int value)
{
  setChanged(this, searchTask(), value, &Gavlin::PortalSearchTask::limit, &Gavlin::PortalSearchTask::setLimit,
             &QmlPortalSearchTask::limitChanged);
}

void QmlPortalSearchTask::setQuery(const QString& value)
{
  setChanged(this, searchTask(), value, &Gavlin::PortalSearchTask::query, &Gavlin::PortalSearchTask::setQuery,
             &QmlPortalSearchTask::queryChanged);
}

void QmlPortalSearchTask::setStart(int value)
{
  setChanged(this, searchTask(), value, &Gavlin::PortalSearchTask::start, &Gavlin::PortalSearchTask::setStart,
             &QmlPortalSearchTask::startChanged);
}

void QmlPortalSearchTask::setTotalResults(int value)
{
  setChanged(this, searchTask(), value, &Gavlin::PortalSearchTask::totalResults,
             &Gavlin::PortalSearchTask::setTotalResults, &QmlPortalSearchTask::totalResultsChanged);
}

// Only a null pointer is refused; a parameter object with nothing filled in passes. Callers test
// this before run(), so a refused call leaves the request state and the results as they were.
bool QmlPortalSearchTask::refused(const QmlPortalSearchParameters* parameters)
{
  if (parameters)
    return false;
  qCDebug(QML_PORTAL) << Q_FUNC_INFO << "No search parameters given: nothing is sent";
  return true;
}

// PortalSearchGroups.

QmlPortalSearchGroups::QmlPortalSearchGroups(QObject* parent)
    : QmlPortalSearchTask(parent), operation_(new Gavlin::PortalSearchGroups(this))
{
  // The base constructor has connected only its own plain task. Without this call the group
  // request's completion, errors and progress would never reach the state.
  connectTask(operation_);
}

// Cuts the signals before this part of the wrapper is gone; the operation is a child object, which
// QObject deletes later.
QmlPortalSearchGroups::~QmlPortalSearchGroups() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalSearchGroups::emitAllChanged()
{
  // Has to come first: it empties the list cache, so a handler of resultsChanged reads the new
  // list.
  QmlPortalSearchTask::emitAllChanged();
  emit resultsChanged();
}

void QmlPortalSearchGroups::searchGroups(QmlPortalSearchParameters* searchParameters)
{
  if (refused(searchParameters))
    return;
  // Copied before run(), because run() emits requestStatusChanged before it sends, and a handler
  // could change or delete the parameter object by then.
  const Gavlin::PortalSearchParameters copy(searchParameters->rtPortalSearchParameters());
  // Capturing the local copy by reference works because run() calls the lambda before it returns.
  run([this, &copy] { operation_->searchGroups(copy); });
}

void QmlPortalSearchGroups::searchNextGroups()
{
  run([this] { operation_->searchNextGroups(); });
}

void QmlPortalSearchGroups::searchPreviousGroups()
{
  run([this] { operation_->searchPreviousGroups(); });
}

QQmlListProperty<QmlPortalGroupInfo> QmlPortalSearchGroups::results()
{
  // Creates only a view: the list is fetched when QML asks for a count or an element. With 25
  // results, index 24 is the last and 25 gives null.
  return QmlPortalResultList<QmlPortalGroupInfo, &Gavlin::PortalSearchGroups::results>::make(this);
}

// PortalSearchItems.

QmlPortalSearchItems::QmlPortalSearchItems(QObject* parent)
    : QmlPortalSearchTask(parent), operation_(new Gavlin::PortalSearchItems(this))
{
  connectTask(operation_);
}

QmlPortalSearchItems::~QmlPortalSearchItems() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalSearchItems::emitAllChanged()
{
  QmlPortalSearchTask::emitAllChanged();
  emit resultsChanged();
}

void QmlPortalSearchItems::searchItems(QmlPortalSearchParameters* searchParameters)
{
  if (refused(searchParameters))
    return;
  const Gavlin::PortalSearchParameters copy(searchParameters->rtPortalSearchParameters());
  run([this, &copy] { operation_->searchItems(copy); });
}

void QmlPortalSearchItems::searchNextItems()
{
  // No parameters pass through here; the operation picks the page from the paging state it holds.
  run([this] { operation_->searchNextItems(); });
}

void QmlPortalSearchItems::searchPreviousItems()
{
  run([this] { operation_->searchPreviousItems(); });
}

QQmlListProperty<QmlPortalItemInfo> QmlPortalSearchItems::results()
{
  return QmlPortalResultList<QmlPortalItemInfo, &Gavlin::PortalSearchItems::results>::make(this);
}

// PortalSearchUsers.

QmlPortalSearchUsers::QmlPortalSearchUsers(QObject* parent)
    : QmlPortalSearchTask(parent), operation_(new Gavlin::PortalSearchUsers(this))
{
  // Names operation_ directly, since connectTask needs the user search's own object and not the
  // base's task.
  connectTask(operation_);
}

QmlPortalSearchUsers::~QmlPortalSearchUsers() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalSearchUsers::emitAllChanged()
{
  QmlPortalSearchTask::emitAllChanged();
  emit resultsChanged();
}

void QmlPortalSearchUsers::searchUsers(QmlPortalSearchParameters* searchParameters)
{
  if (refused(searchParameters))
    return;
  const Gavlin::PortalSearchParameters copy(searchParameters->rtPortalSearchParameters());
  run([this, &copy] { operation_->searchUsers(copy); });
}

void QmlPortalSearchUsers::searchNextUsers()
{
  run([this] { operation_->searchNextUsers(); });
}

void QmlPortalSearchUsers::searchPreviousUsers()
{
  run([this] { operation_->searchPreviousUsers(); });
}

QQmlListProperty<QmlPortalUserInfo> QmlPortalSearchUsers::results()
{
  // The reader named here must belong to the type rtPortalTask() returns, because the list casts
  // that pointer without a check.
  return QmlPortalResultList<QmlPortalUserInfo, &Gavlin::PortalSearchUsers::results>::make(this);
}
