// The private side of a feature service table: the layer description read
// from the service, the temporary cache geodatabase it creates, the
// on-demand requests of the drawing layer, and the exchanges that send
// local edits and attachment edits back to the service.
#pragma once

#include <QAtomicInt>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <deque>
#include <memory>

#include "geodatabase_feature_table_impl.h"
#include "service_request_queue.h"

#include "geometry/envelope_2d.h"

#include "qt_api/feature_edit_result.h"
#include "qt_api/geodatabase_edit_error.h"
#include "qt_api/query.h"
#include "qt_api/service_error.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class Feature;
class Request_data_callback_handler;

class Geodatabase_feature_service_table_impl : public Geodatabase_feature_table_impl {
  Q_OBJECT
public:
  Geodatabase_feature_service_table_impl(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  // Waits for the workers, then closes the cache and removes its files.
  ~Geodatabase_feature_service_table_impl() override;

  FeatureTableType feature_table_type() const override { return FeatureTableType::GeodatabaseFeatureServiceTable; }
  Envelope extent() const override;

  // --- What the drawing layer uses.
  std::shared_ptr<Request_callback> create_request_handler() override;
  void start_initialization(const SpatialReference& spatial_reference) override;
  void refresh_features(bool preserve_edits, const Envelope& extent) override;
  // Shares the handler and answers its requests on this object's thread,
  // as it goes on answering those of the handlers set before.
  void set_request_handler(const std::shared_ptr<Request_data_callback_handler>& handler);

  // --- Initialisation. The worker emits initialize_complete and returns
  // the same text (empty on success).
  QString initialize_and_wait();
  void initialize_async();
  // Before either: the ownership slot is connected afresh.
  void connect_ownership_();

  // --- The service's answers poured into the cache.
  // The where clause of an on-demand request naming the cached ids.
  QString on_demand_where_clause(const std::deque<std::int64_t>& existing_ids) const;
  // The envelope grown on each side by (buffer factor - 1) of its size.
  Wexo_ostrel::Geometry::Envelope_2D buffered(const Wexo_ostrel::Geometry::Envelope_2D& envelope) const;
  Query on_demand_query(const std::deque<std::int64_t>& existing_ids,
                        const Wexo_ostrel::Geometry::Envelope_2D& envelope) const;
  // The caller's query as it is sent: both clauses, all fields, the
  // table's spatial reference.
  Query service_query(const Query& query) const;
  // The worker: sends the query as service_query made it and hands the
  // result the caller's maximum of features.
  void query_service_features_(const Query& sent, int max_features);
  // Rows of a feature-set JSON text, in one cache transaction; throws
  // what the import throws.
  void import_feature_set_(const QString& json);
  void set_buffer_factor(double factor);
  // -1 when no row has it or the lookup fails.
  qint64 lookup_object_id(qint64 object_id) const;

  // --- Edits and attachments on the service.
  // The checks run here; the exchange on a worker.
  void apply_feature_edits();
  void apply_feature_edits_(const QList<Feature*>& adds, const QList<Feature*>& updates, const QList<qint64>& deletes);
  void apply_attachment_edits_();
  void query_attachment_infos_and_wait(qint64 feature_id) override;
  void retrieve_attachment_and_wait(qint64 feature_id, qint64 attachment_id) override;

  // The apply form's fields, as the service receives them.
  QString adds_field(const QList<Feature*>& adds, QList<qint64>& sent_ids) const;
  QString updates_field(const QList<Feature*>& updates, QList<qint64>& sent_ids) const;
  static QString deletes_field(const QList<qint64>& deletes, QList<qint64>& sent_ids);

  // What one upload tells the cache: pairs of (local id, service id) and
  // the rows that stay pending.
  struct Upload_record {
    std::int64_t generation = -1;
    std::string table;
    QList<qint64> accepted_ids;
    QList<qint64> service_ids;
    QList<qint64> failed_ids;
  };
  // Empty when the cache recorded it, else the reason.
  QString acknowledge_(const Upload_record& upload) const;
  // The upload generation for the table; -1 when the cache has none.
  std::int64_t start_upload_(const std::string& table) const;

  QString url;
  bool credentials_given = false;
  SpatialReference requested_spatial_reference_;
  QString definition_expression;
  double buffer_factor = 1.0;
  bool use_advanced_symbology = false;
  bool read_only = true;
  QAtomicInt initializing{0};
  QString cache_path;
  // Read by the query workers: loaded and stored atomically.
  std::shared_ptr<Request_data_callback_handler> request_handler;
  Service_request_queue requests;

signals:
  void apply_feature_edits_complete(const QList<Gavlin::GeodatabaseEditError>& result, const QString& error);
  void apply_attachment_edits_complete(const QList<Gavlin::GeodatabaseEditError>& result, const QString& error);
  void query_service_features_complete(Gavlin::FeatureResult* result);
  void query_service_features_error(const Gavlin::ServiceError& error);
  void update_object_ownership();

public slots:
  void process_request(const std::deque<std::int64_t>& existing_row_ids,
                       const Wexo_ostrel::Geometry::Envelope_2D& envelope, double scale);
  void on_query_task_error(const Gavlin::ServiceError& error);
  void on_update_object_ownership();

private:
  void run_on_demand_query_(const std::deque<std::int64_t>& existing_ids,
                            const Wexo_ostrel::Geometry::Envelope_2D& envelope);
  // One attachment edit: the request and its bookkeeping.
  void send_attachment_edit_(const QVariantMap& row, EditOperation operation, QList<GeodatabaseEditError>& errors,
                             Upload_record& upload);
  int service_layer_id_() const;
  // The source's cache, or null.
  std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache> cache_() const;
  // Held so that its files can go once the last user let it go.
  std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache> cache_holder_;
};

} // namespace Gavlin
