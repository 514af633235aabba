// QML's walk over features of a local table: the table iterator that hands
// out local feature wrappers.
#pragma once

#include <TorvikRuntimeLib/Features/qml_feature_iterator.h>

#include <qt_api/geodatabase_feature_table_iterator.h>

#include <QPointer>

class QmlGeodatabaseFeature;
class QmlGeodatabaseFeatureTable;

class QmlGeodatabaseFeatureTableIterator : public QmlFeatureTableIterator {
  Q_OBJECT
  Q_PROPERTY(QmlGeodatabaseFeatureTable* featureTable READ geodatabaseFeatureTable CONSTANT)

public:
  // A new, empty iterator of its own.
  explicit QmlGeodatabaseFeatureTableIterator(QObject* parent = nullptr);
  QmlGeodatabaseFeatureTableIterator(Gavlin::GeodatabaseFeatureTableIterator* iterator, QObject* parent);
  // Null for an iterator of another kind.
  QmlGeodatabaseFeatureTableIterator(Gavlin::FeatureIterator* iterator, QObject* parent);

  QObject* rtObject() override { return iterator_; }
  const QObject* rtObject() const override { return iterator_; }
  const Gavlin::FeatureTableIterator* rtFeatureTableIterator() const override { return iterator_; }
  Gavlin::FeatureTableIterator* rtFeatureTableIterator() override { return iterator_; }

  QmlGeodatabaseFeatureTable* geodatabaseFeatureTable() const;
  // A new wrapper owned by the QML engine; null at the end.
  Q_INVOKABLE QmlGeodatabaseFeature* next();
  Q_INVOKABLE QmlGeodatabaseFeature* first();

private:
  QPointer<Gavlin::GeodatabaseFeatureTableIterator> iterator_;
};
