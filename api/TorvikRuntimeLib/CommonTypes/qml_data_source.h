// The data sources a dynamic layer may draw from: tables, query tables,
// join tables and rasters of the service's workspace. A wrapper made by
// QML owns its data source; one made for an existing data source shows
// that very object (its settings, not a blank one) and answers neutrally
// once it is gone.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/layer_source.h>

#include <QPointer>

class QmlDataSource : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(QmlEnums::DataSourceType dataSourceType READ dataSourceType CONSTANT)

public:
  explicit QmlDataSource(QObject* parent = nullptr) : QmlObject(parent) {}

  virtual const Gavlin::DataSource* rtDataSource() const = 0;
  virtual Gavlin::DataSource* rtDataSource() = 0;
  const QObject* rtObject() const override { return rtDataSource(); }
  QObject* rtObject() override { return rtDataSource(); }

  // Empty without a data source.
  QString toJsonString() const override;
  QVariantMap json() const override;
  void setJson(const QVariantMap& json) override;
  QmlEnums::DataSourceType dataSourceType() const;
};

// The pointer every kind keeps: owned when the wrapper made it, guarded
// when it refers to someone else's.
template <typename R>
class Qml_data_source_ref {
public:
  Qml_data_source_ref(R* source) : source_(source) {}
  R* get() const { return source_.data(); }

private:
  QPointer<R> source_;
};
