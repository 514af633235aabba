// QML's local geodatabase: a file opened from a path, whether it opened, and
// its replica state. Changing the path or the symbology setting opens the
// file anew; a file that does not open reads as not valid, without an error.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/geodatabase.h>

class QmlGeodatabase : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(bool valid READ isValid NOTIFY validChanged)
  Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
  Q_PROPERTY(bool hasLocalEdits READ hasLocalEdits NOTIFY pathChanged)
  Q_PROPERTY(bool isSyncEnabled READ isSyncEnabled NOTIFY pathChanged)
  Q_PROPERTY(QString serviceUrl READ serviceUrl NOTIFY pathChanged)
  Q_PROPERTY(bool useAdvancedSymbology READ useAdvancedSymbology WRITE setUseAdvancedSymbology NOTIFY
                 useAdvancedSymbologyChanged)

public:
  explicit QmlGeodatabase(QObject* parent = nullptr);

  bool isValid() const { return geodatabase_->isValid(); }
  // What the geodatabase reports, or the resolved text it was given when it
  // reports nothing (a file that did not open).
  QString path() const;
  void setPath(const QString& path);
  bool hasLocalEdits() const { return geodatabase_->hasLocalEdits(); }
  bool isSyncEnabled() const { return geodatabase_ && geodatabase_->isSyncEnabled(); }
  QString serviceUrl() const { return geodatabase_->serviceUrl(); }
  bool useAdvancedSymbology() const { return geodatabase_->isUseAdvancedSymbology(); }
  void setUseAdvancedSymbology(bool use);

  // Shows a geodatabase that belongs to somebody else (a table's), without
  // taking it over.
  void setGeodatabase(Gavlin::Geodatabase* geodatabase);

  const QObject* rtObject() const override { return geodatabase_; }
  QObject* rtObject() override { return geodatabase_; }
  Gavlin::Geodatabase* rtGeodatabase() const { return geodatabase_; }

signals:
  void pathChanged();
  void useAdvancedSymbologyChanged();
  void validChanged();

private:
  void replaceGeodatabase_(Gavlin::Geodatabase* geodatabase);
  void releaseGeodatabase_();

  Gavlin::Geodatabase* geodatabase_ = nullptr;
  QString path_;
};
