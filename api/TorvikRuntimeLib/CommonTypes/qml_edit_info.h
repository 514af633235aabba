// Who created or last edited a feature and when. The date crosses to QML
// as decimal text: script numbers lose 64-bit milliseconds.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/edit_info.h>

class QmlEditInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::ActionType action READ action CONSTANT)
  Q_PROPERTY(QString dateValue READ dateValue CONSTANT)
  Q_PROPERTY(QmlEnums::DateDisplayPattern displayPattern READ displayPattern CONSTANT)
  Q_PROPERTY(QString userId READ userId CONSTANT)

public:
  explicit QmlEditInfo(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlEditInfo(const Gavlin::EditInfo& value, QObject* parent) : QmlObject(parent), value_(value) {}

  QmlEnums::ActionType action() const { return static_cast<QmlEnums::ActionType>(value_.action()); }
  QString dateValue() const { return QString::number(value_.dateValue(), 10); }
  QmlEnums::DateDisplayPattern displayPattern() const
  {
    return static_cast<QmlEnums::DateDisplayPattern>(value_.displayPattern());
  }
  QString userId() const { return value_.userId(); }

private:
  Gavlin::EditInfo value_;
};
