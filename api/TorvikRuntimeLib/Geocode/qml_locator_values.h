// The geocoding values as QML reads and writes them: find parameters, the
// results of geocode, reverse geocode and batch geocode, and a locator's
// description with its fields. Every property converts on access; the
// map and list caches are filled on the first read that finds them empty.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>

#include <qt_api/batch_geocode_result.h>
#include <qt_api/locator_field_info.h>
#include <qt_api/locator_find_parameters.h>
#include <qt_api/locator_geocode_result.h>
#include <qt_api/locator_reverse_geocode_result.h>
#include <qt_api/locator_service_info.h>

#include <QQmlListProperty>

#include <memory>

// Holds the parameters by value and edits them through properties. Points, envelopes and spatial
// references are wrapped anew when read, while plain values pass straight through.
class QmlLocatorFindParameters : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(double distance READ distance WRITE setDistance NOTIFY distanceChanged)
  Q_PROPERTY(QmlSpatialReference* outSR READ outSR WRITE setOutSR NOTIFY outSRChanged)
  Q_PROPERTY(QmlPoint* location READ location WRITE setLocation NOTIFY locationChanged)
  Q_PROPERTY(int maxLocations READ maxLocations WRITE setMaxLocations NOTIFY maxLocationsChanged)
  Q_PROPERTY(QStringList outFields READ outFields WRITE setOutFields NOTIFY outFieldsChanged)
  Q_PROPERTY(QmlEnvelope* searchExtent READ searchExtent WRITE setSearchExtent NOTIFY searchExtentChanged)
  Q_PROPERTY(QString sourceCountry READ sourceCountry WRITE setSourceCountry NOTIFY sourceCountryChanged)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(QVariantMap json READ json)

public:
  explicit QmlLocatorFindParameters(QObject* parent = nullptr);
  QmlLocatorFindParameters(const Gavlin::LocatorFindParameters& parameters, QObject* parent);

  // A reference into this wrapper, not a copy: it shows later changes by the setters and is valid
  // only as long as the wrapper lives.
  const Gavlin::LocatorFindParameters& rtLocatorFindParameters() const { return parameters_; }
  QString toText() const override { return parameters_.toString(); }
  QVariantMap json() const override;

  double distance() const { return parameters_.distance(); }
  // NaN stands for no distance, and setting it again when it is already set sends no signal.
  void setDistance(double distance);
  QmlSpatialReference* outSR() const;
  // Null records an empty reference after the null-value warning.
  void setOutSR(QmlSpatialReference* sr);
  QmlPoint* location() const;
  // Null is allowed and clears the location without a warning, unlike the spatial reference above.
  void setLocation(QmlPoint* location);
  int maxLocations() const { return parameters_.maxLocations(); }
  void setMaxLocations(int count);
  QStringList outFields() const { return parameters_.outFields(); }
  void setOutFields(const QStringList& fields);
  QmlEnvelope* searchExtent() const;
  // Null clears the extent, also without a warning.
  void setSearchExtent(QmlEnvelope* extent);
  QString sourceCountry() const { return parameters_.sourceCountry(); }
  void setSourceCountry(const QString& country);
  QString text() const { return parameters_.text(); }
  void setText(const QString& text);

signals:
  void distanceChanged();
  // Sent on each assignment, even of an equal value, as are the signals for location and search
  // extent; a handler that assigns the same property again would call itself without end.
  void outSRChanged();
  void locationChanged();
  void maxLocationsChanged();
  void outFieldsChanged();
  void searchExtentChanged();
  void sourceCountryChanged();
  void textChanged();

private:
  // Held by value, so there is no null state to check before use.
  Gavlin::LocatorFindParameters parameters_;
};

// One candidate of a geocode or find. The result behind it has one of three owners: this wrapper
// as its parent, a shared pointer, or somebody else whose result is only referred to.
class QmlLocatorGeocodeResult : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString address READ address CONSTANT)
  Q_PROPERTY(QVariantMap attributes READ attributes CONSTANT)
  Q_PROPERTY(QmlEnvelope* extent READ extent CONSTANT)
  Q_PROPERTY(QmlPoint* location READ location CONSTANT)
  Q_PROPERTY(int score READ score CONSTANT)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  // Makes an empty result of its own, which can be filled by assigning json.
  explicit QmlLocatorGeocodeResult(QObject* parent = nullptr);
  // Shares the result, so it lives at least as long as this wrapper, even after the locator has
  // let it go.
  QmlLocatorGeocodeResult(std::shared_ptr<Gavlin::LocatorGeocodeResult> result, QObject* parent);
  // Refers to a result owned elsewhere (a location of a batch result).
  QmlLocatorGeocodeResult(Gavlin::LocatorGeocodeResult* result, QObject* parent);

  QObject* rtObject() override { return result_; }
  const QObject* rtObject() const override { return result_; }
  // Needs no null check, as each constructor makes sure that there is a result.
  QString toText() const override { return result_->toString(); }
  void setJson(const QVariantMap& json) override;

  QString address() const { return result_->address(); }
  // Converted on the first read and kept; assigning json drops the kept map.
  QVariantMap attributes() const;
  QmlEnvelope* extent() const;
  QmlPoint* location() const;
  int score() const { return result_->score(); }
  QmlSpatialReference* spatialReference() const;

private:
  // Must stay declared before shared_: the sharing constructor takes the plain pointer from its
  // argument first and moves the argument into shared_ afterwards. All access goes through this
  // pointer, whoever owns the result.
  Gavlin::LocatorGeocodeResult* result_;
  // Only keeps a shared result alive and is never read. Empty when the result is this wrapper's
  // child or belongs to somebody else.
  std::shared_ptr<Gavlin::LocatorGeocodeResult> shared_;
  // Mutable because the const getter fills it; empty means not converted yet.
  mutable QVariantMap attributes_;
};

// The answer to a reverse geocode. Unlike a candidate it needs no separate plain pointer, because
// an own result and a shared one are both held in the same shared_ptr.
class QmlLocatorReverseGeocodeResult : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap addressFields READ addressFields CONSTANT)
  Q_PROPERTY(QmlPoint* location READ location CONSTANT)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlLocatorReverseGeocodeResult(QObject* parent = nullptr);
  // Null is accepted and gives an empty result, so the getters can be used all the same.
  QmlLocatorReverseGeocodeResult(std::shared_ptr<Gavlin::LocatorReverseGeocodeResult> result, QObject* parent);

  QObject* rtObject() override { return result_.get(); }
  const QObject* rtObject() const override { return result_.get(); }
  QString toText() const override { return result_->toString(); }
  // Writes into the held result, so other holders of a shared one see the change, and drops the
  // cached address fields.
  void setJson(const QVariantMap& json) override;

  QVariantMap addressFields() const;
  QmlPoint* location() const;
  QmlSpatialReference* spatialReference() const;

private:
  // Never null. How the result is deleted depends on the constructor: the default one makes a
  // child of the wrapper and a deleter that does nothing, the other relies on the shared count.
  std::shared_ptr<Gavlin::LocatorReverseGeocodeResult> result_;
  mutable QVariantMap addressFields_;
};

// The answer to a batch geocode. Its locations stay plain pointers in a cached list and get a
// wrapper only when script asks for an index.
class QmlBatchGeocodeResult : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QQmlListProperty<QmlLocatorGeocodeResult> locations READ locations CONSTANT)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlBatchGeocodeResult(QObject* parent = nullptr);
  QmlBatchGeocodeResult(std::shared_ptr<Gavlin::BatchGeocodeResult> result, QObject* parent);

  QObject* rtObject() override { return result_.get(); }
  const QObject* rtObject() const override { return result_.get(); }
  // Also makes the result the parent of the locations it has just read, so that they are deleted
  // along with it.
  void setJson(const QVariantMap& json) override;

  QQmlListProperty<QmlLocatorGeocodeResult> locations();
  QmlSpatialReference* spatialReference() const;

private:
  // The callbacks behind the list property are static, as QML passes them only the list; they find
  // this wrapper through the list's object pointer.
  static int locationCount(QQmlListProperty<QmlLocatorGeocodeResult>* list);
  static QmlLocatorGeocodeResult* locationAt(QQmlListProperty<QmlLocatorGeocodeResult>* list, int index);
  // Returns the member itself, so the reference shows the change when the cache is emptied or
  // filled again.
  const QList<Gavlin::LocatorGeocodeResult*>& cachedLocations() const;

  std::shared_ptr<Gavlin::BatchGeocodeResult> result_;
  // These pointers do not own the locations. The list must be emptied whenever the result reads
  // other JSON, or it would go on naming the earlier ones.
  mutable QList<Gavlin::LocatorGeocodeResult*> locations_;
};

// Describes one field of a locator. It keeps its own copy, so it remains readable when the list it
// came from is emptied.
class QmlLocatorFieldInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString alias READ alias CONSTANT)
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString type READ type CONSTANT)
  Q_PROPERTY(bool isRequired READ isRequired CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlLocatorFieldInfo(QObject* parent = nullptr);
  QmlLocatorFieldInfo(const Gavlin::LocatorFieldInfo& field, QObject* parent);

  QString toText() const override { return field_.toString(); }
  void setJson(const QVariantMap& json) override;

  QString alias() const { return field_.alias(); }
  QString name() const { return field_.name(); }
  QString type() const { return field_.type(); }
  bool isRequired() const { return field_.isRequired(); }

private:
  Gavlin::LocatorFieldInfo field_;
};

// Describes a locator from a copy of its info. The three field lists and the property map are
// cached on the first read; the other values are taken from the info each time.
class QmlLocatorServiceInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QQmlListProperty<QmlLocatorFieldInfo> addressFields READ addressFields CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlLocatorFieldInfo> candidateFields READ candidateFields CONSTANT)
  Q_PROPERTY(
      QQmlListProperty<QmlLocatorFieldInfo> intersectionCandidateFields READ intersectionCandidateFields CONSTANT)
  Q_PROPERTY(QVariantMap locatorProperties READ locatorProperties CONSTANT)
  Q_PROPERTY(QString serviceDescription READ serviceDescription CONSTANT)
  Q_PROPERTY(QmlLocatorFieldInfo* singleLineAddressField READ singleLineAddressField CONSTANT)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlLocatorServiceInfo(QObject* parent = nullptr);
  QmlLocatorServiceInfo(const Gavlin::LocatorServiceInfo& info, QObject* parent);

  QString toText() const override { return info_.toString(); }
  // Replaces the description and empties all caches, so each list property has to be read again to
  // show the new fields.
  void setJson(const QVariantMap& json) override;

  // Not const, as are the two getters below: reading may fill the cache, and the list needs a
  // pointer to this object that is not const.
  QQmlListProperty<QmlLocatorFieldInfo> addressFields();
  QQmlListProperty<QmlLocatorFieldInfo> candidateFields();
  QQmlListProperty<QmlLocatorFieldInfo> intersectionCandidateFields();
  QVariantMap locatorProperties() const;
  QString serviceDescription() const { return info_.serviceDescription(); }
  QmlLocatorFieldInfo* singleLineAddressField() const;
  QmlSpatialReference* spatialReference() const;

private:
  QQmlListProperty<QmlLocatorFieldInfo> fieldList(QList<Gavlin::LocatorFieldInfo>& cache,
                                                  QList<Gavlin::LocatorFieldInfo> (Gavlin::LocatorServiceInfo::*read)()
                                                      const);
  static int fieldCount(QQmlListProperty<QmlLocatorFieldInfo>* list);
  // Gives an empty field for an index out of range, where a batch result's location list gives
  // null.
  static QmlLocatorFieldInfo* fieldAt(QQmlListProperty<QmlLocatorFieldInfo>* list, int index);

  Gavlin::LocatorServiceInfo info_;
  // The only mutable cache here, since its getter is const; the field lists are filled by getters
  // that are not.
  mutable QVariantMap properties_;
  // One list per property, because the list handed to QML keeps the address of its own cache; a
  // single shared one would mix up the fields of the three.
  QList<Gavlin::LocatorFieldInfo> addressFields_;
  QList<Gavlin::LocatorFieldInfo> candidateFields_;
  QList<Gavlin::LocatorFieldInfo> intersectionFields_;
};
