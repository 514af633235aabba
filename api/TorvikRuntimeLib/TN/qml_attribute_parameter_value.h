// One value of a network attribute's parameter (a vehicle height for a
// height restriction, say) as QML sets it for a solve. A wrapper QML makes
// owns its value; one made around an existing value borrows it.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/attribute_parameter_value.h>

#include <QPointer>

class QmlAttributeParameterValue : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString attributeName READ attributeName WRITE setAttributeName NOTIFY attributeNameChanged)
  Q_PROPERTY(QString parameterName READ parameterName WRITE setParameterName NOTIFY parameterNameChanged)
  Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlAttributeParameterValue(QObject* parent = nullptr);
  QmlAttributeParameterValue(Gavlin::AttributeParameterValue* value, QObject* parent);

  Gavlin::AttributeParameterValue* rtAttributeParameterValue() const { return value_; }
  const QObject* rtObject() const override { return value_; }
  QObject* rtObject() override { return value_; }
  // Reads the service's JSON form, then announces all three names.
  void setJson(const QVariantMap& json) override;

  QString attributeName() const;
  void setAttributeName(const QString& name);
  QString parameterName() const;
  void setParameterName(const QString& name);
  QString value() const;
  void setValue(const QString& value);

signals:
  void attributeNameChanged();
  void parameterNameChanged();
  void valueChanged();

private:
  QPointer<Gavlin::AttributeParameterValue> value_;
};
