// The private side of a local feature table: the stored layer description
// read into a FeatureLayerInfo, the names of the columns that description
// lists, the relationships, and the workers of its queries.
#pragma once

#include <QList>
#include <QMap>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qt_api/internal/feature_table_impl.h"
#include "geodatabase_helpers.h"
#include "table_error.h"

#include "geodatabase/binding.h"
#include "geodatabase/difference_cursor.h"

#include "qt_api/edit_capabilities.h"
#include "qt_api/geodatabase_edit_error.h"
#include "qt_api/edit_info.h"
#include "qt_api/user_credentials.h"
#include "qt_api/feature_layer_info.h"
#include "qt_api/future_synchronizer.h"
#include "qt_api/map_service_info.h"
#include "qt_api/query_related_records_parameters.h"
#include "qt_api/relationship.h"

namespace Gavlin {

class Geodatabase;
class GeodatabaseFeature;
class GeodatabaseAttachment;
class GeodatabaseFeatureTable;
class GeodatabaseFeatureTableIterator;
struct Shape_file_rows;

class Geodatabase_feature_table_impl : public Feature_table_impl {
  Q_OBJECT
public:
  explicit Geodatabase_feature_table_impl(std::shared_ptr<Data_source> source = nullptr,
                                          Geodatabase* geodatabase = nullptr, QObject* parent = nullptr);
  ~Geodatabase_feature_table_impl() override;

  FeatureTableType feature_table_type() const override { return FeatureTableType::GeodatabaseFeatureTable; }
  Feature* feature(const qint64& id, const QList<Field>& fields) const override;
  // A row read but not yet made a feature: an iterator reads a block of
  // rows in one query and makes each feature only when it is asked for, so
  // that a block's Qt objects are neither made nor freed all together.
  struct Read_row {
    qint64 id = -1;
    // The shape, when it was decoded with the row (a row read on its own,
    // one whose shape the query decoded already).
    std::shared_ptr<Wexo_ostrel::Geometry::Geometry> shape;
    // Else the shape's stored bytes in the block's, decoded when the row is
    // taken: a shape decoded just before its feature is made, and freed
    // with it, reuses the memory of the one before, where a block of a
    // thousand decoded shapes did not. No bytes when shape_size is 0.
    std::size_t shape_at = 0;
    std::size_t shape_size = 0;
    // Or a plain two-dimensional point, read with the row: no bytes kept.
    bool point = false;
    double x = 0;
    double y = 0;
    // Where its values start in the block's values, one per name.
    std::size_t values_at = 0;
    // Made into a feature already.
    bool taken = false;
  };
  // The rows of a block, their values side by side in one buffer, and what
  // the features made of them share.
  struct Read_block {
    std::vector<Read_row> rows;
    // Shared with the features made of the block, which keep their row's
    // values until their attributes are asked for.
    std::shared_ptr<const std::vector<std::string>> names;
    std::vector<Read_value> values;
    std::string texts;
    // The rows' stored shapes, and what decodes them after the query went.
    std::vector<unsigned char> shape_bytes;
    std::shared_ptr<const Wexo_ostrel::Geodatabase::Geometry_blob_reader> shape_reader;
    std::shared_ptr<Spatial_reference_impl> spatial_reference;
    GeodatabaseFeatureTable* table = nullptr;
  };
  // An empty block whose storage an earlier read on this thread let go,
  // else a new one. A query's rows read ahead then go into memory the
  // process has written before: fresh memory cost a page fault every few
  // rows once the heap had handed the last query's back to the system.
  static Read_block spare_block();
  // Empties block and keeps its storage for spare_block on this thread,
  // while the thread's spare storage stays within spare_block_budget.
  static void keep_spare(Read_block& block) noexcept;
  static void keep_spares(std::vector<Read_block>& blocks) noexcept;
  // As much as a query's read-ahead may hold, so that the next one's fits.
  static constexpr std::size_t spare_block_budget = std::size_t(32) << 20;
  // The bytes of spare storage this thread keeps.
  static std::size_t spare_block_bytes();
  // An empty list of ids in the storage of the last one keep_spare_ids took on
  // this thread, else a new one: a query's ids are appended one by one,
  // and a list grown anew each time reaches fresh pages as it grows.
  static QList<qint64> spare_ids();
  // Keeps the storage of ids, when no other list shares it and it holds at
  // most spare_ids_count ids, for spare_ids on a thread that reads ahead;
  // ids is left empty either way.
  static void keep_spare_ids(QList<qint64>& ids) noexcept;
  // The ids of two read-aheads' worth of small rows.
  static constexpr int spare_ids_count = 1 << 19;
  // The rows of the ids that have one, read as feature() reads one, with
  // one query for the list: those of count ids from the place from of the
  // list, into block (its storage kept from one block to the next) in the
  // order the rows were read, each with its id. With a condition (that of
  // local_block_condition) rising ids that are no run are read by it over
  // their range, the rows of other ids passed over.
  void rows_of(const QList<qint64>& ids, int from, int count, const QList<Field>& fields, Read_block& block,
               const std::string& condition = std::string()) const;
  // What the file held at one moment, as far as a reader can tell that it
  // changed since: rows read then stand for the rows now while it holds.
  struct Read_moment {
    // The connection's count of rows it changed, committed or not.
    long long changes = -1;
    // Moves on with every commit of another connection.
    long long data_version = -1;
  };
  // False when it cannot be told (no SQLite file) or the connection is
  // within a transaction, whose rows a rollback may still take back.
  bool read_moment(Read_moment& moment) const;
  // True while nothing was written to the file since moment.
  bool unchanged_since(const Read_moment& moment) const;
  // The ids of the rows condition picks, in the order SQLite hands them
  // out, and their rows read in the same pass: blocks[b] holds those of
  // the ids from b * block_ids on, as rows_of reads them, until the blocks
  // hold budget bytes; the ids after that have no block. Where the rows
  // come in rising id order (ids_rise), those ids are read alone, from
  // the last one on, within the same read of the file. False, ids and
  // blocks empty, when the pass could not run, or taken_at cannot be told.
  struct Queried_rows {
    QList<qint64> ids;
    std::vector<Read_block> blocks;
    Read_moment taken_at;
  };
  bool read_queried_rows(const std::string& condition, const QList<Field>& fields, int block_ids, std::size_t budget,
                         Queried_rows& queried, bool ids_rise = false) const;
  // The same over the rows filter picks, in the order its statement hands
  // them out: a search geometry's, say, whose ids are those its id query
  // would step (the same statement over every column).
  bool read_queried_rows(Wexo_ostrel::Geodatabase::Query_filter& filter, const QList<Field>& fields, int block_ids,
                         std::size_t budget, Queried_rows& queried) const;
  // The rows of a table that is a shape file set read in place, read from
  // the set's own files for a query of every row with the fields given;
  // null for any other table, or when the set cannot be read so. moment is
  // when the rows were found to stand for the table's.
  std::unique_ptr<Shape_file_rows> shape_file_rows(const QList<Field>& fields, Read_moment& moment) const;
  // The feature of a row of block, a child of this object, as
  // row_to_feature makes it; the row is taken.
  GeodatabaseFeature* feature_of(Read_block& block, Read_row& row) const;
  // The ids of the list that have a row, once each, as the table's id
  // query hands them out; a failing query keeps the ids read before it.
  QList<qint64> existing_ids(const QList<qint64>& ids) const;
  // True when existing_ids would give ids, all of which have rows, back
  // as they are: rising, none the table maps to another id.
  bool ids_as_checked(const QList<qint64>& ids) const;
  FeatureTableIterator* features(const QList<qint64>& ids) const override;
  qint64 add_feature(Feature* feature) const override;
  QList<qint64> add_features(const QList<Feature*>& features) const override;
  bool delete_feature(const qint64& id) override;
  bool delete_features(const QList<qint64>& ids) const override;
  bool update_feature(const qint64& id, Feature* feature) override;
  bool update_features(const QList<qint64>& ids, const QList<Feature*>& features) override;
  Field field(const QString& name) const override;
  QList<Field> fields() const override;
  QString table_name() const override;
  QString copyright() const override;
  QString description() const override;
  QString service_description() const override;
  bool has_geometry() const override;
  bool is_editable() const override;
  void query_ids(const Query& query) override;
  QList<qint64> query_ids_and_wait(const Query& query) const override;
  void query_features(const Query& query) override;
  // The worker of query_features, run on the caller's thread: the result
  // goes out through query_features_complete (null after an error).
  void query_features_and_wait(const Query& query);
  QString to_string() const override;
  const FeatureLayerInfo* layer_description() const override { return layer_info; }

  // The local edits since the last upload. The lists and counts let the
  // core's error through when the table tracks no changes.
  QList<qint64> edited_ids(Wexo_ostrel::Geodatabase::Difference_cursor::Difference_type type) const;
  qint64 edited_count(Wexo_ostrel::Geodatabase::Difference_cursor::Difference_type type) const;
  // Reverts them and tells the source's listeners; errors are swallowed.
  void clear_edits();

  // With a feature, the ownership rules of the layer apply to the
  // credentials' user.
  EditCapabilities edit_capabilities(const Feature* feature) const;
  // Replaced only while the table is not initialised; not owned then.
  bool set_credentials(UserCredentials* replacement);

  // Fills the description state (layer info, service info, edit fields,
  // ownership rules, relationships, known field names) from the layer
  // JSON of the layer at url; the table takes info, which the caller made
  // from the same text.
  void apply_schema(const QString& json, FeatureLayerInfo* info, const QString& url = QString());
  // Reads the stored layer JSON again; throws Internal_error_exception
  // ("Schema info not found.") for a source without one.
  void read_schema();
  // The row the cursor stands on as a feature of this table, a child of
  // this object; only the listed fields when the list is not empty. Null
  // when the row cannot be read.
  GeodatabaseFeature* row_to_feature(Wexo_ostrel::Geodatabase::Cursor& cursor, const QList<Field>& fields,
                                     bool with_geometry) const;
  // What row_to_feature works out about a cursor's columns before it reads
  // a row: which columns become which attributes, and the geometry column.
  // Made once for a cursor, it reads each of its rows.
  struct Row_reader {
    struct Column {
      std::string name;
      int type = 0;
      Wexo_ostrel::Geodatabase::Bound_row_value* value = nullptr;
    };
    std::vector<Column> columns;
    // The place in columns of the id's own column, the one the cursor
    // reads a row's id from; no_column when the fields leave it out.
    static constexpr std::size_t no_column = static_cast<std::size_t>(-1);
    std::size_t id_column = no_column;
    Wexo_ostrel::Geodatabase::Bound_row_value* geometry = nullptr;
    // Decodes the geometry column's bytes kept from a row; null when the
    // cursor cannot hand them out (each shape is then decoded with its row).
    std::shared_ptr<const Wexo_ostrel::Geodatabase::Geometry_blob_reader> shape_reader;
    // One reference object for every feature the reader makes: a copy per
    // row cost a Qt object each. Features only ever replace theirs.
    std::shared_ptr<Spatial_reference_impl> spatial_reference;
    // The table the features belong to, looked up once for them all.
    GeodatabaseFeatureTable* table = nullptr;
    // False when the columns could not be told: every row reads as null.
    bool readable = true;
  };
  Row_reader row_reader(Wexo_ostrel::Geodatabase::Cursor& cursor, const QList<Field>& fields, bool with_geometry) const;
  GeodatabaseFeature* row_to_feature(const Row_reader& reader) const;
  // The row the reader's cursor stands on into block, for feature_of;
  // false when it cannot be read. With id_read, row.id is the id the
  // cursor read for the row, which is then the id column's value too.
  bool read_row(const Row_reader& reader, Read_block& block, Read_row& row, bool id_read = false) const;
  static void start_block(Read_block& block, const Row_reader& reader);
  // The shape decode(stored) gives; none, with the application told why,
  // when the row's stored bytes cannot be read or hold no geometry (decode
  // clears stored for a NULL shape, which is none without a word).
  template <typename Decode>
  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> shape_of_(qint64 id, Decode decode) const;
  // A row's stored shape bytes decoded by reader, as shape_of_ tells, for
  // rows read elsewhere than into a block.
  std::shared_ptr<Wexo_ostrel::Geometry::Geometry>
  stored_shape_(qint64 id, const Wexo_ostrel::Geodatabase::Geometry_blob_reader& reader, const unsigned char* bytes,
                std::size_t size) const;
  // Appends the ids above last of the rows condition picks, in the order
  // SQLite hands them out; under the connection lock.
  void ids_after_(const std::string& condition, qint64 last, QList<qint64>& ids) const;
  // The pass of read_queried_rows over filter; condition, when ids_rise,
  // picks the ids past the budget.
  bool read_queried_rows_(Wexo_ostrel::Geodatabase::Query_filter& filter, const std::string& condition,
                          const QList<Field>& fields, int block_ids, std::size_t budget, Queried_rows& queried,
                          bool ids_rise) const;
  GeodatabaseFeatureTable* public_table() const;
  // Shares the data source of the geodatabase's own table.
  void bind(Geodatabase* geodatabase, GeodatabaseFeatureTable* own_table);

  // Its user name is the current user of the ownership rules.
  QPointer<UserCredentials> credentials;
  FeatureLayerInfo* layer_info = nullptr;
  Geodatabase* geodatabase = nullptr;
  MapServiceInfo service_info;
  EditFieldsInfo edit_fields_info;
  // The layer JSON names ownership rules: without them nobody's edits
  // are restricted to their own features.
  bool has_ownership_rules = false;
  QList<Relationship> relationships;
  QSet<QString> known_field_names;
  // The features addFeatures stored, by the id of their row; owned.
  mutable QHash<qint64, Feature*> added_features;
  // The table's spatial reference as its new features take it: one
  // implementation (a Qt object) shared by copies, made again only when
  // the source's reference changes. Features may be made on any thread.
  SpatialReference feature_spatial_reference() const;
  mutable std::mutex feature_reference_mutex;
  mutable std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> feature_reference_core;
  mutable SpatialReference feature_reference;
  // The attribute names of the last new feature found to fit, with the
  // version of the fields they fit: a table's new features mostly carry
  // the same names, which are then compared rather than looked up.
  mutable std::mutex fitting_names_mutex;
  mutable std::vector<QString> fitting_names;
  mutable quint64 fitting_fields_version = 0;
  bool known_fields_loaded = false;
  // The table's place in its geodatabase: the layer id of a table that the
  // file does not describe.
  int position = -1;
  // Waited for before the rest of the object goes.
  mutable Future_synchronizer workers;
  // Why the last edit or query failed, and the last unreadable geometry.
  mutable Table_error last_error;
  // Whether the rows from an id on come in id order at no cost (-1: not
  // told yet), found under the connection's lock once it can be told.
  mutable std::atomic<int> ids_walk_in_order{-1};
  bool rows_come_in_id_order() const;
  // Asked of SQLite now, without the kept answer: 1 in id order, 0 not, -1 unknown;
  // shape_file_set, when given, tells whether the table is a shape file set read in place.
  int id_order_now_(bool* shape_file_set = nullptr) const;

  // --- Attachments, on the caller's thread. The error flag is set when
  // the error signal went out.
  QList<AttachmentInfo> attachment_infos(qint64 feature_id, bool& error) const;
  // The stored attachment with its bytes, without Qt parent; null when
  // the feature has no such attachment holding data.
  GeodatabaseAttachment* find_attachment(qint64 feature_id, qint64 attachment_id, bool& error) const;
  // The attachment rows inserted, changed or deleted since the last
  // upload, one map per row with the keys ATTACHMENTID, REL_OBJECTID,
  // CONTENT_TYPE, ATT_NAME and REL_GLOBALID; empty without such rows.
  // Throw when the attachment table cannot be read, so that an upload
  // says why instead of finding nothing to send.
  QList<QVariantMap> added_attachments() const;
  QList<QVariantMap> updated_attachments() const;
  QList<QVariantMap> deleted_attachments() const;
  QList<QVariantMap> edited_attachments(Wexo_ostrel::Geodatabase::Difference_cursor::Difference_type type) const;
  // The workers of the public operations: each emits its answer once.
  // The service table completes both from the service.
  virtual void query_attachment_infos_and_wait(qint64 feature_id);
  virtual void retrieve_attachment_and_wait(qint64 feature_id, qint64 attachment_id);
  void add_attachment_and_wait(qint64 feature_id, GeodatabaseAttachment* attachment);
  void update_attachment_and_wait(qint64 feature_id, qint64 attachment_id, GeodatabaseAttachment* attachment);
  void delete_attachment_and_wait(qint64 feature_id, qint64 attachment_id);

  // The rows related to the parameters' object ids, a result over the
  // related table per origin id that has any; the receiver owns them.
  void query_related_and_wait(const QueryRelatedRecordsParameters& parameters);

signals:
  void query_related_complete(const QMap<qint64, Gavlin::FeatureResult*>& results);
  void query_related_error(const QString& error);
  void retrieve_attachment_complete(Gavlin::GeodatabaseAttachment* attachment, const qint64& attachment_id);
  void retrieve_attachment_error(const Gavlin::ServiceError& error, const qint64& attachment_id);
  void add_attachment_complete(const Gavlin::AttachmentEditResult& result);
  void update_attachment_complete(const Gavlin::AttachmentEditResult& result);
  void delete_attachment_complete(const Gavlin::AttachmentEditResult& result);
};

// A result without Qt parent over the iterator, which it adopts; the
// features come in the spatial reference given.
FeatureResult* iterator_feature_result(GeodatabaseFeatureTableIterator* iterator,
                                       const SpatialReference& spatial_reference, const QList<Field>& fields);

// Used by the geodatabase for each of its sources, position being the
// source's place in its list: the schema is read before the table exists,
// so that first reading signals nobody.
GeodatabaseFeatureTable*
create_geodatabase_feature_table(const std::shared_ptr<Feature_table_impl::Data_source>& source,
                                 Geodatabase* geodatabase, QObject* parent, int position);

} // namespace Gavlin
