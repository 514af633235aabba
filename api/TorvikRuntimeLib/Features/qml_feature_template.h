// QML's copy of a feature template: the prototype attributes new features start from.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature_type.h>

#include <QQmlListProperty>

class QmlFeatureTemplate : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString description READ description CONSTANT)
  Q_PROPERTY(QmlEnums::DrawingTool drawingTool READ drawingTool CONSTANT)
  Q_PROPERTY(QVariantMap prototype READ prototype CONSTANT)

public:
  explicit QmlFeatureTemplate(QObject* parent = nullptr);
  QmlFeatureTemplate(const Gavlin::FeatureTemplate& value, QObject* parent);

  QString toJsonString() const override;
  void setJson(const QVariantMap& json) override;

  QString name() const { return value_.name(); }
  QString description() const { return value_.description(); }
  QmlEnums::DrawingTool drawingTool() const { return static_cast<QmlEnums::DrawingTool>(value_.drawingTool()); }
  QVariantMap prototype() const { return value_.prototype(); }

  // An empty template that reads the map as JSON.
  static Gavlin::FeatureTemplate fromVariantMap(const QVariantMap& map);

  const Gavlin::FeatureTemplate& value() const { return value_; }
  Gavlin::FeatureTemplate& value() { return value_; }

  // List properties over a QList<Gavlin::FeatureTemplate> held in the list's data:
  // an element gives a new wrapper of a copy, owned by the QML engine (a
  // default value outside the list).
  static int listCount(QQmlListProperty<QmlFeatureTemplate>* list);
  static QmlFeatureTemplate* listAt(QQmlListProperty<QmlFeatureTemplate>* list, int index);

private:
  Gavlin::FeatureTemplate value_;
};
