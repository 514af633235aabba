// The inputs of a network-analysis solve as QML gives them: stops,
// facilities, incidents and barriers as a list of graphics
// (TNFeaturesAsFeature) or as a network-analysis layer of the service
// (TNFeaturesAsLayer). A wrapper QML makes owns its input; one made around
// an existing input borrows it, and reads neutral values once it is gone.
//
// The public input lists its graphics by plain pointer, and QML may destroy
// a graphic's object (a created Graphic destroyed, a delegate gone) while it
// is listed: such a graphic leaves the list, announced as any change of it.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/tn_features_as_feature.h>
#include <qt_api/tn_features_as_layer.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QVariant>

class QmlGraphic;
class QmlSpatialFilter;

class QmlTNFeatures : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json)

public:
  explicit QmlTNFeatures(QObject* parent = nullptr) : QmlObject(parent) {}

  virtual const Gavlin::TNFeatures* rtTNFeatures() const = 0;
  virtual Gavlin::TNFeatures* rtTNFeatures() = 0;
  const QObject* rtObject() const override { return rtTNFeatures(); }
  QObject* rtObject() override { return rtTNFeatures(); }
  QString toJsonString() const override;
};

class QmlTNFeaturesAsFeature : public QmlTNFeatures {
  Q_OBJECT
  Q_PROPERTY(QQmlListProperty<QmlGraphic> features READ features NOTIFY featuresChanged)
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(bool hasZ READ hasZ WRITE setHasZ NOTIFY hasZChanged)
  Q_PROPERTY(bool doNotLocateOnRestrictedElements READ doNotLocateOnRestrictedElements WRITE
                 setDoNotLocateOnRestrictedElements NOTIFY doNotLocateOnRestrictedElementsChanged)
  Q_PROPERTY(bool compressedRequest READ compressedRequest WRITE setCompressedRequest NOTIFY compressedRequestChanged)

public:
  explicit QmlTNFeaturesAsFeature(QObject* parent = nullptr);
  QmlTNFeaturesAsFeature(Gavlin::TNFeaturesAsFeature* features, QObject* parent);
  // Null when the input is a layer.
  QmlTNFeaturesAsFeature(Gavlin::TNFeatures* features, QObject* parent);

  const Gavlin::TNFeatures* rtTNFeatures() const override { return features_; }
  Gavlin::TNFeatures* rtTNFeatures() override { return features_; }
  Gavlin::TNFeaturesAsFeature* rtTNFeaturesAsFeature() const { return features_; }

  QQmlListProperty<QmlGraphic> features();
  QString url() const;
  void setUrl(const QString& url);
  bool hasZ() const;
  void setHasZ(bool hasZ);
  bool doNotLocateOnRestrictedElements() const;
  void setDoNotLocateOnRestrictedElements(bool value);
  bool compressedRequest() const;
  void setCompressedRequest(bool value);

  // A graphic wrapper or a map in the graphic JSON form; a graphic read
  // from a map is a child of this object.
  Q_INVOKABLE void addFeature(const QVariant& feature);
  // A QML list of graphics or an array of graphics and maps.
  Q_INVOKABLE void addFeatures(const QVariant& features);
  Q_INVOKABLE void setFeatures(const QVariant& features);
  Q_INVOKABLE void clearFeatures();

signals:
  void featuresChanged();
  void urlChanged();
  void hasZChanged();
  void doNotLocateOnRestrictedElementsChanged();
  void compressedRequestChanged();

private:
  void resetFeaturesList();
  // Watches each graphic handed to the input, once, until it goes.
  void watchFeatures(const QList<Gavlin::Graphic*>& graphics);
  void forgetFeature(Gavlin::Graphic* gone);

  QPointer<Gavlin::TNFeaturesAsFeature> features_;
  QList<Gavlin::Graphic*> featuresCache_;
  QHash<Gavlin::Graphic*, QMetaObject::Connection> watched_;
};

class QmlTNFeaturesAsLayer : public QmlTNFeatures {
  Q_OBJECT
  Q_PROPERTY(QString layerName READ layerName WRITE setLayerName NOTIFY layerNameChanged)
  Q_PROPERTY(QString where READ where WRITE setWhere NOTIFY whereChanged)
  Q_PROPERTY(QmlSpatialFilter* spatialFilter READ spatialFilter WRITE setSpatialFilter NOTIFY spatialFilterChanged)
  Q_PROPERTY(bool doNotLocateOnRestrictedElements READ doNotLocateOnRestrictedElements WRITE
                 setDoNotLocateOnRestrictedElements NOTIFY doNotLocateOnRestrictedElementsChanged)

public:
  explicit QmlTNFeaturesAsLayer(QObject* parent = nullptr);
  QmlTNFeaturesAsLayer(Gavlin::TNFeaturesAsLayer* features, QObject* parent);
  // Null when the input is a list of graphics.
  QmlTNFeaturesAsLayer(Gavlin::TNFeatures* features, QObject* parent);

  const Gavlin::TNFeatures* rtTNFeatures() const override { return features_; }
  Gavlin::TNFeatures* rtTNFeatures() override { return features_; }

  QString layerName() const;
  void setLayerName(const QString& name);
  QString where() const;
  void setWhere(const QString& where);
  // A new copy per read, owned by the QML engine.
  QmlSpatialFilter* spatialFilter() const;
  // Null warns and stores an empty filter; always announced.
  void setSpatialFilter(QmlSpatialFilter* filter);
  bool doNotLocateOnRestrictedElements() const;
  void setDoNotLocateOnRestrictedElements(bool value);

signals:
  void layerNameChanged();
  void whereChanged();
  void spatialFilterChanged();
  void doNotLocateOnRestrictedElementsChanged();

private:
  QPointer<Gavlin::TNFeaturesAsLayer> features_;
};

class QmlTNFeaturesFactory {
public:
  QmlTNFeaturesFactory() = delete;
  // A new wrapper of the input's kind (owned by the QML engine); null for
  // null or an input of another kind.
  static QmlTNFeatures* create(Gavlin::TNFeatures* features, QObject* parent);
};
