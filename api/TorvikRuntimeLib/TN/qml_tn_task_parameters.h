// What every network-analysis parameters wrapper shares: barriers, network
// attributes and output options, forwarded to one public parameters object.
// A subclass may keep the values in a property cache while it has no public
// object yet (local route parameters before their network opened): setters
// then store under the property's name, getters read the cache or the
// cache defaults, and the cache is applied through the setters once the
// public object exists. Setters always announce, without comparing; an
// enumeration refuses a number that is none of its values.
//
// The public parameters name their inputs and attribute parameter values by
// plain pointer, and QML may destroy the object that owns one (a created
// input destroyed, a delegate gone) while they still name it: the input is
// then dropped as an assignment of null drops it, and the value leaves the
// list, each announced by its change signal.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeLib/TN/qml_tn_features.h>

#include <qt_api/attribute_parameter_value.h>
#include <qt_api/tn_task_parameters.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QStringList>

class QmlAttributeParameterValue;
class QmlSpatialReference;

class QmlTNTaskParameters : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(bool returnZ READ returnZ WRITE setReturnZ NOTIFY returnZChanged)
  Q_PROPERTY(bool useHierarchy READ useHierarchy WRITE setUseHierarchy NOTIFY useHierarchyChanged)
  Q_PROPERTY(double outputGeometryPrecision READ outputGeometryPrecision WRITE setOutputGeometryPrecision NOTIFY
                 outputGeometryPrecisionChanged)
  Q_PROPERTY(QmlEnums::WexoUnit outputGeometryPrecisionUnits READ outputGeometryPrecisionUnits WRITE
                 setOutputGeometryPrecisionUnits NOTIFY outputGeometryPrecisionUnitsChanged)
  Q_PROPERTY(QString outputGeometryPrecisionUnitsString READ outputGeometryPrecisionUnitsString NOTIFY
                 outputGeometryPrecisionUnitsChanged)
  Q_PROPERTY(QmlEnums::UTurnRestriction restrictUTurns READ restrictUTurns WRITE setRestrictUTurns NOTIFY
                 restrictUTurnsChanged)
  Q_PROPERTY(QString restrictUTurnsString READ restrictUTurnsString NOTIFY restrictUTurnsChanged)
  Q_PROPERTY(QStringList restrictionAttributeNames READ restrictionAttributeNames WRITE setRestrictionAttributeNames
                 NOTIFY restrictionAttributeNamesChanged)
  Q_PROPERTY(QString impedanceAttributeName READ impedanceAttributeName WRITE setImpedanceAttributeName NOTIFY
                 impedanceAttributeNameChanged)
  Q_PROPERTY(QStringList accumulateAttributeNames READ accumulateAttributeNames WRITE setAccumulateAttributeNames NOTIFY
                 accumulateAttributeNamesChanged)
  Q_PROPERTY(QmlEnums::TNOutputLine outputLines READ outputLines WRITE setOutputLines NOTIFY outputLinesChanged)
  Q_PROPERTY(QString outputLinesString READ outputLinesString NOTIFY outputLinesChanged)
  Q_PROPERTY(QmlSpatialReference* outSpatialReference READ outSpatialReference WRITE setOutSpatialReference NOTIFY
                 outSpatialReferenceChanged)
  Q_PROPERTY(
      bool returnPointBarriers READ returnPointBarriers WRITE setReturnPointBarriers NOTIFY returnPointBarriersChanged)
  Q_PROPERTY(bool returnPolylineBarriers READ returnPolylineBarriers WRITE setReturnPolylineBarriers NOTIFY
                 returnPolylineBarriersChanged)
  Q_PROPERTY(bool returnPolygonBarriers READ returnPolygonBarriers WRITE setReturnPolygonBarriers NOTIFY
                 returnPolygonBarriersChanged)
  Q_PROPERTY(QQmlListProperty<QmlAttributeParameterValue> attributeParameterValues READ attributeParameterValues NOTIFY
                 attributeParameterValuesChanged)
  Q_PROPERTY(QmlTNFeatures* pointBarriers READ pointBarriers WRITE setPointBarriers NOTIFY pointBarriersChanged)
  Q_PROPERTY(
      QmlTNFeatures* polylineBarriers READ polylineBarriers WRITE setPolylineBarriers NOTIFY polylineBarriersChanged)
  Q_PROPERTY(QmlTNFeatures* polygonBarriers READ polygonBarriers WRITE setPolygonBarriers NOTIFY polygonBarriersChanged)

public:
  explicit QmlTNTaskParameters(QObject* parent = nullptr) : QmlObject(parent) {}

  virtual const Gavlin::TNTaskParameters* rtTNTaskParameters() const = 0;
  virtual Gavlin::TNTaskParameters* rtTNTaskParameters() = 0;
  const QObject* rtObject() const override { return rtTNTaskParameters(); }
  QObject* rtObject() override { return rtTNTaskParameters(); }
  // Every change signal, the base's first.
  virtual void emitAllChanged();
  // Applies the cache to the public object; nothing here.
  virtual void tnFlushCache() {}
  virtual bool tnCachingEnabled() const { return false; }
  // Gives the value cached under the property's name to that property's
  // setter; false for a name that is none of this class's properties.
  virtual bool tnFlushCacheValue(const QString& name, const QVariant& value);

  bool returnZ() const;
  void setReturnZ(bool value);
  bool useHierarchy() const;
  void setUseHierarchy(bool value);
  double outputGeometryPrecision() const;
  void setOutputGeometryPrecision(double value);
  QmlEnums::WexoUnit outputGeometryPrecisionUnits() const;
  void setOutputGeometryPrecisionUnits(QmlEnums::WexoUnit value);
  QString outputGeometryPrecisionUnitsString() const;
  QmlEnums::UTurnRestriction restrictUTurns() const;
  void setRestrictUTurns(QmlEnums::UTurnRestriction value);
  QString restrictUTurnsString() const;
  QStringList restrictionAttributeNames() const;
  void setRestrictionAttributeNames(const QStringList& value);
  QString impedanceAttributeName() const;
  void setImpedanceAttributeName(const QString& value);
  QStringList accumulateAttributeNames() const;
  void setAccumulateAttributeNames(const QStringList& value);
  QmlEnums::TNOutputLine outputLines() const;
  void setOutputLines(QmlEnums::TNOutputLine value);
  QString outputLinesString() const;
  // A new copy per read, owned by the QML engine.
  QmlSpatialReference* outSpatialReference() const;
  void setOutSpatialReference(QmlSpatialReference* value);
  bool returnPointBarriers() const;
  void setReturnPointBarriers(bool value);
  bool returnPolylineBarriers() const;
  void setReturnPolylineBarriers(bool value);
  bool returnPolygonBarriers() const;
  void setReturnPolygonBarriers(bool value);
  // Assigning or extending the list from QML hands the whole list to the
  // public parameters; clearing hands an empty one.
  QQmlListProperty<QmlAttributeParameterValue> attributeParameterValues();
  // New wrappers per read (inputs do not cache); null for none.
  QmlTNFeatures* pointBarriers() const;
  void setPointBarriers(QmlTNFeatures* value);
  QmlTNFeatures* polylineBarriers() const;
  void setPolylineBarriers(QmlTNFeatures* value);
  QmlTNFeatures* polygonBarriers() const;
  void setPolygonBarriers(QmlTNFeatures* value);

signals:
  void returnZChanged();
  void useHierarchyChanged();
  void outputGeometryPrecisionChanged();
  void outputGeometryPrecisionUnitsChanged();
  void restrictUTurnsChanged();
  void restrictionAttributeNamesChanged();
  void impedanceAttributeNameChanged();
  void accumulateAttributeNamesChanged();
  void outputLinesChanged();
  void outSpatialReferenceChanged();
  void returnPointBarriersChanged();
  void returnPolylineBarriersChanged();
  void returnPolygonBarriersChanged();
  void attributeParameterValuesChanged();
  void pointBarriersChanged();
  void polylineBarriersChanged();
  void polygonBarriersChanged();

protected:
  // While caching: the value cached under `name` as T, or `fallback` when
  // none is; otherwise `read` of the public object (`fallback` without one).
  template <typename T, typename P, typename Read>
  T cachedRead(const QString& name, const T& fallback, const P* parameters, Read read) const
  {
    if (tnCachingEnabled()) {
      const auto it = cache_.constFind(name);
      return it == cache_.cend() ? fallback : it->template value<T>();
    }
    return parameters ? read(*parameters) : fallback;
  }
  // While caching: stores `cached` under `name`; otherwise `write` to the
  // public object.
  template <typename P, typename Write>
  void cachedWrite(const QString& name, const QVariant& cached, P* parameters, Write write)
  {
    if (tnCachingEnabled()) {
      cache_.insert(name, cached);
      return;
    }
    if (!parameters)
      return;
    write(*parameters);
    tnWroteProperty(name);
  }
  // Inputs: null warns; while caching, null stores nothing. An input
  // written to the public object is watched (watchInput).
  template <typename P, typename Set, typename Get, typename Owner>
  void writeInput(const QString& name, QmlTNFeatures* value, P* parameters, Set set, Get get, void (Owner::*changed)());
  // Until `input` goes: then, when `parameters` still name it, `set` gives
  // them null and `changed` announces it. A later watch under the same name
  // replaces this one.
  template <typename P, typename Set, typename Get, typename Owner>
  void watchInput(const QString& name, Gavlin::TNFeatures* input, P* parameters, Set set, Get get,
                  void (Owner::*changed)());
  template <typename P, typename Get>
  QmlTNFeatures* readInput(const QString& name, const P* parameters, Get get) const;
  // A property written straight to the public object.
  virtual void tnWroteProperty(const QString&) {}
  // A number that is none of the enumeration's values (a script may assign
  // any) is refused with a warning, the value held kept and nothing
  // announced: the public parameters would send it as an empty field.
  template <typename E>
  static bool acceptedEnumValue(E value, const char* signature)
  {
    if (isQmlEnumValue(value))
      return true;
    qCWarning(QML_TN).noquote() << signature << "Invalid value:" << static_cast<int>(value);
    return false;
  }
  // Hands the cache over (and empties it) for the flush.
  QHash<QString, QVariant> takeCache();
  void applyCachedInput(const QString& name, const QVariant& value, void (QmlTNTaskParameters::*set)(QmlTNFeatures*));
  // On a new public object: with `carryOver`, the list appended while there
  // was none is handed to it (and announced); otherwise the list is read
  // from the new object on the next read.
  void tnAdoptAttributeParameterValues(bool carryOver);

private:
  static void appendAttributeParameterValue(QQmlListProperty<QmlAttributeParameterValue>* list,
                                            QmlAttributeParameterValue* value);
  static int countAttributeParameterValues(QQmlListProperty<QmlAttributeParameterValue>* list);
  static QmlAttributeParameterValue* attributeParameterValueAt(QQmlListProperty<QmlAttributeParameterValue>* list,
                                                               int index);
  static void clearAttributeParameterValues(QQmlListProperty<QmlAttributeParameterValue>* list);
  void updateAttributeParameterValues();
  void watchAttributeParameterValue(Gavlin::AttributeParameterValue* value);
  void forgetAttributeParameterValue(Gavlin::AttributeParameterValue* gone);

  QList<Gavlin::AttributeParameterValue*> attributeParameterValues_;
  QHash<QString, QVariant> cache_;
  QHash<QString, QMetaObject::Connection> inputWatches_;
  QHash<Gavlin::AttributeParameterValue*, QMetaObject::Connection> valueWatches_;
};

template <typename P, typename Set, typename Get, typename Owner>
void QmlTNTaskParameters::writeInput(const QString& name, QmlTNFeatures* value, P* parameters, Set set, Get get,
                                     void (Owner::*changed)())
{
  Gavlin::TNFeatures* input = value ? value->rtTNFeatures() : nullptr;
  if (!value)
    setPropertyNullWarning(name);
  if (tnCachingEnabled()) {
    // Guarded: the input's QML object may go before the flush.
    if (value)
      cache_.insert(name, QVariant::fromValue(QPointer<Gavlin::TNFeatures>(input)));
    return;
  }
  if (!parameters)
    return;
  set(*parameters, input);
  watchInput(name, input, parameters, set, get, changed);
  tnWroteProperty(name);
}

template <typename P, typename Set, typename Get, typename Owner>
void QmlTNTaskParameters::watchInput(const QString& name, Gavlin::TNFeatures* input, P* parameters, Set set, Get get,
                                     void (Owner::*changed)())
{
  QObject::disconnect(inputWatches_.take(name));
  if (!input || !parameters)
    return;
  // Guarded: local parameters take new public objects, and a task deletes
  // the ones it made. The gone input is only compared.
  const QPointer<P> target(parameters);
  inputWatches_.insert(name, connect(input, &QObject::destroyed, this, [this, name, input, target, set, get, changed] {
                         inputWatches_.remove(name);
                         if (!target || get(*target) != input)
                           return;
                         set(*target, nullptr);
                         emit(static_cast<Owner*>(this)->*changed)();
                       }));
}

template <typename P, typename Get>
QmlTNFeatures* QmlTNTaskParameters::readInput(const QString& name, const P* parameters, Get get) const
{
  if (tnCachingEnabled()) {
    const auto it = cache_.constFind(name);
    return it == cache_.cend()
               ? nullptr
               : QmlTNFeaturesFactory::create(it->template value<QPointer<Gavlin::TNFeatures>>().data(), nullptr);
  }
  return parameters ? QmlTNFeaturesFactory::create(get(*parameters), nullptr) : nullptr;
}
