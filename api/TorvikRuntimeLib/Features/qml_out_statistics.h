// QML's copy of one statistic a query asks for (field, kind, output name); the query wrapper copies it back out when it is appended to its list.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/out_statistics.h>

#include <QQmlListProperty>

class QmlOutStatistics : public QmlObject {
  Q_OBJECT

public:
  explicit QmlOutStatistics(QObject* parent = nullptr);
  QmlOutStatistics(const Gavlin::OutStatistics& value, QObject* parent);

  QString toJsonString() const override;

  const Gavlin::OutStatistics& value() const { return value_; }
  Gavlin::OutStatistics& value() { return value_; }

  // List properties over a QList<Gavlin::OutStatistics> held in the list's data:
  // an element gives a new wrapper of a copy, owned by the QML engine (a
  // default value outside the list).
  static int listCount(QQmlListProperty<QmlOutStatistics>* list);
  static QmlOutStatistics* listAt(QQmlListProperty<QmlOutStatistics>* list, int index);

private:
  Gavlin::OutStatistics value_;
};
