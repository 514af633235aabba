// The private side of the online feature layer: its description and the
// state read from it, the edit rules, the layer queries built from the
// application's queries, the workers that run them on the thread pool,
// and the merges that turn their results into the layer's graphics.
#pragma once

#include <QMetaType>
#include <QPointer>
#include <QStringList>

#include <QFile>
#include <QVector>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "feature_fetch_modes.h"
#include "graphics_layer_impl.h"
#include "qt_api/attachment_info.h"
#include "qt_api/edit_capabilities.h"
#include "qt_api/feature_edit_result.h"
#include "qt_api/request_records.h"
#include "qt_api/edit_info.h"
#include "qt_api/editor_tracking_info.h"
#include "qt_api/feature_layer_info.h"
#include "qt_api/feature_set.h"
#include "qt_api/query.h"
#include "qt_api/service_error.h"
#include "qt_api/torvik_feature_layer.h"

namespace Gavlin {

class DynamicLayerInfo;
class TimeExtent;
struct Feature_set_answer;

// What travels with a query to its worker: how its result joins the layer.
struct Feature_set_params {
  enum Kind { selection = 0, query = 1, fetch = 2 };
  int request_kind = fetch;
  SelectionMethod selection_method = SelectionMethod::Add;
  bool is_selection = false;
  bool merge_as_add = false;
  bool merge_as_update = false;

  static Feature_set_params for_query() { return {query, SelectionMethod::Add, false, true, true}; }
  static Feature_set_params for_selection(SelectionMethod method) { return {selection, method, true, false, true}; }
  static Feature_set_params for_fetch() { return {}; }
};

class Torvik_feature_layer_impl : public Graphics_layer_impl {
  Q_OBJECT
public:
  Torvik_feature_layer_impl(const QString& url, UserCredentials* credentials, int rendering_mode,
                            bool use_advanced_symbology, double max_allowable_offset, QObject* parent = nullptr);
  ~Torvik_feature_layer_impl() override;

  // Also kept as the layer's own limits, which win over the description's
  // when the core layer is set up and are written into the description.
  void set_min_scale(double scale) override;
  void set_max_scale(double scale) override;

  // Feature collections.
  bool create_from_layer_definition(const QString& definition, int rendering_mode_ignored);
  void set_feature_collection(FeatureSet* set);
  bool read_layer_definition(const QString& definition);

  FeatureLayerInfo* layer_info() const { return layer_info_; }
  bool is_feature_collection() const { return feature_collection_; }
  bool is_editable() const { return !feature_collection_ && editable_; }
  EditFieldsInfo edit_fields_info() const { return edit_fields_info_; }
  OwnershipBasedAccessControlForFeatures ownership_rules() const { return ownership_rules_; }
  EditCapabilities edit_capabilities(const Graphic* graphic) const;
  EditInfo edit_info(const Graphic* graphic, ActionType action) const;
  Graphic* create_feature(const FeatureTemplate& feature_template, const Geometry& geometry, QObject* parent) const;

  QString definition_expression() const { return definition_expression_; }
  void set_definition_expression(const QString& expression);
  QStringList out_fields() const { return out_fields_; }
  void set_out_fields(const QStringList& fields);
  QueryMode query_mode() const { return query_mode_; }
  void set_query_mode(QueryMode mode);
  Base_mode* fetch_mode() const { return fetch_mode_.get(); }

  int buffer_factor = 1;
  double max_allowable_offset = std::numeric_limits<double>::quiet_NaN();
  bool use_advanced_symbology = false;
  DynamicLayerInfo* dynamic_layer_info = nullptr;
  QPointer<TimeExtent> time_interval;

  // The map hooks and the requery path: mark the mode pending and fetch.
  void on_map_ready();
  void on_map_extent_changed();
  void requery();
  void refresh();

  // The query sent for the application's query: the definition expression
  // and the query's clause joined, the layer's out fields, spatial
  // reference, dynamic layer, time and generalisation.
  Query layer_query(const Query& query) const;
  void query_features(const Query& query);
  void select_features(const Query& query, SelectionMethod method);
  // Fetches the extent as a tracked request: a newer fetch cancels it.
  void fetch_extent(const Envelope& extent);
  void fetch_full_extent() { fetch_extent(full_extent()); }
  void cancel_tracked_requests();
  int tracked_request_count() const;

  Envelope map_extent() const;
  bool map_has_size() const;

  // The worker: runs on a pool thread unless called directly.
  void run_query(const Query& query, const Feature_set_params& params, const Cancel_mark& mark);

  // Graphic id by object id, over the given graphic ids.
  QHash<qint64, qint64> object_id_index(const QList<qint64>& graphic_ids) const;
  void replace_merge(const QList<Graphic*>& graphics);
  void add_merge(const QList<Graphic*>& graphics);
  void update_merge(const QList<Graphic*>& graphics);
  void remove_by_object_ids(const QList<qint64>& object_ids);
  void selection_merge(FeatureSet* result, SelectionMethod method);
  QList<qint64> selected_ids() const;
  QList<qint64> graphic_ids_list() const;

  QString attachment_url(int feature_id, int attachment_id);
  // The layer URL and path joined by one slash.
  QString joined_url(const QString& path) const;

  // The applyEdits form: "f", then "adds", "deletes" and "updates" where
  // their lists are not empty.
  QByteArray apply_edits_body(const QList<Graphic*>& adds, const QList<Graphic*>& deletes,
                              const QList<Graphic*>& updates) const;
  void apply_edits(const QList<Graphic*>& adds, const QList<Graphic*>& deletes, const QList<Graphic*>& updates);
  void add_attachment(int feature_id, QFile& file, const QString& content_type);
  void delete_attachments(int feature_id, const QList<int>& attachment_ids);
  void query_attachment_infos(int feature_id);
  void query_related_records(const QList<int>& object_ids, int relationship_id, const QStringList& out_fields,
                             bool return_geometry);
  // Blocks in a local event loop until the download ends.
  QByteArray retrieve_attachment(int feature_id, int attachment_id);

signals:
  void query_features_complete(Gavlin::FeatureSet* result);
  void select_features_complete(Gavlin::FeatureSet* result);
  void query_features_error(const Gavlin::ServiceError& error);
  void select_features_error(const Gavlin::ServiceError& error);
  void feature_layer_error(const Gavlin::ServiceError& error);
  void apply_edits_complete(const QVector<QList<Gavlin::FeatureEditResult>>& results);
  void apply_edits_error(const Gavlin::ServiceError& error);
  void add_attachment_complete(const Gavlin::FeatureEditResult& result);
  void add_attachment_error(const Gavlin::ServiceError& error);
  void delete_attachments_complete(const QList<Gavlin::FeatureEditResult>& results);
  void delete_attachments_error(const Gavlin::ServiceError& error);
  void query_attachment_infos_complete(const QList<Gavlin::AttachmentInfo>& infos);
  void query_attachment_infos_error(const Gavlin::ServiceError& error);
  void query_related_records_complete(Gavlin::RelatedRecordSet* result);
  void query_related_records_error(const Gavlin::ServiceError& error);

protected:
  void internal_init() override;

private:
  // The map's ready and extent signals, reached through the layer's map host.
  QMetaObject::Connection map_ready_connection_;
  QMetaObject::Connection map_extent_connection_;
  void initialise_();
  bool request_description_(const QList<QPair<QString, QString>>& extra);
  bool apply_description_(bool adopt_renderer);
  void initialise_feature_collection_();
  void set_up_core_layer_();
  void submit_(const Query& query, const Feature_set_params& params, bool tracked);
  void deliver_(FeatureSet* result, const Feature_set_params& params, const Cancel_mark& mark);
  // A fetch's answer (null: none) in place of the layer's graphics.
  void deliver_fetched_(Feature_set_answer* answer, const Cancel_mark& mark);
  void forget_description_();
  qint64 object_id_of_(const Graphic* graphic) const;
  // The layer's error signal, then the operation's own.
  void fail_(void (Torvik_feature_layer_impl::*own)(const ServiceError&), const ServiceError& error);
  // One request on a manager of its own; the answer text (empty after a
  // transport failure) reaches on_answer on this object's thread.
  void exchange_(const Connect_message& message, std::function<void(const QString&)> on_answer);
  static QList<QPointer<Graphic>> guarded_(const QList<Graphic*>& graphics);
  void carry_edits_(const QVector<QList<FeatureEditResult>>& results, const QList<QPointer<Graphic>>& adds,
                    const QList<QPointer<Graphic>>& updates);

  // The layer's own empty credentials sign nobody in.
  bool credentials_given_ = false;
  bool editable_ = false;
  bool feature_collection_ = false;
  FeatureLayerInfo* layer_info_ = nullptr;
  QString definition_expression_;
  QStringList out_fields_;
  EditFieldsInfo edit_fields_info_;
  OwnershipBasedAccessControlForFeatures ownership_rules_;
  QueryMode query_mode_ = QueryMode::OnDemand;
  std::shared_ptr<Base_mode> fetch_mode_;
  FeatureSet* feature_set_ = nullptr;
  Fetch_marks tracked_requests_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::Feature_set_params)
