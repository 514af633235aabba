// Reads and the JSON write take the lock the provider's thread takes.
#include "qml_legend_item_info.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <QMutexLocker>

// Serves a copied legend item to QML and its picture to the image provider. image() hands out a
// URL made for the name "legendItem", and the provider's request under that name is answered by
// requestImage(). Each access to the item after construction takes the mutex.
QmlLegendItemInfo::QmlLegendItemInfo(const Gavlin::LegendItemInfo& item, QObject* parent)
    : QmlObject(parent), QmlImageSource(this), item_(item)
{
}

// Must stay in this destructor body: the base class destructor runs only after the mutex and the
// item are already destroyed.
QmlLegendItemInfo::~QmlLegendItemInfo() { unregisterImageSource(); }

QString QmlLegendItemInfo::contentType() const
{
  QMutexLocker lock(&mutex_);
  return item_.contentType();
}

QString QmlLegendItemInfo::label() const
{
  QMutexLocker lock(&mutex_);
  return item_.label();
}

QStringList QmlLegendItemInfo::values() const
{
  QMutexLocker lock(&mutex_);
  return item_.values();
}

QUrl QmlLegendItemInfo::image()
{
  const QUrl url = requestImageUrl(QStringLiteral("legendItem"));
  qCDebug(QML_LAYER) << "LegendItemInfo image url:" << url;
  return url;
}

QString QmlLegendItemInfo::toJsonString() const
{
  QMutexLocker lock(&mutex_);
  return item_.toJson();
}

void QmlLegendItemInfo::setJson(const QVariantMap& json)
{
  // Converted before locking, so the mutex is held only while the item itself is read over.
  const QString text = JsonUtility::toString(json);
  QMutexLocker lock(&mutex_);
  item_.fromJson(text);
}

QImage QmlLegendItemInfo::requestImage(const QString& name, QSize* size, const QSize& requestedSize)
{
  if (name != QLatin1String("legendItem"))
    return defaultImage(name, size, requestedSize);
  QImage picture;
  {
    QMutexLocker lock(&mutex_);
    // QImage shares its pixels, so this copy is cheap and stays valid after the lock is released.
    picture = item_.image();
  }
  if (size)
    *size = picture.size();
  return picture;
}
