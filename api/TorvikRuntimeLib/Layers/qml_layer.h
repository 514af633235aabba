// The common face of every QML layer: the shared layer settings read from
// and written to the public layer, the status with its error text and
// progress, explicit initialisation, moves within the map, credentials,
// the thumbnail served through the image provider, the legend, and the property map a
// factory applies. Each concrete wrapper supplies its public layer through
// rtLayer(); a wrapper whose layer is missing (a failed cast) answers
// neutral values everywhere.
#pragma once

#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Core/qml_image_provider.h>
#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>

#include <qt_api/layer.h>

#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QStringList>
#include <QUrl>

class QmlLayerLegendInfo;
class QmlMap;

class QmlLayer : public QmlObject, public QmlImageSource {
  Q_OBJECT
  Q_INTERFACES(QmlImageSource)
  Q_PROPERTY(QmlEnums::LayerType layerType READ layerType CONSTANT)
  Q_PROPERTY(QString layerTypeString READ layerTypeString CONSTANT)
  Q_PROPERTY(QString error READ error NOTIFY statusChanged)
  Q_PROPERTY(int layerId READ layerId NOTIFY layerIdChanged)
  Q_PROPERTY(QmlEnums::LayerStatus status READ status NOTIFY statusChanged)
  Q_PROPERTY(QString statusString READ statusString)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
  Q_PROPERTY(QString copyrightText READ copyrightText WRITE setCopyrightText NOTIFY copyrightTextChanged)
  Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
  Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
  Q_PROPERTY(double minScale READ minScale WRITE setMinScale NOTIFY minScaleChanged)
  Q_PROPERTY(double maxScale READ maxScale WRITE setMaxScale NOTIFY maxScaleChanged)
  Q_PROPERTY(double resolution READ resolution)
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
  Q_PROPERTY(QList<double> resolutionList READ resolutionList)
  Q_PROPERTY(
      QString serviceDescription READ serviceDescription WRITE setServiceDescription NOTIFY serviceDescriptionChanged)
  Q_PROPERTY(QString url READ url NOTIFY urlChanged)
  Q_PROPERTY(QmlEnvelope* extent READ extent)
  Q_PROPERTY(QmlEnvelope* fullExtent READ fullExtent)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference)
  Q_PROPERTY(QmlSpatialReference* defaultSpatialReference READ defaultSpatialReference)
  Q_PROPERTY(QmlMap* map READ map CONSTANT)
  Q_PROPERTY(QUrl thumbnail READ thumbnail WRITE setThumbnail NOTIFY thumbnailUrlChanged)
  Q_PROPERTY(QmlUserCredentials* credentials READ credentials WRITE setCredentials NOTIFY credentialsChanged)
  Q_PROPERTY(QQmlListProperty<QmlLayerLegendInfo> legend READ legend NOTIFY legendChanged)

public:
  explicit QmlLayer(QObject* parent = nullptr);
  QmlLayer(const QVariantMap& properties, QObject* parent);
  ~QmlLayer() override;

  virtual const Gavlin::Layer* rtLayer() const = 0;
  virtual Gavlin::Layer* rtLayer() = 0;
  QImage requestImage(const QString& name, QSize* size, const QSize& requestedSize) override;
  virtual void connectSignals();
  virtual void disconnectSignals();
  virtual void initializeProperties(const QVariantMap& properties);

  // The common properties a property map may set, in the order they are
  // applied.
  static const QStringList& layerProperties();

  QmlEnums::LayerType layerType() const;
  QString layerTypeString() const;
  QString error() const { return error_; }
  int layerId() const;
  QmlEnums::LayerStatus status() const;
  QString statusString() const;
  QString name() const;
  void setName(const QString& name);
  QString description() const;
  void setDescription(const QString& description);
  QString copyrightText() const;
  void setCopyrightText(const QString& text);
  double opacity() const;
  void setOpacity(double opacity);
  bool visible() const;
  void setVisible(bool visible);
  double minScale() const;
  void setMinScale(double scale);
  double maxScale() const;
  void setMaxScale(double scale);
  double resolution() const;
  double progress() const { return progress_; }
  QList<double> resolutionList() const;
  QString serviceDescription() const;
  void setServiceDescription(const QString& text);
  QString url() const;
  QmlEnvelope* extent() const;
  QmlEnvelope* fullExtent() const;
  QmlSpatialReference* spatialReference() const;
  QmlSpatialReference* defaultSpatialReference() const;
  QmlMap* map() const;
  QUrl thumbnail();
  void setThumbnail(const QUrl& url);
  QmlUserCredentials* credentials() const;
  void setCredentials(QmlUserCredentials* credentials);
  // Entry i is a new wrapper of a copy of the layer's i-th legend entry,
  // owned by the QML engine and served by this layer's image provider; null
  // outside the list. Read once from the layer, on the first read.
  QQmlListProperty<QmlLayerLegendInfo> legend();

  Q_INVOKABLE void initialize();
  Q_INVOKABLE bool moveUp() { return move(QmlEnums::MoveOperationUp); }
  Q_INVOKABLE bool moveDown() { return move(QmlEnums::MoveOperationDown); }
  Q_INVOKABLE bool moveToTop() { return move(QmlEnums::MoveOperationToTop); }
  Q_INVOKABLE bool moveToBottom() { return move(QmlEnums::MoveOperationToBottom); }

  bool move(QmlEnums::MoveOperation operation);
  bool isLayerType(Gavlin::LayerType type) const;

signals:
  void progressChanged();
  void statusChanged();
  void layerIdChanged();
  void urlChanged();
  void visibleChanged();
  void nameChanged();
  void descriptionChanged();
  void copyrightTextChanged();
  void opacityChanged();
  void minScaleChanged();
  void maxScaleChanged();
  void serviceDescriptionChanged();
  void thumbnailUrlChanged();
  void credentialsChanged();
  void legendChanged();

protected:
  // For wrappers that replace their public layer: the legend is read again
  // from the new one.
  void resetLegend();
  // The layer being replaced: deleted later when it is this wrapper's;
  // someone else's no longer leads to this wrapper, and its end no longer
  // takes the wrapper with it.
  void releaseLayer(Gavlin::Layer* layer);

protected slots:
  virtual void onLayerCreateComplete();
  void onLayerCreateError(const QString& error);
  void onLayerProgress(const int& progress);

private:
  // Credentials given while the layer initialises wait for its outcome.
  void applyPendingCredentials();
  void applyCredentials(QmlUserCredentials* credentials);

  QString error_;
  double progress_ = 0.0;
  const QList<Gavlin::LayerLegendInfo>& cachedLegend();
  static int legendInfosCount(QQmlListProperty<QmlLayerLegendInfo>* list);
  static QmlLayerLegendInfo* legendInfoAt(QQmlListProperty<QmlLayerLegendInfo>* list, int index);

  QPointer<QmlUserCredentials> pendingCredentials_;
  QList<Gavlin::LayerLegendInfo> legend_cache_;
};

Q_DECLARE_METATYPE(QmlLayer*)
