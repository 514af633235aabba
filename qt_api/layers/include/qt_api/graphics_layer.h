// A layer of application graphics, each addressed by a 64-bit id. The
// layer keeps no copy of the graphics' data: its container does, and the
// layer keeps per id the Graphic object handed to or made for the
// application, which it then owns. Operations on an unknown id, or on an
// id outside the container's 32-bit range, answer fixed failure values.
//
// Rendering modes: the static mode draws the graphics on a canvas; the
// dynamic mode (the default) holds, selects and hit-tests them but does not
// draw them yet (its GPU drawing is still to come): use RenderingModeStatic
// to see graphics. The application owns the layer, which the map holds
// without owning.
#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include "qt_api/geometry.h"
#include "qt_api/graphic.h"
#include "qt_api/layer.h"
#include "qt_api/point.h"
#include "qt_api/symbols/renderers.h"
#include "qt_api/symbols/symbols.h"

namespace Gavlin {

class Graphics_layer_impl;
class LabelingInfo;

enum RenderingMode { RenderingModeStatic = 0, RenderingModeDynamic = 1 };
enum MarkerRotationMode { MarkerRotationModeAroundMarkerOrigin = 0, MarkerRotationModeAroundMarkerCenter = 1 };

class GraphicsLayer : public Layer {
  Q_OBJECT
public:
  explicit GraphicsLayer(QObject* parent = nullptr);
  GraphicsLayer(const RenderingMode& mode, QObject* parent = nullptr);
  GraphicsLayer(MarkerRotationMode mode, QObject* parent = nullptr);

  void initConnections();

  RenderingMode renderingMode() const;
  MarkerRotationMode markerRotationMode() const;
  void setMarkerRotationMode(MarkerRotationMode mode);

  // −1 for null, for a graphic without data and for one already in a layer.
  qint64 addGraphic(Graphic* graphic);
  // Nulls are skipped; −1 stands at the place of a graphic refused.
  QList<qint64> addGraphics(const QList<Graphic*>& graphics);
  void removeGraphic(const qint64& id);
  void removeGraphics(const QList<qint64>& ids);
  void removeAll();

  Graphic* graphic(const qint64& id);
  QList<qint64> graphicIds() const;
  // A hit test around the logical pixel (x, y); the answer comes through
  // graphicIdsComplete. A negative maximum means 10.
  void graphicIds(double x, double y, double tolerance, int maximum);
  int numberOfGraphics() const;

  bool updateGraphic(const qint64& id, const Geometry& geometry);
  bool updateGraphic(const qint64& id, Graphic* graphic);
  bool updateGraphic(const qint64& id, const QMap<QString, QVariant>& attributes);
  bool updateGraphic(const qint64& id, const Symbol& symbol);
  bool updateGraphic(const qint64& id, const int& drawOrder);
  bool updateGraphic(const QList<qint64>& ids, const int& drawOrder);
  bool updateGraphic(const QList<qint64>& ids, const QList<int>& drawOrders);

  // 2147483647 for an unknown id.
  int drawOrder(const qint64& id) const;
  int minDrawOrder() const;
  int maxDrawOrder() const;
  bool bringToFront(const qint64& id);
  bool sendToBack(const qint64& id);

  void select(const qint64& id);
  void unselect(const qint64& id);
  void setSelectionIds(const QList<qint64>& ids, const bool& selected);
  bool isGraphicSelected(const qint64& id) const;
  QList<qint64> selectionIds() const;
  void clearSelection();
  // The renderer last set, or one made over the container's renderer (a
  // child of the layer's private object); null when there is none. A
  // renderer set here stays the application's.
  Renderer* renderer() const;
  // Ignored for null and for a renderer without core renderer.
  void setRenderer(Renderer* renderer);
  bool hasRenderer() const;

  // Labels of the graphics by their attributes, with the label classes
  // given here (the layer keeps copies, owned by it). A class that cannot
  // be made (not label-class JSON, no label expression) is left out and
  // named through layerCreateError; the others label. As the feature
  // layer's labels.
  bool isEnableLabels() const;
  void setEnableLabels(const bool& enable);
  QList<LabelingInfo*> labelingInfo() const;
  void setLabelingInfo(const QList<LabelingInfo*>& labelingInfo);

  Symbol selectionSymbol() const;
  void setSelectionSymbol(const Symbol& symbol);
  QColor selectionColor() const;
  void setSelectionColor(const QColor& color);

  void setGraphicVisible(const qint64& id, const bool& visible);
  bool isGraphicVisible(const qint64& id) const;
  void moveGraphic(const qint64& id, const Point& point);

  QMap<QString, QVariant> attributes(const qint64& id) const;
  bool hasAttribute(const qint64& id, const QString& name) const;
  void removeAttribute(const qint64& id, const QString& name);
  void removeAttributes(const qint64& id, const QStringList& names);

  Symbol symbol(const qint64& id) const;
  SymbolType symbolType(const qint64& id) const;
  Geometry geometry(const qint64& id) const;
  GeometryType geometryType(const qint64& id) const;

  Geometry legendImageGeometry() const { return Geometry(); }
  Geometry legendImageGeometryByType(const GeometryType&) const { return Geometry(); }

  double maxScale() const override;
  void setMaxScale(const double& scale) override;
  double minScale() const override;
  void setMinScale(const double& scale) override;
  void initialize() override;
  void initLayer();

signals:
  void graphicIdsComplete(const QList<qint64>& ids);

protected:
  GraphicsLayer(Graphics_layer_impl* impl, QObject* parent);
  Graphics_layer_impl* graphics_impl() const;
};

} // namespace Gavlin
