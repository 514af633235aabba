// What a finished solve hands to QML: the routes of a route or
// closest-facility solve, the areas of a service-area solve, and for all of
// them the barriers used and the solver's messages. A result is shared: the
// task wrapper keeps its last one, every result wrapper keeps the one it
// shows, and so do the feature sets it hands out, so none of them refers
// to a result that went.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/closest_facility_result.h>
#include <qt_api/routing_result.h>
#include <qt_api/service_area_result.h>

#include <QList>
#include <QQmlListProperty>

#include <memory>

class QmlFeatureSet;
class QmlRoute;
class QmlTNMessage;

class QmlTNResult : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlFeatureSet* barriers READ barriers CONSTANT)
  Q_PROPERTY(QmlFeatureSet* pointBarriers READ pointBarriers CONSTANT)
  Q_PROPERTY(QmlFeatureSet* polylineBarriers READ polylineBarriers CONSTANT)
  Q_PROPERTY(QmlFeatureSet* polygonBarriers READ polygonBarriers CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlTNMessage> messages READ messages CONSTANT)

public:
  explicit QmlTNResult(QObject* parent = nullptr) : QmlObject(parent) {}

  virtual const Gavlin::TNResult* rtTNResult() const = 0;
  virtual Gavlin::TNResult* rtTNResult() = 0;
  const QObject* rtObject() const override { return rtTNResult(); }
  QObject* rtObject() override { return rtTNResult(); }

  QmlFeatureSet* barriers() const;
  QmlFeatureSet* pointBarriers() const;
  QmlFeatureSet* polylineBarriers() const;
  QmlFeatureSet* polygonBarriers() const;
  QQmlListProperty<QmlTNMessage> messages();

protected:
  // The result as a share, for the feature sets handed out.
  virtual std::shared_ptr<const Gavlin::TNResult> sharedResult() const = 0;
  // A new wrapper (owned by the QML engine) of a feature set of the
  // result, keeping the result alive; null for none.
  QmlFeatureSet* featureSet(Gavlin::FeatureSet* set) const;
  // After a json write: the lists are read again from the new content.
  void forgetMessages() { messages_.clear(); }

private:
  QList<Gavlin::TNMessage> messages_;
};

class QmlRoutingResult : public QmlTNResult {
  Q_OBJECT
  Q_PROPERTY(QQmlListProperty<QmlRoute> routes READ routes CONSTANT)
  Q_PROPERTY(QmlFeatureSet* stops READ stops CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  // A new empty result.
  explicit QmlRoutingResult(QObject* parent = nullptr);
  QmlRoutingResult(std::shared_ptr<Gavlin::RoutingResult> result, QObject* parent);

  const Gavlin::TNResult* rtTNResult() const override { return result_.get(); }
  Gavlin::TNResult* rtTNResult() override { return result_.get(); }
  // Reads a solve answer.
  void setJson(const QVariantMap& json) override;

  QQmlListProperty<QmlRoute> routes();
  QmlFeatureSet* stops() const;

protected:
  std::shared_ptr<const Gavlin::TNResult> sharedResult() const override { return result_; }

private:
  std::shared_ptr<Gavlin::RoutingResult> result_;
  QList<Gavlin::Route> routes_;
};

class QmlClosestFacilityResult : public QmlTNResult {
  Q_OBJECT
  Q_PROPERTY(QQmlListProperty<QmlRoute> routes READ routes CONSTANT)
  Q_PROPERTY(QmlFeatureSet* facilities READ facilities CONSTANT)
  Q_PROPERTY(QmlFeatureSet* incidents READ incidents CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlClosestFacilityResult(QObject* parent = nullptr);
  QmlClosestFacilityResult(std::shared_ptr<Gavlin::ClosestFacilityResult> result, QObject* parent);

  const Gavlin::TNResult* rtTNResult() const override { return result_.get(); }
  Gavlin::TNResult* rtTNResult() override { return result_.get(); }
  void setJson(const QVariantMap& json) override;

  QQmlListProperty<QmlRoute> routes();
  QmlFeatureSet* facilities() const;
  QmlFeatureSet* incidents() const;

protected:
  std::shared_ptr<const Gavlin::TNResult> sharedResult() const override { return result_; }

private:
  std::shared_ptr<Gavlin::ClosestFacilityResult> result_;
  QList<Gavlin::Route> routes_;
};

class QmlServiceAreaResult : public QmlTNResult {
  Q_OBJECT
  Q_PROPERTY(QmlFeatureSet* serviceAreaPolygons READ serviceAreaPolygons CONSTANT)
  Q_PROPERTY(QmlFeatureSet* serviceAreaPolylines READ serviceAreaPolylines CONSTANT)
  Q_PROPERTY(QmlFeatureSet* facilities READ facilities CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlServiceAreaResult(QObject* parent = nullptr);
  QmlServiceAreaResult(std::shared_ptr<Gavlin::ServiceAreaResult> result, QObject* parent);

  const Gavlin::TNResult* rtTNResult() const override { return result_.get(); }
  Gavlin::TNResult* rtTNResult() override { return result_.get(); }
  void setJson(const QVariantMap& json) override;

  QmlFeatureSet* serviceAreaPolygons() const;
  QmlFeatureSet* serviceAreaPolylines() const;
  QmlFeatureSet* facilities() const;

protected:
  std::shared_ptr<const Gavlin::TNResult> sharedResult() const override { return result_; }

private:
  std::shared_ptr<Gavlin::ServiceAreaResult> result_;
};
