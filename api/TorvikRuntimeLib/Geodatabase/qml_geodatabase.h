// QML's local geodatabase: a file opened from a path, whether it opened, and
// its replica state. Changing the path or the symbology setting opens the
// file anew; a file that does not open reads as not valid, without an error.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/geodatabase.h>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QQmlListProperty>

class QmlGenerateGeodatabaseParameters;
class QmlGeodatabaseFeatureTable;
class QmlSyncGeodatabaseParameters;

namespace Gavlin {
class GeodatabaseFeatureTable;
}

class QmlGeodatabase : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(bool valid READ isValid NOTIFY validChanged)
  Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
  Q_PROPERTY(bool hasLocalEdits READ hasLocalEdits NOTIFY pathChanged)
  Q_PROPERTY(bool isSyncEnabled READ isSyncEnabled NOTIFY pathChanged)
  Q_PROPERTY(QString serviceUrl READ serviceUrl NOTIFY pathChanged)
  Q_PROPERTY(QmlSyncGeodatabaseParameters* syncGeodatabaseParameters READ syncGeodatabaseParameters NOTIFY pathChanged)
  Q_PROPERTY(QmlGenerateGeodatabaseParameters* registerParameters READ registerParameters NOTIFY pathChanged)
  Q_PROPERTY(bool useAdvancedSymbology READ useAdvancedSymbology WRITE setUseAdvancedSymbology NOTIFY
                 useAdvancedSymbologyChanged)
  Q_PROPERTY(QQmlListProperty<QmlGeodatabaseFeatureTable> geodatabaseFeatureTables READ geodatabaseFeatureTables NOTIFY
                 pathChanged)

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
  // The replica's sync and register requests: a new object per read, owned
  // by the QML engine.
  QmlSyncGeodatabaseParameters* syncGeodatabaseParameters() const;
  QmlGenerateGeodatabaseParameters* registerParameters() const;
  bool useAdvancedSymbology() const { return geodatabase_->isUseAdvancedSymbology(); }
  void setUseAdvancedSymbology(bool use);

  // The tables in the file's order; an index gives the same wrapper until
  // the file changes. Asked again at every read while there are none.
  QQmlListProperty<QmlGeodatabaseFeatureTable> geodatabaseFeatureTables();
  // The one wrapper of the table; null when the file has none such.
  Q_INVOKABLE QmlGeodatabaseFeatureTable* geodatabaseFeatureTableByLayerId(int layerId) const;
  // By table name, in exact letter case.
  Q_INVOKABLE QmlGeodatabaseFeatureTable* geodatabaseFeatureTable(const QString& name) const;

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

  static int tableCount_(QQmlListProperty<QmlGeodatabaseFeatureTable>* list);
  static QmlGeodatabaseFeatureTable* tableAt_(QQmlListProperty<QmlGeodatabaseFeatureTable>* list, int index);

  Gavlin::Geodatabase* geodatabase_ = nullptr;
  QString path_;
  QList<Gavlin::GeodatabaseFeatureTable*> tables_;
  QMap<int, QPointer<QmlGeodatabaseFeatureTable>> tableWrappers_;
};
