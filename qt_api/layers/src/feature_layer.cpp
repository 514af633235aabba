// The public feature layer: a forwarder to its private object, plus the
// small conversions between the public lists and iterators and the core's
// id vectors. Without a core layer the selection and visibility calls do
// nothing and the readers answer empty.
#include "qt_api/feature_layer.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "feature_layer_impl.h"
#include "qt_api/internal/feature_table_impl.h"
#include "map_renderer/feature_source_layer.h"
#include "qt_api/feature.h"
#include "qt_api/feature_iterator.h"
#include "qt_api/feature_table.h"

namespace Gavlin {

namespace {

// Copies element by element, because qint64 and std::int64_t can be different C++ types of the
// same width on some platforms.
std::vector<std::int64_t> to_core_ids(const QList<qint64>& ids) { return {ids.begin(), ids.end()}; }

// The ids of the iterator's features, leaving it at its front again.
std::vector<std::int64_t> iterator_ids(FeatureQueryIterator* iterator)
{
  std::vector<std::int64_t> ids;
  // A null iterator counts as one without features, so the selection calls pass on an empty id
  // list instead of failing.
  if (!iterator)
    return ids;
  // Reading starts at the iterator's current position: if two of five features were already
  // passed, only the remaining three give ids.
  while (iterator->hasNext()) {
    if (const Feature* feature = iterator->next())
      ids.push_back(feature->uniqueId());
  }
  iterator->toFront();
  return ids;
}

// A linear search through the whole list, repeated for each id asked about; a caller testing many
// ids does better to fetch the list once.
bool contains(const std::vector<std::int64_t>& ids, qint64 id)
{
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Geometry types as the core numbers them.
GeometryType from_core_geometry_type(int type)
{
  switch (type) {
  case 513:
    return GeometryType::Point;
  case 5122:
    return GeometryType::Line;
  case 3077:
    return GeometryType::Envelope;
  case 8710:
    return GeometryType::MultiPoint;
  case 25607:
    return GeometryType::Polyline;
  case 27656:
    return GeometryType::Polygon;
  // A number not listed above gives the general Geometry, the same answer geometryType gives when
  // there is no table.
  default:
    return GeometryType::Geometry;
  }
}

} // namespace

// Starts with neither a table nor a core layer, so the selection readers answer empty until the
// private object has a core layer.
FeatureLayer::FeatureLayer(QObject* parent) : Layer(new Feature_layer_impl(nullptr, nullptr), parent)
{
  initConnections();
}

FeatureLayer::FeatureLayer(FeatureTable* table, QObject* parent) : Layer(new Feature_layer_impl(table, nullptr), parent)
{
  initConnections();
}

// Leaving the map happens here, while the FeatureLayer part still exists; by the time the Layer
// destructor runs, that part is gone.
FeatureLayer::~FeatureLayer() { leave_map_(); }

// Valid because both constructors give Layer a Feature_layer_impl; any further constructor must
// too.
Feature_layer_impl* FeatureLayer::feature_impl_() const { return static_cast<Feature_layer_impl*>(impl_); }

void FeatureLayer::initConnections()
{
  // Dropping the connection first keeps it single however often this is called; with two
  // connections, each selection change would be announced twice.
  disconnect(feature_impl_(), &Feature_layer_impl::selected_features_changed, this,
             &FeatureLayer::selectedFeaturesChanged);
  connect(feature_impl_(), &Feature_layer_impl::selected_features_changed, this,
          &FeatureLayer::selectedFeaturesChanged);
}

void FeatureLayer::initialize() { feature_impl_()->initialize(); }

SpatialReference FeatureLayer::defaultSpatialReference() const { return feature_impl_()->default_spatial_reference(); }

FeatureTable* FeatureLayer::featureTable() const { return feature_impl_()->feature_table(); }

GeometryType FeatureLayer::geometryType() const
{
  const Feature_table_impl* table = feature_impl_()->table_impl();
  if (!table)
    return GeometryType::Geometry;
  // The cast gives null both for a table without a data source and for a source of another kind,
  // and either way the answer is the general Geometry.
  const auto* source =
      dynamic_cast<const Wexo_ostrel::Map_renderer::Feature_cache::Feature_source*>(table->data_source().get());
  return source ? from_core_geometry_type(static_cast<int>(source->get_geometry_type())) : GeometryType::Geometry;
}

QString FeatureLayer::definitionExpression() const { return feature_impl_()->definition_expression(); }

void FeatureLayer::setDefinitionExpression(const QString& expression)
{
  feature_impl_()->set_definition_expression(expression);
}

void FeatureLayer::selectFeatures(const QList<qint64>& ids, const bool& append)
{
  feature_impl_()->select_rows(to_core_ids(ids), append);
}

void FeatureLayer::selectFeatures(FeatureQueryIterator* iterator)
{
  // Passes false for append, unlike selectFeature below, which passes true so that single ids can
  // be added one after another.
  feature_impl_()->select_rows(iterator_ids(iterator), false);
}

void FeatureLayer::selectFeature(const qint64& id) { feature_impl_()->select_rows({id}, true); }

void FeatureLayer::unselectFeatures(const QList<qint64>& ids) { feature_impl_()->unselect_rows(to_core_ids(ids)); }

void FeatureLayer::unselectFeatures(FeatureQueryIterator* iterator)
{
  feature_impl_()->unselect_rows(iterator_ids(iterator));
}

void FeatureLayer::unselectFeature(const qint64& id) { feature_impl_()->unselect_rows({id}); }

void FeatureLayer::clearSelection()
{
  const auto layer = feature_impl_()->feature_layer();
  if (!layer)
    return;
  // The core layer is called directly here, so this method emits the change signal itself. A
  // failure returns before the emit, and listeners hear nothing of a clearing that did not
  // complete.
  try {
    layer->unselect_all_rows();
  } catch (const std::exception&) {
    return;
  }
  emit selectedFeaturesChanged();
}

void FeatureLayer::selectFeatures(const Query& query, const SelectionMethod& method)
{
  // The method travels as its plain number, so the private side must read it with the same
  // numbering as SelectionMethod.
  feature_impl_()->select_by_query(query, static_cast<int>(method));
}

QList<qint64> FeatureLayer::selectionIds() const
{
  const auto layer = feature_impl_()->feature_layer();
  if (!layer)
    return {};
  const std::vector<std::int64_t> ids = layer->selected_ids();
  return QList<qint64>(ids.begin(), ids.end());
}

QList<Feature*> FeatureLayer::selectedFeatures() const
{
  QList<Feature*> features;
  const FeatureTable* table = featureTable();
  if (!table)
    return features;
  // Ids for which the table returns no feature are skipped, so the result can be shorter than
  // selectionIds: three ids with one not found give two features. Positions in the two lists need
  // not match.
  for (qint64 id : selectionIds()) {
    if (Feature* feature = table->feature(id))
      features.append(feature);
  }
  return features;
}

bool FeatureLayer::isFeatureSelected(const qint64& id) const
{
  const auto layer = feature_impl_()->feature_layer();
  return layer && contains(layer->selected_ids(), id);
}

bool FeatureLayer::isFeatureVisible(const qint64& id) const
{
  const auto layer = feature_impl_()->feature_layer();
  // Visible means not listed as hidden, so an id the layer does not know also answers true.
  // Without a core layer the answer is false for every id.
  return layer && !contains(layer->hidden_ids(), id);
}

// Wraps the id in a list so that single and multiple changes share one path, including its
// handling of refused ids.
void FeatureLayer::setFeatureVisible(const qint64& id, const bool& visible) { setFeaturesVisible({id}, visible); }

void FeatureLayer::setFeaturesVisible(const QList<qint64>& ids, const bool& visible)
{
  const auto layer = feature_impl_()->feature_layer();
  if (!layer)
    return;
  for (qint64 id : ids) {
    try {
      // The core stores the opposite flag, hence the negation: visible true becomes hidden false.
      // The try block sits inside the loop so that an exception ends only the current id's turn.
      layer->set_row_hidden(id, !visible);
    } catch (const std::exception&) {
      // One id the engine refuses leaves the others to be changed.
    }
  }
}

QColor FeatureLayer::selectionColor() const { return feature_impl_()->selection_color(); }

void FeatureLayer::setSelectionColor(const QColor& color) { feature_impl_()->set_selection_color(color); }

Renderer* FeatureLayer::renderer() const { return feature_impl_()->renderer(); }

void FeatureLayer::setRenderer(Renderer* renderer) { feature_impl_()->set_renderer(renderer); }

bool FeatureLayer::isEnableLabels() const { return feature_impl_()->labels_enabled(); }

void FeatureLayer::setEnableLabels(const bool& enable) { feature_impl_()->set_labels_enabled(enable); }

QList<LabelingInfo*> FeatureLayer::labelingInfo() const { return feature_impl_()->labeling_info(); }

void FeatureLayer::setLabelingInfo(const QList<LabelingInfo*>& labelingInfo)
{
  feature_impl_()->set_labeling_info(labelingInfo);
}

QList<qint64> FeatureLayer::featureIds(const float& x, const float& y, const int& tolerance, const int& maximum)
{
  return feature_impl_()->feature_ids(x, y, tolerance, maximum);
}

} // namespace Gavlin
