// QML's copy of a tiled layer's tiling scheme (levels, origin, tile size,
// spatial reference), as tiled layers take and give it. The levels are
// read through a cache that a JSON write or a new scheme empties.
#pragma once

#include "qml_lod.h"

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/tile_info.h>

#include <QList>
#include <QQmlListProperty>

class QmlPoint;

class QmlTileInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int cols READ cols WRITE setCols NOTIFY colsChanged)
  Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY rowsChanged)
  Q_PROPERTY(int dpi READ dpi WRITE setDpi NOTIFY dpiChanged)
  Q_PROPERTY(QmlPoint* origin READ origin WRITE setOrigin NOTIFY originChanged)
  Q_PROPERTY(QQmlListProperty<QmlLOD> lods READ lods CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlTileInfo(QObject* parent = nullptr);
  QmlTileInfo(const Gavlin::TileInfo& value, QObject* parent);

  const Gavlin::TileInfo& rtTileInfo() const { return value_; }
  void setRtTileInfo(const Gavlin::TileInfo& value);
  QString toText() const override { return value_.toString(); }
  // Replaces the scheme; no signal.
  void setJson(const QVariantMap& json) override;

  int cols() const { return value_.cols(); }
  void setCols(int cols);
  int rows() const { return value_.rows(); }
  void setRows(int rows);
  int dpi() const { return value_.dpi(); }
  void setDpi(int dpi);
  // A new point owned by the QML engine.
  QmlPoint* origin() const;
  // Null: the warning and an empty origin.
  void setOrigin(QmlPoint* origin);
  QQmlListProperty<QmlLOD> lods();

signals:
  void colsChanged();
  void rowsChanged();
  void dpiChanged();
  void originChanged();

private:
  static void appendLod_(QQmlListProperty<QmlLOD>* list, QmlLOD* lod);
  static int lodCount_(QQmlListProperty<QmlLOD>* list);
  static QmlLOD* lodAt_(QQmlListProperty<QmlLOD>* list, int index);
  const QList<Gavlin::LOD>& cachedLods_();

  Gavlin::TileInfo value_;
  QList<Gavlin::LOD> lods_;
};
