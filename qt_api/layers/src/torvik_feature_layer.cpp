// The online feature layer's public side: constructors, the forwarding
// operations and the signals re-emitted from the private side.
#include "qt_api/torvik_feature_layer.h"

#include "qt_api/feature_set.h"
#include "qt_api/json_conversion.h"
#include "qt_api/query.h"
#include "qt_api/time_info.h"
#include "torvik_feature_layer_impl.h"

namespace Gavlin {

namespace {
// Stands for "no offset given" in the constructors that take none. NaN keeps 0 available as a real
// offset, but it compares unequal even to itself, so it has to be tested with an is-NaN check and
// not with ==.
constexpr double no_offset = std::numeric_limits<double>::quiet_NaN();
}

TorvikFeatureLayer::TorvikFeatureLayer(QObject* parent) : TorvikFeatureLayer(QString(), nullptr, parent) {}

TorvikFeatureLayer::TorvikFeatureLayer(const QString& url, QObject* parent) : TorvikFeatureLayer(url, nullptr, parent)
{
}

// The short constructors end up here, which fixes their defaults: dynamic rendering, no advanced
// symbology and no offset.
TorvikFeatureLayer::TorvikFeatureLayer(const QString& url, UserCredentials* credentials, QObject* parent)
    : TorvikFeatureLayer(new Torvik_feature_layer_impl(url, credentials, RenderingModeDynamic, false, no_offset),
                         parent)
{
}

TorvikFeatureLayer::TorvikFeatureLayer(const QString& url, UserCredentials* credentials, const RenderingMode& mode,
                                       const bool& useAdvancedSymbology, QObject* parent)
    : TorvikFeatureLayer(new Torvik_feature_layer_impl(url, credentials, mode, useAdvancedSymbology, no_offset), parent)
{
}

TorvikFeatureLayer::TorvikFeatureLayer(const QString& url, UserCredentials* credentials, RenderingMode mode,
                                       bool useAdvancedSymbology, double maxAllowableOffset, QObject* parent)
    : TorvikFeatureLayer(
          new Torvik_feature_layer_impl(url, credentials, mode, useAdvancedSymbology, maxAllowableOffset), parent)
{
}

// Here the first text is a layer definition and not a URL; the type of the second argument selects
// this overload. The layer starts with an empty URL and no credentials. The definition is read
// last, when the features and the query mode are already in place.
TorvikFeatureLayer::TorvikFeatureLayer(const QString& layerDefinition, FeatureSet* featureSet, QueryMode mode,
                                       QObject* parent)
    : TorvikFeatureLayer(parent)
{
  feature_impl()->set_feature_collection(featureSet);
  feature_impl()->set_query_mode(mode);
  feature_impl()->read_layer_definition(layerDefinition);
}

// Every other constructor delegates to this one, directly or through another, so the signals are
// connected once for each layer. It accepts only a Torvik_feature_layer_impl, which is what
// feature_impl() depends on.
TorvikFeatureLayer::TorvikFeatureLayer(Torvik_feature_layer_impl* impl, QObject* parent) : GraphicsLayer(impl, parent)
{
  initConnections();
}

TorvikFeatureLayer::~TorvikFeatureLayer() = default;

Torvik_feature_layer_impl* TorvikFeatureLayer::feature_impl() const
{
  // The cast is not checked at run time; it holds because the constructors pass no other type to
  // GraphicsLayer.
  return static_cast<Torvik_feature_layer_impl*>(graphics_impl());
}

// Passes the private side's signals on as the public ones. The methods further down that return
// nothing, such as queryFeatures() and applyEdits(), have their results and errors announced this
// way.
void TorvikFeatureLayer::initConnections()
{
  // Queued connections copy their arguments and look the types up by name, so types that cross
  // threads must be registered first. The pointer is registered with and without the namespace
  // because a signal's signature may spell it either way.
  qRegisterMetaType<FeatureSet*>("FeatureSet*");
  qRegisterMetaType<FeatureSet*>("Gavlin::FeatureSet*");
  qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
  qRegisterMetaType<QVector<QList<FeatureEditResult>>>("QVector<QList<Gavlin::FeatureEditResult> >");
  qRegisterMetaType<AttachmentInfo>("AttachmentInfo");
  Torvik_feature_layer_impl* impl = feature_impl();
  // Disconnecting before connecting makes a repeated call harmless. Without it, a second run of
  // initConnections() would leave two connections per signal, and one query answer would be
  // announced twice.
  const auto relay = [this, impl](auto from, auto to) {
    disconnect(impl, from, this, to);
    connect(impl, from, this, to);
  };
  relay(&Torvik_feature_layer_impl::query_features_complete, &TorvikFeatureLayer::queryFeaturesComplete);
  relay(&Torvik_feature_layer_impl::select_features_complete, &TorvikFeatureLayer::selectFeaturesComplete);
  relay(&Torvik_feature_layer_impl::query_features_error, &TorvikFeatureLayer::queryFeaturesError);
  relay(&Torvik_feature_layer_impl::select_features_error, &TorvikFeatureLayer::selectFeaturesError);
  relay(&Torvik_feature_layer_impl::feature_layer_error, &TorvikFeatureLayer::featureLayerError);
  relay(&Torvik_feature_layer_impl::apply_edits_complete, &TorvikFeatureLayer::applyEditsComplete);
  relay(&Torvik_feature_layer_impl::apply_edits_error, &TorvikFeatureLayer::applyEditsError);
  relay(&Torvik_feature_layer_impl::add_attachment_complete, &TorvikFeatureLayer::addAttachmentComplete);
  relay(&Torvik_feature_layer_impl::add_attachment_error, &TorvikFeatureLayer::addAttachmentError);
  relay(&Torvik_feature_layer_impl::delete_attachments_complete, &TorvikFeatureLayer::deleteAttachmentsComplete);
  relay(&Torvik_feature_layer_impl::delete_attachments_error, &TorvikFeatureLayer::deleteAttachmentsError);
  relay(&Torvik_feature_layer_impl::query_attachment_infos_complete, &TorvikFeatureLayer::queryAttachmentInfosComplete);
  relay(&Torvik_feature_layer_impl::query_attachment_infos_error, &TorvikFeatureLayer::queryAttachmentInfosError);
  relay(&Torvik_feature_layer_impl::query_related_records_complete, &TorvikFeatureLayer::queryRelatedRecordsComplete);
  relay(&Torvik_feature_layer_impl::query_related_records_error, &TorvikFeatureLayer::queryRelatedRecordsError);
  // Every selection result is announced under both names.
  disconnect(this, &TorvikFeatureLayer::selectFeaturesComplete, this, &TorvikFeatureLayer::selectFeatureComplete);
  connect(this, &TorvikFeatureLayer::selectFeaturesComplete, this, &TorvikFeatureLayer::selectFeatureComplete);
}

bool TorvikFeatureLayer::createFromLayerDefinition(const QString& layerDefinition, const RenderingMode& mode)
{
  return feature_impl()->create_from_layer_definition(layerDefinition, mode);
}

// Expands to a declaration and a return, so it can only be the whole body of a method. While there
// is no layer description the fallback is returned and expr is not evaluated, which is why expr
// may use info freely. An argument with a comma between template brackets would be split in two by
// the preprocessor.
#define WITH_INFO(expr, fallback)                                                                                      \
  const FeatureLayerInfo* info = feature_impl()->layer_info();                                                         \
  return info ? (expr) : (fallback)

QString TorvikFeatureLayer::capabilities() const { WITH_INFO(info->capabilities(), QString()); }
QString TorvikFeatureLayer::displayField() const { WITH_INFO(info->displayField(), QString()); }
QString TorvikFeatureLayer::objectIdField() const { WITH_INFO(info->objectIdField(), QString()); }
QString TorvikFeatureLayer::typeIdField() const { WITH_INFO(info->typeIdField(), QString()); }
QList<Field> TorvikFeatureLayer::fields() const { WITH_INFO(info->fields(), QList<Field>()); }
QList<FeatureType> TorvikFeatureLayer::types() const { WITH_INFO(info->subTypes(), QList<FeatureType>()); }
QList<FeatureTemplate> TorvikFeatureLayer::templates() const { WITH_INFO(info->templates(), QList<FeatureTemplate>()); }
QList<LayerRelationship> TorvikFeatureLayer::relationships() const
{
  WITH_INFO(info->relationships(), QList<LayerRelationship>());
}
GeometryType TorvikFeatureLayer::geometryType() const { WITH_INFO(info->geometryType(), GeometryType()); }
// The false from this and the other yes-or-no getters can mean "no" or "not known yet"; before the
// description exists they cannot be told apart.
bool TorvikFeatureLayer::hasZ() const { WITH_INFO(info->hasZ(), false); }
bool TorvikFeatureLayer::hasM() const { WITH_INFO(info->hasM(), false); }
bool TorvikFeatureLayer::isDefaultZEnabled() const { WITH_INFO(info->isDefaultZEnabled(), false); }
double TorvikFeatureLayer::defaultZ() const { WITH_INFO(info->defaultZ(), 0.0); }
bool TorvikFeatureLayer::isAllowGeometryUpdates() const { WITH_INFO(info->isAllowGeometryUpdates(), false); }
bool TorvikFeatureLayer::hasAttachments() const { WITH_INFO(info->isHasAttachments(), false); }
// The comparison is case-sensitive, so a type of "table" would not count.
bool TorvikFeatureLayer::isTable() const { WITH_INFO(info->type() == QLatin1String("Table"), false); }
bool TorvikFeatureLayer::isTimeAware() const { WITH_INFO(info->timeInfo() != nullptr, false); }
// Null both without a description and for a layer without time information, so callers have to
// test it, as timeExtent() does.
TimeInfo* TorvikFeatureLayer::timeInfo() const { WITH_INFO(info->timeInfo(), nullptr); }

TimeExtent* TorvikFeatureLayer::timeExtent() const
{
  const TimeInfo* time = timeInfo();
  return time ? time->timeExtent() : nullptr;
}

#undef WITH_INFO

TimeExtent* TorvikFeatureLayer::timeInterval() const { return feature_impl()->time_interval; }

// The interval is stored before the requery so that the new query can take it into account. A null
// interval is passed on in the same way.
void TorvikFeatureLayer::setTimeInterval(TimeExtent* interval)
{
  feature_impl()->time_interval = interval;
  feature_impl()->requery();
}

bool TorvikFeatureLayer::isEditable() const { return feature_impl()->is_editable(); }
EditFieldsInfo TorvikFeatureLayer::editFieldsInfo() const { return feature_impl()->edit_fields_info(); }

OwnershipBasedAccessControlForFeatures TorvikFeatureLayer::ownershipBasedAccessControlForFeatures() const
{
  return feature_impl()->ownership_rules();
}

EditCapabilities TorvikFeatureLayer::editCapabilities(Graphic* graphic) const
{
  return feature_impl()->edit_capabilities(graphic);
}

EditInfo TorvikFeatureLayer::editInfo(Graphic* graphic, const ActionType& action) const
{
  return feature_impl()->edit_info(graphic, action);
}

QString TorvikFeatureLayer::definitionExpression() const { return feature_impl()->definition_expression(); }

void TorvikFeatureLayer::setDefinitionExpression(const QString& expression)
{
  feature_impl()->set_definition_expression(expression);
}

QStringList TorvikFeatureLayer::outFields() const { return feature_impl()->out_fields(); }
void TorvikFeatureLayer::setOutFields(const QStringList& fields) { feature_impl()->set_out_fields(fields); }
QueryMode TorvikFeatureLayer::operationMode() const { return feature_impl()->query_mode(); }
void TorvikFeatureLayer::setOperationMode(const QueryMode& mode) { feature_impl()->set_query_mode(mode); }
int TorvikFeatureLayer::bufferFactor() const { return feature_impl()->buffer_factor; }
// Stores the value and nothing more. Unlike setTimeInterval(), this setter and
// setMaxAllowableOffset() start no new query, so features already loaded are left as they are.
void TorvikFeatureLayer::setBufferFactor(const int& factor) { feature_impl()->buffer_factor = factor; }
double TorvikFeatureLayer::maxAllowableOffset() const { return feature_impl()->max_allowable_offset; }
void TorvikFeatureLayer::setMaxAllowableOffset(double offset) { feature_impl()->max_allowable_offset = offset; }
bool TorvikFeatureLayer::useAdvancedSymbology() const { return feature_impl()->use_advanced_symbology; }

// Refused only once the layer is initialized; in any other status the value is stored. Callers
// must be ready for the exception.
void TorvikFeatureLayer::setUseAdvancedSymbology(const bool& value)
{
  if (feature_impl()->status() == LayerStatusInitialized)
    throw Exception(
        QStringLiteral("TorvikFeatureLayer is already initialized. Cannot set advanced symbology attribute."));
  feature_impl()->use_advanced_symbology = value;
}

// Stricter than setUseAdvancedSymbology(): any status other than uninitialized throws, so the call
// has to come before initialization starts.
void TorvikFeatureLayer::setDynamicLayerInfo(DynamicLayerInfo* info)
{
  if (feature_impl()->status() != LayerStatusUninitialized)
    throw Exception(QStringLiteral("Cannot set dynamic layer info after layer is initialised"));
  feature_impl()->dynamic_layer_info = info;
}

// Looks each selected id up among the stored graphics and leaves out those without one, so the
// list can be shorter than the selection: ids 4, 9 and 12 with 9 not stored give two graphics. The
// result contains no null entries.
QList<Graphic*> TorvikFeatureLayer::selectedFeatures() const
{
  QList<Graphic*> selected;
  if (numberOfGraphics() == 0)
    return selected;
  for (const qint64 id : feature_impl()->selected_ids()) {
    if (Graphic* graphic = feature_impl()->stored(id))
      selected.append(graphic);
  }
  return selected;
}

// A negative id from addGraphic() means that nothing was added; it is returned unchanged and
// nothing is selected. An id of 0 is valid, hence the comparison with >=.
qint64 TorvikFeatureLayer::addSelectedGraphic(Graphic* graphic)
{
  const qint64 id = addGraphic(graphic);
  if (id >= 0)
    select(id);
  return id;
}

// The base class is named because a plain clearSelection() here would call this same method
// without end.
void TorvikFeatureLayer::clearSelection() { GraphicsLayer::clearSelection(); }
void TorvikFeatureLayer::clearFeatures() { removeAll(); }

Graphic* TorvikFeatureLayer::createFeatureWithTemplate(const FeatureTemplate& featureTemplate, const Geometry& geometry,
                                                       QObject* parent) const
{
  return feature_impl()->create_feature(featureTemplate, geometry, parent);
}

// Uses the type's first template only; any further ones are ignored. A type without templates
// gives null, and the test is needed because first() must not be called on an empty list.
Graphic* TorvikFeatureLayer::createFeatureWithType(const FeatureType& type, const Geometry& geometry,
                                                   QObject* parent) const
{
  const QList<FeatureTemplate> templates = type.templates();
  return templates.isEmpty() ? nullptr : createFeatureWithTemplate(templates.first(), geometry, parent);
}

// Returns at once with no result to look at; the outcome is announced by queryFeaturesComplete or
// queryFeaturesError.
void TorvikFeatureLayer::queryFeatures(const Query& query) { feature_impl()->query_features(query); }

// The outcome comes as selectFeaturesComplete or selectFeaturesError. A success also raises
// selectFeatureComplete through the connection made in initConnections(), so a listener on both
// names hears it twice.
void TorvikFeatureLayer::selectFeatures(const Query& query, const SelectionMethod& method)
{
  feature_impl()->select_features(query, method);
}

void TorvikFeatureLayer::requery() { feature_impl()->requery(); }
void TorvikFeatureLayer::refresh() { feature_impl()->refresh(); }

// The order is adds, deletes, updates. All three lists have the same type, so the compiler will
// not notice when two of them are swapped.
void TorvikFeatureLayer::applyEdits(const QList<Graphic*>& adds, const QList<Graphic*>& deletes,
                                    const QList<Graphic*>& updates)
{
  feature_impl()->apply_edits(adds, deletes, updates);
}

// The file is passed on by reference and remains the caller's object.
void TorvikFeatureLayer::addAttachment(const int& featureId, QFile& file, const QString& contentType)
{
  feature_impl()->add_attachment(featureId, file, contentType);
}

void TorvikFeatureLayer::deleteAttachments(const int& featureId, const QList<int>& attachmentIds)
{
  feature_impl()->delete_attachments(featureId, attachmentIds);
}

void TorvikFeatureLayer::queryAttachmentInfos(const int& featureId)
{
  feature_impl()->query_attachment_infos(featureId);
}

void TorvikFeatureLayer::queryRelatedRecords(const QList<int>& objectIds, const int& relationshipId,
                                             const QStringList& outFields, const bool& returnGeometry)
{
  feature_impl()->query_related_records(objectIds, relationshipId, outFields, returnGeometry);
}

// Hands the bytes back directly, unlike the other attachment calls, which return nothing and
// report by signal.
QByteArray TorvikFeatureLayer::retrieveAttachment(int featureId, int attachmentId) const
{
  return feature_impl()->retrieve_attachment(featureId, attachmentId);
}

// Takes the feature id from the attribute that objectIdField() names, so the layer description
// must have been read. If that field is "OBJECTID" and the graphic holds 42 there, attachment 3 is
// looked up as attachmentURL(42, 3). A null graphic gives an empty string.
QString TorvikFeatureLayer::attachmentURL(Graphic* graphic, int attachmentId) const
{
  if (!graphic)
    return QString();
  return attachmentURL(variant_to_int(graphic->attributeValue(objectIdField())), attachmentId);
}

QString TorvikFeatureLayer::attachmentURL(int featureId, int attachmentId) const
{
  return feature_impl()->attachment_url(featureId, attachmentId);
}

} // namespace Gavlin
