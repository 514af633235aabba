// QML's copy of the error a feature edit reported: its code and description.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature_edit_result.h>

class QmlFeatureEditError : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int code READ code CONSTANT)
  Q_PROPERTY(QString description READ description CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlFeatureEditError(QObject* parent = nullptr);
  QmlFeatureEditError(const Gavlin::FeatureEditError& value, QObject* parent);

  // There is no JSON form to read; writing reads {"code", "description"}.
  void setJson(const QVariantMap& json) override;

  int code() const { return value_.code(); }
  QString description() const { return value_.description(); }
  const Gavlin::FeatureEditError& value() const { return value_; }

private:
  Gavlin::FeatureEditError value_;
};
