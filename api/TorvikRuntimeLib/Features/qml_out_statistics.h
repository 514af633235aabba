// QML's copy of one statistic a query asks for (field, kind, output name); the query wrapper copies it back out when it
// is appended to its list.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/out_statistics.h>

#include <QQmlListProperty>

class QmlOutStatistics : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(
      QmlEnums::StatisticsType statisticsType READ statisticsType WRITE setStatisticsType NOTIFY statisticsTypeChanged)
  Q_PROPERTY(QString statisticsTypeString READ statisticsTypeString NOTIFY statisticsTypeChanged)
  Q_PROPERTY(QString onStatisticField READ onStatisticField WRITE setOnStatisticField NOTIFY onStatisticFieldChanged)
  Q_PROPERTY(QString outStatisticFieldName READ outStatisticFieldName WRITE setOutStatisticFieldName NOTIFY
                 outStatisticFieldNameChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlOutStatistics(QObject* parent = nullptr);
  QmlOutStatistics(const Gavlin::OutStatistics& value, QObject* parent);

  QString toJsonString() const override;
  QVariantMap json() const override;
  // Announces all three properties, whatever the text changed.
  void setJson(const QVariantMap& json) override;

  QmlEnums::StatisticsType statisticsType() const;
  void setStatisticsType(QmlEnums::StatisticsType type);
  QString statisticsTypeString() const;
  QString onStatisticField() const { return value_.onStatisticField(); }
  void setOnStatisticField(const QString& field);
  QString outStatisticFieldName() const { return value_.outStatisticFieldName(); }
  void setOutStatisticFieldName(const QString& name);

  const Gavlin::OutStatistics& value() const { return value_; }
  Gavlin::OutStatistics& value() { return value_; }

  // List properties over a QList<Gavlin::OutStatistics> held in the list's data:
  // an element gives a new wrapper of a copy, owned by the QML engine (a
  // default value outside the list).
  static int listCount(QQmlListProperty<QmlOutStatistics>* list);
  static QmlOutStatistics* listAt(QQmlListProperty<QmlOutStatistics>* list, int index);

signals:
  void statisticsTypeChanged();
  void onStatisticFieldChanged();
  void outStatisticFieldNameChanged();

private:
  Gavlin::OutStatistics value_;
};
