// What QML reads of a network: its name, its cost and restriction
// attributes with their parameters, and the directions languages and
// styles it supports. Read-only copies; lists hand out new objects per
// element, owned by the QML engine.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/network_description.h>

#include <QList>
#include <QQmlListProperty>
#include <QStringList>

// Wraps a network's description and its attributes as objects QML can read. Each class holds a
// public value in value_ and forwards its plain getters to it. List getters fill a member list
// from that value and build element wrappers from it, which in turn expose their own parameters
// the same way. Only the description can be changed after construction, through setJson, which
// also resets its cached attribute lists.
class QmlAttributeParameter : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString defaultValue READ defaultValue CONSTANT)

public:
  explicit QmlAttributeParameter(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlAttributeParameter(const Gavlin::AttributeParameter& value, QObject* parent) : QmlObject(parent), value_(value) {}

  QString name() const { return value_.name(); }
  QString defaultValue() const { return value_.defaultValue(); }

  // List properties over a QList<Gavlin::AttributeParameter> in the list's
  // data: a new wrapper per element, an empty parameter out of range.
  static int listCount(QQmlListProperty<QmlAttributeParameter>* list);
  // The index is checked against the list, so a stale index from QML gets a wrapper with an empty
  // name and default value rather than null.
  static QmlAttributeParameter* listAt(QQmlListProperty<QmlAttributeParameter>* list, int index);

private:
  Gavlin::AttributeParameter value_;
};

// One cost of the network with its units, both as an enum and as text. The parameters are fetched
// on demand, so a cost whose parameters QML never reads keeps parameters_ empty.
class QmlCostAttribute : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QmlEnums::AttributeUnits units READ units CONSTANT)
  Q_PROPERTY(QString unitsString READ unitsString CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlAttributeParameter> parameters READ parameters CONSTANT)

public:
  explicit QmlCostAttribute(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlCostAttribute(const Gavlin::CostAttribute& value, QObject* parent) : QmlObject(parent), value_(value) {}

  QString name() const { return value_.name(); }
  // The cast carries the number over unchanged, so QmlEnums::AttributeUnits must keep the same
  // values as the public enum; a value added to one has to be added to the other.
  QmlEnums::AttributeUnits units() const { return static_cast<QmlEnums::AttributeUnits>(value_.units()); }
  // Made from the public enum and not from the cast one, so the text does not depend on the two
  // enums agreeing.
  QString unitsString() const { return Gavlin::AttributeUnitsUtils::toString(value_.units()); }
  // Not const, because the first read fills parameters_.
  QQmlListProperty<QmlAttributeParameter> parameters();

private:
  Gavlin::CostAttribute value_;
  // Backs the list property, so it has to be a member: a local list would be gone by the time QML
  // asks for an element.
  QList<Gavlin::AttributeParameter> parameters_;
};

class QmlRestrictionAttribute : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString restrictionUsageName READ restrictionUsageName CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlAttributeParameter> parameters READ parameters CONSTANT)

public:
  explicit QmlRestrictionAttribute(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlRestrictionAttribute(const Gavlin::RestrictionAttribute& value, QObject* parent) : QmlObject(parent), value_(value)
  {
  }

  QString name() const { return value_.name(); }
  QString restrictionUsageName() const { return value_.restrictionUsageName(); }
  QQmlListProperty<QmlAttributeParameter> parameters();

private:
  Gavlin::RestrictionAttribute value_;
  // Filled by parameters() from value_. Nothing resets it, as value_ is not changed after
  // construction.
  QList<Gavlin::AttributeParameter> parameters_;
};

class QmlNetworkDescription : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlCostAttribute> costAttributes READ costAttributes CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlRestrictionAttribute> restrictionAttributes READ restrictionAttributes CONSTANT)
  Q_PROPERTY(QStringList supportedDirectionsLanguages READ supportedDirectionsLanguages CONSTANT)
  Q_PROPERTY(QStringList supportedDirectionsStyles READ supportedDirectionsStyles CONSTANT)
  Q_PROPERTY(QStringList restrictionUsageParameterValues READ restrictionUsageParameterValues CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlNetworkDescription(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlNetworkDescription(const Gavlin::NetworkDescription& value, QObject* parent) : QmlObject(parent), value_(value) {}

  // A reference into this wrapper: it must not outlive the wrapper, and a later setJson changes
  // what it shows.
  const Gavlin::NetworkDescription& rtNetworkDescription() const { return value_; }
  // Reads the service's description of the network layer.
  void setJson(const QVariantMap& json) override;

  QString name() const { return value_.name(); }
  QQmlListProperty<QmlCostAttribute> costAttributes();
  QQmlListProperty<QmlRestrictionAttribute> restrictionAttributes();
  QStringList supportedDirectionsLanguages() const { return value_.supportedDirectionsLanguages(); }
  QStringList supportedDirectionsStyles() const { return value_.supportedDirectionsStyles(); }
  QStringList restrictionUsageParameterValues();

private:
  Gavlin::NetworkDescription value_;
  // Derived from value_, as is the list below; code that changes value_ must clear both, as
  // setJson does.
  QList<Gavlin::CostAttribute> costAttributes_;
  QList<Gavlin::RestrictionAttribute> restrictionAttributes_;
  // Comes from a static function of the public class and not from value_, so setJson leaves it
  // alone.
  QStringList restrictionUsageValues_;
};
