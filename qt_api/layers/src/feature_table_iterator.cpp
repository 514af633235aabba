// The base feature table iterator: the ids of the rows that exist, in the
// order the data source returns them.
#include "qt_api/feature_table_iterator.h"

#include "qt_api/internal/feature_table_impl.h"
#include "qt_api/internal/feature_table_iterator_impl.h"
#include "layers_log.h"
#include "qt_api/internal/exception_reason.h"

#include <QDebug>

#include <vector>

namespace Gavlin {

namespace {

// The rows' ids as the data source's id query returns them; a failing
// query keeps the ids read before it.
QList<qint64> existing_ids(FeatureTable* table, const QList<qint64>& ids)
{
  QList<qint64> found;
  // A null table or an empty id list is answered with an empty list before the data source is
  // touched.
  if (!table || ids.isEmpty())
    return found;
  const std::shared_ptr<Feature_table_impl::Data_source>& source = Feature_table_access::impl(*table)->data_source();
  if (!source)
    return found;
  try {
    // Held until the try block ends. It is declared before the cursor, so the cursor is destroyed
    // first and does not outlive the lock on its connection.
    const auto connection = source->lock_connection();
    const std::vector<long long> wanted(ids.cbegin(), ids.cend());
    // Only ids that have a row come back, in the cursor's order rather than the caller's. Asked
    // for 5, 9 and 7 where no row 9 exists, the list holds 5 and 7, in whichever order the query
    // gives them.
    Wexo_ostrel::Geodatabase::Cursor cursor = source->query(wanted);
    cursor.reset();
    while (cursor.next())
      found.append(cursor.get_id());
  } catch (const std::exception&) {
    // The ids found so far are answered; the caller reads the others one by one.
    qCWarning(layers_log).noquote()
        << QStringLiteral("The ids of a table could not be looked up: %1").arg(current_exception_reason());
  }
  return found;
}

} // namespace

// The lookup runs while the iterator is being built, so constructing one costs a query and the ids
// reflect the table at that moment.
Feature_table_iterator_impl::Feature_table_iterator_impl(FeatureTable* table, const QList<qint64>& ids, QObject* parent)
    : Feature_query_iterator_impl({}, parent), table_(table), feature_ids_(existing_ids(table, ids))
{
}

FeatureTable* Feature_table_iterator_impl::feature_table() const { return table_.data(); }

int Feature_table_iterator_impl::iterator_type() const
{
  qWarning() << "In FeatureTableIterator::iteratorType()";
  return 0;
}

// This base holds ids but has no step that turns an id into a feature, so the two moves and the
// two peeks log their name and answer null. Code that works with the base class must expect that
// null.
Feature* Feature_table_iterator_impl::next()
{
  qWarning() << "In FeatureTableIterator::next()";
  return nullptr;
}

Feature* Feature_table_iterator_impl::previous()
{
  qWarning() << "In FeatureTableIterator::previous()";
  return nullptr;
}

Feature* Feature_table_iterator_impl::peek_next() const
{
  qWarning() << "In FeatureTableIterator::peekNext()";
  return nullptr;
}

Feature* Feature_table_iterator_impl::peek_previous() const
{
  qWarning() << "In FeatureTableIterator::peekPrevious()";
  return nullptr;
}

// With no table and no ids the lookup runs no query, and featureIds() starts out empty.
FeatureTableIterator::FeatureTableIterator(QObject* parent)
    : FeatureTableIterator(new Feature_table_iterator_impl(nullptr, {}), parent)
{
}

FeatureTableIterator::FeatureTableIterator(FeatureTable* table, const QList<qint64>& ids, QObject* parent)
    : FeatureTableIterator(new Feature_table_iterator_impl(table, ids), parent)
{
}

FeatureTableIterator::FeatureTableIterator(Feature_table_iterator_impl* impl, QObject* parent)
    : FeatureQueryIterator(impl, parent)
{
}

// The static cast relies on the constructors here, which hand the base class a
// Feature_table_iterator_impl. A subclass must pass an implementation derived from that type too.
Feature_table_iterator_impl* FeatureTableIterator::table_impl_() const
{
  return static_cast<Feature_table_iterator_impl*>(iteratorImpl());
}

FeatureIteratorType FeatureTableIterator::iteratorType() const
{
  return static_cast<FeatureIteratorType>(table_impl_()->iterator_type());
}
qint64 FeatureTableIterator::size() const { return table_impl_()->size(); }
bool FeatureTableIterator::hasNext() const { return table_impl_()->has_next(); }
bool FeatureTableIterator::hasPrevious() const { return table_impl_()->has_previous(); }
Feature* FeatureTableIterator::next() { return table_impl_()->next(); }
Feature* FeatureTableIterator::previous() { return table_impl_()->previous(); }
Feature* FeatureTableIterator::peekNext() const { return table_impl_()->peek_next(); }
Feature* FeatureTableIterator::peekPrevious() const { return table_impl_()->peek_previous(); }
void FeatureTableIterator::toBack() { table_impl_()->to_back(); }
void FeatureTableIterator::toFront() { table_impl_()->to_front(); }
FeatureTable* FeatureTableIterator::featureTable() const { return table_impl_()->feature_table(); }
QList<qint64> FeatureTableIterator::featureIds() const { return table_impl_()->feature_ids(); }

} // namespace Gavlin
