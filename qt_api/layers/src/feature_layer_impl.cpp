// The feature layer's initialisation and its bridge to the core layer. The
// core layer is made early (the map binds it on adding the layer) but
// draws only once it is bound to the table's data source; until then the
// renderer, selection colour and labelling flag wait in pending fields, so
// that what the application set before initialisation is what the bound
// layer shows. Engine exceptions never leave this file: the public calls
// answer their failure values instead.
#include "feature_layer_impl.h"

#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <exception>

#include "qt_api/internal/feature_table_impl.h"
#include "graphics_layer_impl.h"
#include "common/exception.h"
#include "map_renderer/feature_source_layer.h"
#include "map_renderer/hit_testable.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "qt_api/feature_layer_info.h"
#include "qt_api/query.h"
#include "qt_api/torvik_feature_layer.h"
#include "qt_api/internal/renderer_impl.h"
#include "rgba_color.h"
#include "layers_log.h"
#include "qt_api/internal/exception_reason.h"

namespace mr = Wexo_ostrel::Map_renderer;

namespace Gavlin {

Feature_layer_impl::Feature_layer_impl(FeatureTable* table, QObject* parent) : Layer_impl(parent), feature_table_(table)
{
  layer_type_ = LayerTypeFeature;
  if (table)
    ensure_core_layer();
}

Feature_layer_impl::~Feature_layer_impl()
{
  // A selection by query still running changes the core layer.
  wait_for_background_tasks();
}

std::shared_ptr<mr::Feature_source_layer> Feature_layer_impl::feature_layer() const
{
  // The map's removal of the layer drops the base's pointer alone.
  return core_layer_ ? feature_layer_ : nullptr;
}

Feature_table_impl* Feature_layer_impl::table_impl() const
{
  return feature_table_ ? Feature_table_access::impl(*feature_table_) : nullptr;
}

bool Feature_layer_impl::is_bound() const
{
  return core_layer_ && feature_layer()->feature_source() && status() == LayerStatusInitialized;
}

void Feature_layer_impl::ensure_core_layer()
{
  if (!core_layer_)
    create_core_layer();
}

void Feature_layer_impl::create_core_layer()
{
  auto callback = std::make_shared<Layer_spatial_reference_status_callback>();
  connect(callback.get(), &Layer_spatial_reference_status_callback::spatial_reference_status, this,
          &Layer_impl::on_spatial_reference_status);
  feature_layer_ = mr::Feature_source_layer::create(callback);
  core_layer_ = feature_layer_;
  Layer_impl::create_core_layer();
}

SpatialReference Feature_layer_impl::default_spatial_reference() const
{
  if (feature_table_) {
    SpatialReference sr = feature_table_->spatialReference();
    if (!sr.isEmpty())
      return sr;
  }
  return Layer_impl::default_spatial_reference();
}

void Feature_layer_impl::fail_(const QString& text)
{
  set_status(LayerStatusErrored);
  emit layer_create_error(text);
}

void Feature_layer_impl::initialize()
{
  try {
    ensure_core_layer();
    if (!feature_table_ || feature_table_->featureTableType() == FeatureTableType::NoType) {
      fail_(QStringLiteral("No feature table type"));
      return;
    }
    if (status() != LayerStatusUninitialized) {
      emit layer_create_error(QStringLiteral("Layer already initialized"));
      return;
    }
    set_status(LayerStatusInitializing);
    Feature_table_impl* table = table_impl();
    if (feature_table_->isInitialized()) {
      bind_table_();
      apply_table_scale_range_();
      return;
    }
    if (!table) {
      fail_(QStringLiteral("Feature table not set"));
      return;
    }
    if (feature_table_->featureTableType() == FeatureTableType::GeodatabaseFeatureTable) {
      connect(table, &Feature_table_impl::initialize_complete, this, &Feature_layer_impl::on_local_table_complete_,
              Qt::UniqueConnection);
      return;
    }
    connect(table, &Feature_table_impl::initialize_complete, this, &Feature_layer_impl::on_service_table_complete_,
            Qt::UniqueConnection);
    // A service table fetches in the spatial reference it is started with:
    // one without its own waits for the map's, unless the map could never
    // get one without this layer.
    Layer_map_host* host = map_host();
    if (!feature_table_->spatialReference().isEmpty() || !host) {
      table->start_initialization(SpatialReference());
    } else if (host->host_is_ready()) {
      table->start_initialization(host->host_spatial_reference());
    } else if (host->host_layer_count() == 0) {
      table->start_initialization(SpatialReference());
    } else {
      disconnect(map_ready_connection_);
      Map* waited_for = map();
      map_ready_connection_ = host->host_on_ready(this, [this, waited_for] { on_map_ready_(waited_for); });
    }
  } catch (const std::exception& e) {
    fail_(QString::fromUtf8(e.what()));
  }
}

void Feature_layer_impl::on_map_ready_(Map* ready)
{
  // The map that became ready, even when it no longer holds the layer.
  disconnect(map_ready_connection_);
  if (!feature_table_ || ready != map())
    return;
  if (feature_table_->isInitialized()) {
    bind_table_();
    return;
  }
  Feature_table_impl* table = table_impl();
  if (table && feature_table_->featureTableType() == FeatureTableType::GeodatabaseFeatureServiceTable) {
    const Layer_map_host* host = map_host();
    table->start_initialization(host ? host->host_spatial_reference() : SpatialReference());
    return;
  }
  fail_(QStringLiteral("Feature table not set"));
}

void Feature_layer_impl::bind_table_()
{
  if (!core_layer_) {
    fail_(QStringLiteral("FeatureLayer not created"));
    return;
  }
  if (!feature_table_) {
    fail_(QStringLiteral("FeatureTable not defined for the FeatureLayer."));
    return;
  }
  if (feature_table_->featureTableType() == FeatureTableType::GeodatabaseFeatureServiceTable)
    on_service_table_complete_(QString());
  else
    on_local_table_complete_(QString());
}

bool Feature_layer_impl::bind_to_data_source_()
{
  Feature_table_impl* table = table_impl();
  if (!core_layer_ || !table || !table->data_source())
    return false;
  auto source = std::dynamic_pointer_cast<mr::Feature_cache::Feature_source>(table->data_source());
  if (!source)
    return false;
  const auto layer = feature_layer();
  // Initialising the core layer sets its visibility and opacity from the
  // stored description; the application's values win.
  const bool visible = layer->is_visible();
  const float opacity = layer->opacity();
  layer->initialize(source, nullptr);
  // A table written elsewhere (a GeoPackage's) stores no description of its
  // layer, so the core layer comes up unnamed: the layer then goes by its
  // table's name unless the application named it.
  if (layer->name().empty())
    layer->set_name(feature_table_->tableName().toStdString());
  layer->set_visible(visible);
  layer->set_opacity(opacity);
  if (!definition_expression_.isEmpty())
    layer->set_display_where(definition_expression_.toStdString());
  return true;
}

void Feature_layer_impl::on_local_table_complete_(const QString& error) { complete_(error, false); }

void Feature_layer_impl::on_service_table_complete_(const QString& error) { complete_(error, true); }

void Feature_layer_impl::complete_(const QString& error, bool service)
{
  if (Feature_table_impl* table = table_impl()) {
    disconnect(table, &Feature_table_impl::initialize_complete, this, &Feature_layer_impl::on_local_table_complete_);
    disconnect(table, &Feature_table_impl::initialize_complete, this, &Feature_layer_impl::on_service_table_complete_);
  }
  if (!error.isEmpty()) {
    fail_(error);
    return;
  }
  try {
    if (!bind_to_data_source_()) {
      fail_(QStringLiteral("Feature table is empty"));
      return;
    }
    // How often the canvas redraws while the view moves and while rows
    // arrive; a table that completed later draws at the same pace as one
    // bound at once.
    feature_layer()->first_pacing_timer_().set_duration(0.5);
    feature_layer()->second_pacing_timer_().set_duration(2.0);
    if (service) {
      const auto layer = feature_layer();
      if (auto handler = table_impl()->create_request_handler())
        layer->set_request_data_callback(handler);
      const Layer_map_host* host = map_host();
      if (host && host->host_is_ready())
        table_impl()->refresh_features(false, host->host_extent());
    }
    set_status(LayerStatusInitialized);
    apply_pending_values_();
  } catch (const std::exception& e) {
    fail_(QString::fromUtf8(e.what()));
    return;
  }
  emit layer_create_complete();
  // After the completion, so that a label class left out is the last word
  // the application hears.
  if (label_classes_.is_set())
    apply_label_classes_();
}

void Feature_layer_impl::set_labeling_info(const QList<LabelingInfo*>& classes)
{
  label_classes_.set(classes, this);
  if (is_bound())
    apply_label_classes_();
}

void Feature_layer_impl::apply_label_classes_()
{
  const auto layer = feature_layer();
  const QStringList errors = label_classes_.apply(
      *layer, [&layer](const std::string& json) { return layer->make_label_class(json, nullptr); });
  if (!errors.isEmpty())
    emit layer_create_error(errors.join(QLatin1Char('\n')));
}

void Feature_layer_impl::apply_pending_values_()
{
  const auto layer = feature_layer();
  if (pending_renderer_)
    apply_renderer_(pending_renderer_);
  pending_renderer_.clear();
  if (pending_selection_color_.isValid()) {
    layer->set_selection_color(pack_rgba(pending_selection_color_));
    pending_selection_color_ = QColor();
  }
  if (pending_labels_enabled_.canConvert<bool>()) {
    layer->set_labels_enabled(pending_labels_enabled_.toBool());
    pending_labels_enabled_ = QVariant();
  }
  if (!definition_expression_.isEmpty())
    layer->set_display_where(definition_expression_.toStdString());
  apply_table_scale_range_();
}

void Feature_layer_impl::apply_table_scale_range_()
{
  const Feature_table_impl* table = table_impl();
  const FeatureLayerInfo* info = table ? table->layer_description() : nullptr;
  if (info)
    apply_scale_range(info->minScale(), info->maxScale());
}

void Feature_layer_impl::set_definition_expression(const QString& expression)
{
  definition_expression_ = expression;
  if (core_layer_ && status() == LayerStatusInitialized) {
    try {
      feature_layer()->set_display_where(expression.toStdString());
    } catch (const std::exception&) {
      // A clause the engine refuses leaves the drawn rows as they were.
    }
  }
}

QColor Feature_layer_impl::selection_color() const
{
  if (is_bound())
    return unpack_rgba(core_layer_->selection_color());
  return pending_selection_color_;
}

void Feature_layer_impl::set_selection_color(const QColor& color)
{
  if (!is_bound()) {
    pending_selection_color_ = color;
    return;
  }
  // The core marks the layer for redrawing when the colour changes.
  core_layer_->set_selection_color(pack_rgba(color));
}

Renderer* Feature_layer_impl::renderer()
{
  if (renderer_)
    return renderer_;
  // Like the other waiting values, a renderer set before the binding reads
  // back as set.
  if (!is_bound())
    return pending_renderer_;
  try {
    if (const auto core = feature_layer()->renderer())
      renderer_ = create_renderer_from_core(core, this);
  } catch (const std::exception&) {
    qCWarning(layers_log).noquote()
        << QStringLiteral("The renderer of layer %1 cannot be read: %2").arg(name(), current_exception_reason());
  }
  return renderer_;
}

void Feature_layer_impl::set_renderer(Renderer* renderer)
{
  if (!renderer)
    return;
  if (!is_bound()) {
    pending_renderer_ = renderer;
    return;
  }
  apply_renderer_(renderer);
}

void Feature_layer_impl::apply_renderer_(Renderer* renderer)
{
  const Core_renderer core = core_renderer_of(renderer);
  if (!core)
    return;
  try {
    feature_layer()->set_renderer(core);
    renderer_ = renderer;
  } catch (const std::exception& e) {
    // The renderer reads a field the table lacks: the current one stays,
    // and the application hears why its renderer does not draw, in the
    // core's words (its what() is only the class's fixed text).
    const auto* core_error = dynamic_cast<const Wexo_ostrel::Common::Exception*>(&e);
    emit layer_create_error(
        QStringLiteral("Renderer refused: %1").arg(QString::fromUtf8(core_error ? core_error->message() : e.what())));
  }
}

bool Feature_layer_impl::labels_enabled() const
{
  if (is_bound())
    return feature_layer()->labels_enabled();
  return pending_labels_enabled_.isNull() ? false : pending_labels_enabled_.toBool();
}

void Feature_layer_impl::set_labels_enabled(bool enable)
{
  if (is_bound())
    feature_layer()->set_labels_enabled(enable);
  else
    pending_labels_enabled_ = enable;
}

bool Feature_layer_impl::select_rows(const std::vector<std::int64_t>& ids, bool append)
{
  if (!core_layer_)
    return false;
  try {
    feature_layer()->select_rows(ids, append);
  } catch (const std::exception&) {
    return false;
  }
  emit selected_features_changed();
  return true;
}

bool Feature_layer_impl::unselect_rows(const std::vector<std::int64_t>& ids)
{
  if (!core_layer_)
    return false;
  try {
    feature_layer()->unselect_rows(ids);
  } catch (const std::exception&) {
    return false;
  }
  emit selected_features_changed();
  return true;
}

void Feature_layer_impl::select_by_query(const Query& query, int method)
{
  const QPointer<FeatureTable> table = feature_table_;
  if (!table || !core_layer_)
    return;
  add_background_task(QtConcurrent::run([this, table, query, method] {
    if (!table)
      return;
    QList<qint64> found;
    try {
      found = table->queryIdsAndWait(query);
    } catch (const std::exception&) {
      return;
    }
    if (found.isEmpty())
      return;
    const std::vector<std::int64_t> ids(found.begin(), found.end());
    switch (static_cast<SelectionMethod>(method)) {
    case SelectionMethod::New:
      select_rows(ids, false);
      break;
    case SelectionMethod::Add:
      select_rows(ids, true);
      break;
    case SelectionMethod::Subtract:
      unselect_rows(ids);
      break;
    }
  }));
}

QList<qint64> Feature_layer_impl::feature_ids(float x, float y, int tolerance, int maximum) const
{
  // Asked for no ids, none are looked for (the core reads 0 as no limit).
  if (!core_layer_ || maximum == 0)
    return {};
  try {
    const auto circle = Graphics_layer_impl::hit_circle(x, y, tolerance);
    if (!circle)
      return {};
    const std::vector<std::int64_t> hits =
        feature_layer()->hit_test(circle, static_cast<unsigned>(maximum < 0 ? 10 : maximum));
    return QList<qint64>(hits.begin(), hits.end());
  } catch (const std::exception&) {
    return {};
  }
}

} // namespace Gavlin
