// One progress report of a server-side export job, as QML reads it.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/export_tile_cache_status.h>

class QmlExportTileCacheStatus : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString jobId READ jobId CONSTANT)
  Q_PROPERTY(QString url READ url CONSTANT)
  Q_PROPERTY(QmlEnums::JobStatus status READ status CONSTANT)
  Q_PROPERTY(QString statusString READ statusString CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  QmlExportTileCacheStatus(const Gavlin::ExportTileCacheStatus& status, QObject* parent);

  const Gavlin::ExportTileCacheStatus& rtStatus() const { return status_; }
  QString toJsonString() const override { return status_.toJson(); }
  void setJson(const QVariantMap& json) override;

  QString jobId() const { return status_.jobId(); }
  QString url() const { return status_.url(); }
  QmlEnums::JobStatus status() const { return static_cast<QmlEnums::JobStatus>(status_.status()); }
  QString statusString() const;

private:
  Gavlin::ExportTileCacheStatus status_;
};
