// A graphic: a feature with a symbol, a draw order, visibility and
// selection, shown by the graphics layer it is added to. While it belongs
// to a layer the layer owns it; deleting it removes it from the layer.
#pragma once

#include "qt_api/feature.h"

namespace Gavlin {

class Graphic_impl;
class Layer;

class Graphic : public Feature {
  Q_OBJECT
public:
  explicit Graphic(QObject* parent = nullptr);
  Graphic(Feature_impl* impl, QObject* parent);
  Graphic(const Geometry& geometry, const Symbol& symbol, QObject* parent = nullptr);
  Graphic(const Geometry& geometry, const Symbol& symbol, int drawOrder, QObject* parent = nullptr);
  Graphic(const Geometry& geometry, const Symbol& symbol, const QVariantMap& attributes, QObject* parent = nullptr);
  Graphic(const Geometry& geometry, const Symbol& symbol, const QVariantMap& attributes, int drawOrder,
          QObject* parent = nullptr);
  ~Graphic() override;

  void setSymbol(const Symbol& symbol);
  // −1 without a record.
  int drawOrder() const;
  void setDrawOrder(int drawOrder);
  bool isSelected() const;
  void setSelected(bool selected);
  bool isVisible() const;
  void setVisible(bool visible);

  // The graphics layer the graphic belongs to; null when none.
  Layer* graphicsLayer() const;
  Graphic_impl* getImpl() const;
};

} // namespace Gavlin
