// QML's feature layer: the rows of a feature table drawn with a renderer,
// labels and a definition expression, selected and hidden by their ids
// written as decimal text. The public layer is bound to its table when it
// is made, so a table assigned from QML gets a new public layer; the old
// one's display settings go over to it and the map keeps the layer in its
// place.
#pragma once

#include "qml_layer.h"

#include <qt_api/feature_layer.h>

#include <QColor>
#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QStringList>

class QmlFeature;
class QmlFeatureQueryIterator;
class QmlFeatureTable;
class QmlLabelingInfo;
class QmlLayerLabelClasses;
class QmlRenderer;

namespace Gavlin {
class Feature;
}

class QmlFeatureLayer : public QmlLayer {
  Q_OBJECT
  Q_PROPERTY(QmlFeatureTable* featureTable READ featureTable WRITE setFeatureTable NOTIFY featureTableChanged)
  Q_PROPERTY(QString definitionExpression READ definitionExpression WRITE setDefinitionExpression NOTIFY
                 definitionExpressionChanged)
  Q_PROPERTY(QQmlListProperty<QmlFeature> selectedFeatures READ selectedFeatures NOTIFY selectionChanged)
  Q_PROPERTY(QStringList selectionIds READ selectionIds NOTIFY selectionChanged)
  Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor NOTIFY selectionColorChanged)
  Q_PROPERTY(QmlRenderer* renderer READ renderer WRITE setRenderer NOTIFY rendererChanged)
  Q_PROPERTY(bool enableLabels READ enableLabels WRITE setEnableLabels NOTIFY enableLabelsChanged)
  Q_PROPERTY(QQmlListProperty<QmlLabelingInfo> labelingInfo READ labelingInfo NOTIFY labelingInfoChanged)
  Q_PROPERTY(QmlEnums::GeometryType geometryType READ geometryType CONSTANT)
  Q_PROPERTY(QString geometryTypeString READ geometryTypeString CONSTANT)

public:
  explicit QmlFeatureLayer(QObject* parent = nullptr);
  QmlFeatureLayer(Gavlin::FeatureLayer* layer, QObject* parent);
  QmlFeatureLayer(Gavlin::Layer* layer, QObject* parent);
  QmlFeatureLayer(const QVariantMap& properties, QObject* parent);
  ~QmlFeatureLayer() override;

  const QObject* rtObject() const override { return rtFeatureLayer(); }
  QObject* rtObject() override { return rtFeatureLayer(); }
  const Gavlin::Layer* rtLayer() const override { return rtFeatureLayer(); }
  Gavlin::Layer* rtLayer() override { return rtFeatureLayer(); }
  const Gavlin::FeatureLayer* rtFeatureLayer() const { return layer_; }
  Gavlin::FeatureLayer* rtFeatureLayer() { return layer_; }
  void connectSignals() override;
  void disconnectSignals() override;

  // The table assigned from QML; otherwise a wrapper of the public layer's
  // own table, made on the first read and kept.
  QmlFeatureTable* featureTable();
  // Null changes nothing; any table builds a new public layer over it.
  void setFeatureTable(QmlFeatureTable* table);
  // Builds the public layer over the held table in place of the current
  // one (nothing without a table).
  void createFeatureLayer();

  QString definitionExpression() const;
  void setDefinitionExpression(const QString& expression);
  // Read again from the layer at every read; entry i is a new wrapper over
  // a copy of the i-th selected feature, owned by the QML engine.
  QQmlListProperty<QmlFeature> selectedFeatures();
  QStringList selectionIds() const;
  QColor selectionColor() const;
  void setSelectionColor(const QColor& color);
  // A new wrapper at every read; null without a renderer.
  QmlRenderer* renderer() const;
  // Null leaves the layer's renderer as it is, after a warning; either way
  // rendererChanged follows.
  void setRenderer(QmlRenderer* renderer);
  bool enableLabels() const;
  void setEnableLabels(bool enable);
  // The label classes QML gives the layer, handed to the public layer
  // (which keeps copies) once QML has set them up and after every change;
  // a class the layer cannot use is named in the layer's error.
  QQmlListProperty<QmlLabelingInfo> labelingInfo();
  QmlEnums::GeometryType geometryType() const;
  QString geometryTypeString() const;

  // Ids that are not numbers stand for 0.
  Q_INVOKABLE bool isFeatureSelected(const QString& id) const;
  Q_INVOKABLE void selectFeature(const QString& id);
  // The query is a Query or a map of its JSON form. The selection changes
  // later, from the query's thread; selectionChanged tells when.
  Q_INVOKABLE void selectFeaturesByQuery(const QVariant& query, QmlEnums::SelectionMethod method);
  Q_INVOKABLE void selectFeaturesByQuery(const QVariant& query);
  Q_INVOKABLE void selectFeaturesFromIterator(QmlFeatureQueryIterator* iterator);
  Q_INVOKABLE void selectFeaturesByIds(const QStringList& ids, bool inclusive);
  Q_INVOKABLE void unselectFeature(const QString& id);
  Q_INVOKABLE void unselectFeaturesFromIterator(QmlFeatureQueryIterator* iterator);
  Q_INVOKABLE void unselectFeaturesByIds(const QStringList& ids);
  Q_INVOKABLE void clearSelection();
  Q_INVOKABLE bool featureVisible(const QString& id) const;
  Q_INVOKABLE void setFeatureVisible(const QString& id, bool visible);
  // The ids drawn within tolerance pixels of the screen point, topmost
  // first, answered at once.
  Q_INVOKABLE QStringList findFeatures(float x, float y, int tolerance, int numberOfResults);

signals:
  void featureTableChanged();
  void selectionChanged();
  void selectionColorChanged();
  void rendererChanged();
  void enableLabelsChanged();
  void definitionExpressionChanged();
  void labelingInfoChanged();

private:
  void adoptLayer(Gavlin::FeatureLayer* layer);
  void clearSelectionCache();
  static QmlFeature* selectedFeatureAt(QQmlListProperty<QmlFeature>* list, int index);

  Gavlin::FeatureLayer* layer_ = nullptr;
  QPointer<QmlFeatureTable> table_;
  // Children of this wrapper, replaced at every read of selectedFeatures.
  QList<Gavlin::Feature*> selection_;
  QmlLayerLabelClasses* label_classes_ = nullptr;
};
