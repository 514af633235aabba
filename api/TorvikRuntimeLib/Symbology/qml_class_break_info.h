// One class break as QML declares it: a range, its symbol, label and
// description, held by value. A renderer takes a copy when the record is
// added, so later changes of the record stay out of the renderer.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/symbols/class_breaks_renderer.h>

class QmlSymbol;

class QmlClassBreakInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(double minimum READ minimum WRITE setMinimum NOTIFY minimumChanged)
  Q_PROPERTY(double maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
  Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
  Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
  Q_PROPERTY(QmlSymbol* symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlClassBreakInfo(QObject* parent = nullptr);
  QmlClassBreakInfo(const Gavlin::ClassBreakInfo& info, QObject* parent);

  const Gavlin::ClassBreakInfo& rtClassBreakInfo() const { return info_; }

  double minimum() const { return info_.minimum(); }
  void setMinimum(double value);
  double maximum() const { return info_.maximum(); }
  void setMaximum(double value);
  QString label() const { return info_.label(); }
  void setLabel(const QString& value);
  QString description() const { return info_.description(); }
  void setDescription(const QString& value);
  QmlSymbol* symbol() const;
  // Null stores an empty symbol.
  void setSymbol(QmlSymbol* symbol);

  QString toJsonString() const override { return info_.toJson(); }
  // Without "classMinValue" the current minimum stays.
  void setJson(const QVariantMap& json) override;

signals:
  void minimumChanged();
  void maximumChanged();
  void labelChanged();
  void descriptionChanged();
  void symbolChanged();

private:
  Gavlin::ClassBreakInfo info_;
};
