// The private side of features and graphics: the shared graphic record,
// the feature id and the spatial reference of the geometry. A graphic's
// side also knows the graphics layer that holds it.
#pragma once

#include <QPointer>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

#include "qt_api/internal/container_graphic.h"
#include "qt_api/json_conversion.h"
#include "qt_api/layer.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/symbols/symbols.h"

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
class Spatial_reference;
} // namespace Geometry
} // namespace Wexo_ostrel

namespace Gavlin {

// Where a feature's members go, in key order: the text writer and the
// value builder take the same calls, so both forms have one set of members.
class Feature_members_sink {
public:
  virtual ~Feature_members_sink() = default;
  virtual void attributes(const Container_graphic::Attributes& attributes) = 0;
  // The parser stands on the geometry object's first token; false when the
  // geometry cannot be taken, and nothing of it is kept.
  virtual bool geometry(Wexo_ostrel::Common::JSON_parser& parser) = 0;
  virtual void symbol(const QVariantMap& symbol) = 0;
};

// A feature's members: its attributes, when it has any, then its geometry
// in sr, when the engine writes it.
void add_feature_members(Feature_members_sink& sink, const Container_graphic::Attributes& attributes,
                         const Wexo_ostrel::Geometry::Geometry* geometry,
                         const Wexo_ostrel::Geometry::Spatial_reference* sr);

// Appends a feature's JSON object around the members members(sink) gives;
// one without any is written with a null geometry, as services send a
// feature without one.
void write_feature_object(QString& out, const std::function<void(Feature_members_sink&)>& members);
// The same object as a value.
QVariantMap feature_object_value(const std::function<void(Feature_members_sink&)>& members);

// What a feature holds: its shared graphic record, its id and the spatial
// reference of its geometry. The feature's readers take it without the
// private object, which a table's read feature makes only when asked.
struct Feature_state {
  // Makes the record on first need.
  Container_graphic& ensure_graphic();
  // An empty reference never replaces one already set.
  void record_spatial_reference(const SpatialReference& sr);

  std::shared_ptr<Container_graphic> core_graphic;
  qint64 id = -1;
  SpatialReference spatial_reference;
};

class Feature_impl : public Object_impl, public Feature_state {
  Q_OBJECT
public:
  explicit Feature_impl(QObject* parent = nullptr) : Object_impl(parent) {}
  Feature_impl(std::shared_ptr<Container_graphic> graphic, QObject* parent) : Object_impl(parent)
  {
    core_graphic = std::move(graphic);
  }

  virtual qint64 unique_id() const { return id; }
  virtual Symbol symbol() const { return Symbol(); }
  virtual Feature_impl* clone() const;
  virtual void from_json(const QVariantMap& feature, const SpatialReference& sr, const QString& object_id_field);
  // The feature's JSON object, its geometry in sr when both references are
  // known and differ; both forms take the members add_members_ gives.
  QVariantMap json_value(const SpatialReference& sr) const;
  void write_json(QString& out, const SpatialReference& sr) const;

protected:
  void copy_into(Feature_impl& copy) const;
  virtual void add_members_(Feature_members_sink& sink, const SpatialReference& sr) const;
};

// The state of a feature made without its private object, which is made
// from it on first need: a query hands out thousands of features that are
// read and deleted, and a private object is a second QObject to make and
// end for each. Until then the feature answers its id and symbol as a
// plain feature's private object does. The state lives in the feature's
// own allocation; the feature ends it in place.
class Deferred_feature_state : public Feature_state {
public:
  Deferred_feature_state() = default;
  Deferred_feature_state(const Deferred_feature_state&) = delete;
  Deferred_feature_state& operator=(const Deferred_feature_state&) = delete;
  virtual ~Deferred_feature_state() = default;

  // The private object made, null before.
  Feature_impl* made() const { return made_.load(std::memory_order_acquire); }
  // Makes the private object once, with a copy of the state, in the thread
  // of owner; the caller deletes it.
  Feature_impl* make(const QObject& owner);

protected:
  // A new private object of the feature's kind with what that kind holds
  // beyond the state; make copies the state into it.
  virtual Feature_impl* make_impl_() const = 0;

private:
  std::atomic<Feature_impl*> made_{nullptr};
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
  void add_members_(Feature_members_sink& sink, const SpatialReference& sr) const override;
};

} // namespace Gavlin
