// The online feature layer's private side: initialisation from the layer
// description, the edit rules, the layer queries, their workers and the
// merges of their results into the graphics.
#include "torvik_feature_layer_impl.h"

#include "qt_api/internal/feature_layer_info_impl.h"
#include "qt_api/internal/feature_set_impl.h"
#include "qt_api/internal/query_request.h"
#include "qt_api/json_conversion.h"

#include <QDebug>
#include <QThread>
#include <QUrlQuery>
#include <QtConcurrent>

#include "qt_api/dynamic_layer_info.h"
#include "qt_api/layer_source.h"
#include "qt_api/network_manager.h"
#include "qt_api/edit_capability_rules.h"
#include "qt_api/redacted_text.h"
#include "qt_api/request_records.h"
#include "qt_api/service_text.h"
#include "qt_api/time_info.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/user_credentials.h"
#include "layers_log.h"
#include "qt_api/internal/exception_reason.h"

namespace Gavlin {

// Nothing is requested here: the description is fetched later, in initialise_. credentials_given_
// records whether the caller supplied credentials, because edit_capabilities applies the ownership
// rules only when it did.
Torvik_feature_layer_impl::Torvik_feature_layer_impl(const QString& url, UserCredentials* credentials,
                                                     int rendering_mode, bool use_advanced_symbology_,
                                                     double max_allowable_offset_, QObject* parent)
    : Graphics_layer_impl(false, rendering_mode, parent), max_allowable_offset(max_allowable_offset_),
      use_advanced_symbology(use_advanced_symbology_)
{
  layer_type_ = LayerTypeTorvikFeatureService;
  // Its graphics keep the reference the service answered in.
  projects_graphics_ = false;
  url_ = url;
  if (credentials) {
    set_credentials(credentials);
    credentials_given_ = true;
  }
}

Torvik_feature_layer_impl::~Torvik_feature_layer_impl()
{
  // Workers merge into this layer: they end before its state goes.
  wait_for_background_tasks();
}

// Deletes the description only when this layer is its parent; one owned elsewhere is just let go.
// A pointer taken earlier from layer_info() must not be used once an owned description has been
// replaced.
void Torvik_feature_layer_impl::forget_description_()
{
  if (layer_info_ && layer_info_->parent() == this)
    delete layer_info_;
  layer_info_ = nullptr;
}

// The collection flag goes up before the definition is read, since apply_description_ derives
// editable_ from the capabilities only for layers that are not collections. The flag stays up even
// when an empty definition makes this return false.
bool Torvik_feature_layer_impl::create_from_layer_definition(const QString& definition, int)
{
  feature_collection_ = true;
  editable_ = false;
  feature_set_ = new FeatureSet(this);
  return read_layer_definition(definition);
}

// Keeps the pointer without taking ownership. The set is read when initialise_ runs. editable_
// needs no change, as is_editable() answers false for any collection.
void Torvik_feature_layer_impl::set_feature_collection(FeatureSet* set)
{
  feature_collection_ = true;
  feature_set_ = set;
}

// An empty definition returns before the old description is dropped, so a failed call of that kind
// leaves the layer as it was.
bool Torvik_feature_layer_impl::read_layer_definition(const QString& definition)
{
  if (definition.isEmpty())
    return false;
  forget_description_();
  layer_info_ = new FeatureLayerInfo(this);
  layer_info_->fromJson(definition, url_);
  return apply_description_(true);
}

// Waits for the answer on the calling thread. False has two meanings: with the status Errored the
// service's error has already been emitted; otherwise nothing came back, layer_info_ is null and
// initialise_ emits the failure.
bool Torvik_feature_layer_impl::request_description_(const QList<QPair<QString, QString>>& extra)
{
  forget_description_();
  QUrl url(url_);
  // Starting from the layer URL's own query keeps its items, which setQuery would otherwise
  // replace.
  QUrlQuery items(url);
  // QUrlQuery expects percent-encoded values. Without this a literal % in the JSON could be taken
  // for the start of an escape, and a + for a space.
  for (const auto& item : extra)
    items.addQueryItem(item.first, QString::fromUtf8(QUrl::toPercentEncoding(item.second)));
  if (use_advanced_symbology)
    items.addQueryItem(QStringLiteral("returnAdvancedSymbols"), QStringLiteral("true"));
  url.setQuery(items);
  qDebug().noquote() << "feature layer description from" << redacted_url(url);
  auto* manager = new Network_manager();
  QByteArray answer;
  // A manager that fails to initialise leaves the answer empty, so it takes the same path as a
  // service that sent nothing.
  if (manager->initialize())
    answer = manager->send_connect_message_and_wait(
        Connect_message(layer_id(), url, credentials(), 1, QByteArray(), QString()));
  manager->deleteLater();
  const QString text = QString::fromUtf8(answer);
  ServiceError error;
  error.fromJson(text);
  if (!error.isEmpty()) {
    set_status(LayerStatusErrored);
    emit layer_create_error(error.message());
    return false;
  }
  // Nothing came back at all: no description, the caller reports.
  if (text.trimmed().isEmpty())
    return false;
  layer_info_ = new FeatureLayerInfo(this);
  layer_info_->fromJson(text, url_);
  return true;
}

void Torvik_feature_layer_impl::set_min_scale(double scale)
{
  // The layer's recorded scale, which the graphics layer's override (the
  // core layer's) does not keep.
  Layer_impl::set_min_scale(scale); // NOLINT(bugprone-parent-virtual-call)
  Graphics_layer_impl::set_min_scale(scale);
}

void Torvik_feature_layer_impl::set_max_scale(double scale)
{
  Layer_impl::set_max_scale(scale); // NOLINT(bugprone-parent-virtual-call): as above
  Graphics_layer_impl::set_max_scale(scale);
}

// Returns false, changing nothing, when there is no description or it is a group layer's.
// Otherwise the description's values become the layer's state, and the layer's own name, renderer
// and scale limits win where they are already set.
bool Torvik_feature_layer_impl::apply_description_(bool adopt_renderer)
{
  if (!layer_info_ || layer_info_->type().compare(QLatin1String("Group Layer"), Qt::CaseInsensitive) == 0)
    return false;
  // Limits set on the layer hold for its description too, so that whoever
  // reads the description sees the range the layer is drawn in.
  Feature_layer_info_impl* info = Feature_layer_info_access::impl(*layer_info_);
  // NaN means the layer has no limit of its own, so the description's stays. Any other value, zero
  // included, replaces it, and set_up_core_layer_ later takes the range from the description.
  if (!std::isnan(own_min_scale()))
    info->min_scale = own_min_scale();
  if (!std::isnan(own_max_scale()))
    info->max_scale = own_max_scale();
  if (name().isEmpty())
    set_name(layer_info_->name());
  // A renderer already on the container is kept, so one set before initialisation is not
  // overwritten by the service's.
  if (adopt_renderer && !container()->has_renderer() && layer_info_->renderer())
    set_renderer(layer_info_->renderer());
  edit_fields_info_ = layer_info_->editFieldInfo();
  ownership_rules_ = layer_info_->ownershipBasedAccessControlForFeatures();
  // Matched as a substring in any letter case: "Query,Editing" makes the layer editable, "Query"
  // does not. An empty capability list leaves the flag as it was.
  if (!feature_collection_ && !layer_info_->capabilities().isEmpty())
    editable_ = layer_info_->capabilities().toLower().contains(QLatin1String("editing"));
  return true;
}

// Turns an Exception thrown during initialisation into the errored status and the error signal, so
// that it does not escape to the caller.
void Torvik_feature_layer_impl::internal_init()
{
  try {
    initialise_();
  } catch (const Exception& e) {
    set_status(LayerStatusErrored);
    emit layer_create_error(QString::fromUtf8(e.what()));
  }
}

// Order matters throughout: the container comes first, then the description, the extent and
// reference, the fetch mode and the core layer, with the completion signal near the end. A step
// that fails emits layer_create_error and returns before layer_create_complete.
void Torvik_feature_layer_impl::initialise_()
{
  // Qt can carry a custom type through a queued connection only once the type is registered.
  qRegisterMetaType<Query>("Query");
  qRegisterMetaType<Feature_set_params>("Feature_set_params&");
  qRegisterMetaType<FeatureSet*>("FeatureSet*");
  qRegisterMetaType<Connect_message>("Connect_message");
  // Must precede apply_description_, which asks the container whether it has a renderer.
  if (!container())
    create_core_layer();
  // A collection asks no service: its description was read from the definition it was given. For a
  // service, a dynamic layer is first checked against the URL and its data source, then sent along
  // as the "layer" item.
  if (!feature_collection_) {
    QList<QPair<QString, QString>> extra;
    if (dynamic_layer_info) {
      if (url_.toLower().contains(QLatin1String("featureserver"))) {
        set_status(LayerStatusErrored);
        emit layer_create_error(QStringLiteral("Feature service does not support dynamic layers"));
        return;
      }
      LayerSource* source = dynamic_layer_info->layerSource();
      auto* data_layer = qobject_cast<LayerDataSource*>(source);
      if (source && source->layerSourceType() == LayerSourceTypeDataLayer && data_layer && data_layer->dataSource() &&
          data_layer->dataSource()->dataSourceType() == DataSourceTypeRaster) {
        set_status(LayerStatusErrored);
        emit layer_create_error(QStringLiteral("Raster data source is not valid for feature layers"));
        return;
      }
      extra.append({QStringLiteral("layer"), dynamic_layer_info->toJson()});
    }
    if (!request_description_(extra)) {
      // The error was already emitted with this status; going on would report the same failure
      // twice.
      if (status() == LayerStatusErrored)
        return;
    } else {
      apply_description_(true);
    }
  }
  if (!layer_info_) {
    set_status(LayerStatusErrored);
    emit layer_create_error(QStringLiteral("Failed to initialize layer"));
    return;
  }
  // An empty extent leaves both the full extent and the default reference alone. A collection may
  // then take its reference from its first graphic.
  const Envelope extent(layer_info_->extent());
  if (!extent.isEmpty()) {
    set_full_extent(extent);
    set_default_spatial_reference(extent.spatialReference());
  }
  // Builds the mode object even when the mode itself is unchanged. It has to exist before the map
  // hooks are connected, because on_map_ready does nothing without it.
  set_query_mode(query_mode_);
  if (feature_collection_) {
    initialise_feature_collection_();
    // initialise_feature_collection_ sets the status as its last step, so any other value here
    // means it stopped early and has emitted the error.
    if (status() != LayerStatusInitialized)
      return;
  } else {
    // An expression in the description takes the place of one set before initialisation; an empty
    // one keeps the earlier expression.
    if (!layer_info_->definitionExpression().isEmpty())
      definition_expression_ = layer_info_->definitionExpression();
    // The status is set before the hooks are connected, since on_map_ready ignores the signal
    // unless the layer is initialised. The other order could lose a map that becomes ready at
    // once.
    set_status(LayerStatusInitialized);
    set_up_core_layer_();
  }
  emit layer_create_complete();
  // The map may already have its extent, in which case no change signal would follow. In on-demand
  // mode this starts the first check of the view.
  on_map_extent_changed();
}

// Needs a description, which initialise_ has checked. It settles the spatial reference, sets up
// the core layer, merges the given graphics and applies their visibility. The status changes last,
// so the map hooks do nothing while the graphics are still being loaded.
void Torvik_feature_layer_impl::initialise_feature_collection_()
{
  // Without an extent in the description the first graphic stands for the whole set: its
  // reference, if it has one, becomes the layer's default.
  if (feature_set_ && Envelope(layer_info_->extent()).isEmpty()) {
    const QList<Graphic*> given = feature_set_->graphics();
    if (given.isEmpty())
      set_full_extent(Envelope());
    else if (!given.first()->spatialReference().isEmpty())
      set_default_spatial_reference(given.first()->spatialReference());
  }
  if (feature_set_) {
    // Before the core layer is set up its reference is the description's.
    SpatialReference own = spatial_reference();
    if (own.isEmpty())
      own = default_spatial_reference();
    const SpatialReference theirs = feature_set_->spatialReference();
    // Differing references are refused because the graphics are not projected by this layer. When
    // either side is unknown there is nothing to compare, and the set is accepted.
    if (!own.isEmpty() && !theirs.isEmpty() && own != theirs) {
      emit layer_create_error(QStringLiteral("The Feature collection need to be projected."));
      return;
    }
  }
  set_up_core_layer_();
  if (feature_set_) {
    if (feature_set_->fields().isEmpty())
      feature_set_->setFields(layer_info_->fields());
    // For a collection replace_merge leaves the graphics already in the layer in place; it removes
    // the former ones only for a service layer.
    replace_merge(feature_set_->graphics());
  }
  for (const qint64 id : graphic_ids_list()) {
    const Graphic* graphic = stored(id);
    if (!graphic)
      continue;
    // A feature is hidden only when its "visible" attribute, in any letter case, reads as zero. So
    // 0 hides it, while 1, null, a value that is no number or a missing attribute shows it. If
    // several keys match, the first in the map's key order decides.
    bool shown = true;
    const QVariantMap values = graphic->attributes();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      if (it.key().compare(QLatin1String("visible"), Qt::CaseInsensitive) != 0)
        continue;
      // A number no int holds is not zero, so it shows the feature.
      int value = 0;
      const bool number = try_variant_to_int(it.value(), value);
      shown = it.value().isNull() || !number || value != 0;
      break;
    }
    // The container numbers its graphics with int, the layer with qint64. An id that does not
    // convert is skipped, here and in the merges below.
    int core_id = 0;
    if (to_container_id(id, core_id))
      container()->set_graphic_visibility(core_id, shown);
  }
  // The given set has done its work once its graphics are merged. It is not deleted here, and the
  // layer holds an empty set of its own from now on.
  feature_set_ = new FeatureSet(this);
  set_status(LayerStatusInitialized);
}

void Torvik_feature_layer_impl::set_up_core_layer_()
{
  init_layer();
  if (layer_info_)
    apply_scale_range(layer_info_->minScale(), layer_info_->maxScale());
  // Dropping the old connections first keeps a second set-up from leaving two, which would run
  // each hook twice. Disconnecting a connection that was never made does nothing.
  disconnect(map_ready_connection_);
  disconnect(map_extent_connection_);
  if (Layer_map_host* host = map_host()) {
    map_ready_connection_ = host->host_on_ready(this, [this] { on_map_ready(); });
    map_extent_connection_ = host->host_on_extent_changed(this, [this] { on_map_extent_changed(); });
  }
}

// The capability words set the upper bound and ownership can only be applied on top of it. A null
// graphic asks about the layer as a whole, so no owner is compared.
EditCapabilities Torvik_feature_layer_impl::edit_capabilities(const Graphic* graphic) const
{
  EditCapabilities may;
  if (!layer_info_ || !is_editable())
    return may;
  may = capabilities_from_words(layer_info_->capabilities());
  // Ownership counts only for a signed-in user.
  if (graphic && !ownership_rules_.isNull() && credentials_given_ && credentials())
    restrict_to_owner(may, ownership_rules_, credentials()->userName(),
                      graphic->attributeValue(edit_fields_info_.creatorField()).toString());
  return may;
}

// Edit reads the editor and edit date fields; any other action reads the creator and creation
// date. One value is enough for a result: a user with no date gives that user and 0, while no user
// and date 0 give an empty EditInfo.
EditInfo Torvik_feature_layer_impl::edit_info(const Graphic* graphic, ActionType action) const
{
  if (edit_fields_info_.isEmpty() || !graphic)
    return EditInfo();
  const bool edit = action == ActionType::Edit;
  const QString user_field = edit ? edit_fields_info_.editorField() : edit_fields_info_.creatorField();
  const QString date_field = edit ? edit_fields_info_.editDateField() : edit_fields_info_.creationDateField();
  const QString user = user_field.isEmpty() ? QString() : graphic->attributeValue(user_field).toString();
  const qint64 date = date_field.isEmpty() ? 0 : variant_to_qint64(graphic->attributeValue(date_field));
  if (user.isEmpty() && date == 0)
    return EditInfo();
  return EditInfo(user, date, action);
}

// With an empty template the feature gets the object id field with a null value, provided the
// description names that field. Otherwise it gets exactly the prototype's attributes. The graphic
// belongs to the given parent; with none, the caller must delete it.
Graphic* Torvik_feature_layer_impl::create_feature(const FeatureTemplate& feature_template, const Geometry& geometry,
                                                   QObject* parent) const
{
  QVariantMap attributes;
  if (feature_template.isEmpty()) {
    if (layer_info_ && !layer_info_->objectIdField().isEmpty())
      attributes.insert(layer_info_->objectIdField(), QVariant());
  } else {
    attributes = feature_template.prototype();
  }
  return new Graphic(geometry, Symbol(), attributes, parent);
}

void Torvik_feature_layer_impl::set_definition_expression(const QString& expression)
{
  if (expression == definition_expression_)
    return;
  const QString old = definition_expression_;
  definition_expression_ = expression;
  const bool changed = expression.isEmpty() ? !old.isEmpty() : expression != old;
  // A mode that is already pending gets no second refresh. layer_query reads the expression when a
  // request is built, so a later fetch uses the new one. While the layer is hidden refresh() does
  // nothing, but the pending mark stays.
  if (status() == LayerStatusInitialized && fetch_mode_ && !fetch_mode_->pending() && changed) {
    fetch_mode_->set_pending(true);
    refresh();
  }
}

// The merges match graphics by object id, so that field is added when a list leaves it out. With
// the id field OBJECTID, " NAME " becomes NAME, OBJECTID, while "*" stays alone. Before a
// description is read the id field is unknown and nothing is added. The comparison is
// case-sensitive.
void Torvik_feature_layer_impl::set_out_fields(const QStringList& fields)
{
  QStringList trimmed;
  for (const QString& field : fields)
    trimmed.append(field.trimmed());
  const QString id_field = layer_info_ ? layer_info_->objectIdField() : QString();
  if (!trimmed.isEmpty() && !id_field.isEmpty() && !trimmed.contains(id_field) &&
      !trimmed.contains(QStringLiteral("*")))
    trimmed.append(id_field);
  out_fields_ = trimmed;
}

// Each call makes a new mode object, even for the mode already in use, so a pending mark on the
// former one is not carried over.
void Torvik_feature_layer_impl::set_query_mode(QueryMode mode)
{
  query_mode_ = mode;
  switch (mode) {
  case QueryMode::OnDemand:
    fetch_mode_ = std::make_shared<On_demand_mode>(this);
    break;
  case QueryMode::SelectionOnly:
    fetch_mode_ = std::make_shared<Selection_mode>(this);
    break;
  case QueryMode::Snapshot:
    fetch_mode_ = std::make_shared<Base_mode>(this);
    break;
  }
}

// Marks the mode pending before asking for features, so the request counts as due even if the view
// has not moved.
void Torvik_feature_layer_impl::on_map_ready()
{
  if (status() != LayerStatusInitialized || !fetch_mode_)
    return;
  fetch_mode_->set_pending(true);
  fetch_mode_->request_features();
}

// A moved view fetches only when it leaves the extent fetched last.
void Torvik_feature_layer_impl::on_map_extent_changed()
{
  if (query_mode_ == QueryMode::OnDemand && status() == LayerStatusInitialized && fetch_mode_)
    fetch_mode_->refresh_if_needed();
}

// A collection has no service to ask again, so the call is ignored for it.
void Torvik_feature_layer_impl::requery()
{
  if (!feature_collection_)
    on_map_ready();
}

void Torvik_feature_layer_impl::refresh()
{
  // The gate opens once the layer is initialised and shown.
  if (visible() && status() == LayerStatusInitialized && fetch_mode_ && fetch_mode_->layer())
    fetch_mode_->refresh_if_needed();
}

// Without a map host the extent is empty, and fetch_extent sends no request for an empty one.
Envelope Torvik_feature_layer_impl::map_extent() const
{
  const Layer_map_host* host = map_host();
  return host ? host->host_extent() : Envelope();
}

bool Torvik_feature_layer_impl::map_has_size() const
{
  const Layer_map_host* host = map_host();
  return host && host->host_has_size();
}

// Works on a copy, so the application's query is not changed. The merges and the map depend on
// what is set here: the fields carry the object ids and the reference makes the geometry fit the
// layer.
Query Torvik_feature_layer_impl::layer_query(const Query& given) const
{
  Query query(given);
  // Each part in parentheses, so that an OR in either keeps the other whole.
  QStringList parts;
  if (!definition_expression_.trimmed().isEmpty())
    parts.append(definition_expression_);
  if (!given.where().trimmed().isEmpty())
    parts.append(given.where());
  // "A=1 OR B=2" with "C=3" gives "(A=1 OR B=2) AND (C=3)"; a single clause is sent as it is. Both
  // texts go through one arg call, which fills the places in one pass. Chained calls would also
  // replace a "%2" inside the first clause, as in LIKE '%2'.
  if (parts.size() == 1)
    query.setWhere(parts.first());
  else if (parts.size() == 2)
    query.setWhere(QStringLiteral("(%1) AND (%2)").arg(parts.at(0), parts.at(1)));
  // The layer's own field list overrides the query's. The query's list counts when the layer has
  // none, and "*" when neither names a field.
  if (!out_fields_.isEmpty())
    query.setOutFields(out_fields_);
  else if (query.outFields().isEmpty())
    query.setOutFields({QStringLiteral("*")});
  // The layer does not project its graphics, so the service is asked to answer in the layer's
  // reference.
  const SpatialReference sr = spatial_reference();
  if (!sr.isEmpty())
    query.setOutSpatialReference(sr);
  if (dynamic_layer_info)
    query.setDynamicLayerInfo(dynamic_layer_info);
  if (layer_info_ && layer_info_->timeInfo() && time_interval)
    query.setTimeExtent(time_interval);
  // NaN means no offset was set. An editable layer gets its geometry without the offset, because a
  // simplified shape sent back with an edit would replace the detailed one.
  if ((feature_collection_ || !editable_) && !std::isnan(max_allowable_offset))
    query.setMaxAllowableOffset(max_allowable_offset);
  return query;
}

// The result goes to its caller and also refreshes graphics the layer already holds, through
// update_merge; it adds no new ones. The request is untracked, so a newer fetch of the view does
// not cancel it.
void Torvik_feature_layer_impl::query_features(const Query& query)
{
  submit_(layer_query(query), Feature_set_params::for_query(), false);
}

void Torvik_feature_layer_impl::select_features(const Query& query, SelectionMethod method)
{
  submit_(layer_query(query), Feature_set_params::for_selection(method), false);
}

// Runs as a tracked request, which cancel_tracked_requests() can end. An empty extent sends
// nothing.
void Torvik_feature_layer_impl::fetch_extent(const Envelope& extent)
{
  emit layer_progress(0);
  if (extent.isEmpty())
    return;
  Query query;
  query.setGeometry(extent);
  submit_(layer_query(query), Feature_set_params::for_fetch(), true);
}

void Torvik_feature_layer_impl::cancel_tracked_requests() { tracked_requests_.cancel_all(); }

int Torvik_feature_layer_impl::tracked_request_count() const { return tracked_requests_.size(); }

// The task is registered with the layer so that the destructor can wait for it, since the worker
// uses this object. A collection is refused here: the general error signal comes first, then the
// one for a selection or a query.
void Torvik_feature_layer_impl::submit_(const Query& query, const Feature_set_params& params, bool tracked)
{
  if (feature_collection_) {
    const ServiceError error(-1, QStringLiteral("Feature Collections do not support querying."), QString());
    emit feature_layer_error(error);
    if (params.is_selection)
      emit select_features_error(error);
    else
      emit query_features_error(error);
    return;
  }
  // Zero means go on, any other value means cancelled. The tracker, the worker and the queued
  // delivery share the mark, so it stays valid whichever of them ends last.
  auto mark = std::make_shared<std::atomic<int>>(0);
  if (tracked)
    tracked_requests_.track(mark);
  add_background_task(QtConcurrent::run([this, query, params, mark] { run_query(query, params, mark); }));
}

// The mark is read before the download, after it, before posting and again on the layer's thread.
// A cancelled request can thus stop at several points, and its late answer cannot replace the
// graphics of a newer one.
void Torvik_feature_layer_impl::run_query(const Query& query, const Feature_set_params& params, const Cancel_mark& mark)
{
  if (mark->load() != 0)
    return;
  TorvikRuntime::initialize();
  // The worker reads the answer into records that belong to no thread;
  // the graphics are made from them on the layer's thread, where they
  // live, instead of here and then moved over one by one. The answer's
  // bytes are read as they came, in one pass that also finds an error.
  const QUrl request_url = query_request_url(url_, query);
  QByteArray bytes = fetch_service_bytes(request_url, credentials());
  if (mark->load() != 0)
    return;
  auto text = std::make_shared<const std::string>(service_utf8_of(bytes));
  // The raw bytes are released before parsing, so that a large answer is not held twice while its
  // records are built.
  bytes = QByteArray();
  ServiceError failure;
  Feature_set_answer read = read_feature_set_answer(text, query.maxFeatures(), failure);
  text.reset();
  const bool answered = failure.isEmpty();
  // A failed query or selection is an error for its caller, not an empty
  // answer; fetches for the view just draw nothing new.
  if (!answered && params.request_kind != Feature_set_params::fetch) {
    // Called on the layer's own thread, the delivery runs at once, before run_query returns. From
    // a pool thread it is queued and waits for the layer's event loop, so the signals are emitted
    // where the layer lives.
    QMetaObject::invokeMethod(
        this,
        [this, failure, params, mark] {
          if (mark->load() != 0)
            return;
          fail_(params.is_selection ? &Torvik_feature_layer_impl::select_features_error
                                    : &Torvik_feature_layer_impl::query_features_error,
                failure);
        },
        QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
    return;
  }
  if (mark->load() != 0)
    return;
  // Shared so that the posted call can be copied without copying the records. It stays null after
  // a failed fetch, the one failure that gets this far.
  std::shared_ptr<Feature_set_answer> answer;
  if (answered)
    answer = std::make_shared<Feature_set_answer>(std::move(read));
  QMetaObject::invokeMethod(
      this,
      [this, answer, params, mark] {
        if (mark->load() != 0)
          return;
        if (params.request_kind == Feature_set_params::fetch) {
          deliver_fetched_(answer.get(), mark);
          return;
        }
        FeatureSet* result = nullptr;
        if (answer) {
          result = new FeatureSet(nullptr);
          // The set's private side is its one child while it is new.
          result->findChild<Feature_set_impl*>(QString(), Qt::FindDirectChildrenOnly)->adopt(std::move(*answer));
          // An answer that lists no fields takes the description's, so that a receiver can still
          // read the attributes' types.
          if (result->fields().isEmpty() && layer_info_ && !layer_info_->fields().isEmpty())
            result->setFields(layer_info_->fields());
        }
        deliver_(result, params, mark);
      },
      QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

// Merges first and emits afterwards, so that a receiver of the completion signal finds the layer
// already up to date. A null result merges as an empty list.
void Torvik_feature_layer_impl::deliver_(FeatureSet* result, const Feature_set_params& params, const Cancel_mark& mark)
{
  // Cancelled while the answer waited for this thread.
  if (mark->load() != 0) {
    delete result;
    return;
  }
  emit layer_progress(100);
  // The order of the tests matters: for_query() sets both merge_as_add and merge_as_update, and
  // update wins, so a query's result reaches update_merge.
  if (params.is_selection)
    selection_merge(result, params.selection_method);
  else if (!params.merge_as_update)
    params.merge_as_add ? add_merge(result ? result->graphics() : QList<Graphic*>())
                        : replace_merge(result ? result->graphics() : QList<Graphic*>());
  else
    update_merge(result ? result->graphics() : QList<Graphic*>());
  // A selection's or query's set has no parent and leaves with the signal; it is not deleted here.
  // For any other kind nobody receives it, so it ends here.
  switch (params.request_kind) {
  case Feature_set_params::selection:
    emit select_features_complete(result);
    break;
  case Feature_set_params::query:
    emit query_features_complete(result);
    break;
  default:
    delete result;
    break;
  }
}

void Torvik_feature_layer_impl::deliver_fetched_(Feature_set_answer* answer, const Cancel_mark& mark)
{
  if (mark->load() != 0)
    return;
  // The graphics go straight into the layer: no set that nobody receives
  // is made to hold them on the way.
  QList<Graphic*> fetched;
  if (answer) {
    // The graphics are made without a parent, so those the merge leaves outside the layer have to
    // be deleted below. When the answer lists no fields, the values are converted to the types the
    // description gives.
    fetched = make_answer_graphics(*answer, answer_reference(*answer), nullptr);
    if (answer_fields(*answer).isEmpty() && layer_info_)
      convert_to_field_types(layer_info_->fields(), fetched);
  }
  emit layer_progress(100);
  replace_merge(fetched);
  // Those the layer did not take.
  for (Graphic* graphic : fetched)
    if (!graphic->graphicsLayer())
      delete graphic;
}

// The answer -1 stands for no id: no graphic, no description or a value that cannot be read.
// Callers treat negative ids as unnumbered, while 0 is a valid id.
qint64 Torvik_feature_layer_impl::object_id_of_(const Graphic* graphic) const
{
  if (!graphic || !layer_info_)
    return -1;
  qint64 value = -1;
  try_variant_to_qint64(graphic->attributeValue(layer_info_->objectIdField()), value);
  return value;
}

// Graphics without an object id are left out. When two share one, the later in the list wins: with
// graphics 7 and 9 both numbered 42, the index maps 42 to 9.
QHash<qint64, qint64> Torvik_feature_layer_impl::object_id_index(const QList<qint64>& graphic_ids) const
{
  QHash<qint64, qint64> index;
  // The ids are the layer's own, so none means an empty layer.
  if (graphic_ids.isEmpty() || !layer_info_ || layer_info_->objectIdField().isEmpty())
    return index;
  for (const qint64 id : graphic_ids) {
    const qint64 object_id = object_id_of_(stored(id));
    if (object_id >= 0)
      index.insert(object_id, id);
  }
  return index;
}

namespace {
QList<qint64> widened(const std::vector<int>& ids)
{
  QList<qint64> out;
  out.reserve(static_cast<int>(ids.size()));
  for (const int id : ids)
    out.append(id);
  return out;
}
} // namespace

QList<qint64> Torvik_feature_layer_impl::selected_ids() const
{
  return widened(container()->get_selected_graphic_ids());
}

QList<qint64> Torvik_feature_layer_impl::graphic_ids_list() const { return widened(container()->get_graphics_ids()); }

// Adds the new graphics before removing the old and carries the selection over by object id. Say
// graphics 1 and 2 have object ids 10 and 11, with 1 selected. An answer with 10 and 12 adds the
// new 10 first and selects it, then adds 12, and finally removes 1 and 2.
void Torvik_feature_layer_impl::replace_merge(const QList<Graphic*>& graphics)
{
  const QList<qint64> selected_before = selected_ids();
  const QHash<qint64, qint64> selected = object_id_index(selected_before);
  // Taken before anything is added. Read later, the list would include the new graphics and the
  // removal below would take them out too.
  const QList<qint64> before = graphic_ids_list();
  QList<Graphic*> reselected;
  QList<Graphic*> plain;
  if (selected.isEmpty()) {
    // Nothing to reselect: reading each graphic's id would copy its attributes.
    plain = graphics;
  } else {
    for (Graphic* graphic : graphics)
      (selected.contains(object_id_of_(graphic)) ? reselected : plain).append(graphic);
  }
  // The graphics to be reselected are added on their own because the ids they get here are the
  // ones to select.
  const QList<qint64> new_selection = add_graphics(reselected);
  // Unselecting visits every graphic of the layer: only when some is selected.
  if (!selected_before.isEmpty())
    container()->un_select_all_graphics();
  std::vector<int> core_ids;
  for (const qint64 id : new_selection) {
    int core_id = 0;
    if (to_container_id(id, core_id))
      core_ids.push_back(core_id);
  }
  if (!core_ids.empty())
    container()->select_graphics(core_ids, true);
  add_graphics(plain);
  if (!feature_collection_ && !before.isEmpty()) {
    // One container batch for the whole former set.
    std::vector<int> old_ids;
    old_ids.reserve(static_cast<size_t>(before.size()));
    for (const qint64 id : before) {
      int core_id = 0;
      if (to_container_id(id, core_id))
        old_ids.push_back(core_id);
    }
    // A failed removal is logged and does not stop the merge: the layer's own records of the
    // former graphics are dropped below in either case.
    try {
      container()->remove_graphics(old_ids);
    } catch (...) {
      qCWarning(layers_log).noquote()
          << QStringLiteral("The former graphics of a layer could not be removed: %1").arg(current_exception_reason());
    }
    for (const qint64 id : before)
      forget(id, true);
  }
}

// Only while the layer is empty and the id field is known are graphics without an object id left
// out. Those left out are not deleted here and stay with whoever passed them.
void Torvik_feature_layer_impl::add_merge(const QList<Graphic*>& graphics)
{
  QList<Graphic*> joining;
  const bool drop_unnumbered = graphic_ids_list().isEmpty() && layer_info_ && !layer_info_->objectIdField().isEmpty();
  for (Graphic* graphic : graphics) {
    if (!drop_unnumbered || object_id_of_(graphic) >= 0)
      joining.append(graphic);
  }
  add_graphics(joining);
}

// Replaces graphics the layer already holds and adds no others. With 10 and 11 in the layer and 11
// selected, a result of 10, 11 and 12 replaces 10 alone: 11 keeps its selected graphic and 12 is
// unknown.
void Torvik_feature_layer_impl::update_merge(const QList<Graphic*>& graphics)
{
  if (graphic_ids_list().isEmpty() || !layer_info_ || layer_info_->objectIdField().isEmpty())
    return;
  const QHash<qint64, qint64> index = object_id_index(graphic_ids_list());
  const QHash<qint64, qint64> selected = object_id_index(selected_ids());
  for (Graphic* graphic : graphics) {
    const qint64 object_id = object_id_of_(graphic);
    // Selected graphics are matched by their object id.
    if (object_id < 0 || !index.contains(object_id) || selected.contains(object_id))
      continue;
    remove_graphic(index.value(object_id), true);
    add_graphics({graphic});
  }
}

// Object ids that the layer does not hold are ignored.
void Torvik_feature_layer_impl::remove_by_object_ids(const QList<qint64>& object_ids)
{
  const QHash<qint64, qint64> index = object_id_index(graphic_ids_list());
  for (const qint64 object_id : object_ids) {
    if (index.contains(object_id))
      remove_graphic(index.value(object_id), true);
  }
}

// New first clears the selection, and in selection-only mode the whole layer, since there the
// layer holds just what is selected. This happens before the null check, so a missing result still
// leaves nothing selected.
void Torvik_feature_layer_impl::selection_merge(FeatureSet* result, SelectionMethod method)
{
  if (method == SelectionMethod::New) {
    container()->un_select_all_graphics();
    if (query_mode_ == QueryMode::SelectionOnly)
      for (const qint64 id : graphic_ids_list())
        remove_graphic(id, true);
  }
  if (!result)
    return;
  // Built after the clearing above, so that it does not name graphics that were just removed.
  const QHash<qint64, qint64> index = object_id_index(graphic_ids_list());
  for (Graphic* graphic : result->graphics()) {
    qint64 object_id = 0;
    try_variant_to_qint64(graphic->attributeValue(layer_info_ ? layer_info_->objectIdField() : QString()), object_id);
    const bool known = index.contains(object_id);
    // Subtract adds nothing: a known feature is unselected, or removed in selection-only mode, and
    // an unknown one is passed over.
    if (method == SelectionMethod::Subtract) {
      if (!known)
        continue;
      const qint64 id = index.value(object_id);
      int core_id = 0;
      if (query_mode_ == QueryMode::SelectionOnly)
        remove_graphic(id, true);
      else if (to_container_id(id, core_id))
        container()->select_graphic(core_id, false);
      continue;
    }
    // The held graphic gives way to the one just answered, so the feature does not appear twice.
    if (known)
      remove_graphic(index.value(object_id), true);
    const QList<qint64> added = add_graphics({graphic});
    int core_id = 0;
    // An empty list or a negative id means the layer did not take the graphic, and there is
    // nothing to select.
    if (!added.isEmpty() && added.first() >= 0 && to_container_id(added.first(), core_id))
      container()->select_graphic(core_id, true);
  }
}

// Strips all trailing slashes before adding one: "a/0//" and "addAttachment" give
// "a/0/addAttachment". The path is used as given, so it should not begin with a slash.
QString Torvik_feature_layer_impl::joined_url(const QString& path) const
{
  QString base = url_;
  while (base.endsWith(QLatin1Char('/')))
    base.chop(1);
  return base + QLatin1Char('/') + path;
}

// Feature 5 and attachment 3 give the layer URL followed by "/5/attachments/3". Nothing is
// requested. A collection has no service URL to build on, so it reports an error and returns a
// null string.
QString Torvik_feature_layer_impl::attachment_url(int feature_id, int attachment_id)
{
  if (feature_collection_) {
    fail_(nullptr,
          ServiceError(-1, QStringLiteral("The operation is not supported for feature collection."), QString()));
    return QString();
  }
  return joined_url(QStringLiteral("%1/attachments/%2").arg(feature_id).arg(attachment_id));
}

} // namespace Gavlin
