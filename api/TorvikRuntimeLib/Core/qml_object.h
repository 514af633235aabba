// The base of every QML wrapper: access to the wrapped runtime object, text
// and JSON forms, property maps, enumeration helpers, error reporting, the
// QML construction state, and the wrapper cache that shows one runtime
// object through one wrapper for the classes that ask for it (layers,
// graphics, geodatabase feature tables).
//
// Threading: wrappers live on the QML engine's thread. The global wrapper
// table is guarded by its mutex; the "_QmlObject" property is read and
// written on the engine's thread only.
#pragma once

#include "qml_enums.h"
#include "qml_error.h"

#include <QHash>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVariantMap>

// "The %1 property must be set before accessing the json WRITE property for
// this object."
extern const QString S_FROM_JSON_PROPERTY_REQUIRED;

class QmlObject : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QString objectType READ objectTypeName CONSTANT)

public:
  enum WrapperCaching { WrapperCachingOff = 0, WrapperCachingOn = 1 };
  Q_ENUM(WrapperCaching)

  explicit QmlObject(QObject* parent = nullptr);
  QmlObject(QObject* parent, WrapperCaching caching);
  ~QmlObject() override;

  Q_INVOKABLE virtual QString toText() const;
  void classBegin() override;
  void componentComplete() override;
  virtual QString toJsonString() const;
  virtual QVariantMap json() const;
  virtual void setJson(const QVariantMap& json);
  virtual QVariantMap properties() const;
  virtual void setProperties(const QVariantMap& properties);
  virtual QVariantMap toVariantMap() const;
  virtual const QObject* rtObject() const;
  virtual QObject* rtObject();
  virtual void setPropertyNullWarning(const QString& propertyName);

  Q_INVOKABLE void dump();

  WrapperCaching caching() const { return caching_; }
  bool isDeclaring() const { return declaring_; }

  // Called by a wrapper right after it made (or replaced) its own runtime
  // object: with caching on, the wrapper is recorded on it, so getWrapper
  // finds it (and keeps it in C++ ownership when it hands it out).
  void setupNewRtPtr(QObject* rtObject);

  // The class name of the object without a leading "Qml"; "" for null.
  static QString objectType(const QObject* object);
  QString objectTypeName() const { return objectType(this); }
  bool hasProperty(const QString& name) const;
  QMetaProperty metaProperty(const QString& name) const;
  bool isChildOf(const QObject* object) const;
  bool isParentOf(const QObject* object) const;
  QObject* ancestor(const char* className) const;
  bool isSignalConnected(const char* signal) const;

  static QMetaEnum enumerator(const QMetaObject* metaObject, const char* name);
  QMetaEnum enumerator(const char* name) const;
  // By key text in any letter case, or by a number that is one of the
  // enumeration's values; otherwise the default.
  static int toEnumValue(const QMetaEnum& metaEnum, const QString& key, int defaultValue);
  static int toEnumValue(const QMetaEnum& metaEnum, const QVariant& value, int defaultValue);
  static int toEnumValue(const QMetaObject* metaObject, const char* name, const QString& key, int defaultValue);
  static int toEnumValue(const QMetaObject* metaObject, const char* name, const QVariant& value, int defaultValue);
  int toEnumValue(const char* name, const QString& key, int defaultValue) const;
  int toEnumValue(const char* name, const QVariant& value, int defaultValue) const;
  static QString enumValueName(const QMetaEnum& metaEnum, int value);
  static QString enumValueName(const QMetaObject* metaObject, const char* name, int value);
  QString enumValueName(const char* name, int value) const;
  // The key in the enumeration's own spelling; the default's key when
  // unknown.
  QString enumValueName(const char* name, const QString& key, int defaultValue) const;

  // One parentless object made on first use and destroyed at process exit:
  // the parent of wrappers that live as long as the process (the unit lists).
  static QObject* globalLifetimeParent();

  // Hands a new result object to the QML engine, which deletes it once no
  // script holds it any more; C++ must therefore never keep it.
  template <typename T>
  static T* engineOwned(T* object)
  {
    if (object)
      QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
    return object;
  }

  // Logs, then emits error with a new record owned by the QML engine.
  void raiseError(QmlEnums::Category category, const QString& description);

  // The wrapper cache.
  static QmlObject* qmlObject(const QObject* rtObject);
  static void setQmlObject(QObject* rtObject, QmlObject* wrapper);
  static void hashWrapper(QObject* rtObject, QObject* wrapper);
  // Number of entries in the global table (for diagnostics and tests).
  static int wrapperHashSize();

  // One wrapper per runtime object for caching classes, a new one per call
  // otherwise. W is made with W(R*, QObject* parent).
  template <typename R, typename W>
  static W* getWrapper(R* rtObject, QObject* parent = nullptr);
  template <typename R, typename W>
  static W* createNewWrapper(R* rtObject, QObject* parent = nullptr);

signals:
  void objectChanged();
  void error(QmlError* error);

protected slots:
  void deleteFromWrapperHash(QObject* rtObject);

private:
  template <typename W>
  static bool cacheSupport();
  // getWrapper past the look-up of a caching class: the wrapper recorded for
  // rtObject (null when none) was not yet handed out as W. Kept out of line,
  // as is the wrapper of a non-caching class, so that the look-up itself
  // needs no more than a small frame.
  template <typename R, typename W>
  Q_NEVER_INLINE static W* findOrMakeWrapper_(R* rtObject, QObject* parent, QmlObject* recorded);
  template <typename R, typename W>
  Q_NEVER_INLINE static W* makeUncachedWrapper_(R* rtObject, QObject* parent);
  static void giveOwnership(QObject* wrapper, bool cpp);
  // C++ ownership, set once: a wrapper handed out again keeps it.
  void keepInCppOwnership_();
  bool cppOwned_ = false;

  static QMutex s_wrapperMutex;
  // Every recorded wrapper by its runtime object, the fast way to what the
  // "_QmlObject" property says (reading a dynamic property costs a search
  // of the class's properties first). Entries go with either side.
  // The class each was last handed out as in C++ ownership is kept beside
  // it (null until then), so the common look-up answers without touching
  // the wrapper itself. Two pointers a record: each node of the table is
  // then allocated in the same size class as a plain pointer table's, and a
  // look-up over many objects stays in the nearer caches.
  struct Recorded {
    QmlObject* wrapper = nullptr;
    const QMetaObject* meta = nullptr;
  };
  static QHash<const QObject*, Recorded> s_recorded;
  // Notes on the record of `rtObject` that `wrapper` was handed out in C++
  // ownership as `meta`.
  static void noteHandedOut_(const QObject* rtObject, QmlObject* wrapper, const QMetaObject* meta);
  // Guarded pointers: a cached wrapper destroyed before its runtime object
  // is never handed out or deleted again.
  static QHash<QObject*, QPointer<QObject>> s_wrapperHashTable;

  bool declaring_ = false;
  WrapperCaching caching_ = WrapperCachingOff;
  // The runtime object whose "_QmlObject" names this wrapper, so the
  // destructor can clear that record and the table entry.
  QPointer<QObject> recorded_on_;
};

Q_DECLARE_METATYPE(QmlObject*)

template <typename W>
bool QmlObject::cacheSupport()
{
  static const bool caches = [] {
    W probe;
    return probe.caching() == WrapperCachingOn;
  }();
  return caches;
}

template <typename R, typename W>
W* QmlObject::createNewWrapper(R* rtObject, QObject* parent)
{
  if (!rtObject)
    return nullptr;
  W* wrapper = new W(rtObject, parent);
  if (cacheSupport<W>()) {
    setQmlObject(rtObject, wrapper);
    hashWrapper(rtObject, wrapper);
    QObject::connect(rtObject, &QObject::destroyed, wrapper, &QmlObject::deleteFromWrapperHash);
    giveOwnership(wrapper, true);
  } else {
    giveOwnership(wrapper, false);
  }
  return wrapper;
}

template <typename R, typename W>
Q_ALWAYS_INLINE W* QmlObject::getWrapper(R* rtObject, QObject* parent)
{
  if (!rtObject)
    return nullptr;
  if (!cacheSupport<W>())
    return makeUncachedWrapper_<R, W>(rtObject, parent);
  Recorded recorded;
  {
    // Inline: the hot path of every layer and graphic lookup.
    QMutexLocker lock(&s_wrapperMutex);
    auto it = s_recorded.constFind(rtObject);
    if (it != s_recorded.constEnd())
      recorded = it.value();
  }
  if (recorded.wrapper && recorded.meta == &W::staticMetaObject)
    return static_cast<W*>(recorded.wrapper);
  return findOrMakeWrapper_<R, W>(rtObject, parent, recorded.wrapper);
}

template <typename R, typename W>
W* QmlObject::findOrMakeWrapper_(R* rtObject, QObject* parent, QmlObject* recorded)
{
  if (QmlObject* cached = recorded ? recorded : qmlObject(rtObject)) {
    W* typed = cached->metaObject() == &W::staticMetaObject ? static_cast<W*>(cached) : qobject_cast<W*>(cached);
    if (typed) {
      if (!typed->cppOwned_)
        typed->keepInCppOwnership_();
      if (cached == recorded)
        noteHandedOut_(rtObject, cached, &W::staticMetaObject);
      return typed;
    }
  }
  return createNewWrapper<R, W>(rtObject, parent);
}

template <typename R, typename W>
W* QmlObject::makeUncachedWrapper_(R* rtObject, QObject* parent)
{
  W* wrapper = new W(rtObject, parent);
  giveOwnership(wrapper, false);
  return wrapper;
}
