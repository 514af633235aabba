// A default-made wrapper makes its own empty set, as a QML declaration
// needs one to write into.
#include "qml_feature_set.h"

#include "qml_field.h"

#include <TorvikRuntimeLib/Geometry/qml_graphic.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeLib/Tasks/qml_related_record_group.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

#include <qt_api/geometry/geometry_engine.h>

// Wraps feature sets and related record sets for QML in two classes of one build: each has an
// optional share in its set and a guarded pointer to it, and the methods work through the pointer
// alone. Without a set they give empty or default values. Field, graphic and group lists are
// copied in at the first read and kept, so setJson has to empty them before it changes the set.
QmlFeatureSet::QmlFeatureSet(QObject* parent)
    : QmlObject(parent), shared_(std::make_shared<Gavlin::FeatureSet>()), set_(shared_.get())
{
}

// The share is declared before the pointer and so is filled first; swapped, the pointer would be
// taken from a share not yet built. A null set is accepted and leaves the pointer null.
QmlFeatureSet::QmlFeatureSet(std::shared_ptr<Gavlin::FeatureSet> set, QObject* parent)
    : QmlObject(parent), shared_(std::move(set)), set_(shared_.get())
{
}

// Takes no share: the pointer turns null by itself when the owner destroys the set, and count()
// then gives 0.
QmlFeatureSet::QmlFeatureSet(Gavlin::FeatureSet* set, QObject* parent) : QmlObject(parent), set_(set) {}

QString QmlFeatureSet::toJsonString() const { return set_ ? set_->toJson() : QString(); }

void QmlFeatureSet::setJson(const QVariantMap& json)
{
  // The set frees the graphics of its old contents as it reads the new:
  // lists cached before would hand QML graphics that are gone.
  fields_.clear();
  graphics_.clear();
  if (set_)
    set_->fromJson(JsonUtility::toString(json), -1);
}

QString QmlFeatureSet::objectIdFieldName() const { return set_ ? set_->objectIdFieldName() : QString(); }

QString QmlFeatureSet::displayFieldName() const { return set_ ? set_->displayFieldName() : QString(); }

QQmlListProperty<QmlField> QmlFeatureSet::fields()
{
  if (fields_.isEmpty() && set_)
    fields_ = set_->fields();
  return QQmlListProperty<QmlField>(this, &fields_, &QmlField::listCount, &QmlField::listAt);
}

QVariantMap QmlFeatureSet::fieldAliases() const { return set_ ? set_->fieldAliases() : QVariantMap(); }

QmlEnums::GeometryType QmlFeatureSet::geometryType() const
{
  // The cast carries the number over unchanged, so both enums must keep the same values.
  return static_cast<QmlEnums::GeometryType>(set_ ? set_->geometryType() : Gavlin::GeometryType::Geometry);
}

QString QmlFeatureSet::geometryTypeString() const
{
  return Gavlin::GeometryEngine::toStringfromGeometryType(set_ ? set_->geometryType() : Gavlin::GeometryType::Geometry);
}

QmlSpatialReference* QmlFeatureSet::spatialReference() const
{
  // Never null: without a set the wrapper holds a default-made reference.
  return engineOwned(new QmlSpatialReference(set_ ? set_->spatialReference() : Gavlin::SpatialReference(), nullptr));
}

QQmlListProperty<QmlGraphic> QmlFeatureSet::graphics()
{
  if (graphics_.isEmpty() && set_)
    graphics_ = set_->graphics();
  return QQmlListProperty<QmlGraphic>(this, &graphics_, &QmlGraphic::listCount, &QmlGraphic::listAt);
}

QStringList QmlFeatureSet::objectIds() const
{
  return set_ ? Utility::toQStringList(set_->objectIds()) : QStringList();
}

// Asks the set, not the cached list, so the count is right even before graphics() was read.
int QmlFeatureSet::count() const { return set_ ? set_->graphics().size() : 0; }

QVariantMap QmlFeatureSet::toVariantMap(const Gavlin::FeatureSet& set)
{
  return JsonUtility::toVariantMap(set.toJson());
}

QmlRelatedRecordSet::QmlRelatedRecordSet(QObject* parent)
    : QmlObject(parent), shared_(std::make_shared<Gavlin::RelatedRecordSet>()), set_(shared_.get())
{
}

QmlRelatedRecordSet::QmlRelatedRecordSet(std::shared_ptr<Gavlin::RelatedRecordSet> set, QObject* parent)
    : QmlObject(parent), shared_(std::move(set)), set_(shared_.get())
{
}

QmlRelatedRecordSet::QmlRelatedRecordSet(Gavlin::RelatedRecordSet* set, QObject* parent) : QmlObject(parent), set_(set)
{
}

void QmlRelatedRecordSet::setJson(const QVariantMap& json)
{
  fields_.clear();
  // A list property handed out earlier points at this very member, so groupCount_ gives 0 for it
  // until relatedRecordGroups() is read again.
  groups_.clear();
  if (set_)
    set_->fromJson(JsonUtility::toString(json));
}

QQmlListProperty<QmlField> QmlRelatedRecordSet::fields()
{
  if (fields_.isEmpty() && set_)
    fields_ = set_->fields();
  return QQmlListProperty<QmlField>(this, &fields_, &QmlField::listCount, &QmlField::listAt);
}

QmlSpatialReference* QmlRelatedRecordSet::spatialReference() const
{
  return engineOwned(new QmlSpatialReference(set_ ? set_->spatialReference() : Gavlin::SpatialReference(), nullptr));
}

QQmlListProperty<QmlRelatedRecordGroup> QmlRelatedRecordSet::relatedRecordGroups()
{
  // Emptiness doubles as the sign of not read yet, so a set without groups is simply asked again.
  if (groups_.isEmpty() && set_)
    groups_ = set_->relatedRecordGroups();
  return QQmlListProperty<QmlRelatedRecordGroup>(this, &groups_, &QmlRelatedRecordSet::groupCount_,
                                                 &QmlRelatedRecordSet::groupAt_);
}

int QmlRelatedRecordSet::groupCount_(QQmlListProperty<QmlRelatedRecordGroup>* list)
{
  return static_cast<const QList<Gavlin::RelatedRecordGroup>*>(list->data)->size();
}

QmlRelatedRecordGroup* QmlRelatedRecordSet::groupAt_(QQmlListProperty<QmlRelatedRecordGroup>* list, int index)
{
  const auto* groups = static_cast<const QList<Gavlin::RelatedRecordGroup>*>(list->data);
  // With two groups, indexes 0 and 1 give copies of them, while 2 or -1 gives an empty group.
  const bool inside = index >= 0 && index < groups->size();
  return engineOwned(new QmlRelatedRecordGroup(inside ? groups->at(index) : Gavlin::RelatedRecordGroup(), nullptr));
}
