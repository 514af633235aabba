// A list of map resolutions (map units per pixel) for QML, kept from the
// coarsest to the finest by the public list, with change notification and
// the conversion of QML values.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/resolution_list.h>

class QmlLayer;

class QmlResolutionList : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(double highest READ highest CONSTANT)
  Q_PROPERTY(double lowest READ lowest CONSTANT)
  Q_PROPERTY(QList<double> resolutions READ resolutions NOTIFY valuesChanged)

public:
  explicit QmlResolutionList(QObject* parent = nullptr);
  QmlResolutionList(const Gavlin::ResolutionList& values, QObject* parent);

  double highest() const { return values_.highest(); }
  double lowest() const { return values_.lowest(); }
  QList<double> resolutions() const { return values_; }
  const Gavlin::ResolutionList& rtResolutionList() const { return values_; }

  Q_INVOKABLE void addFromLayer(QmlLayer* layer);
  // A number, or a list of which the numbers are taken; one signal per call.
  Q_INVOKABLE void append(const QVariant& res);
  Q_INVOKABLE void insert(int i, double value);
  Q_INVOKABLE bool removeOne(double res);
  Q_INVOKABLE void removeAt(int i);
  Q_INVOKABLE void removeFirst();
  Q_INVOKABLE void removeLast();
  Q_INVOKABLE void replace(int i, double value);
  Q_INVOKABLE void clear();
  Q_INVOKABLE double higher(double resolution) const { return values_.higher(resolution); }
  Q_INVOKABLE double lower(double resolution) const { return values_.lower(resolution); }

signals:
  void valuesChanged();

private:
  Gavlin::ResolutionList values_;
};
