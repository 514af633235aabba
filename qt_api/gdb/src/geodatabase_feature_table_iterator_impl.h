// The private side of the local feature iterator. Over a list of ids the
// features of a local table are read in blocks, as the table reads one
// (those of any other table through its public feature operations); over
// a cursor (a distinct-values answer) the rows are read in place, without
// geometry, under the iterator's mutex.
#pragma once

#include "qt_api/internal/feature_table_iterator_impl.h"
#include "geodatabase_feature_table_impl.h"
#include "shape_file_rows.h"

#include "geodatabase/binding.h"
#include "map_renderer/feature_cache.h"

#include "qt_api/feature_table.h"

#include "qt_api/spatial_reference.h"

#include <QHash>
#include <QMutex>
#include <QThread>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace Gavlin {

class Geodatabase_feature_table_iterator_impl : public Feature_table_iterator_impl {
  Q_OBJECT
public:
  Geodatabase_feature_table_iterator_impl(FeatureTable* table, const QList<qint64>& ids, const QList<Field>& fields,
                                          QObject* parent = nullptr);
  // Over ids the table's own id query has just handed out: rising ids
  // that need no mapping are the list the id check would give back, and
  // are taken as they are; any others are checked.
  struct Queried_ids {
    QList<qint64> ids;
    // What the query picked them by (local_block_condition): a block of
    // rising ids is read again by it over the block's range of ids.
    std::string condition;
    // The rows of the first blocks of ids, when the query read them with
    // the ids (read_queried_rows), on the thread named, at the moment
    // named: each is taken as its block, on that thread and while the file
    // is as it was, instead of being read again.
    std::vector<Geodatabase_feature_table_impl::Read_block> blocks;
    Geodatabase_feature_table_impl::Read_moment taken_at;
    QThread* thread = nullptr;
    // Or, for a shape file set's query of every row, its rows read from
    // the set's files as they are asked for, while those are the files the
    // table's virtual table opened, unchanged.
    std::unique_ptr<Shape_file_rows> set_rows;
  };
  Geodatabase_feature_table_iterator_impl(FeatureTable* table, Queried_ids queried, const QList<Field>& fields,
                                          QObject* parent = nullptr);
  // Blocks of a thousand ids: each block's query is prepared anew, which
  // showed at five hundred.
  static constexpr int batch_size = 1000;
  // What the rows read with the ids may hold: a layer of a hundred
  // thousand small polygons, read whole. The rows past it are read a
  // second time, from the file, which costs more than their memory: half
  // of such a layer read again took a twentieth longer than keeping it.
  static constexpr std::size_t queried_rows_budget = std::size_t(32) << 20;

  // Over the rows of the cursor, which it takes; they are counted now.
  Geodatabase_feature_table_iterator_impl(FeatureTable* table, Wexo_ostrel::Geodatabase::Cursor cursor,
                                          const QList<Field>& fields, QObject* parent = nullptr);
  ~Geodatabase_feature_table_iterator_impl() override;

  int iterator_type() const override { return 2; }
  qint64 size() const override;
  bool has_next() const override;
  bool has_previous() const override;
  void to_back() override;
  void to_front() override;
  Feature* next() override;
  Feature* previous() override;
  Feature* peek_next() const override;
  Feature* peek_previous() const override;

  SpatialReference output_spatial_reference;

private:
  struct Cursor_state {
    Cursor_state(Wexo_ostrel::Geodatabase::Cursor rows, FeatureTable* owner);
    // Locks the source's connection while it lives; nothing without one.
    Wexo_ostrel::Map_renderer::Connection_lock lock_connection() const;
    // The statement is the source's: it goes before the source.
    std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache::Data_source> source;
    // Guarded: the result may outlive the table.
    QPointer<FeatureTable> table;
    Wexo_ostrel::Geodatabase::Cursor cursor;
    qint64 count = 0;
    // The row the cursor stands on; -1 before the first.
    qint64 position = -1;
    QMutex mutex;
  };

  Feature* feature_at_(int index) const;
  // Under the state's mutex and the connection lock.
  void move_to_(qint64 row) const;
  Feature* row_feature_() const;
  Feature* projected_(Feature* feature) const;

  std::unique_ptr<Cursor_state> rows_;

  // Over a list of ids the rows are read a block of ids at a time: one
  // query per block instead of one per feature, no statement left open
  // between calls; each feature is made from its row when it is asked for.
  // A feature already handed out, or one asked for from another thread
  // than the block was read on, is read on its own.
  mutable QMutex batch_mutex_;
  // The block's rows in the order they were read, mostly the order of the
  // ids; the next one asked for is looked for at batch_next_ first.
  mutable Geodatabase_feature_table_impl::Read_block batch_;
  mutable std::size_t batch_next_ = 0;
  Feature* take_from_batch_(Geodatabase_feature_table_impl& impl, qint64 id) const;
  void clear_batch_() const;
  std::string batch_condition_;
  // The block of rows the query read with the ids into batch_, when it is
  // there to take; false when the block is to be read.
  bool take_queried_block_(const Geodatabase_feature_table_impl& impl, int block) const;
  mutable std::vector<Geodatabase_feature_table_impl::Read_block> queried_blocks_;
  Geodatabase_feature_table_impl::Read_moment queried_at_;
  QThread* queried_thread_ = nullptr;
  mutable int batch_block_ = -1;
  // The rows of the query read from its shape file set, under the batch
  // mutex; let go once the file changed. The block of ids last checked so.
  mutable std::unique_ptr<Shape_file_rows> set_rows_;
  mutable int set_rows_block_ = -1;
  Feature* set_row_feature_(const Geodatabase_feature_table_impl& impl, int index, qint64 id) const;
  // The thread batch_ was read on, by id: asked for with every feature,
  // which QThread::currentThread() costs several times as much.
  mutable Qt::HANDLE batch_thread_ = nullptr;
  // The local table's private side over a list of ids, found once: a
  // table keeps its own for its life. Null over any other table.
  Geodatabase_feature_table_impl* table_impl_ = nullptr;
};

} // namespace Gavlin
