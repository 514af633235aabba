// QML's unique value renderer: one symbol per combination of up to three
// attribute values, and a default symbol for the rest. Declared entries
// are added as copies in declaration order.
#pragma once

#include "qml_record_list.h"
#include "qml_renderer.h"
#include "qml_unique_value_info.h"

#include <QPointer>
#include <QQmlListProperty>
#include <QStringList>

// Presents a Gavlin::UniqueValueRenderer to QML, with its entries as the default property, so
// entries can be declared directly inside the element. The renderer holds the real state; this
// class adds only a guarded pointer to it and a cache of its entries. Declared entries enter
// through appendRecord and end in addValue by way of addRecord, while scripts call addValue
// directly.
class QmlUniqueValueRenderer : public QmlRenderer {
  Q_OBJECT
  Q_PROPERTY(QStringList attributeNames READ attributeNames WRITE setAttributeNames NOTIFY attributeNamesChanged)
  Q_PROPERTY(QString defaultLabel READ defaultLabel WRITE setDefaultLabel NOTIFY defaultLabelChanged)
  Q_PROPERTY(QmlSymbol* defaultSymbol READ defaultSymbol WRITE setDefaultSymbol NOTIFY defaultSymbolChanged)
  Q_PROPERTY(QQmlListProperty<QmlUniqueValueInfo> uniqueValues READ uniqueValues NOTIFY uniqueValuesChanged)
  Q_CLASSINFO("DefaultProperty", "uniqueValues")

public:
  explicit QmlUniqueValueRenderer(QObject* parent = nullptr);
  QmlUniqueValueRenderer(Gavlin::UniqueValueRenderer* renderer, QObject* parent);
  QmlUniqueValueRenderer(Gavlin::Renderer* renderer, QObject* parent);

  // Null when no renderer was given or once it has been deleted, so callers must test the result.
  const Gavlin::Renderer* rtRenderer() const override { return renderer_.data(); }
  Gavlin::Renderer* rtRenderer() override { return renderer_.data(); }
  const QObject* rtObject() const override { return renderer_.data(); }
  QObject* rtObject() override { return renderer_.data(); }
  void emitAllChanged() override;

  QStringList attributeNames() const;
  void setAttributeNames(const QStringList& names);
  QString defaultLabel() const;
  void setDefaultLabel(const QString& value);
  QmlSymbol* defaultSymbol() const;
  // Null: the warning and no change.
  void setDefaultSymbol(QmlSymbol* symbol);
  QQmlListProperty<QmlUniqueValueInfo> uniqueValues();

  Q_INVOKABLE void addValue(QmlUniqueValueInfo* uniqueValue);
  Q_INVOKABLE void removeValue(QmlUniqueValueInfo* uniqueValue);
  Q_INVOKABLE void removeAll();

  // For the list property.
  const QList<Gavlin::UniqueValueInfo>& cachedRecords();
  void appendRecord(QmlUniqueValueInfo* record) { appendOrDefer(record); }

signals:
  void attributeNamesChanged();
  void defaultLabelChanged();
  void defaultSymbolChanged();
  void uniqueValuesChanged();

protected:
  void clearCaches() override { cache_.clear(); }
  // A record of another type becomes null in the cast, which addValue answers with its warning
  // instead of adding anything.
  void addRecord(QmlObject* record) override { addValue(qobject_cast<QmlUniqueValueInfo*>(record)); }

private:
  // Clears itself when the renderer is deleted elsewhere, which is why the methods test it before
  // use.
  QPointer<Gavlin::UniqueValueRenderer> renderer_;
  // Filled on demand by cachedRecords and emptied after each entry edit.
  QList<Gavlin::UniqueValueInfo> cache_;
};
