// The error record a wrapper hands to QML through its error signal.
#pragma once

#include "qml_enums.h"

#include <QObject>
#include <QString>

class QmlError : public QObject {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::Category category READ category CONSTANT)
  Q_PROPERTY(QString description READ description CONSTANT)

public:
  QmlError(QmlEnums::Category category, const QString& description, QObject* parent = nullptr);

  QmlEnums::Category category() const { return category_; }
  QString description() const { return description_; }

private:
  QmlEnums::Category category_;
  QString description_;
};
