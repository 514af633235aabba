// QML geocodes through these wrappers of one API locator: find and geocode
// are refused while the same operation runs; reverse and batch geocode
// never are. Each operation keeps its status, its last results and its
// last error; results are shared with the wrappers handed to QML, so they
// outlive the next answer. Assigning a path, settings, url or credentials
// replaces the API locator; results and errors stay, and an operation the
// old locator was running is over: its status returns to ready with a
// notice, reverse and batch geocodes too, so that the script waiting for
// the answer hears that none comes and the next start on the new locator
// is not refused.
#pragma once

#include "qml_locator_values.h"

#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/local_locator.h>
#include <qt_api/locator_settings.h>
#include <qt_api/service_locator.h>

#include <QPointer>

#include <memory>

class QmlLocator : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlLocatorServiceInfo* locatorServiceInfo READ locatorServiceInfo CONSTANT)
  Q_PROPERTY(QVariantList findResults READ findResults NOTIFY findStatusChanged)
  Q_PROPERTY(QmlServiceError* findError READ findError NOTIFY findStatusChanged)
  Q_PROPERTY(QmlEnums::FindStatus findStatus READ findStatus NOTIFY findStatusChanged)
  Q_PROPERTY(QVariantList geocodeResults READ geocodeResults NOTIFY geocodeStatusChanged)
  Q_PROPERTY(QmlServiceError* geocodeError READ geocodeError NOTIFY geocodeStatusChanged)
  Q_PROPERTY(QmlEnums::GeocodeStatus geocodeStatus READ geocodeStatus NOTIFY geocodeStatusChanged)
  Q_PROPERTY(
      QmlLocatorReverseGeocodeResult* reverseGeocodeResult READ reverseGeocodeResult NOTIFY reverseGeocodeStatusChanged)
  Q_PROPERTY(QmlServiceError* reverseGeocodeError READ reverseGeocodeError NOTIFY reverseGeocodeStatusChanged)
  Q_PROPERTY(
      QmlEnums::ReverseGeocodeStatus reverseGeocodeStatus READ reverseGeocodeStatus NOTIFY reverseGeocodeStatusChanged)
  Q_PROPERTY(QmlBatchGeocodeResult* batchGeocodeResult READ batchGeocodeResult NOTIFY batchGeocodeStatusChanged)
  Q_PROPERTY(QmlServiceError* batchGeocodeError READ batchGeocodeError NOTIFY batchGeocodeStatusChanged)
  Q_PROPERTY(QmlEnums::BatchGeocodeStatus batchGeocodeStatus READ batchGeocodeStatus NOTIFY batchGeocodeStatusChanged)

public:
  explicit QmlLocator(QObject* parent = nullptr);
  ~QmlLocator() override;

  virtual const Gavlin::Locator* rtLocator() const = 0;
  virtual Gavlin::Locator* rtLocator() = 0;

  QmlLocatorServiceInfo* locatorServiceInfo() const;
  QVariantList findResults() const;
  QmlServiceError* findError() const;
  QmlEnums::FindStatus findStatus() const { return findStatus_; }
  QVariantList geocodeResults() const;
  QmlServiceError* geocodeError() const;
  QmlEnums::GeocodeStatus geocodeStatus() const { return geocodeStatus_; }
  QmlLocatorReverseGeocodeResult* reverseGeocodeResult() const;
  QmlServiceError* reverseGeocodeError() const;
  QmlEnums::ReverseGeocodeStatus reverseGeocodeStatus() const { return reverseGeocodeStatus_; }
  QmlBatchGeocodeResult* batchGeocodeResult() const;
  QmlServiceError* batchGeocodeError() const;
  QmlEnums::BatchGeocodeStatus batchGeocodeStatus() const { return batchGeocodeStatus_; }

  Q_INVOKABLE void find(QmlLocatorFindParameters* findParams);
  Q_INVOKABLE void geocode(const QVariantMap& addressFields, const QStringList& outFields, QmlSpatialReference* outSR);
  Q_INVOKABLE void batchGeocode(const QVariantList& addresses, QmlSpatialReference* outSR);
  Q_INVOKABLE void reverseGeocode(QmlPoint* point, double distance, QmlSpatialReference* outSR);

signals:
  void findStatusChanged();
  void geocodeStatusChanged();
  void reverseGeocodeStatusChanged();
  void batchGeocodeStatusChanged();

protected:
  void connectSignals(Gavlin::Locator* locator);
  void disconnectSignals(Gavlin::Locator* locator);
  // After the API locator was replaced: what it was running is dropped.
  void endOperationsOfReplacedLocator();

private slots:
  void onGeocodeComplete(QList<Gavlin::LocatorGeocodeResult*> rtResults);
  void onBatchGeocodeComplete(Gavlin::BatchGeocodeResult* rtResult);
  void onFindComplete(QList<Gavlin::LocatorGeocodeResult*> rtResults);
  void onReverseGeocodeComplete(Gavlin::LocatorReverseGeocodeResult* rtResult);
  void onFindError(Gavlin::ServiceError rtError);
  void onGeocodeError(Gavlin::ServiceError rtError);
  void onReverseGeocodeError(Gavlin::ServiceError rtError);
  void onBatchGeocodeError(Gavlin::ServiceError rtError);

private:
  using Results = QList<std::shared_ptr<Gavlin::LocatorGeocodeResult>>;
  static QVariantList wrappers(const Results& results);
  static Results adopt(const QList<Gavlin::LocatorGeocodeResult*>& results);

  QmlEnums::FindStatus findStatus_ = QmlEnums::FindStatusReady;
  Results findResults_;
  Gavlin::ServiceError findError_;
  QmlEnums::GeocodeStatus geocodeStatus_ = QmlEnums::GeocodeStatusReady;
  Results geocodeResults_;
  Gavlin::ServiceError geocodeError_;
  QmlEnums::ReverseGeocodeStatus reverseGeocodeStatus_ = QmlEnums::ReverseGeocodeStatusReady;
  std::shared_ptr<Gavlin::LocatorReverseGeocodeResult> reverseGeocodeResult_;
  Gavlin::ServiceError reverseGeocodeError_;
  QmlEnums::BatchGeocodeStatus batchGeocodeStatus_ = QmlEnums::BatchGeocodeStatusReady;
  std::shared_ptr<Gavlin::BatchGeocodeResult> batchGeocodeResult_;
  Gavlin::ServiceError batchGeocodeError_;
  // The reverse and batch geocodes the current locator still owes an
  // answer: never refused, several may run, and a replaced locator tells
  // the script of those it drops.
  int reverseGeocodesRunning_ = 0;
  int batchGeocodesRunning_ = 0;
};

class QmlLocatorSettings : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(
      bool preloadDictionaries READ preloadDictionaries WRITE setPreloadDictionaries NOTIFY preloadDictionariesChanged)
  Q_PROPERTY(bool cacheRelations READ cacheRelations WRITE setCacheRelations NOTIFY cacheRelationsChanged)
  Q_PROPERTY(bool excludeRedundantRelations READ excludeRedundantRelations WRITE setExcludeRedundantRelations NOTIFY
                 excludeRedundantRelationsChanged)
  Q_PROPERTY(int memoryLimit READ memoryLimit WRITE setMemoryLimit NOTIFY memoryLimitChanged)

public:
  explicit QmlLocatorSettings(QObject* parent = nullptr);
  QmlLocatorSettings(const Gavlin::LocatorSettings& settings, QObject* parent);

  const Gavlin::LocatorSettings& rtLocatorSettings() const { return settings_; }

  bool preloadDictionaries() const { return settings_.preloadDictionaries(); }
  void setPreloadDictionaries(bool preload);
  bool cacheRelations() const { return settings_.cacheRelations(); }
  void setCacheRelations(bool cache);
  bool excludeRedundantRelations() const { return settings_.excludeRedundantRelations(); }
  void setExcludeRedundantRelations(bool exclude);
  int memoryLimit() const { return settings_.memoryLimit(); }
  void setMemoryLimit(int megabytes);

signals:
  void preloadDictionariesChanged();
  void cacheRelationsChanged();
  void excludeRedundantRelationsChanged();
  void memoryLimitChanged();

private:
  Gavlin::LocatorSettings settings_;
};

class QmlLocalLocator : public QmlLocator {
  Q_OBJECT
  Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
  Q_PROPERTY(QmlLocatorSettings* settings READ settings WRITE setSettings NOTIFY settingsChanged)

public:
  explicit QmlLocalLocator(QObject* parent = nullptr);
  QmlLocalLocator(Gavlin::LocalLocator* locator, QObject* parent);
  QmlLocalLocator(Gavlin::Locator* locator, QObject* parent);
  ~QmlLocalLocator() override;

  const Gavlin::Locator* rtLocator() const override { return locator_; }
  Gavlin::Locator* rtLocator() override { return locator_; }
  QObject* rtObject() override { return locator_; }
  const QObject* rtObject() const override { return locator_; }

  QString path() const;
  // Every assignment makes a new locator, also of an unchanged path.
  void setPath(const QString& path);
  QmlLocatorSettings* settings() const;
  // Null reopens with the default settings.
  void setSettings(QmlLocatorSettings* settings);

signals:
  void pathChanged();
  void settingsChanged();

private:
  void replace();

  QPointer<Gavlin::LocalLocator> locator_;
  // What was assigned, kept here: a locator whose file is missing reports
  // no path and default settings, which must not undo an assignment.
  QString path_;
  Gavlin::LocatorSettings settings_;
};

class QmlServiceLocator : public QmlLocator {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QmlUserCredentials* credentials READ credentials WRITE setCredentials NOTIFY credentialsChanged)

public:
  explicit QmlServiceLocator(QObject* parent = nullptr);
  QmlServiceLocator(Gavlin::ServiceLocator* locator, QObject* parent);
  QmlServiceLocator(Gavlin::Locator* locator, QObject* parent);
  ~QmlServiceLocator() override;

  const Gavlin::Locator* rtLocator() const override { return locator_; }
  Gavlin::Locator* rtLocator() override { return locator_; }
  QObject* rtObject() override { return locator_; }
  const QObject* rtObject() const override { return locator_; }

  QString url() const;
  void setUrl(const QString& url);
  QmlUserCredentials* credentials() const;
  // Null gives the locator credentials of its own.
  void setCredentials(QmlUserCredentials* credentials);

signals:
  void urlChanged();
  void credentialsChanged();

private:
  void replace(const QString& url, Gavlin::UserCredentials* credentials);

  QPointer<Gavlin::ServiceLocator> locator_;
  QMetaObject::Connection credentialsWatch_;
};
