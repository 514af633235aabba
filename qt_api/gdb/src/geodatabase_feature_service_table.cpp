// A feature service table: its properties, the reading of the layer
// description that creates the temporary cache, and the removal of that
// cache when the table goes.
#include "qt_api/geodatabase_feature_service_table.h"

#include "geodatabase_feature_service_table_impl.h"
#include "geodatabase_impl.h"
#include "request_data_callback_handler.h"

#include "qt_api/geodatabase.h"
#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "geodatabase/sync_replica_definition.h"

#include "common/json_value.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QUrlQuery>
#include <QUuid>
#include <QtConcurrent>

#include <stdexcept>

namespace Gavlin {

namespace {

// This makes just the path, nothing on disk. The result looks like
// /tmp/1b4e28ba-2fa1-11d2-883f-0016d3cca427.geodatabase.
QString cache_file_path()
{
  // A fresh name per table: tables of one layer never share a cache.
  QString name = QUuid::createUuid().toString();
  // QUuid writes its text inside braces, which are kept out of the file name.
  name.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
  return QDir::tempPath() + QDir::separator() + name + QStringLiteral(".geodatabase");
}

} // namespace

// The base gets null pointers because neither the cache nor its data source exists until
// initialize_and_wait has read the layer description. credentials_given starts true just when
// credentials came with the constructor; initialize_and_wait looks at it before it writes a user
// name into the cache.
Geodatabase_feature_service_table_impl::Geodatabase_feature_service_table_impl(const QString& layer_url,
                                                                               UserCredentials* given, QObject* parent)
    : Geodatabase_feature_table_impl(nullptr, nullptr, parent), url(layer_url), credentials_given(given != nullptr)
{
  if (given)
    set_credentials(given);
}

Geodatabase_feature_service_table_impl::~Geodatabase_feature_service_table_impl()
{
  // Workers read the cache and the request records: they end first.
  workers.wait_for_all();
  // The pointer is written atomically, as in set_request_handler, because a plain shared_ptr must
  // not be read on one thread while another assigns it.
  std::atomic_store(&request_handler, std::shared_ptr<Request_data_callback_handler>());
  // Every holder of the cache lets go, so that the database closes before
  // its files are removed.
  std::shared_ptr<Wexo_ostrel::Geodatabase::Database> database;
  // This local reference keeps the database alive through the releases below, so that it can be
  // closed by hand. It stays null when initialization never got as far as a cache.
  if (cache_holder_)
    database = cache_holder_->get_database();
  // Left to Qt's parent and child cleanup, the Geodatabase would go in the QObject destructor,
  // after this body, and would still hold the cache while the files are being removed.
  delete geodatabase;
  geodatabase = nullptr;
  data_source_.reset();
  cache_holder_.reset();
  if (database) {
    try {
      // A destructor is noexcept by default, so an exception that left it would end the program;
      // hence the catch.
      Wexo_ostrel::Geodatabase::close(database);
    } catch (...) {
      // Torn down: nobody is left to ask, so the log keeps it.
      qCWarning(gdb_table_log).noquote()
          << QStringLiteral("The cache of %1 did not close: %2").arg(cache_path, current_exception_reason());
    }
  }
  // An empty path means that no cache was made. The suffixes name the files SQLite may leave
  // beside a database: write-ahead log, shared memory and rollback journal. Removing one that does
  // not exist just returns false.
  if (!cache_path.isEmpty()) {
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
      QFile::remove(cache_path + suffix);
  }
}

// Dropping the connection first keeps it single however often initialization is asked for. The
// signal is emitted from initialize_and_wait: from a worker the slot is queued to this object's
// thread, and on that thread itself it runs at once.
void Geodatabase_feature_service_table_impl::connect_ownership_()
{
  disconnect(this, &Geodatabase_feature_service_table_impl::update_object_ownership, this,
             &Geodatabase_feature_service_table_impl::on_update_object_ownership);
  connect(this, &Geodatabase_feature_service_table_impl::update_object_ownership, this,
          &Geodatabase_feature_service_table_impl::on_update_object_ownership);
}

// QObject::setParent needs parent and child on the same thread, so this work is a slot here and
// not a step of the worker. The parent checks make a second call do nothing.
void Geodatabase_feature_service_table_impl::on_update_object_ownership()
{
  if (geodatabase && geodatabase->parent() != this)
    geodatabase->setParent(this);
  if (layer_info && layer_info->parent() != this)
    layer_info->setParent(this);
}

void Geodatabase_feature_service_table_impl::initialize_async()
{
  connect_ownership_();
  // The future is registered with workers so that the destructor can wait for it; the lambda uses
  // this. The returned text is dropped, since initialize_complete carries the same one.
  workers.add_future(QtConcurrent::run([this] { (void)initialize_and_wait(); }));
}

// Blocks until the layer description has arrived and the cache is built from it. The result is
// empty on success and otherwise a reason, and initialize_complete is emitted with it on each way
// out, early refusals included.
QString Geodatabase_feature_service_table_impl::initialize_and_wait()
{
  const auto finish = [this](const QString& result) {
    emit initialize_complete(result);
    return result;
  };
  if (initialized_)
    return finish(QStringLiteral("Already initialized"));
  // The flag goes from 0 to 1 in one atomic step, so of two callers arriving together one goes on
  // and the other is turned away.
  if (!initializing.testAndSetOrdered(0, 1))
    return finish(QStringLiteral("Currently Initializing"));
  if (url.isEmpty())
    return finish(QStringLiteral("URL not specified"));

  QUrl request_url(url);
  // The query starts from the items the URL already has, so they are kept: "?a=1" becomes
  // "?a=1&returnAdvancedSymbols=true".
  if (use_advanced_symbology) {
    QUrlQuery items(request_url);
    items.addQueryItem(QStringLiteral("returnAdvancedSymbols"), QStringLiteral("true"));
    request_url.setQuery(items);
  }
  QString text;
  {
    // The manager is made on the thread that waits, because a QObject belongs to the thread that
    // creates it and this method runs either on a worker or on the caller's thread.
    auto* manager = new Network_manager;
    manager->initialize();
    text = QString::fromUtf8(manager->send_connect_message_and_wait(
        Connect_message(-1, request_url, credentials.data(), 1, QByteArray(), QString())));
    manager->deleteLater();
  }
  ServiceError error;
  error.fromJson(text);
  if (!error.isEmpty())
    return finish(error.message());

  // Until apply_schema has taken it, info belongs to this method. It is set to null after that
  // call, so the catch block deletes it just when it was not handed over. It has no parent yet,
  // which moveToThread requires.
  auto* info = new FeatureLayerInfo;
  info->fromJson(text, url);
  info->moveToThread(thread());

  try {
    const QString path = cache_file_path();
    std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache> cache =
        Wexo_ostrel::Map_renderer::Feature_cache::create(path.toStdString(), true);
    // The path is kept once the cache has been created; the destructor reads an empty path as
    // nothing to remove.
    cache_path = path;
    cache_holder_ = cache;
    {
      // The cache's connection is used only under its lock, this worker's
      // first writes included.
      const auto connection = cache->lock_connection();
      const std::shared_ptr<Wexo_ostrel::Geodatabase::Database>& database = cache->get_database();
      // The user name is written when credentials came with the table and still exist; otherwise
      // the user is empty. The enclosing braces release the lock before the steps that follow.
      database->set_user(credentials_given && credentials ? credentials->userName().toStdString() : std::string());
      database->set_realm(info->editFieldInfo().realm().toStdString());
    }

    // No parent can be given here, as this object may live on another thread. The new object is
    // moved to that thread first, and on_update_object_ownership makes it a child there.
    auto* owner = new Geodatabase(new Geodatabase_impl(cache, path), nullptr);
    owner->moveToThread(thread());
    geodatabase = owner;
    apply_schema(text, info, url);
    info = nullptr;
    // Emitted once both geodatabase and the layer info are in place, because the slot adopts
    // whichever of the two it finds.
    emit update_object_ownership();

    cache->insert_feature_source(std::make_shared<Wexo_ostrel::Common::JSON_object>(text.toStdString()),
                                 cache->get_feature_sources().size(), requested_spatial_reference_.core());
    // Calling front() on an empty list is undefined, so this case is sent to the catch block
    // below.
    if (cache->get_feature_sources().empty())
      throw std::runtime_error("no feature source");
    data_source_ = cache->get_feature_sources().front();
    // Tracking has to be on before the table can be edited: the pending inserts, updates and
    // deletes that apply_feature_edits sends are read from the tracked changes.
    data_source_->enable_change_tracking(true, std::string(), Wexo_ostrel::Geodatabase::Sync_model::per_replica);

    if (layer_info->capabilities().contains(QStringLiteral("Editing")))
      read_only = false;
    // Set after the last step that can throw while building the cache, so a failed attempt does
    // not pass for an initialized table.
    initialized_ = true;
    return finish(QString());
  } catch (...) {
    // It lives on this object's thread by now.
    if (info)
      info->deleteLater();
    return finish(QStringLiteral("Error creating geodatabase"));
  }
}

// An empty reference leaves an earlier one in force, whereas setSpatialReference stores an empty
// one too. On an initialized table the reference is ignored, and the caller still gets
// initialize_complete with "Already initialized".
void Geodatabase_feature_service_table_impl::start_initialization(const SpatialReference& spatial_reference)
{
  if (!initialized_ && !spatial_reference.isEmpty())
    requested_spatial_reference_ = spatial_reference;
  initialize_async();
}

Envelope Geodatabase_feature_service_table_impl::extent() const { return Geodatabase_feature_table_impl::extent(); }

// Answers -1 alike for a table without a data source, an id with no row and a failed read.
qint64 Geodatabase_feature_service_table_impl::lookup_object_id(qint64 object_id) const
{
  const std::shared_ptr<Data_source> source = data_source_;
  if (!source)
    return -1;
  try {
    // The lock is declared before the cursor and so outlives it: the cursor is destroyed while the
    // connection is still held.
    const auto connection = source->lock_connection();
    Wexo_ostrel::Geodatabase::Cursor cursor = source->query(std::vector<long long>{object_id});
    cursor.reset();
    if (!cursor.next())
      return -1;
    return static_cast<qint64>(cursor.get_id());
  } catch (...) {
    return -1;
  }
}

void Geodatabase_feature_service_table_impl::set_buffer_factor(double factor)
{
  // A factor of 0.5 is raised to 1.0, while 1.5 is kept.
  buffer_factor = factor < 1.0 ? 1.0 : factor;
}

std::shared_ptr<Feature_table_impl::Request_callback> Geodatabase_feature_service_table_impl::create_request_handler()
{
  auto handler = std::make_shared<Request_data_callback_handler>();
  set_request_handler(handler);
  // The handler is shared with the caller, whose reference keeps it alive after a newer one has
  // replaced it here.
  return handler;
}

void Geodatabase_feature_service_table_impl::set_request_handler(
    const std::shared_ptr<Request_data_callback_handler>& handler)
{
  // Every layer drawing the table keeps its own handler, and each one's
  // requests are served: an earlier layer (another map's, say) must not go
  // unanswered because a later one was bound. A handler leaves when its
  // layer lets it go. The newest one sends the held requests again.
  std::atomic_store(&request_handler, handler);
  if (!handler)
    return;
  // The types must be registered before a request can cross threads, since Qt copies the arguments
  // of a queued signal by their registered type. Qt::UniqueConnection keeps a handler that is
  // bound twice from having its requests served twice.
  Request_data_callback_handler::register_types();
  connect(handler.get(), &Request_data_callback_handler::send_request, this,
          &Geodatabase_feature_service_table_impl::process_request, Qt::UniqueConnection);
}

int Geodatabase_feature_service_table_impl::service_layer_id_() const
{
  return layer_info ? layer_info->featureLayerId() : -1;
}

// Null until a data source is set, so callers check it. The returned pointer keeps the cache alive
// while they work with it.
std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache> Geodatabase_feature_service_table_impl::cache_() const
{
  const std::shared_ptr<Data_source> source = data_source_;
  return source ? source->get_cache() : nullptr;
}

// --- The public table.

GeodatabaseFeatureServiceTable::GeodatabaseFeatureServiceTable(QObject* parent)
    : GeodatabaseFeatureServiceTable(QString(), nullptr, parent)
{
}

GeodatabaseFeatureServiceTable::GeodatabaseFeatureServiceTable(const QString& url, QObject* parent)
    : GeodatabaseFeatureServiceTable(url, nullptr, parent)
{
}

GeodatabaseFeatureServiceTable::GeodatabaseFeatureServiceTable(const QString& url, UserCredentials* credentials,
                                                               QObject* parent)
    : GeodatabaseFeatureTable(new Geodatabase_feature_service_table_impl(url, credentials), parent)
{
  // The other two constructors delegate to this one, so the signals are connected for all three.
  initConnections();
}

GeodatabaseFeatureServiceTable::~GeodatabaseFeatureServiceTable() = default;

// The private object's workers emit from their own threads, so the argument types are registered
// under the names the signals use. Disconnecting before connecting keeps a repeated call from
// delivering a result twice.
void GeodatabaseFeatureServiceTable::initConnections()
{
  qRegisterMetaType<QList<GeodatabaseEditError>>("QList<Gavlin::GeodatabaseEditError>");
  qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
  Geodatabase_feature_service_table_impl* impl = service_impl_();
  using Impl = Geodatabase_feature_service_table_impl;
  using Table = GeodatabaseFeatureServiceTable;
  disconnect(impl, &Impl::query_service_features_complete, this, &Table::queryServiceFeaturesComplete);
  connect(impl, &Impl::query_service_features_complete, this, &Table::queryServiceFeaturesComplete);
  disconnect(impl, &Impl::query_service_features_error, this, &Table::queryServiceFeaturesError);
  connect(impl, &Impl::query_service_features_error, this, &Table::queryServiceFeaturesError);
  disconnect(impl, &Impl::apply_feature_edits_complete, this, &Table::applyFeatureEditsComplete);
  connect(impl, &Impl::apply_feature_edits_complete, this, &Table::applyFeatureEditsComplete);
  disconnect(impl, &Impl::apply_attachment_edits_complete, this, &Table::applyAttachmentEditsComplete);
  connect(impl, &Impl::apply_attachment_edits_complete, this, &Table::applyAttachmentEditsComplete);
}

Geodatabase_feature_service_table_impl* GeodatabaseFeatureServiceTable::service_impl_() const
{
  // The cast is unchecked. It holds because the constructor above hands the base an object of
  // exactly this type.
  return static_cast<Geodatabase_feature_service_table_impl*>(Feature_table_access::impl(*this));
}

FeatureTableType GeodatabaseFeatureServiceTable::featureTableType() const
{
  return FeatureTableType::GeodatabaseFeatureServiceTable;
}

Envelope GeodatabaseFeatureServiceTable::extent() const { return service_impl_()->extent(); }

void GeodatabaseFeatureServiceTable::initialize() { service_impl_()->initialize_async(); }

void GeodatabaseFeatureServiceTable::initialize(const SpatialReference& spatialReference)
{
  // The reference goes in before the start, since the worker reads it while it creates the feature
  // source.
  setSpatialReference(spatialReference);
  initialize();
}

QString GeodatabaseFeatureServiceTable::initializeAndWait()
{
  Geodatabase_feature_service_table_impl* impl = service_impl_();
  // The connection must exist before the wait begins, because the ownership signal is emitted
  // during it.
  impl->connect_ownership_();
  return impl->initialize_and_wait();
}

QString GeodatabaseFeatureServiceTable::initializeAndWait(const SpatialReference& spatialReference)
{
  setSpatialReference(spatialReference);
  return initializeAndWait();
}

QString GeodatabaseFeatureServiceTable::url() const { return service_impl_()->url; }

void GeodatabaseFeatureServiceTable::setUrl(const QString& url)
{
  // After initialization the call does nothing: the cache was built from the old URL, and edits
  // and attachments are sent to addresses below it.
  if (!isInitialized())
    service_impl_()->url = url;
}

UserCredentials* GeodatabaseFeatureServiceTable::credentials() const { return service_impl_()->credentials.data(); }

void GeodatabaseFeatureServiceTable::setCredentials(UserCredentials* credentials)
{
  service_impl_()->set_credentials(credentials);
}

void GeodatabaseFeatureServiceTable::setSpatialReference(const SpatialReference& spatialReference)
{
  if (!isInitialized())
    service_impl_()->requested_spatial_reference_ = spatialReference;
}

bool GeodatabaseFeatureServiceTable::isUseAdvancedSymbology() const { return service_impl_()->use_advanced_symbology; }

void GeodatabaseFeatureServiceTable::setUseAdvancedSymbology(bool useAdvancedSymbology)
{
  if (!isInitialized())
    service_impl_()->use_advanced_symbology = useAdvancedSymbology;
}

QString GeodatabaseFeatureServiceTable::definitionExpression() const { return service_impl_()->definition_expression; }

void GeodatabaseFeatureServiceTable::setDefinitionExpression(const QString& expression)
{
  Geodatabase_feature_service_table_impl* impl = service_impl_();
  impl->definition_expression = expression;
  // Unlike the URL, the expression may change later. Features are then fetched anew, with true
  // passed so that pending edits are preserved.
  if (isInitialized())
    impl->refresh_features(true, Envelope());
}

double GeodatabaseFeatureServiceTable::bufferFactor() const { return service_impl_()->buffer_factor; }

void GeodatabaseFeatureServiceTable::setBufferFactor(const double& factor)
{
  service_impl_()->set_buffer_factor(factor);
}

qint64 GeodatabaseFeatureServiceTable::lookupObjectId(const qint64& objectId) const
{
  return service_impl_()->lookup_object_id(objectId);
}

void GeodatabaseFeatureServiceTable::queryServiceFeatures(const Query& query)
{
  Geodatabase_feature_service_table_impl* impl = service_impl_();
  // Adjusted here, so that the worker never reads settings the caller's
  // thread may be changing.
  const Query sent = impl->service_query(query);
  // The limit is taken from the caller's own query, not from the adjusted one, and travels beside
  // it.
  const int max_features = query.maxFeatures();
  impl->workers.add_future(
      QtConcurrent::run([impl, sent, max_features] { impl->query_service_features_(sent, max_features); }));
}

void GeodatabaseFeatureServiceTable::refreshFeatures(bool preserveEdits)
{
  service_impl_()->refresh_features(preserveEdits, Envelope());
}

// No worker is started here, because apply_feature_edits first reads the edits on the calling
// thread and then starts its own. Attachment edits, below, do all their reading on the worker.
void GeodatabaseFeatureServiceTable::applyFeatureEdits() { service_impl_()->apply_feature_edits(); }

void GeodatabaseFeatureServiceTable::applyAttachmentEdits()
{
  Geodatabase_feature_service_table_impl* impl = service_impl_();
  impl->workers.add_future(QtConcurrent::run([impl] { impl->apply_attachment_edits_(); }));
}

void GeodatabaseFeatureServiceTable::queryAttachmentInfos(const qint64& objectId)
{
  GeodatabaseFeatureTable::queryAttachmentInfos(objectId);
}

void GeodatabaseFeatureServiceTable::retrieveAttachment(const qint64& objectId, const qint64& attachmentId)
{
  GeodatabaseFeatureTable::retrieveAttachment(objectId, attachmentId);
}

} // namespace Gavlin
