// Local features and the check of what they are made with.
#include "qt_api/geodatabase_feature.h"

#include "geodatabase_feature_impl.h"

#include "geodatabase_feature_table_impl.h"
#include "qt_api/internal/feature_layer_info_impl.h"

#include "qt_api/feature_layer_info.h"
#include "qt_api/geodatabase_feature_table.h"
#include "common/block_pool.h"
#include "geometry/geometry.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace Gavlin {

namespace {

// The switch of the child events an object's parent is sent lives in the
// object data QObject's public header declares, which a subclass reaches.
struct Object_data : QObject {
  static QObjectData& of(QObject& object) { return *(object.*&Object_data::d_ptr); }
};

bool is_ascii(const QString& text)
{
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Whether the table has a field of the name, without case, as
// GeodatabaseFeatureTable::field finds it; no Field is copied for it.
bool has_field(const FeatureLayerInfo* info, const QString& name)
{
  if (!info)
    return false;
  const Feature_layer_info_impl* described = Feature_layer_info_access::impl(*info);
  // An ASCII name is lower-cased into this thread's buffer, which keeps its
  // room from one name to the next: a feature's names are looked up without
  // a copy made for each.
  thread_local QString lowered;
  const QString* key = &name;
  if (is_ascii(name)) {
    lowered.resize(name.size());
    QChar* out = lowered.data();
    for (const QChar c : name) {
      const ushort code = c.unicode();
      *out++ = QChar(code >= 'A' && code <= 'Z' ? static_cast<ushort>(code - 'A' + 'a') : code);
    }
    key = &lowered;
  } else {
    lowered = name.toLower();
    key = &lowered;
  }
  const auto found = described->field_index.constFind(*key);
  return found != described->field_index.constEnd() && !described->fields.at(found.value()).isEmpty();
}

// Every attribute names a field of the table (a qualified field matching
// after its "."), and a geometry has the table's type and spatial
// reference, table_sr.
bool names_fit(const QVariantMap& attributes, const GeodatabaseFeatureTable* table, const FeatureLayerInfo* info)
{
  for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
    if (has_field(info, it.key()))
      continue;
    const QList<Field> fields = table->fields();
    const QString suffix = QLatin1Char('.') + it.key();
    const bool qualified = std::any_of(fields.cbegin(), fields.cend(),
                                       [&suffix](const Field& field) { return field.name().endsWith(suffix); });
    if (!qualified)
      return false;
  }
  return true;
}

// Whether the attributes carry just these names, in this order.
bool same_names(const QVariantMap& attributes, const std::vector<QString>& names)
{
  if (static_cast<std::size_t>(attributes.size()) != names.size())
    return false;
  auto name = names.cbegin();
  for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it, ++name) {
    if (it.key() != *name)
      return false;
  }
  return true;
}

bool fits(const QVariantMap& attributes, const GeodatabaseFeatureTable* table, const Geometry& geometry,
          const SpatialReference& table_sr)
{
  if (!table)
    return false;
  const auto* table_impl = static_cast<const Geodatabase_feature_table_impl*>(Feature_table_access::impl(*table));
  const FeatureLayerInfo* info = table_impl->layer_info;
  const quint64 version = info ? Feature_layer_info_access::impl(*info)->fields_version : 0;
  bool known = false;
  if (info) {
    const std::lock_guard<std::mutex> lock(table_impl->fitting_names_mutex);
    known = table_impl->fitting_fields_version == version && same_names(attributes, table_impl->fitting_names);
  }
  if (!known) {
    if (!names_fit(attributes, table, info))
      return false;
    if (info) {
      std::vector<QString> names(attributes.keyBegin(), attributes.keyEnd());
      const std::lock_guard<std::mutex> lock(table_impl->fitting_names_mutex);
      table_impl->fitting_names.swap(names);
      table_impl->fitting_fields_version = version;
    }
  }
  if (geometry.isEmpty())
    return true;
  return geometry.geometryType() == table->geometryType() && geometry.spatialReference() == table_sr;
}

} // namespace

SpatialReference Geodatabase_feature_table_impl::feature_spatial_reference() const
{
  using Feature_source = Wexo_ostrel::Map_renderer::Feature_cache::Feature_source;
  const auto* source = dynamic_cast<const Feature_source*>(data_source_.get());
  std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> core = source ? source->get_spatial_reference() : nullptr;
  if (!core)
    return SpatialReference();
  const std::lock_guard<std::mutex> lock(feature_reference_mutex);
  if (core != feature_reference_core) {
    feature_reference = SpatialReference::fromCore(core);
    feature_reference_core = std::move(core);
  }
  return feature_reference;
}

GeodatabaseFeature::GeodatabaseFeature(QObject* parent) : GeodatabaseFeature(new Geodatabase_feature_impl, parent) {}

GeodatabaseFeature::GeodatabaseFeature(Feature_impl* impl, QObject* parent) : Feature(impl, parent) {}

GeodatabaseFeature::GeodatabaseFeature(Table_feature_state* state, QObject* parent) : Feature(state, parent) {}

GeodatabaseFeature::GeodatabaseFeature(const QVariantMap& attributes, GeodatabaseFeatureTable* table,
                                       const Geometry& geometry, QObject* parent)
    : GeodatabaseFeature(parent)
{
  Geodatabase_feature_impl* d = getImpl();
  d->table = table;
  Container_graphic& graphic = d->ensure_graphic();
  // The table's reference, shared with the table's other new features.
  SpatialReference table_sr =
      table ? static_cast<const Geodatabase_feature_table_impl*>(Feature_table_access::impl(*table))
                  ->feature_spatial_reference()
            : SpatialReference();
  if (fits(attributes, table, geometry, table_sr)) {
    setAttributes(attributes);
    // The feature takes the table's reference below, not the geometry's.
    if (!geometry.isNull())
      graphic.set_geometry(std::shared_ptr<Wexo_ostrel::Geometry::Geometry>(geometry.core()->clone()));
  }
  if (table)
    d->spatial_reference = std::move(table_sr);
}

GeodatabaseFeature::GeodatabaseFeature(const QVariantMap& attributes, GeodatabaseFeatureTable* table, QObject* parent)
    : GeodatabaseFeature(attributes, table, Geometry(), parent)
{
}

GeodatabaseFeature::~GeodatabaseFeature()
{
  // Still in a table's keeping, the feature leaves it as quietly as it came.
  // A local table's own private object is told by its meta-object alone,
  // without the cast's walk up the class tree.
  const QObject* owner = parent();
  if (owner && (owner->metaObject() == &Geodatabase_feature_table_impl::staticMetaObject ||
                qobject_cast<const Geodatabase_feature_table_impl*>(owner)))
    Object_data::of(*this).sendChildEvents = false;
}

namespace {

// A block's size, kept in front of the feature where any object may start.
constexpr std::size_t size_room = alignof(std::max_align_t);

} // namespace

void* GeodatabaseFeature::operator new(std::size_t size)
{
  static_assert(sizeof(std::size_t) <= size_room, "the size fits before the feature");
  void* block = Wexo_ostrel::Common::Block_pool::take(size_room + size);
  *static_cast<std::size_t*>(block) = size_room + size;
  return static_cast<char*>(block) + size_room;
}

void GeodatabaseFeature::operator delete(void* memory) noexcept
{
  if (!memory)
    return;
  void* block = static_cast<char*>(memory) - size_room;
  Wexo_ostrel::Common::Block_pool::give(block, *static_cast<const std::size_t*>(block));
}

GeodatabaseFeature* new_table_feature(QObject* owner, GeodatabaseFeatureTable* table)
{
  const auto made_whole = [table](QObject* parent) {
    auto* feature = new GeodatabaseFeature(parent);
    feature->getImpl()->table = table;
    return feature;
  };
  if (!owner)
    return made_whole(nullptr);
  // The state follows the feature in the block.
  constexpr std::size_t state_at = (sizeof(GeodatabaseFeature) + alignof(Table_feature_state) - 1) /
                                   alignof(Table_feature_state) * alignof(Table_feature_state);
  void* memory = GeodatabaseFeature::operator new(state_at + sizeof(Table_feature_state));
  Table_feature_state* state = nullptr;
  GeodatabaseFeature* feature = nullptr;
  try {
    state = new (static_cast<char*>(memory) + state_at) Table_feature_state();
    state->table = table;
    feature = ::new (memory) GeodatabaseFeature(state, nullptr);
  } catch (...) {
    if (state)
      state->~Table_feature_state();
    GeodatabaseFeature::operator delete(memory);
    throw;
  }
  // A new object belongs to the thread it is made on, which its own thread
  // data already tells without asking for the current thread again. On
  // another thread than the owner's, Qt refuses the parent and says so, as
  // it always has for these features.
  if (feature->thread() != owner->thread()) {
    delete feature;
    return made_whole(owner);
  }
  // A fresh object on its owner's thread, with no parent, no declarative
  // side and no child events to send, is tied to owner by the two links
  // setParent would make, without its checks of a move between parents.
  QObjectData& data = Object_data::of(*feature);
  data.parent = owner;
  Object_data::of(*owner).children.append(feature);
  return feature;
}

FeatureTable* GeodatabaseFeature::table() const { return ownTable(); }

Symbol GeodatabaseFeature::symbol() const
{
  GeodatabaseFeatureTable* of = ownTable();
  if (!of)
    return Symbol();
  return of->feature_symbol(const_cast<GeodatabaseFeature*>(this));
}

GeodatabaseFeatureTable* GeodatabaseFeature::ownTable() const
{
  // A table's read feature knows it before its private object is made.
  if (const auto* state = static_cast<const Table_feature_state*>(deferredState()); state && !state->made())
    return state->table.data();
  const auto* d = getImpl();
  return d ? d->table.data() : nullptr;
}

Feature* GeodatabaseFeature::clone(QObject* parent) const
{
  return new GeodatabaseFeature(featureImpl()->clone(), parent);
}

Geodatabase_feature_impl* GeodatabaseFeature::getImpl() const
{
  return qobject_cast<Geodatabase_feature_impl*>(featureImpl());
}

} // namespace Gavlin
