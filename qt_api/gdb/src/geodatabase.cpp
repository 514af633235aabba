// Opening a local geodatabase file, its tables and its replica state.
#include "qt_api/geodatabase.h"

#include "geodatabase_impl.h"
#include "geodatabase_feature_table_impl.h"

#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/service_error.h"
#include "qt_api/internal/utf8_text.h"

#include "geodatabase/sync_utility.h"

#include <QFileInfo>

#include <mutex>

namespace Gavlin {

namespace {

// The process-wide temporary folder. One lock for it and for the engine's
// setting, so two threads never leave them disagreeing.
std::mutex temp_folder_mutex;
QString temp_folder;

} // namespace

Geodatabase_impl::Geodatabase_impl(const QString& name, bool advanced, QObject* parent)
    : Object_impl(parent), advanced_symbology(advanced)
{
  const QFileInfo info(name);
  if (info.exists() && !info.isDir()) {
    path = name;
    try {
      feature_cache = Feature_cache::open(name.toStdString(), advanced_symbology);
    } catch (...) {
      feature_cache.reset();
    }
  }
  file = std::make_shared<Replica_file>(feature_cache, path);
}

Geodatabase_impl::Geodatabase_impl(std::shared_ptr<Feature_cache> cache, const QString& name, QObject* parent)
    : Object_impl(parent), path(name), feature_cache(std::move(cache)),
      file(std::make_shared<Replica_file>(feature_cache, path))
{
}

Geodatabase_impl::~Geodatabase_impl()
{
  // A sync still running ends at its next step, keeping its record.
  file->closed = true;
  // The tables' workers read the cache: they go first.
  qDeleteAll(table_list);
  table_list.clear();
}

const QList<GeodatabaseFeatureTable*>& Geodatabase_impl::tables(Geodatabase* public_object)
{
  if (table_list.isEmpty() && feature_cache) {
    for (const auto& source : feature_cache->get_feature_sources())
      table_list.append(create_geodatabase_feature_table(source, public_object, this, table_list.size()));
    for (const auto& source : feature_cache->get_data_sources())
      table_list.append(create_geodatabase_feature_table(source, public_object, this, table_list.size()));
  }
  return table_list;
}

Geodatabase::Geodatabase(QObject* parent) : Geodatabase(new Geodatabase_impl(QString(), false), parent) {}

Geodatabase::Geodatabase(const QString& path, QObject* parent) : Geodatabase(path, false, parent) {}

Geodatabase::Geodatabase(const QString& path, bool useAdvancedSymbology, QObject* parent)
    : Geodatabase(new Geodatabase_impl(path, useAdvancedSymbology), parent)
{
}

Geodatabase::Geodatabase(Geodatabase_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}

Geodatabase::~Geodatabase() = default;

bool Geodatabase::isValid() const { return impl_->feature_cache != nullptr; }
QString Geodatabase::path() const { return impl_->path; }
bool Geodatabase::isUseAdvancedSymbology() const { return impl_->advanced_symbology; }

void Geodatabase::setTempFolder(const QString& folder)
{
  const QFileInfo info(folder);
  if (folder.isEmpty() || !info.isDir() || !info.isWritable())
    throw Exception(QStringLiteral("The geodatabase temporary folder ") + folder +
                    QStringLiteral(" is not a directory or is not writable."));
  std::lock_guard<std::mutex> lock(temp_folder_mutex);
  Wexo_ostrel::Map_renderer::Feature_cache::set_temp_folder(folder.toStdString());
  temp_folder = folder;
}

QString Geodatabase::tempFolder()
{
  std::lock_guard<std::mutex> lock(temp_folder_mutex);
  return temp_folder;
}

QList<GeodatabaseFeatureTable*> Geodatabase::geodatabaseFeatureTables() const
{
  return impl_->tables(const_cast<Geodatabase*>(this));
}

GeodatabaseFeatureTable* Geodatabase::geodatabaseFeatureTableByLayerId(int layerId) const
{
  for (GeodatabaseFeatureTable* table : geodatabaseFeatureTables())
    if (table && table->featureServiceLayerId() == layerId)
      return table;
  return nullptr;
}

GeodatabaseFeatureTable* Geodatabase::geodatabaseFeatureTableByLayerName(const QString& layerName) const
{
  for (GeodatabaseFeatureTable* table : geodatabaseFeatureTables())
    if (table && table->featureServiceLayerName().compare(layerName, Qt::CaseInsensitive) == 0)
      return table;
  return nullptr;
}

bool Geodatabase::hasLocalEdits() const { return impl_->file->has_local_edits(); }

bool Geodatabase::isSyncEnabled() const
{
  if (!impl_->feature_cache)
    return false;
  try {
    const auto connection = impl_->feature_cache->lock_connection();
    return !impl_->feature_cache->get_database()->get_sync_replica_info().replica_id.is_nil();
  } catch (...) {
    return false;
  }
}

QString Geodatabase::serviceUrl() const
{
  if (!impl_->feature_cache)
    return QString();
  const auto connection = impl_->feature_cache->lock_connection();
  return utf8_text(impl_->feature_cache->get_database()->get_sync_replica_info().service_name);
}

} // namespace Gavlin
