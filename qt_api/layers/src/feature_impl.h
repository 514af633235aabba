// The private side of features and graphics: the shared graphic record,
// the feature id and the spatial reference of the geometry. A graphic's
// side also knows the graphics layer that holds it.
#pragma once

#include <QPointer>
#include <QVariantMap>

#include <memory>

#include "container_graphic.h"
#include "qt_api/layer.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/symbols/symbols.h"

namespace Gavlin {

class Feature_impl : public Object_impl {
  Q_OBJECT
public:
  explicit Feature_impl(QObject* parent = nullptr) : Object_impl(parent) {}
  Feature_impl(std::shared_ptr<Container_graphic> graphic, QObject* parent)
      : Object_impl(parent), core_graphic(std::move(graphic))
  {
  }

  virtual qint64 unique_id() const { return id; }
  virtual Symbol symbol() const { return Symbol(); }
  virtual Feature_impl* clone() const;
  virtual void from_json(const QVariantMap& feature, const SpatialReference& sr, const QString& object_id_field);
  // Appends the feature's JSON object, its geometry in sr when both
  // references are known and differ.
  void write_json(QString& out, const SpatialReference& sr) const;

  // Makes the record on first need.
  Container_graphic& ensure_graphic();
  // An empty reference never replaces one already set.
  void record_spatial_reference(const SpatialReference& sr);

  std::shared_ptr<Container_graphic> core_graphic;
  qint64 id = -1;
  SpatialReference spatial_reference;

protected:
  void copy_into(Feature_impl& copy) const;
  // The members in key order, each preceded by a comma unless first.
  virtual void write_members_(QString& out, bool& first, const SpatialReference& sr) const;
};

class Graphic_impl : public Feature_impl {
  Q_OBJECT
public:
  using Feature_impl::Feature_impl;

  qint64 unique_id() const override;
  Symbol symbol() const override;
  Feature_impl* clone() const override;
  // Also "drawOrder", "visible", "selected" and the "symbol" object; a
  // symbol of a kind not known leaves the graphic's symbol as it was.
  void from_json(const QVariantMap& feature, const SpatialReference& sr, const QString& object_id_field) override;
  // Guarded: the application may delete the layer first.
  QPointer<Layer> graphics_layer;

protected:
  // Also the "symbol" object when the graphic has a symbol.
  void write_members_(QString& out, bool& first, const SpatialReference& sr) const override;
};

}  // namespace Gavlin
