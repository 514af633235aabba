// QML's class breaks renderer: one symbol per numeric range of an
// attribute, optionally normalised. Declared break records are added as
// copies in declaration order.
#pragma once

#include "qml_class_break_info.h"
#include "qml_record_list.h"
#include "qml_renderer.h"

#include <QPointer>
#include <QQmlListProperty>

class QmlClassBreaksRenderer : public QmlRenderer {
  Q_OBJECT
  Q_PROPERTY(QString attributeName READ attributeName WRITE setAttributeName NOTIFY attributeNameChanged)
  Q_PROPERTY(QString defaultLabel READ defaultLabel WRITE setDefaultLabel NOTIFY defaultLabelChanged)
  Q_PROPERTY(double minimumValue READ minimumValue WRITE setMinimumValue NOTIFY minimumValueChanged)
  Q_PROPERTY(
      QString normalizationField READ normalizationField WRITE setNormalizationField NOTIFY normalizationFieldChanged)
  Q_PROPERTY(
      double normalizationTotal READ normalizationTotal WRITE setNormalizationTotal NOTIFY normalizationTotalChanged)
  Q_PROPERTY(QmlEnums::NormalizationType normalizationType READ normalizationType WRITE setNormalizationType NOTIFY
                 normalizationTypeChanged)
  Q_PROPERTY(QmlSymbol* defaultSymbol READ defaultSymbol WRITE setDefaultSymbol NOTIFY defaultSymbolChanged)
  Q_PROPERTY(bool hasOverlaps READ hasOverlaps)
  Q_PROPERTY(QQmlListProperty<QmlClassBreakInfo> classBreaks READ classBreaks NOTIFY classBreaksChanged)
  Q_CLASSINFO("DefaultProperty", "classBreaks")

public:
  explicit QmlClassBreaksRenderer(QObject* parent = nullptr);
  QmlClassBreaksRenderer(Gavlin::ClassBreaksRenderer* renderer, QObject* parent);
  QmlClassBreaksRenderer(Gavlin::Renderer* renderer, QObject* parent);

  const Gavlin::Renderer* rtRenderer() const override { return renderer_.data(); }
  Gavlin::Renderer* rtRenderer() override { return renderer_.data(); }
  const QObject* rtObject() const override { return renderer_.data(); }
  QObject* rtObject() override { return renderer_.data(); }
  void emitAllChanged() override;

  QString attributeName() const;
  void setAttributeName(const QString& value);
  QString defaultLabel() const;
  void setDefaultLabel(const QString& value);
  double minimumValue() const;
  void setMinimumValue(double value);
  QString normalizationField() const;
  void setNormalizationField(const QString& value);
  double normalizationTotal() const;
  void setNormalizationTotal(double value);
  QmlEnums::NormalizationType normalizationType() const;
  void setNormalizationType(QmlEnums::NormalizationType value);
  QmlSymbol* defaultSymbol() const;
  // Null: the warning and no change.
  void setDefaultSymbol(QmlSymbol* symbol);
  bool hasOverlaps() const;
  QQmlListProperty<QmlClassBreakInfo> classBreaks();

  // A copy of the record; an invalid range is refused with a warning.
  Q_INVOKABLE void addBreak(QmlClassBreakInfo* classBreak);
  Q_INVOKABLE void removeBreak(QmlClassBreakInfo* classBreak);
  Q_INVOKABLE void removeAll();

  // For the list property.
  const QList<Gavlin::ClassBreakInfo>& cachedRecords();
  void appendRecord(QmlClassBreakInfo* record) { appendOrDefer(record); }

signals:
  void attributeNameChanged();
  void defaultLabelChanged();
  void minimumValueChanged();
  void normalizationFieldChanged();
  void normalizationTotalChanged();
  void normalizationTypeChanged();
  void defaultSymbolChanged();
  void classBreaksChanged();

protected:
  void clearCaches() override { cache_.clear(); }
  void addRecord(QmlObject* record) override { addBreak(qobject_cast<QmlClassBreakInfo*>(record)); }

private:
  QPointer<Gavlin::ClassBreaksRenderer> renderer_;
  QList<Gavlin::ClassBreakInfo> cache_;
};
