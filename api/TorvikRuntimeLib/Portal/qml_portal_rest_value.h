// The base of the portal's value wrappers: the raw JSON of one portal value
// that QML reads and writes whole. Every wrapper holds a copy of its value,
// so changing it never reaches the value it was read from; an operation
// sends the copy or QML reads it.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/portal_rest_value.h>

#include <QString>
#include <QUrl>
#include <QVariantMap>

class QmlPortalRestValue : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson NOTIFY jsonChanged)
  Q_PROPERTY(QString toString READ toString WRITE fromString NOTIFY toStringChanged)

public:
  explicit QmlPortalRestValue(QObject* parent = nullptr);
  QmlPortalRestValue(const Gavlin::PortalRestValue& value, QObject* parent);

  // The value the wrapper works on: each subclass answers its own typed one.
  virtual const Gavlin::PortalRestValue& rtPortalRestValue() const { return value_; }
  virtual Gavlin::PortalRestValue& rtPortalRestValue() { return value_; }
  // Announces a change of the whole value (after json, toString, clear).
  virtual void emitAllChanged();

  QString toJsonString() const override;
  QVariantMap json() const override;
  void setJson(const QVariantMap& json) override;
  bool isEmpty() const;
  QString toString() const;
  void fromString(const QString& text);

  Q_INVOKABLE void clear();
  // A copy of the member: the copy owns its value, so it stays readable
  // after this wrapper goes.
  Q_INVOKABLE QmlPortalRestValue* item(const QString& key);

signals:
  void isEmptyChanged();
  void toStringChanged();
  void jsonChanged();

protected:
  // A number that is none of the enumeration's values (a script may assign
  // any) is refused with a warning and the value held kept: the portal's
  // texts would read it as another value, an unknown access as public.
  template <typename E>
  static bool acceptedEnumValue(E value, const char* signature)
  {
    if (isQmlEnumValue(value))
      return true;
    qCWarning(QML_PORTAL).noquote() << signature << "Invalid value:" << static_cast<int>(value);
    return false;
  }
  // The local file a value attaches, as QML reads it, and the path a QML
  // URL names ("qrc", path variables and "~" resolved).
  static QUrl contentUrl(const QString& path);
  static QString contentPath(const QUrl& url);

private:
  Gavlin::PortalRestValue value_;
};
