// The private side of a feature table: the core data source it reads and
// the answers of a table without rows, which the local and service tables
// override. The signals reach the public table through automatic
// connections, so workers may emit them from their own threads.
#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "map_renderer/feature_cache.h"
#include "map_renderer/feature_source_layer.h"

#include "qt_api/attachment_info.h"
#include "qt_api/feature_table.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"

namespace Gavlin {

class FeatureLayerInfo;

class Feature_table_impl : public Object_impl {
  Q_OBJECT
public:
  using Data_source = Wexo_ostrel::Map_renderer::Feature_cache::Data_source;

  // Initialised exactly when made with a data source.
  explicit Feature_table_impl(std::shared_ptr<Data_source> data_source = nullptr, QObject* parent = nullptr);
  ~Feature_table_impl() override;

  virtual FeatureTableType feature_table_type() const { return FeatureTableType::NoType; }
  virtual qint64 add_feature(Feature*) const { return -1; }
  virtual QList<qint64> add_features(const QList<Feature*>&) const { return {}; }
  virtual Feature* feature(const qint64&, const QList<Field>&) const { return nullptr; }
  virtual FeatureTableIterator* features(const QList<qint64>&) const { return nullptr; }
  virtual bool delete_feature(const qint64&) { return false; }
  virtual bool delete_features(const QList<qint64>&) const { return false; }
  virtual Field field(const QString&) const { return Field(); }
  virtual QList<Field> fields() const { return {}; }
  virtual bool update_feature(const qint64&, Feature*) { return false; }
  virtual bool update_features(const QList<qint64>&, const QList<Feature*>&) { return false; }
  virtual QString table_name() const { return QString(); }
  virtual QString copyright() const { return QString(); }
  virtual QString description() const { return QString(); }
  virtual QString service_description() const { return QString(); }
  virtual bool has_geometry() const { return false; }
  virtual bool is_editable() const { return false; }
  virtual void query_ids(const Query&) {}
  virtual QList<qint64> query_ids_and_wait(const Query&) const { return {}; }
  virtual void query_features(const Query&) {}
  // The feature source's stored extent in the table's spatial reference;
  // empty for a plain table or an unbound one.
  virtual Envelope extent() const;
  virtual QString to_string() const;

  // --- A table the drawing layer feeds on demand (the feature service
  // table); a table that holds all its rows ignores these.
  using Request_callback = Wexo_ostrel::Map_renderer::Feature_source_layer::Request_data_callback;
  // A new handler for the core layer's data requests, already connected
  // to this table, which shares it; null for a table that needs none.
  virtual std::shared_ptr<Request_callback> create_request_handler() { return nullptr; }
  // Starts the table's own initialisation, in the spatial reference when
  // it is not empty; the answer comes by initialize_complete.
  virtual void start_initialization(const SpatialReference&) {}
  // Empties the cached rows (keeping locally edited ones when asked) and
  // asks for the extent again.
  virtual void refresh_features(bool /*preserve_edits*/, const Envelope& /*extent*/) {}

  SpatialReference spatial_reference() const;
  qint64 number_of_features() const;

  // The service layer description the table was read from; null for a
  // table without one. Layers drawing the table take its scale range.
  virtual const FeatureLayerInfo* layer_description() const { return nullptr; }

  const std::shared_ptr<Data_source>& data_source() const { return data_source_; }
  bool is_initialized() const { return initialized_; }

signals:
  void initialize_complete(const QString& error);
  void query_ids_complete(const QList<qint64>& ids);
  void query_features_complete(Gavlin::FeatureResult* result);
  void query_attachment_infos_complete(const QList<Gavlin::AttachmentInfo>& infos);
  void query_attachment_infos_error(const Gavlin::ServiceError& error);
  void query_features_error(const QString& error);
  void query_ids_error(const QString& error);
  void query_error(const QString& error);

protected:
  std::shared_ptr<Data_source> data_source_;
  bool initialized_ = false;
};

// The library's own way to a public table's private object.
class Feature_table_access {
public:
  static Feature_table_impl* impl(const FeatureTable& table) { return table.getImpl(); }
  // What a subclass constructor runs after the base constructor did.
  static void init_connections(FeatureTable& table) { table.initConnections(); }
};

} // namespace Gavlin
