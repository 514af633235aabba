// The wrapper owns the geodatabases it opens; one adopted from a table stays
// with its owner.
#include "qml_geodatabase.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>

#include <QDir>
#include <QFileInfo>

QmlGeodatabase::QmlGeodatabase(QObject* parent) : QmlObject(parent) {
  geodatabase_ = new Gavlin::Geodatabase(this);
  setupNewRtPtr(geodatabase_);
}

QString QmlGeodatabase::path() const {
  const QString reported = geodatabase_->path();
  return reported.isEmpty() ? path_ : reported;
}

void QmlGeodatabase::setPath(const QString& path) {
  // Absolute and clean, so that another spelling of the same file is no change.
  const QString resolved = QDir::cleanPath(QFileInfo(FileUtility::resolvedPath(path)).absoluteFilePath());
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << path << resolved;
  if (geodatabase_->path() == resolved)
    return;
  path_ = resolved;
  const bool advanced = geodatabase_->isUseAdvancedSymbology();
  replaceGeodatabase_(new Gavlin::Geodatabase(resolved, advanced, this));
  emit validChanged();
  emit pathChanged();
  emit objectChanged();
}

void QmlGeodatabase::setUseAdvancedSymbology(bool use) {
  if (use == geodatabase_->isUseAdvancedSymbology())
    return;
  const QString path = geodatabase_->path();
  replaceGeodatabase_(new Gavlin::Geodatabase(path, use, this));
  emit useAdvancedSymbologyChanged();
  emit objectChanged();
}

void QmlGeodatabase::setGeodatabase(Gavlin::Geodatabase* geodatabase) {
  if (!geodatabase || geodatabase == geodatabase_)
    return;
  releaseGeodatabase_();
  geodatabase_ = geodatabase;
}

void QmlGeodatabase::replaceGeodatabase_(Gavlin::Geodatabase* geodatabase) {
  releaseGeodatabase_();
  geodatabase_ = geodatabase;
  setupNewRtPtr(geodatabase_);
}

void QmlGeodatabase::releaseGeodatabase_() {
  if (geodatabase_ && geodatabase_->parent() == this)
    geodatabase_->deleteLater();
  geodatabase_ = nullptr;
}
