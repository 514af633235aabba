// The wrapper owns the geodatabases it opens; one adopted from a table stays
// with its owner.
#include "qml_geodatabase.h"

#include "qml_generate_geodatabase_parameters.h"
#include "qml_geodatabase_feature_table.h"
#include "qml_sync_geodatabase_parameters.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>

#include <qt_api/geodatabase_feature_table.h>

#include <QDir>
#include <QFileInfo>

// Stands between QML and one runtime geodatabase, which it swaps for a new object when the path or
// the symbology setting changes. replaceGeodatabase_ does the swap: it empties the table caches,
// lets go of the old object and registers the new one. QObject parentage records ownership, so
// only a geodatabase whose parent is this wrapper gets deleted. Tables are fetched at the first
// read of the list and wrapped one by one as QML asks for an index, while the look-ups by layer id
// and name ask the geodatabase directly.
QmlGeodatabase::QmlGeodatabase(QObject* parent) : QmlObject(parent)
{
  geodatabase_ = new Gavlin::Geodatabase(this);
  setupNewRtPtr(geodatabase_);
}

QString QmlGeodatabase::path() const
{
  const QString reported = geodatabase_->path();
  return reported.isEmpty() ? path_ : reported;
}

void QmlGeodatabase::setPath(const QString& path)
{
  // Absolute and clean, so that another spelling of the same file is no change.
  const QString resolved = QDir::cleanPath(QFileInfo(FileUtility::resolvedPath(path)).absoluteFilePath());
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << path << resolved;
  // Compared with what the geodatabase reports, not with path_. After a failed open the report is
  // empty, so setting the same path again makes another attempt. With "/data/b.geodatabase" open,
  // "/data/a/../b.geodatabase" cleans to the same text and returns here.
  if (geodatabase_->path() == resolved)
    return;
  path_ = resolved;
  // Read from the old object before it is replaced, so that a change of path keeps the symbology
  // setting.
  const bool advanced = geodatabase_->isUseAdvancedSymbology();
  replaceGeodatabase_(new Gavlin::Geodatabase(resolved, advanced, this));
  // The signals come after the swap, because handlers read the properties at once and must meet
  // the new geodatabase. pathChanged also serves the local edits, sync, service URL and table
  // properties.
  emit validChanged();
  emit pathChanged();
  emit objectChanged();
}

void QmlGeodatabase::setUseAdvancedSymbology(bool use)
{
  if (use == geodatabase_->isUseAdvancedSymbology())
    return;
  const QString path = geodatabase_->path();
  replaceGeodatabase_(new Gavlin::Geodatabase(path, use, this));
  emit useAdvancedSymbologyChanged();
  emit objectChanged();
}

void QmlGeodatabase::setGeodatabase(Gavlin::Geodatabase* geodatabase)
{
  // The same pointer must stop here: releasing it would schedule deletion of an object this
  // wrapper owns and then store it again.
  if (!geodatabase || geodatabase == geodatabase_)
    return;
  releaseGeodatabase_();
  geodatabase_ = geodatabase;
}

void QmlGeodatabase::replaceGeodatabase_(Gavlin::Geodatabase* geodatabase)
{
  // The wrappers handed out go with their tables.
  tables_.clear();
  tableWrappers_.clear();
  // Must run before the assignment, since it works on geodatabase_ and sets it to null; afterwards
  // it would discard the new object.
  releaseGeodatabase_();
  geodatabase_ = geodatabase;
  setupNewRtPtr(geodatabase_);
}

void QmlGeodatabase::releaseGeodatabase_()
{
  // deleteLater leaves the old object alive until control returns to the event loop, so calls
  // still running on it can finish.
  if (geodatabase_ && geodatabase_->parent() == this)
    geodatabase_->deleteLater();
  geodatabase_ = nullptr;
}

// Tables.

QQmlListProperty<QmlGeodatabaseFeatureTable> QmlGeodatabase::geodatabaseFeatureTables()
{
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO;
  if (tables_.isEmpty() && geodatabase_) {
    tables_ = geodatabase_->geodatabaseFeatureTables();
    qCDebug(QML_GEODATABASE) << "count:" << tables_.size();
  }
  // The wrapper passes itself as the list's data, which tableCount_ and tableAt_ cast back. Only
  // count and at are supplied, so QML can read the list but not change it.
  return QQmlListProperty<QmlGeodatabaseFeatureTable>(this, this, &QmlGeodatabase::tableCount_,
                                                      &QmlGeodatabase::tableAt_);
}

int QmlGeodatabase::tableCount_(QQmlListProperty<QmlGeodatabaseFeatureTable>* list)
{
  return static_cast<QmlGeodatabase*>(list->data)->tables_.size();
}

QmlGeodatabaseFeatureTable* QmlGeodatabase::tableAt_(QQmlListProperty<QmlGeodatabaseFeatureTable>* list, int index)
{
  auto* self = static_cast<QmlGeodatabase*>(list->data);
  if (index < 0 || index >= self->tables_.size())
    return nullptr;
  // value() gives a null pointer for an index not yet asked for, and a QPointer turns null once
  // its wrapper is destroyed. Both cases fall through, and the insert below replaces the stale
  // entry.
  if (QmlGeodatabaseFeatureTable* known = self->tableWrappers_.value(index))
    return known;
  auto* wrapper =
      getWrapper<Gavlin::GeodatabaseFeatureTable, QmlGeodatabaseFeatureTable>(self->tables_.at(index), self);
  self->tableWrappers_.insert(index, wrapper);
  return wrapper;
}

QmlGeodatabaseFeatureTable* QmlGeodatabase::geodatabaseFeatureTableByLayerId(int layerId) const
{
  return geodatabase_ ? getWrapper<Gavlin::GeodatabaseFeatureTable, QmlGeodatabaseFeatureTable>(
                            geodatabase_->geodatabaseFeatureTableByLayerId(layerId), nullptr)
                      : nullptr;
}

// Walks the tables in order and returns the first match, passing over null entries: "roads" does
// not find a table named "Roads".
QmlGeodatabaseFeatureTable* QmlGeodatabase::geodatabaseFeatureTable(const QString& name) const
{
  if (!geodatabase_)
    return nullptr;
  // The geodatabase's own look-up ignores letter case; QML's does not.
  for (Gavlin::GeodatabaseFeatureTable* table : geodatabase_->geodatabaseFeatureTables())
    if (table && table->tableName() == name)
      return getWrapper<Gavlin::GeodatabaseFeatureTable, QmlGeodatabaseFeatureTable>(table, nullptr);
  return nullptr;
}

QmlSyncGeodatabaseParameters* QmlGeodatabase::syncGeodatabaseParameters() const
{
  return engineOwned(new QmlSyncGeodatabaseParameters(geodatabase_->syncGeodatabaseParameters(), nullptr));
}

QmlGenerateGeodatabaseParameters* QmlGeodatabase::registerParameters() const
{
  return engineOwned(new QmlGenerateGeodatabaseParameters(geodatabase_->registerParameters(), nullptr));
}
