// The tiling scheme wrapper holds a value copy: a scheme QML keeps never
// changes under it.
#include "qml_tile_info.h"

#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <QQmlEngine>

// Gives QML access to a tiling scheme: the plain numbers signal only on a real change, the origin
// is always written, and the levels go through a list property backed by a cache. Whatever
// replaces the scheme has to empty that cache, while appending a level updates scheme and cache
// together.
QmlTileInfo::QmlTileInfo(QObject* parent) : QmlObject(parent) {}

QmlTileInfo::QmlTileInfo(const Gavlin::TileInfo& value, QObject* parent) : QmlObject(parent), value_(value) {}

void QmlTileInfo::setRtTileInfo(const Gavlin::TileInfo& value)
{
  value_ = value;
  // Otherwise cachedLods_ would go on serving the previous scheme's levels, since it reloads only
  // when empty.
  lods_.clear();
}

void QmlTileInfo::setJson(const QVariantMap& json)
{
  value_.fromJson(JsonUtility::toString(json));
  lods_.clear();
}

void QmlTileInfo::setCols(int cols)
{
  if (this->cols() == cols)
    return;
  value_.setCols(cols);
  emit colsChanged();
}

void QmlTileInfo::setRows(int rows)
{
  if (this->rows() == rows)
    return;
  value_.setRows(rows);
  emit rowsChanged();
}

void QmlTileInfo::setDpi(int dpi)
{
  if (this->dpi() == dpi)
    return;
  value_.setDpi(dpi);
  emit dpiChanged();
}

QmlPoint* QmlTileInfo::origin() const { return engineOwned(new QmlPoint(value_.origin(), nullptr)); }

void QmlTileInfo::setOrigin(QmlPoint* origin)
{
  if (origin) {
    value_.setOrigin(origin->rtPoint());
  } else {
    setPropertyNullWarning(QStringLiteral("origin"));
    value_.setOrigin(Gavlin::Point());
  }
  emit originChanged();
}

QQmlListProperty<QmlLOD> QmlTileInfo::lods()
{
  // The last argument is the clear callback; none is supplied, so the callbacks here only add and
  // read levels.
  return QQmlListProperty<QmlLOD>(this, this, &appendLod_, &lodCount_, &lodAt_, nullptr);
}

const QList<Gavlin::LOD>& QmlTileInfo::cachedLods_()
{
  if (lods_.isEmpty())
    lods_ = value_.lods();
  return lods_;
}

void QmlTileInfo::appendLod_(QQmlListProperty<QmlLOD>* list, QmlLOD* lod)
{
  auto* self = static_cast<QmlTileInfo*>(list->data);
  if (!lod) {
    self->setPropertyNullWarning(QStringLiteral("lods"));
    return;
  }
  // Starts from the levels already in the scheme, so a scheme of three ends up with four rather
  // than just the new one.
  QList<Gavlin::LOD> lods = self->cachedLods_();
  lods.append(lod->rtLOD());
  self->value_.setLODs(lods);
  self->lods_ = lods;
}

int QmlTileInfo::lodCount_(QQmlListProperty<QmlLOD>* list)
{
  return static_cast<QmlTileInfo*>(list->data)->cachedLods_().size();
}

QmlLOD* QmlTileInfo::lodAt_(QQmlListProperty<QmlLOD>* list, int index)
{
  const QList<Gavlin::LOD>& lods = static_cast<QmlTileInfo*>(list->data)->cachedLods_();
  const bool inside = index >= 0 && index < lods.size();
  // An index out of range yields a wrapper over a default level, never null.
  return engineOwned(new QmlLOD(inside ? lods.at(index) : Gavlin::LOD(), nullptr));
}
