// The private side of the graphics layer: its container, the table from
// id to the Graphic objects the layer owns, and the hit test task. Graphics
// bound to the layer have no Qt parent; the layer deletes them when they
// leave it or the layer goes.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include <memory>

#include "graphics_container.h"
#include "qt_api/internal/layer_impl.h"
#include "layer_label_classes.h"
#include "qt_api/graphic.h"
#include "qt_api/symbols/renderers.h"

namespace Gavlin {

class Graphics_layer_impl : public Layer_impl {
  Q_OBJECT
public:
  explicit Graphics_layer_impl(QObject* parent = nullptr) : Graphics_layer_impl(true, 1, parent) {}
  Graphics_layer_impl(int rendering_mode, QObject* parent) : Graphics_layer_impl(true, rendering_mode, parent) {}
  Graphics_layer_impl(bool initialize_core, int rendering_mode, QObject* parent);
  // For a container of the caller's choice (the tests' fakes).
  Graphics_layer_impl(std::unique_ptr<Graphics_container> container, int rendering_mode, QObject* parent);
  ~Graphics_layer_impl() override;

  int rendering_mode() const { return rendering_mode_; }
  Graphics_container* container() const { return container_.get(); }

  // The wrappers the table holds; null when none.
  Graphic* stored(qint64 id) const { return graphics_.value(id, nullptr); }
  // Records id → graphic, binds it to the public layer and clears its Qt
  // parent; a different wrapper stored before is deleted. An engine
  // graphic's wrapper is read afresh whenever it is asked for.
  void store(qint64 id, Graphic* graphic, bool engine_drawn = false);
  bool engine_drawn(qint64 id) const { return engine_drawn_.contains(id); }
  // Forgets the id; the wrapper is deleted when asked.
  void forget(qint64 id, bool delete_wrapper);
  void forget_all();
  // The graphic's id in the container, or -1 when it may not join (see
  // can_take), cannot be projected or the container refuses it.
  qint64 add_graphic(Graphic* graphic);
  // One container batch for the graphics that may join, in list order;
  // nulls are skipped and −1 stands for each graphic refused.
  QList<qint64> add_graphics(const QList<Graphic*>& graphics);
  // The container removes the graphic and the id leaves the table.
  void remove_graphic(qint64 id, bool delete_wrapper);

  // Whether graphic may join this layer: not null, with data, and bound to
  // no layer (or already this layer's wrapper for the id).
  bool can_take(const Graphic* graphic, qint64 id = -1) const;
  // The core draws a graphic's coordinates as the layer's own: a geometry
  // in another spatial reference is projected into the layer's (itself
  // when the layer has none yet, or the two agree), and one that cannot
  // be projected gives a null geometry, with a warning naming both.
  Geometry in_layer_reference(const Geometry& geometry) const;
  // Gives a joining graphic the geometry of in_layer_reference; false,
  // with the graphic unchanged, when it cannot be projected.
  bool bring_into_layer_reference(Graphic* graphic) const;

  // The renderer stored, else one made over the container's (a child of
  // this object, then stored).
  Renderer* renderer();
  // Ignored for null and for a renderer without core renderer; the
  // renderer is not owned.
  void set_renderer(Renderer* renderer);

  // Labels of the graphics, by the graphics' attributes; nothing for a
  // core layer that does not label.
  bool labels_enabled() const;
  void set_labels_enabled(bool enable);
  // The application's label classes (the layer's copies); classes that
  // cannot be made are left out and reported through layer_create_error.
  QList<LabelingInfo*> labeling_info() const { return label_classes_.list(); }
  void set_labeling_info(const QList<LabelingInfo*>& classes);

  void init_layer();
  // Starts the hit test on the thread pool.
  void graphic_ids(double x, double y, double tolerance, int maximum);
  static int hit_radius(double tolerance, double device_pixel_ratio);
  // The device-pixel circle a hit test at the logical point (x, y) takes:
  // the tolerance is its radius on the primary screen (the core's circle
  // is given by its diameter). None for a place or tolerance no device
  // pixel holds.
  static std::shared_ptr<Wexo_ostrel::Geometry::Multi_path> hit_circle(double x, double y, double tolerance);

  double max_scale() const override;
  void set_max_scale(double scale) override;
  double min_scale() const override;
  void set_min_scale(double scale) override;
  void init(bool, const QList<int>&, const QString&, double) override {}

signals:
  void graphic_ids_complete(const QList<qint64>& graphic_ids);

protected:
  // A layer that keeps each graphic in the reference it was given (the
  // feature service layer's graphics carry their answer's) turns the
  // projection of joining graphics off.
  bool projects_graphics_ = true;

  void internal_init() override;
  void initialize_native_layer() override {}
  void create_core_layer() override;

private:
  void graphic_ids_(double x, double y, double tolerance, int maximum);
  Layer* public_layer() const;
  // The core layer scale ranges, labels, name, visibility and opacity are
  // written to. A layer taken out of its map holds none (the map dropped
  // the binding), but the container keeps the one the layer binds again
  // when it joins a map: what is written meanwhile is kept there and drawn
  // from then on.
  Wexo_ostrel::Map_renderer::Layer* drawing_layer_() const override;
  // Graphics added before the layer knew its map's spatial reference (a
  // layer declared with its graphics in QML) are projected once it does:
  // at once when the map is ready, else when it becomes so.
  void follow_map_reference_();
  void bring_held_graphics_into_layer_reference_();

  std::unique_ptr<Graphics_container> container_;
  const int rendering_mode_;
  QHash<qint64, Graphic*> graphics_;
  QSet<qint64> engine_drawn_;
  // Guarded: a renderer set by the application stays the application's.
  QPointer<Renderer> renderer_;
  Layer_label_classes label_classes_;
};

// The container's 32-bit id for a public id; false when it has none.
inline bool to_container_id(qint64 id, int& out)
{
  if (id < INT32_MIN || id > INT32_MAX)
    return false;
  out = static_cast<int>(id);
  return true;
}

} // namespace Gavlin
