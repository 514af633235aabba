// QML's graphics layer: graphics added, changed, selected and found on
// screen, addressed by their 64-bit ids written as decimal text. Graphics
// declared inside the element are added, in order, once the declaration
// completes. The rendering mode can be changed only while the layer is
// neither in a map nor holding graphics (the public layer is replaced).
#pragma once

#include "qml_layer.h"

#include <TorvikRuntimeLib/Geometry/qml_graphic.h>

#include <qt_api/graphics_layer.h>

#include <QColor>
#include <QList>
#include <QQmlListProperty>

class QmlLabelingInfo;
class QmlLayerLabelClasses;
class QmlRenderer;
class QmlSymbol;

class QmlGraphicsLayer : public QmlLayer {
  Q_OBJECT
  Q_CLASSINFO("DefaultProperty", "graphics")
  Q_PROPERTY(
      QmlEnums::RenderingMode renderingMode READ renderingMode WRITE setRenderingMode NOTIFY renderingModeChanged)
  Q_PROPERTY(QmlEnums::MarkerRotationMode markerRotationMode READ markerRotationMode WRITE setMarkerRotationMode NOTIFY
                 markerRotationModeChanged)
  Q_PROPERTY(int numberOfGraphics READ numberOfGraphics NOTIFY graphicsChanged)
  Q_PROPERTY(int minDrawOrder READ minDrawOrder NOTIFY graphicsChanged)
  Q_PROPERTY(int maxDrawOrder READ maxDrawOrder NOTIFY graphicsChanged)
  Q_PROPERTY(QStringList selectionIds READ selectionIds)
  Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor)
  Q_PROPERTY(QmlSymbol* selectionSymbol READ selectionSymbol WRITE setSelectionSymbol NOTIFY selectionSymbolChanged)
  Q_PROPERTY(bool hasRenderer READ hasRenderer NOTIFY rendererChanged)
  Q_PROPERTY(QmlRenderer* renderer READ renderer WRITE setRenderer NOTIFY rendererChanged)
  Q_PROPERTY(QQmlListProperty<QmlGraphic> graphics READ graphics NOTIFY graphicsChanged)
  Q_PROPERTY(QStringList graphicIds READ graphicIds NOTIFY graphicsChanged)
  Q_PROPERTY(bool enableLabels READ enableLabels WRITE setEnableLabels NOTIFY enableLabelsChanged)
  Q_PROPERTY(QQmlListProperty<QmlLabelingInfo> labelingInfo READ labelingInfo NOTIFY labelingInfoChanged)

public:
  explicit QmlGraphicsLayer(QObject* parent = nullptr);
  QmlGraphicsLayer(Gavlin::GraphicsLayer* layer, QObject* parent);
  QmlGraphicsLayer(Gavlin::Layer* layer, QObject* parent);
  QmlGraphicsLayer(const QVariantMap& properties, QObject* parent);

  const QObject* rtObject() const override { return rtGraphicsLayer(); }
  QObject* rtObject() override { return rtGraphicsLayer(); }
  const Gavlin::Layer* rtLayer() const override { return rtGraphicsLayer(); }
  Gavlin::Layer* rtLayer() override { return rtGraphicsLayer(); }
  virtual const Gavlin::GraphicsLayer* rtGraphicsLayer() const { return layer_; }
  virtual Gavlin::GraphicsLayer* rtGraphicsLayer() { return layer_; }
  void componentComplete() override;
  void connectSignals() override;
  void disconnectSignals() override;

  QmlEnums::RenderingMode renderingMode() const;
  void setRenderingMode(QmlEnums::RenderingMode mode);
  QmlEnums::MarkerRotationMode markerRotationMode() const;
  void setMarkerRotationMode(QmlEnums::MarkerRotationMode mode);
  int numberOfGraphics() const;
  int minDrawOrder() const;
  int maxDrawOrder() const;
  QStringList selectionIds() const;
  QColor selectionColor() const;
  void setSelectionColor(const QColor& color);
  QmlSymbol* selectionSymbol() const;
  void setSelectionSymbol(QmlSymbol* symbol);
  bool hasRenderer() const;
  QmlRenderer* renderer() const;
  void setRenderer(QmlRenderer* renderer);
  QQmlListProperty<QmlGraphic> graphics();
  QStringList graphicIds() const;
  // Labels of the graphics by their attributes, as the feature layer's:
  // the classes go to the public layer once QML has set them up and after
  // every change, and to a new public layer of another rendering mode.
  bool enableLabels() const;
  void setEnableLabels(bool enable);
  QQmlListProperty<QmlLabelingInfo> labelingInfo();

  // A graphic wrapper or a map in the graphic JSON form; "-1" when refused.
  Q_INVOKABLE QString addGraphic(const QVariant& graphic);
  Q_INVOKABLE bool updateGraphic(const QString& id, const QVariant& graphic);
  // A new wrapper each call, owned by the QML engine.
  Q_INVOKABLE QmlGraphic* graphic(const QString& id);
  Q_INVOKABLE void removeGraphic(const QString& id);
  Q_INVOKABLE void removeAllGraphics();
  // The answer comes through findGraphicsComplete.
  Q_INVOKABLE void findGraphics(float x, float y, int tolerance, int numberOfResults);
  Q_INVOKABLE void findGraphic(float x, float y, int tolerance) { findGraphics(x, y, tolerance, 1); }
  Q_INVOKABLE void bringGraphicToFront(const QString& id);
  Q_INVOKABLE void sendGraphicToBack(const QString& id);
  Q_INVOKABLE bool updateGraphicDrawOrder(const QString& id, int drawOrder);
  Q_INVOKABLE bool isGraphicVisible(const QString& id) const;
  Q_INVOKABLE void setGraphicVisible(const QString& id, bool visible);
  Q_INVOKABLE void selectGraphic(const QString& id);
  Q_INVOKABLE void unselectGraphic(const QString& id);
  Q_INVOKABLE void clearSelection();
  Q_INVOKABLE bool isGraphicSelected(const QString& id) const;

  // The id the layer gave the graphic, or -1.
  qint64 addGraphic(QmlGraphic* graphic);
  void resetGraphicsList();
  static QmlEnums::RenderingMode toRenderingMode(const QVariant& value);

signals:
  void renderingModeChanged();
  void markerRotationModeChanged();
  void selectionColorChanged();
  void selectionSymbolChanged();
  void rendererChanged();
  void graphicsChanged();
  void findGraphicsComplete(QStringList graphicIDs);
  void enableLabelsChanged();
  void labelingInfoChanged();

private slots:
  void onGraphicIdsComplete(const QList<qint64>& ids);
  void onGraphicChanged();

private:
  static int graphicsCount(QQmlListProperty<QmlGraphic>* list);
  static QmlGraphic* graphicAt(QQmlListProperty<QmlGraphic>* list, int index);
  static void graphicAppend(QQmlListProperty<QmlGraphic>* list, QmlGraphic* graphic);
  static void graphicsClear(QQmlListProperty<QmlGraphic>* list);
  const QList<qint64>& cachedIds();
  void adoptLayer(Gavlin::GraphicsLayer* layer);

protected:
  // For the kinds that make their own public layer.
  struct NoLayer {};
  QmlGraphicsLayer(NoLayer, QObject* parent) : QmlLayer(parent) {}

  Gavlin::GraphicsLayer* layer_ = nullptr;

private:
  QList<qint64> ids_;
  QList<QPointer<QmlGraphic>> declared_;
  // Reads the maps scripts add, keeping the symbol they share.
  QmlGraphic::MapReader reader_;
  QmlLayerLabelClasses* label_classes_ = nullptr;
};
