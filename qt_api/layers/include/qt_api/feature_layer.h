// A layer that draws the features of a feature table, a local geodatabase
// table or a feature service table. It holds no graphics of its own: the
// core feature-source layer draws, selects, hides and labels the table's
// rows by their 64-bit ids, so selection and visibility here are row ids
// of the table. Values set before the core layer is bound to the table
// (renderer, selection colour, labels) wait and are applied once the layer
// is initialised. The table is not owned; when it goes, the layer forgets
// it.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "qt_api/geometry/geometry.h"
#include "qt_api/layer.h"
#include "qt_api/torvik_feature_layer.h"

namespace Gavlin {

class Feature;
class FeatureQueryIterator;
class FeatureTable;
class LabelingInfo;
class Feature_layer_impl;
class Query;
class Renderer;

class FeatureLayer : public Layer {
  Q_OBJECT
public:
  // Without a table the layer cannot initialise.
  explicit FeatureLayer(QObject* parent = nullptr);
  // Makes the core layer at once.
  explicit FeatureLayer(FeatureTable* table, QObject* parent = nullptr);
  ~FeatureLayer() override;

  // Runs on the calling thread; a local table's layer completes before
  // it returns, a service table's when the table has initialised.
  void initialize() override;
  // The table's spatial reference when it has one.
  SpatialReference defaultSpatialReference() const override;

  FeatureTable* featureTable() const;
  GeometryType geometryType() const;

  // Once initialised the drawn rows follow the expression at once.
  QString definitionExpression() const;
  void setDefinitionExpression(const QString& expression);

  // Selection and visibility work only once the core layer exists.
  void selectFeatures(const QList<qint64>& ids, const bool& append);
  // Replaces the selection with the iterator's features; the iterator is
  // put back to its front.
  void selectFeatures(FeatureQueryIterator* iterator);
  void selectFeature(const qint64& id);
  void unselectFeatures(const QList<qint64>& ids);
  void unselectFeatures(FeatureQueryIterator* iterator);
  void unselectFeature(const qint64& id);
  void clearSelection();
  // Queries the table on Qt's global thread pool and changes the selection
  // from there; selectedFeaturesChanged then comes from that thread.
  void selectFeatures(const Query& query, const SelectionMethod& method);
  QList<qint64> selectionIds() const;
  // The table's features of the selected ids; the caller owns them.
  QList<Feature*> selectedFeatures() const;
  bool isFeatureSelected(const qint64& id) const;
  bool isFeatureVisible(const qint64& id) const;
  void setFeatureVisible(const qint64& id, const bool& visible);
  void setFeaturesVisible(const QList<qint64>& ids, const bool& visible);

  QColor selectionColor() const;
  void setSelectionColor(const QColor& color);
  // Not owned; null is ignored.
  Renderer* renderer() const;
  // A renderer the layer cannot draw the table's rows with (it reads a
  // field the table lacks) is named through layerCreateError, once the
  // layer is bound to its table; the current renderer stays.
  void setRenderer(Renderer* renderer);
  bool isEnableLabels() const;
  void setEnableLabels(const bool& enable);
  // The label classes the layer labels its rows with, given by the
  // application (a table's stored description may bring classes of its
  // own, which a list set here replaces). The layer keeps copies, owned by
  // it; the list read back holds those. A class that cannot label the
  // table's rows (not label-class JSON, no label expression, a field the
  // table lacks) is left out and named through layerCreateError; the
  // layer stays as it is and the other classes label. Labels show once
  // setEnableLabels(true) is set too.
  QList<LabelingInfo*> labelingInfo() const;
  void setLabelingInfo(const QList<LabelingInfo*>& labelingInfo);

  // The ids of the drawn rows within tolerance pixels of the screen point
  // (x, y) in device-independent pixels, topmost first; at most maximum,
  // or 10 when maximum is negative. Empty while the layer is not shown.
  QList<qint64> featureIds(const float& x, const float& y, const int& tolerance, const int& maximum);

signals:
  void selectedFeaturesChanged();

private:
  void initConnections();
  Feature_layer_impl* feature_impl_() const;
};

} // namespace Gavlin
