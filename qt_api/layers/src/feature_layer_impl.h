// The private side of the feature layer: the core feature-source layer it
// binds to its table's data source, the values waiting for that binding,
// and the initialisation, which for a local table completes at once and for
// a service table waits for the table (and, before that, for the map's
// spatial reference).
//
// Threads: the application's thread owns the object; a selection by query
// changes the core selection from a pool thread, which the core layer
// guards with its own mutex.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

#include "qt_api/internal/layer_impl.h"
#include "layer_label_classes.h"
#include "qt_api/feature_table.h"
#include "qt_api/symbols/renderer.h"

namespace Wexo_ostrel {
namespace Map_renderer {
class Feature_source_layer;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Feature_table_impl;

class Feature_layer_impl : public Layer_impl {
  Q_OBJECT
public:
  explicit Feature_layer_impl(FeatureTable* table = nullptr, QObject* parent = nullptr);
  ~Feature_layer_impl() override;

  void initialize() override;
  SpatialReference default_spatial_reference() const override;
  // Makes the core layer when there is none yet.
  void ensure_core_layer();

  // Null before the core layer exists.
  std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_source_layer> feature_layer() const;
  // The core layer draws the table's rows and the layer is initialised:
  // until then the pending values stand in for the core's.
  bool is_bound() const;

  FeatureTable* feature_table() const { return feature_table_; }
  // The table's implementation; null without table.
  Feature_table_impl* table_impl() const;

  QString definition_expression() const { return definition_expression_; }
  void set_definition_expression(const QString& expression);

  QColor selection_color() const;
  void set_selection_color(const QColor& color);
  Renderer* renderer();
  void set_renderer(Renderer* renderer);
  bool labels_enabled() const;
  void set_labels_enabled(bool enable);
  // The application's label classes (the layer's copies). Set before the
  // binding they wait for it; classes that cannot label the table's rows
  // are left out and reported through layer_create_error, the layer's
  // status staying as it is.
  QList<LabelingInfo*> labeling_info() const { return label_classes_.list(); }
  void set_labeling_info(const QList<LabelingInfo*>& classes);

  // The selection as the core keeps it; engine errors give false and no
  // signal.
  bool select_rows(const std::vector<std::int64_t>& ids, bool append);
  bool unselect_rows(const std::vector<std::int64_t>& ids);
  // The query's ids against the current selection, on the pool.
  void select_by_query(const Query& query, int method);

  // The hit test at a screen point in device-independent pixels.
  QList<qint64> feature_ids(float x, float y, int tolerance, int maximum) const;

signals:
  void selected_features_changed();

protected:
  void create_core_layer() override;

private:
  void fail_(const QString& text);
  // The table is initialised: completes through the handler of its kind.
  void bind_table_();
  // Points the core layer at the table's rows; false when the table has
  // no feature source to draw.
  bool bind_to_data_source_();
  void on_local_table_complete_(const QString& error);
  void on_service_table_complete_(const QString& error);
  // Binds the core layer, sets its redraw pacing, installs a service
  // table's request handler and applies the pending values.
  void complete_(const QString& error, bool service);
  void on_map_ready_(Map* ready);
  void apply_pending_values_();
  // Hands a renderer to the bound core layer; a refused one is named
  // through layer_create_error and the current renderer stays.
  void apply_renderer_(Renderer* renderer);
  void apply_label_classes_();
  void apply_table_scale_range_();

  // The core layer as its own kind (core_layer_ holds it as a plain layer).
  std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_source_layer> feature_layer_;
  // The wait for the map to become ready, while the service table waits for its reference.
  QMetaObject::Connection map_ready_connection_;
  QPointer<FeatureTable> feature_table_;
  QPointer<Renderer> renderer_;
  QPointer<Renderer> pending_renderer_;
  QColor pending_selection_color_;
  QVariant pending_labels_enabled_;
  Layer_label_classes label_classes_;
  QString definition_expression_;
};

} // namespace Gavlin
