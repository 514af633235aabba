// QML's face of a feature (attributes and geometry). Not cached: every
// look-up gives a new wrapper, owned by the QML engine.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature.h>

#include <QPointer>

class QmlFeature : public QmlObject {
  Q_OBJECT

public:
  explicit QmlFeature(QObject* parent = nullptr);
  QmlFeature(Gavlin::Feature* feature, QObject* parent);

  // The feature's JSON in its own spatial reference; "" without a feature.
  QString toJsonString() const override;
  QVariantMap typedAttributes() const;
  void setTypedAttributes(const QVariantMap& attributes);

  QObject* rtObject() override { return rtFeature(); }
  const QObject* rtObject() const override { return rtFeature(); }
  virtual Gavlin::Feature* rtFeature() const { return feature_; }

protected:
  // For the kinds that stand for one public object each (graphics).
  QmlFeature(Gavlin::Feature* feature, QObject* parent, WrapperCaching caching);
  void setFeature(Gavlin::Feature* feature) { feature_ = feature; }

private:
  QPointer<Gavlin::Feature> feature_;
};
