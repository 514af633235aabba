// QML's graphic: a feature with a symbol, a draw order, visibility and
// selection. It leads a double life: before it is in a graphics layer its
// changes go to its own public graphic; once a layer holds it, every change
// goes to that layer by the graphic's id. One wrapper stands for one public
// graphic (the wrapper cache). When the public graphic goes (its layer
// removed it), the wrapper answers as one without a graphic.
#pragma once

#include <TorvikRuntimeLib/Features/qml_feature.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>

#include <qt_api/graphic.h>

#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QVariant>

class QmlGraphicsLayer;
class QmlSymbol;

namespace Gavlin {
class GraphicsLayer;
}

class QmlGraphic : public QmlFeature {
  Q_OBJECT
  Q_PROPERTY(QString uniqueId READ uniqueIdText NOTIFY uniqueIdChanged)
  Q_PROPERTY(QmlSymbol* symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
  Q_PROPERTY(int drawOrder READ drawOrder WRITE setDrawOrder NOTIFY drawOrderChanged)
  Q_PROPERTY(QmlGraphicsLayer* layer READ layer NOTIFY layerChanged)
  Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
  Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)

public:
  explicit QmlGraphic(QObject* parent = nullptr);
  QmlGraphic(Gavlin::Graphic* graphic, QObject* parent);
  QmlGraphic(Gavlin::Feature* feature, QObject* parent);
  // The graphic the layer holds under graphicId.
  QmlGraphic(QmlGraphicsLayer* layer, qint64 graphicId, QObject* parent);
  QmlGraphic(const QVariantMap& json, QObject* parent);
  ~QmlGraphic() override;

  void classBegin() override;
  void componentComplete() override;
  QString toJsonString() const override;
  void setJson(const QVariantMap& json) override;
  QVariantMap toVariantMap() const override;
  const QObject* rtObject() const override { return graphic_; }
  QObject* rtObject() override { return graphic_; }
  Gavlin::Feature* rtFeature() const override { return graphic_; }

  Q_INVOKABLE virtual QmlGraphic* clone() const;
  virtual const Gavlin::Graphic* rtGraphic() const { return graphic_; }
  virtual Gavlin::Graphic* rtGraphic() { return graphic_; }
  void setGeometry(QmlGeometry* geometry) override;
  void setAttributes(const QVariantMap& attributes) override;
  virtual void setSymbol(QmlSymbol* symbol);
  void emitAllChanged() override;

  QString uniqueIdText() const;
  // A new wrapper without a parent, owned by the QML engine.
  QmlSymbol* symbol() const;
  int drawOrder() const;
  void setDrawOrder(int drawOrder);
  QmlGraphicsLayer* layer() const;
  bool visible() const;
  void setVisible(bool visible);
  bool selected() const;
  void setSelected(bool selected);

  Q_INVOKABLE void bringToFront();
  Q_INVOKABLE void sendToBack();
  Q_INVOKABLE void moveTo(const QVariant& point);

  // Called by the layer once it holds the graphic.
  void setLayer(QmlGraphicsLayer* layer);
  // Writes the whole graphic back into its layer; false when not in one.
  bool updateInLayer();
  bool inLayer() const;

  // Reads graphics from maps in the graphic JSON form (geometry, symbol,
  // attributes, drawOrder, visible, selected) straight from the values, not
  // through JSON text; a drawOrder as the property takes the number. It keeps the last symbol it read: the maps one
  // script makes usually share theirs.
  class MapReader {
  public:
    // A new graphic, a child of parent.
    Gavlin::Graphic* read(const QVariantMap& map, QObject* parent);
    // A wrapper's own public graphic, or one read from a map; null, with a
    // warning, otherwise.
    Gavlin::Graphic* read(const QVariant& value, QObject* parent);

  private:
    Gavlin::Symbol symbol(const QVariantMap& map);

    QVariantMap symbolMap_;
    Gavlin::Symbol symbol_;
    QmlGeometry::SpatialReferenceCache spatialReference_;
  };

  // A graphic wrapper's own public graphic, or a new one (child of parent)
  // from a map in the graphic JSON form; null, with a warning, otherwise.
  static Gavlin::Graphic* rtGraphic(const QVariant& value, QObject* parent);
  // From a QML list of graphics or an array of graphics and maps (nulls
  // kept in place); empty otherwise.
  static QList<Gavlin::Graphic*> rtGraphics(const QVariant& value, QObject* parent);
  static QVariantMap toVariantMap(const Gavlin::Graphic* graphic);
  // List properties over a QList<Gavlin::Graphic*> held in the list's data:
  // the graphic's one wrapper (null outside the list).
  static int listCount(QQmlListProperty<QmlGraphic>* list);
  static QmlGraphic* listAt(QQmlListProperty<QmlGraphic>* list, int index);

signals:
  void uniqueIdChanged();
  void symbolChanged();
  void drawOrderChanged();
  void layerChanged();
  void visibleChanged();
  void selectedChanged();

private slots:
  void onInitGeometryChanged();
  void onInitSymbolChanged();

private:
  void bind(Gavlin::Graphic* graphic);
  void forgetGraphic();
  Gavlin::GraphicsLayer* rtGraphicsLayer() const;
  qint64 graphicId() const;
  bool inLayerCheck();
  void track(QPointer<QObject>& tracked, QObject* object, const char* slot);

  QPointer<Gavlin::Graphic> graphic_;
  QPointer<QmlGraphicsLayer> layer_;
  QPointer<QObject> initGeometry_;
  QPointer<QObject> initSymbol_;
  QMetaObject::Connection destroyed_;
};
