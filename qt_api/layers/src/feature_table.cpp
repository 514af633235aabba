// The public feature table over its private object, and the answers of a
// table without rows.
#include "qt_api/feature_table.h"

#include "qt_api/internal/feature_table_impl.h"

#include "qt_api/feature_result.h"
#include "qt_api/feature_table_iterator.h"

#include <QMetaMethod>
#include <QMetaType>

namespace Gavlin {

// The parameter has been moved from by the time initialized_ is set, so the test reads the member.
// That needs data_source_ to be declared before initialized_, as members are initialized in
// declaration order.
Feature_table_impl::Feature_table_impl(std::shared_ptr<Data_source> data_source, QObject* parent)
    : Object_impl(parent), data_source_(std::move(data_source)), initialized_(data_source_ != nullptr)
{
}

Feature_table_impl::~Feature_table_impl() = default;

namespace {

// Gives null both for a missing source and for one of another kind, since dynamic_cast passes null
// through; callers need just one test. The pointer is borrowed and good only while the shared
// pointer keeps the source alive.
const Wexo_ostrel::Map_renderer::Feature_cache::Feature_source*
feature_source_of(const std::shared_ptr<Feature_table_impl::Data_source>& source)
{
  return dynamic_cast<const Wexo_ostrel::Map_renderer::Feature_cache::Feature_source*>(source.get());
}

} // namespace

// Every way of having no extent ends in an empty Envelope: no feature source, nothing stored, an
// empty stored extent or a standard exception while reading.
Envelope Feature_table_impl::extent() const
{
  if (!feature_source_of(data_source_))
    return Envelope();
  try {
    // Held in a named variable so that it lasts until the try block ends; a temporary would be
    // gone before the table is read on the next line.
    const auto connection = data_source_->lock_connection();
    const std::shared_ptr<Wexo_ostrel::Geometry::Envelope> stored = data_source_->get_table()->get_extent();
    if (!stored || stored->is_empty())
      return Envelope();
    return Envelope(stored->get_xmin(), stored->get_ymin(), stored->get_xmax(), stored->get_ymax(),
                    spatial_reference());
  } catch (const std::exception&) {
    return Envelope();
  }
}

SpatialReference Feature_table_impl::spatial_reference() const
{
  const auto* source = feature_source_of(data_source_);
  // A source that holds no features and a feature source without a reference look the same to the
  // caller: both give an empty reference.
  if (!source || !source->get_spatial_reference())
    return SpatialReference();
  return SpatialReference::fromCore(source->get_spatial_reference());
}

qint64 Feature_table_impl::number_of_features() const
{
  // -1 means the number is not known, which keeps it apart from 0 for a table without rows. The
  // catch below gives the same answer, so no exception of the source reaches the caller.
  if (!data_source_)
    return -1;
  try {
    return data_source_->get_row_count();
  } catch (...) {
    return -1;
  }
}

QString Feature_table_impl::to_string() const
{
  return QStringLiteral("FeatureTable [getTableName()=") + table_name() + QStringLiteral("]");
}

FeatureTable::FeatureTable(QObject* parent) : FeatureTable(new Feature_table_impl, parent) {}

// Derived tables can pass in a private object of their own. It must not be null, as it is used at
// once, and setting the parent lets Qt delete it together with the table. The signals are
// connected last because they come from that object.
FeatureTable::FeatureTable(Feature_table_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  impl_->setParent(this);
  initConnections();
}

FeatureTable::~FeatureTable() = default;

void FeatureTable::initConnections()
{
  // Queued connections look argument types up by name, so these must be registered before such a
  // signal is delivered.
  qRegisterMetaType<FeatureResult*>("Gavlin::FeatureResult*");
  qRegisterMetaType<QList<qint64>>("QList<qint64>");
  // Disconnects before it connects, so running initConnections again does not deliver a signal
  // twice.
  auto relay = [this](auto from, auto to) {
    disconnect(impl_, from, this, to);
    connect(impl_, from, this, to);
  };
  relay(&Feature_table_impl::initialize_complete, &FeatureTable::initializeComplete);
  // A result without a parent belongs to whoever receives it; when every
  // receiver went before the answer arrived nobody would ever free it.
  const QMetaMethod features_complete = QMetaMethod::fromSignal(&Feature_table_impl::query_features_complete);
  // A lambda cannot be named as the slot to disconnect, so the empty method serves as a wildcard.
  // It cuts every connection from this signal to this table, including the lambda of an earlier
  // call.
  disconnect(impl_, features_complete, this, QMetaMethod());
  // Passing this as the context ends the connection with the table, so the lambda never runs on a
  // destroyed one. Listeners are looked for when the answer arrives, not when the query starts. A
  // null result, or one with a parent, is passed on in any case.
  connect(impl_, &Feature_table_impl::query_features_complete, this, [this](FeatureResult* result) {
    if (result && !result->parent() &&
        !isSignalConnected(QMetaMethod::fromSignal(&FeatureTable::queryFeaturesComplete))) {
      delete result;
      return;
    }
    emit queryFeaturesComplete(result);
  });
  relay(&Feature_table_impl::query_ids_complete, &FeatureTable::queryIdsComplete);
  relay(&Feature_table_impl::query_error, &FeatureTable::queryError);
  relay(&Feature_table_impl::query_ids_error, &FeatureTable::queryIdsError);
  relay(&Feature_table_impl::query_features_error, &FeatureTable::queryFeaturesError);
}

FeatureTableType FeatureTable::featureTableType() const { return impl_->feature_table_type(); }
QString FeatureTable::tableName() const { return impl_->table_name(); }
QString FeatureTable::description() const { return impl_->description(); }
QString FeatureTable::copyright() const { return impl_->copyright(); }
QString FeatureTable::serviceDescription() const { return impl_->service_description(); }
bool FeatureTable::hasGeometry() const { return impl_->has_geometry(); }
bool FeatureTable::isEditable() const { return impl_->is_editable(); }
Envelope FeatureTable::extent() const { return impl_->extent(); }
// Shares the lookup of the overload below, with an empty field list.
Feature* FeatureTable::feature(const qint64& id) const { return impl_->feature(id, QList<Field>()); }
Feature* FeatureTable::feature(const qint64& id, const QList<Field>& fields) const
{
  return impl_->feature(id, fields);
}
FeatureTableIterator* FeatureTable::features(const QList<qint64>& ids) const { return impl_->features(ids); }
Field FeatureTable::field(const QString& name) const { return impl_->field(name); }
QList<Field> FeatureTable::fields() const { return impl_->fields(); }
void FeatureTable::queryIds(const Query& query) { impl_->query_ids(query); }
QList<qint64> FeatureTable::queryIdsAndWait(const Query& query) const { return impl_->query_ids_and_wait(query); }
void FeatureTable::queryFeatures(const Query& query) { impl_->query_features(query); }
// const covers only the pointer to the private object, so this and the other const editing calls
// can still change the table's data.
qint64 FeatureTable::addFeature(Feature* feature) const { return impl_->add_feature(feature); }
QList<qint64> FeatureTable::addFeatures(const QList<Feature*>& features) const { return impl_->add_features(features); }
bool FeatureTable::deleteFeature(const qint64& id) { return impl_->delete_feature(id); }
bool FeatureTable::deleteFeatures(const QList<qint64>& ids) const { return impl_->delete_features(ids); }
bool FeatureTable::updateFeature(const qint64& id, Feature* feature) { return impl_->update_feature(id, feature); }
bool FeatureTable::updateFeatures(const QList<qint64>& ids, const QList<Feature*>& features)
{
  return impl_->update_features(ids, features);
}
QString FeatureTable::toString() const { return impl_->to_string(); }

bool FeatureTable::isInitialized() const { return impl_->is_initialized(); }
SpatialReference FeatureTable::spatialReference() const { return impl_->spatial_reference(); }
qint64 FeatureTable::numberOfFeatures() const { return impl_->number_of_features(); }

} // namespace Gavlin
