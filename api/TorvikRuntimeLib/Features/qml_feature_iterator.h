// QML's walks over a result's features: take them one by one, or hand each
// to a JavaScript function. The iterator belongs to its result; wrappers
// borrow it through a guarded pointer and answer empty once it is gone.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature_iterator.h>
#include <qt_api/feature_table_iterator.h>

#include <QJSValue>
#include <QPointer>

class QmlFeature;
class QmlFeatureTable;

class QmlFeatureIterator : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::FeatureIteratorType iteratorType READ iteratorType CONSTANT)

public:
  explicit QmlFeatureIterator(QObject* parent = nullptr);
  QmlFeatureIterator(Gavlin::FeatureIterator* iterator, QObject* parent);

  const QObject* rtObject() const override { return rtFeatureIterator(); }
  QObject* rtObject() override { return rtFeatureIterator(); }
  virtual const Gavlin::FeatureIterator* rtFeatureIterator() const { return iterator_; }
  virtual Gavlin::FeatureIterator* rtFeatureIterator() { return iterator_; }

  QmlEnums::FeatureIteratorType iteratorType() const;

private:
  QPointer<Gavlin::FeatureIterator> iterator_;
};

class QmlFeatureQueryIterator : public QmlFeatureIterator {
  Q_OBJECT
  Q_PROPERTY(QString size READ size CONSTANT)

public:
  // A new, empty iterator of its own.
  explicit QmlFeatureQueryIterator(QObject* parent = nullptr);
  QmlFeatureQueryIterator(Gavlin::FeatureQueryIterator* iterator, QObject* parent);
  QmlFeatureQueryIterator(Gavlin::FeatureIterator* iterator, QObject* parent);

  const Gavlin::FeatureIterator* rtFeatureIterator() const override { return rtFeatureQueryIterator(); }
  Gavlin::FeatureIterator* rtFeatureIterator() override { return rtFeatureQueryIterator(); }
  virtual const Gavlin::FeatureQueryIterator* rtFeatureQueryIterator() const { return iterator_; }
  virtual Gavlin::FeatureQueryIterator* rtFeatureQueryIterator() { return iterator_; }

  // The count as decimal text.
  QString size() const;
  Q_INVOKABLE bool hasNext() const;
  // A new wrapper owned by the QML engine; null at the end.
  Q_INVOKABLE QmlFeature* next();
  Q_INVOKABLE QmlFeature* first();
  Q_INVOKABLE void reset();
  // From the front, each feature to the function in order; nothing for a
  // value that is not a function.
  Q_INVOKABLE void each(const QJSValue& function);

private:
  QPointer<Gavlin::FeatureQueryIterator> iterator_;
};

// An iterator over features of a table chosen by id; every inherited
// operation works on the table iterator.
class QmlFeatureTableIterator : public QmlFeatureQueryIterator {
  Q_OBJECT
  Q_PROPERTY(QmlFeatureTable* featureTable READ featureTable CONSTANT)
  Q_PROPERTY(QStringList featureIds READ featureIds CONSTANT)

public:
  // Without an iterator.
  explicit QmlFeatureTableIterator(QObject* parent = nullptr);
  QmlFeatureTableIterator(Gavlin::FeatureTableIterator* iterator, QObject* parent);
  QmlFeatureTableIterator(Gavlin::FeatureIterator* iterator, QObject* parent);

  const Gavlin::FeatureQueryIterator* rtFeatureQueryIterator() const override { return rtFeatureTableIterator(); }
  Gavlin::FeatureQueryIterator* rtFeatureQueryIterator() override { return rtFeatureTableIterator(); }
  virtual const Gavlin::FeatureTableIterator* rtFeatureTableIterator() const { return iterator_; }
  virtual Gavlin::FeatureTableIterator* rtFeatureTableIterator() { return iterator_; }

  // The wrapper of the iterator's table, of the table's kind.
  QmlFeatureTable* featureTable() const;
  QStringList featureIds() const;

private:
  QPointer<Gavlin::FeatureTableIterator> iterator_;
};

class QmlAggregateFeatureIterator : public QmlFeatureIterator {
  Q_OBJECT
  Q_PROPERTY(QString size READ size CONSTANT)

public:
  explicit QmlAggregateFeatureIterator(QObject* parent = nullptr);
  QmlAggregateFeatureIterator(Gavlin::AggregateFeatureIterator* iterator, QObject* parent);
  QmlAggregateFeatureIterator(Gavlin::FeatureIterator* iterator, QObject* parent);

  const Gavlin::FeatureIterator* rtFeatureIterator() const override { return iterator_; }
  Gavlin::FeatureIterator* rtFeatureIterator() override { return iterator_; }

  QString size() const;
  Q_INVOKABLE bool hasNext() const;
  // An empty map at the end.
  Q_INVOKABLE QVariantMap next();
  Q_INVOKABLE QVariantMap first();
  Q_INVOKABLE void reset();
  Q_INVOKABLE void each(const QJSValue& function);

private:
  QPointer<Gavlin::AggregateFeatureIterator> iterator_;
};

class QmlFeatureIteratorFactory {
public:
  QmlFeatureIteratorFactory() = delete;
  // A new wrapper of the iterator's kind (owned by the QML engine); null for null.
  static QmlFeatureIterator* create(Gavlin::FeatureIterator* iterator, QObject* parent);
};
