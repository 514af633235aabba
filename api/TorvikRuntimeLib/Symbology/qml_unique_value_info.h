// One unique value entry as QML declares it: the values of the renderer's
// fields, a symbol, label and description, held by value, with the
// delimiter its JSON joins the values with.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/symbols/unique_value_renderer.h>

#include <QVariantList>

class QmlSymbol;

class QmlUniqueValueInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantList value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
  Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
  Q_PROPERTY(QmlSymbol* symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
  Q_PROPERTY(QString jsonDelimiter READ jsonDelimiter WRITE setJsonDelimiter NOTIFY jsonDelimiterChanged)
  Q_PROPERTY(QVariantMap json READ json)

public:
  // Joins with ",", as QML code writes values.
  explicit QmlUniqueValueInfo(QObject* parent = nullptr);
  // Joins with a tab, as renderers keep their entries.
  QmlUniqueValueInfo(const Gavlin::UniqueValueInfo& info, QObject* parent);

  const Gavlin::UniqueValueInfo& rtUniqueValueInfo() const { return info_; }

  QVariantList value() const { return info_.value(); }
  void setValue(const QVariantList& values);
  QString label() const { return info_.label(); }
  void setLabel(const QString& value);
  QString description() const { return info_.description(); }
  void setDescription(const QString& value);
  QmlSymbol* symbol() const;
  // Null: the warning and no change.
  void setSymbol(QmlSymbol* symbol);
  QString jsonDelimiter() const { return delimiter_; }
  void setJsonDelimiter(const QString& delimiter);

  QString toJsonString() const override { return info_.toJson(delimiter_); }

signals:
  void valueChanged();
  void labelChanged();
  void descriptionChanged();
  void symbolChanged();
  void jsonDelimiterChanged();

private:
  Gavlin::UniqueValueInfo info_;
  QString delimiter_;
};
