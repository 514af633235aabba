// QML's units of measure. A unit wrapper refers to a public unit (a QObject):
// one it made itself (from a code, or by a wkid write) is its Qt child and
// dies with it; one it was given stays its owner's, and the wrapper watches
// it, so a unit deleted by its owner reads as no unit rather than freed
// memory. The kinds (linear, angular, area) each make units of their own
// kind and keep the process-wide list of all their units.
//
// Threading: the lists are made and read on the QML engine's thread only;
// nothing here locks.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/unit.h>

#include <QList>
#include <QMetaEnum>
#include <QPointer>
#include <QQmlListProperty>

class QmlUnit : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int wkid READ wkid WRITE setWkid NOTIFY wkidChanged)
  Q_PROPERTY(QmlEnums::UnitType unitType READ unitType NOTIFY wkidChanged)
  Q_PROPERTY(QString name READ name NOTIFY wkidChanged)
  Q_PROPERTY(QString displayName READ displayName NOTIFY wkidChanged)
  Q_PROPERTY(QString pluralDisplayName READ pluralDisplayName NOTIFY wkidChanged)
  Q_PROPERTY(QString abbreviation READ abbreviation NOTIFY wkidChanged)
  Q_PROPERTY(double baseFactor READ unitToBaseFactor NOTIFY wkidChanged)

public:
  explicit QmlUnit(QObject* parent = nullptr);
  QmlUnit(int wkid, QObject* parent);

  const QObject* rtObject() const override { return unit_.data(); }
  QObject* rtObject() override { return unit_.data(); }
  // Null when the wrapper holds no unit or its owner deleted it.
  Gavlin::Unit* rtUnit() const { return unit_.data(); }

  // -1 without a unit.
  int wkid() const;
  // Replaces the held unit by a new one of the wrapper's kind; a unit the
  // wrapper made itself is released, a given one never.
  void setWkid(int wkid);
  QmlEnums::UnitType unitType() const;
  QString name() const;
  QString displayName() const;
  QString pluralDisplayName() const;
  QString abbreviation() const;

  // 0 for a null unit.
  Q_INVOKABLE double conversionFactor(QmlUnit* destinationUnit) const;
  Q_INVOKABLE double unitToBaseFactor() const;
  // The value given in fromUnit, in this unit; 0 for a null unit or units
  // of different kinds.
  Q_INVOKABLE double convertUnits(double valueIn, QmlUnit* fromUnit) const;

signals:
  void wkidChanged();

protected:
  // Holds the unit; owned units become the wrapper's Qt children.
  void hold_(Gavlin::Unit* unit, bool owned);
  // A new unit of the wrapper's kind, a child of the wrapper.
  virtual Gavlin::Unit* makeUnit_(int wkid);

  // The process-wide list of every unit of a kind, made on first read with
  // one wrapper per value of the kind's code enumeration, in its order. The
  // wrappers live as long as the process and are the same on every read;
  // QML reads the list but cannot append to or clear it. Writing wkid of
  // an entry changes that entry for every later reader.
  template <typename W, typename Code>
  static QQmlListProperty<W> sharedList(QObject* owner, QList<W*>& list, const char* enumName);

private:
  template <typename W>
  static int listCount(QQmlListProperty<W>* property)
  {
    return static_cast<QList<W*>*>(property->data)->size();
  }
  template <typename W>
  static W* listAt(QQmlListProperty<W>* property, int index)
  {
    const auto* list = static_cast<QList<W*>*>(property->data);
    return index >= 0 && index < list->size() ? list->at(index) : nullptr;
  }

  QPointer<Gavlin::Unit> unit_;
};

template <typename W, typename Code>
QQmlListProperty<W> QmlUnit::sharedList(QObject* owner, QList<W*>& list, const char* enumName)
{
  if (list.isEmpty()) {
    const QMetaEnum codes =
        QmlEnums::staticMetaObject.enumerator(QmlEnums::staticMetaObject.indexOfEnumerator(enumName));
    for (int i = 0; i < codes.keyCount(); ++i) {
      W* wrapper = new W(static_cast<Code>(codes.value(i)), globalLifetimeParent());
      QQmlEngine::setObjectOwnership(wrapper, QQmlEngine::CppOwnership);
      list.append(wrapper);
    }
  }
  return QQmlListProperty<W>(owner, &list, &QmlUnit::listCount<W>, &QmlUnit::listAt<W>);
}
