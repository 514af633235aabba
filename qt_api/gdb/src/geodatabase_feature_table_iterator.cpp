// The local feature iterator over a list of ids.
#include "qt_api/geodatabase_feature_table_iterator.h"

#include "geodatabase_feature_table_iterator_impl.h"
#include "geodatabase_feature_table_impl.h"

#include "qt_api/feature.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/feature_table.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geometry/geometry_engine.h"

namespace Gavlin {

namespace {

// Null for no table and for a table of another kind. Callers take null to mean that the ids cannot
// be checked or read in blocks here, and fall back on the table's own feature().
Geodatabase_feature_table_impl* table_impl_of(FeatureTable* table)
{
  return table ? dynamic_cast<Geodatabase_feature_table_impl*>(Feature_table_access::impl(*table)) : nullptr;
}

} // namespace

// A local table tells which ids have rows by reading the ids alone.
Geodatabase_feature_table_iterator_impl::Geodatabase_feature_table_iterator_impl(FeatureTable* table,
                                                                                 const QList<qint64>& ids,
                                                                                 const QList<Field>& fields,
                                                                                 QObject* parent)
    : Feature_table_iterator_impl(table, table_impl_of(table) ? QList<qint64>() : ids, parent),
      table_impl_(table_impl_of(table))
{
  fields_ = fields;
  // For a local table the base was built with an empty list, and the ids that have rows go in
  // here, so that places and size count rows only. For any other table the base keeps the ids as
  // given.
  if (table_impl_)
    feature_ids_ = table_impl_->existing_ids(ids);
}

Geodatabase_feature_table_iterator_impl::Geodatabase_feature_table_iterator_impl(FeatureTable* table,
                                                                                 Queried_ids queried,
                                                                                 const QList<Field>& fields,
                                                                                 QObject* parent)
    : Feature_table_iterator_impl(table, table_impl_of(table) ? QList<qint64>() : queried.ids, parent),
      table_impl_(table_impl_of(table))
{
  fields_ = fields;
  // Another kind of table keeps just the ids, which the base has already. The blocks, the
  // condition and the set's rows are of use only to a local table's reads.
  Geodatabase_feature_table_impl* impl = table_impl_;
  if (!impl)
    return;
  // Block b stands for the ids from place b * batch_size on, so the rows read ahead are usable
  // only while the list stays exactly as the query gave it. One id dropped or moved would shift
  // all the places after it.
  if (impl->ids_as_checked(queried.ids)) {
    feature_ids_ = queried.ids;
    batch_condition_ = queried.condition;
    // Only ids the iterator walks as they are match the blocks' places.
    queried_blocks_ = std::move(queried.blocks);
    queried_at_ = queried.taken_at;
    queried_thread_ = queried.thread;
    set_rows_ = std::move(queried.set_rows);
  } else {
    // The list may have changed, so neither the condition nor the rows read ahead are taken over.
    // Each block is then read by its ids, and the storage of the unused blocks goes to later
    // reads.
    feature_ids_ = impl->existing_ids(queried.ids);
    Geodatabase_feature_table_impl::keep_spares(queried.blocks);
  }
}

Geodatabase_feature_table_iterator_impl::Cursor_state::Cursor_state(Wexo_ostrel::Geodatabase::Cursor rows,
                                                                    FeatureTable* owner)
    : table(owner), cursor(std::move(rows))
{
  // The source is held here as well as by the table, so that the connection can still be locked
  // for the cursor after the table has gone.
  if (Geodatabase_feature_table_impl* impl = table_impl_of(owner))
    source = impl->data_source();
}

Wexo_ostrel::Map_renderer::Connection_lock
Geodatabase_feature_table_iterator_impl::Cursor_state::lock_connection() const
{
  return source ? source->lock_connection() : Wexo_ostrel::Map_renderer::Connection_lock();
}

Geodatabase_feature_table_iterator_impl::Geodatabase_feature_table_iterator_impl(
    FeatureTable* table, Wexo_ostrel::Geodatabase::Cursor cursor, const QList<Field>& fields, QObject* parent)
    : Feature_table_iterator_impl(table, {}, parent), rows_(std::make_unique<Cursor_state>(std::move(cursor), table))
{
  // The rows are counted by stepping the cursor through all of them once, then it is rewound for
  // the walk. The count is kept from then on: has_next() and to_back() work from it without
  // touching the cursor.
  fields_ = fields;
  const auto connection = rows_->lock_connection();
  try {
    while (rows_->cursor.next())
      ++rows_->count;
    rows_->cursor.reset();
  } catch (const std::exception&) {
    // The rows counted so far are the ones the iterator walks.
    qCWarning(gdb_table_log).noquote()
        << QStringLiteral("The rows of a query could not all be counted: %1").arg(current_exception_reason());
  }
}

Geodatabase_feature_table_iterator_impl::~Geodatabase_feature_table_iterator_impl()
{
  clear_batch_();
  Geodatabase_feature_table_impl::keep_spare(batch_);
  Geodatabase_feature_table_impl::keep_spares(queried_blocks_);
  Geodatabase_feature_table_impl::keep_spare_ids(feature_ids_);
  // The statement goes under the connection lock like every use of it. The
  // lock's mutex lives in the source, which may be held by the state alone
  // once the geodatabase has closed: it is let go after the lock.
  if (rows_) {
    // Locals go in reverse order, so the source must be declared before the lock: the lock is then
    // released while the source that holds its mutex still lives.
    const auto source = rows_->source;
    const auto connection = rows_->lock_connection();
    rows_.reset();
  }
}

Feature* Geodatabase_feature_table_iterator_impl::projected_(Feature* feature) const
{
  // An empty output reference leaves the shape as it was read. The feature is changed in place,
  // and one that is null or has no shape passes through untouched.
  if (feature && !output_spatial_reference.isEmpty()) {
    const Geometry geometry = feature->geometry();
    if (!geometry.isEmpty())
      feature->setGeometry(GeometryEngine::project(geometry, output_spatial_reference));
  }
  return feature;
}

void Geodatabase_feature_table_iterator_impl::clear_batch_() const
{
  // Only the rows go; the block's buffers stay for keep_spare to hand on.
  batch_.rows.clear();
  batch_next_ = 0;
}

Feature* Geodatabase_feature_table_iterator_impl::take_from_batch_(Geodatabase_feature_table_impl& impl,
                                                                   qint64 id) const
{
  // Each row is made into a feature once, after which feature_of marks it taken. Walking forward
  // over ids 10, 11, 12 hits the row at batch_next_ each time. Stepping back to 12 then finds it
  // taken and gives null, on which feature_at_ reads that row on its own.
  std::vector<Geodatabase_feature_table_impl::Read_row>& rows = batch_.rows;
  auto take = [&](std::size_t at) {
    batch_next_ = at + 1;
    return impl.feature_of(batch_, rows[at]);
  };
  if (batch_next_ < rows.size() && rows[batch_next_].id == id && !rows[batch_next_].taken)
    return take(batch_next_);
  // Rows lie in the order they were read, which need not be that of the ids, and a caller may step
  // back or jump. The whole block is therefore searched when the expected row does not match.
  for (std::size_t at = 0; at < rows.size(); ++at)
    if (rows[at].id == id && !rows[at].taken)
      return take(at);
  return nullptr;
}

bool Geodatabase_feature_table_iterator_impl::take_queried_block_(const Geodatabase_feature_table_impl& impl,
                                                                  int block) const
{
  const auto at = static_cast<std::size_t>(block);
  // No rows means that the block was past the query's budget or has been used already. The caller
  // then reads it with rows_of.
  if (at >= queried_blocks_.size() || queried_blocks_[at].rows.empty())
    return false;
  // Rows written since the query are read again, as they are now; so are
  // a block's rows on another thread, whose objects are that thread's own.
  if (queried_thread_ != QThread::currentThread() || !impl.unchanged_since(queried_at_)) {
    // All the blocks were read at the same moment and on the same thread, so what rules out one
    // rules out the rest, and none is kept.
    Geodatabase_feature_table_impl::keep_spares(queried_blocks_);
    return false;
  }
  // The block before goes on to the next read on this thread.
  Geodatabase_feature_table_impl::keep_spare(batch_);
  batch_ = std::move(queried_blocks_[at]);
  // A fresh block in the old one's place has no rows, so coming back to this place later fails the
  // test above and reads the rows anew.
  queried_blocks_[at] = Geodatabase_feature_table_impl::Read_block();
  return true;
}

Feature* Geodatabase_feature_table_iterator_impl::set_row_feature_(const Geodatabase_feature_table_impl& impl,
                                                                   int index, qint64 id) const
{
  // Looked at once a block, as a block read ahead is: rows written since
  // the query, to the geodatabase or to the set's files, are read as they
  // are now, the usual way.
  const int block = index / batch_size;
  if (block != set_rows_block_) {
    // Dropping set_rows_ ends this way of reading for good: feature_at_ goes on to the batch for
    // this id and for all later ones.
    if (!impl.unchanged_since(queried_at_) || !set_rows_->files_unchanged()) {
      set_rows_.reset();
      return nullptr;
    }
    set_rows_block_ = block;
  }
  Feature* feature = set_rows_->feature(impl, id);
  if (set_rows_->spent())
    set_rows_.reset();
  return feature;
}

Feature* Geodatabase_feature_table_iterator_impl::feature_at_(int index) const
{
  // Tries the cheapest source first: the shape file set's rows, then the batch, filled from a
  // block read ahead or by rows_of, and last a read of the single row. A null from one step moves
  // on to the next.
  if (!table_ || index < 0 || index >= feature_ids_.size())
    return nullptr;
  const qint64 id = feature_ids_.at(index);
  if (Geodatabase_feature_table_impl* impl = table_impl_) {
    QMutexLocker lock(&batch_mutex_);
    if (set_rows_)
      if (Feature* feature = set_row_feature_(*impl, index, id))
        return projected_(feature);
    const int block = index / batch_size;
    const Qt::HANDLE thread = QThread::currentThreadId();
    // The thread counts as well as the block, since what is read belongs to the thread that read
    // it: the same block asked for from another thread is read again. With a batch_size of 100,
    // say, index 250 is in block 2, which starts at place 200.
    if (block != batch_block_ || batch_thread_ != thread) {
      batch_next_ = 0;
      if (!take_queried_block_(*impl, block))
        impl->rows_of(feature_ids_, block * batch_size, batch_size, fields_, batch_, batch_condition_);
      batch_block_ = block;
      batch_thread_ = thread;
    }
    if (Feature* feature = take_from_batch_(*impl, id))
      return projected_(feature);
  }
  // Reached for tables of other kinds, and for a row that the batch does not hold or has already
  // given out. The batch lock has been let go by now. An empty field list asks for the whole row.
  return projected_(fields_.isEmpty() ? table_->feature(id) : table_->feature(id, fields_));
}

void Geodatabase_feature_table_iterator_impl::move_to_(qint64 row) const
{
  // The cursor only steps forward, so going back means starting over: from row 5 to row 4 it is
  // reset to -1, before the first row, and stepped five times. The caller holds both the state's
  // mutex and the connection lock. Should the rows run out early, position stays at the last one
  // reached.
  if (row < rows_->position) {
    rows_->cursor.reset();
    rows_->position = -1;
  }
  while (rows_->position < row && rows_->cursor.next())
    ++rows_->position;
}

Feature* Geodatabase_feature_table_iterator_impl::row_feature_() const
{
  // The table is looked up anew for each row, because it may have been deleted since the cursor
  // was opened; the answer is then null.
  Geodatabase_feature_table_impl* impl = table_impl_of(rows_->table.data());
  return impl ? projected_(impl->row_to_feature(rows_->cursor, fields_, false)) : nullptr;
}

qint64 Geodatabase_feature_table_iterator_impl::size() const
{
  if (!rows_)
    return Feature_table_iterator_impl::size();
  QMutexLocker lock(&rows_->mutex);
  return rows_->count;
}

// A result whose table is gone has nothing more to give either way: its
// moves answer null without moving, so a walk asking these must end.
bool Geodatabase_feature_table_iterator_impl::has_next() const
{
  if (!rows_)
    return table_ && Feature_table_iterator_impl::has_next();
  QMutexLocker lock(&rows_->mutex);
  // The position is that of the row last given, -1 before the first and count after to_back().
  // With three rows there is a next one at -1, 0 and 1, and none at 2 or 3.
  return rows_->table && rows_->count != 0 && rows_->position < rows_->count - 1;
}

bool Geodatabase_feature_table_iterator_impl::has_previous() const
{
  if (!rows_)
    return table_ && Feature_table_iterator_impl::has_previous();
  QMutexLocker lock(&rows_->mutex);
  // Over a cursor, previous() gives the row before the one last given, so at row 0 there is none.
  // Over ids the position lies between two rows instead, and previous() after next() gives the
  // same row again.
  return rows_->table && rows_->position >= 1;
}

void Geodatabase_feature_table_iterator_impl::to_back()
{
  if (!rows_) {
    Feature_table_iterator_impl::to_back();
    return;
  }
  QMutexLocker lock(&rows_->mutex);
  const auto connection = rows_->lock_connection();
  try {
    move_to_(rows_->count - 1);
  } catch (const std::exception&) {
    // Past the end all the same: previous() moves the cursor itself, answering null if it cannot.
  }
  // One past the last row, so that previous() gives the last row and not the one before it. With
  // no rows this is 0, from which neither direction has anything.
  rows_->position = rows_->count;
}

void Geodatabase_feature_table_iterator_impl::to_front()
{
  if (!rows_) {
    Feature_table_iterator_impl::to_front();
    return;
  }
  QMutexLocker lock(&rows_->mutex);
  const auto connection = rows_->lock_connection();
  try {
    rows_->cursor.reset();
  } catch (const std::exception&) {
    // Before the start all the same: next() moves the cursor itself, answering null if it cannot.
  }
  rows_->position = -1;
}

Feature* Geodatabase_feature_table_iterator_impl::next()
{
  if (rows_) {
    QMutexLocker lock(&rows_->mutex);
    // Checked before the connection is locked, so that a finished walk does not wait for it.
    if (rows_->count == 0 || rows_->position >= rows_->count - 1)
      return nullptr;
    const auto connection = rows_->lock_connection();
    try {
      // After toBack the cursor stands on the last row, one before the
      // position.
      move_to_(std::min(rows_->position, rows_->count - 1) + 1);
      return row_feature_();
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  const int at = position_.load();
  if (!table_ || at >= feature_ids_.size())
    return nullptr;
  // The position moves on even when the feature is null, so a row that cannot be read is passed
  // over and does not hold up the walk.
  Feature* feature = feature_at_(at);
  position_.fetch_add(1);
  return feature;
}

Feature* Geodatabase_feature_table_iterator_impl::peek_next() const
{
  if (rows_) {
    QMutexLocker lock(&rows_->mutex);
    if (rows_->count == 0 || rows_->position >= rows_->count - 1)
      return nullptr;
    const auto connection = rows_->lock_connection();
    try {
      const qint64 before = rows_->position;
      move_to_(before + 1);
      // The feature must be made while the cursor stands on its row, before the move back. That
      // move starts over from the first row, so a peek costs more the further the walk has come.
      Feature* feature = row_feature_();
      move_to_(before);
      return feature;
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  // A row peeked at out of the batch is taken by it, so the next() that follows reads that row on
  // its own.
  return feature_at_(position_.load());
}

Feature* Geodatabase_feature_table_iterator_impl::previous()
{
  if (rows_) {
    QMutexLocker lock(&rows_->mutex);
    if (rows_->position < 1)
      return nullptr;
    const auto connection = rows_->lock_connection();
    try {
      // After to_back() over three rows the position is 3, so this moves to row 2, the last one.
      move_to_(std::min(rows_->position, rows_->count) - 1);
      return row_feature_();
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  if (!table_ || position_.load() <= 0)
    return nullptr;
  // fetch_sub answers the old value: from position 3 it stores 2 and the feature at place 2 is
  // given.
  const int at = position_.fetch_sub(1) - 1;
  return feature_at_(at);
}

Feature* Geodatabase_feature_table_iterator_impl::peek_previous() const
{
  if (rows_) {
    QMutexLocker lock(&rows_->mutex);
    if (rows_->position < 1)
      return nullptr;
    const auto connection = rows_->lock_connection();
    try {
      const qint64 before = rows_->position;
      move_to_(std::min(before, rows_->count) - 1);
      Feature* feature = row_feature_();
      // The cursor has no place past the last row, so after to_back() it is left on that row and
      // the position is put back to count by hand. With three rows, leaving it at 2 would make the
      // following previous() give row 1 and skip row 2.
      move_to_(std::min(before, rows_->count - 1));
      if (before == rows_->count)
        rows_->position = before;
      return feature;
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  const int at = position_.load();
  return at > 0 ? feature_at_(at - 1) : nullptr;
}

// With no table and no ids, every move gives null.
GeodatabaseFeatureTableIterator::GeodatabaseFeatureTableIterator(QObject* parent)
    : GeodatabaseFeatureTableIterator(new Geodatabase_feature_table_iterator_impl(nullptr, QList<qint64>(), {}), parent)
{
}

// The empty field list stands for all fields.
GeodatabaseFeatureTableIterator::GeodatabaseFeatureTableIterator(GeodatabaseFeatureTable* table,
                                                                 const QList<qint64>& ids, QObject* parent)
    : GeodatabaseFeatureTableIterator(new Geodatabase_feature_table_iterator_impl(table, ids, {}), parent)
{
}

GeodatabaseFeatureTableIterator::GeodatabaseFeatureTableIterator(GeodatabaseFeatureTable* table,
                                                                 const QList<qint64>& ids, const QList<Field>& fields,
                                                                 QObject* parent)
    : GeodatabaseFeatureTableIterator(new Geodatabase_feature_table_iterator_impl(table, ids, fields), parent)
{
}

GeodatabaseFeatureTableIterator::GeodatabaseFeatureTableIterator(Geodatabase_feature_table_iterator_impl* impl,
                                                                 QObject* parent)
    : FeatureTableIterator(impl, parent)
{
}

void GeodatabaseFeatureTableIterator::set_spatial_reference(const SpatialReference& reference)
{
  // The cast holds because the constructors here all hand the base an impl of this type. The
  // reference is applied as each feature is made, so those already given out keep theirs.
  static_cast<Geodatabase_feature_table_iterator_impl*>(iteratorImpl())->output_spatial_reference = reference;
}

} // namespace Gavlin
