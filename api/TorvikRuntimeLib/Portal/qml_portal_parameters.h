// QML's parameter sets of the portal operations: a search page, an
// analysis, a publish, a share and a resource upload. Each holds a copy of
// its value, which the operation it is given to copies again.
#pragma once

#include "qml_portal_rest_value.h"

#include <TorvikRuntimeLib/Core/qml_enums.h>

#include <qt_api/portal_add_resource_parameters.h>
#include <qt_api/portal_analyze_parameters.h>
#include <qt_api/portal_publish_item_parameters.h>
#include <qt_api/portal_search_parameters.h>
#include <qt_api/portal_share_item_parameters.h>

#include <QStringList>
#include <QUrl>
#include <QVariantMap>

// Lets QML fill in the parameters of five portal operations property by property. Each class keeps
// one typed value in value_; the getters read straight from it, so no second copy of a field can
// drift from what is sent. The rtPortalRestValue overrides hand that same object to the base,
// which makes json, toString, isEmpty and clear work on the typed value. An operation takes the
// finished value through the typed accessor, as the searches do with rtPortalSearchParameters.
class QmlPortalSearchParameters : public QmlPortalRestValue {
  Q_OBJECT
  Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  Q_PROPERTY(QString sortField READ sortField WRITE setSortField NOTIFY sortFieldChanged)
  Q_PROPERTY(int start READ start WRITE setStart NOTIFY startChanged)

public:
  explicit QmlPortalSearchParameters(QObject* parent = nullptr);
  QmlPortalSearchParameters(const Gavlin::PortalSearchParameters& value, QObject* parent);

  // The base has a private value_ of its own, separate from this one. Without this override and
  // the next, clear() or setJson() would change an object that no getter here reads.
  const Gavlin::PortalRestValue& rtPortalRestValue() const override { return value_; }
  // The writable side, through which the base's setJson, fromString and clear work before they
  // call emitAllChanged. Code that changes the value through this reference directly emits nothing
  // and has to announce the change itself.
  Gavlin::PortalRestValue& rtPortalRestValue() override { return value_; }
  // The reference points into this wrapper and ends with it. A caller that lets QML handlers run
  // before it uses the value needs a copy first, as searchGroups makes.
  const Gavlin::PortalSearchParameters& rtPortalSearchParameters() const { return value_; }
  // Replaces the whole value without a signal, so bindings keep their last reading until something
  // announces the change.
  void setRtPortalSearchParameters(const Gavlin::PortalSearchParameters& value) { value_ = value; }

  int limit() const { return value_.limit(); }
  void setLimit(int value);
  QString query() const { return value_.query(); }
  void setQuery(const QString& value);
  QString sortField() const { return value_.sortField(); }
  void setSortField(const QString& value);
  int start() const { return value_.start(); }
  void setStart(int value);

signals:
  void limitChanged();
  void queryChanged();
  void sortFieldChanged();
  void startChanged();
  void sortOrderChanged();

private:
  // The one store behind the four properties and the raw JSON. It is held by value, so it goes
  // with the wrapper and shares nothing with the object it was copied from.
  Gavlin::PortalSearchParameters value_;
};

class QmlPortalAnalyzeParameters : public QmlPortalRestValue {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::PortalFileType fileType READ fileType WRITE setFileType NOTIFY fileTypeChanged)
  Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)

public:
  explicit QmlPortalAnalyzeParameters(QObject* parent = nullptr);
  QmlPortalAnalyzeParameters(const Gavlin::PortalAnalyzeParameters& value, QObject* parent);

  // Reached by virtual call from the base: toString() on this wrapper gives the JSON of the
  // analyze value, not of the base's own member.
  const Gavlin::PortalRestValue& rtPortalRestValue() const override { return value_; }
  Gavlin::PortalRestValue& rtPortalRestValue() override { return value_; }
  const Gavlin::PortalAnalyzeParameters& rtPortalAnalyzeParameters() const { return value_; }
  // Overwrites everything held, including what QML has set before, and emits no signal.
  void setRtPortalAnalyzeParameters(const Gavlin::PortalAnalyzeParameters& value) { value_ = value; }

  // The cast carries the number over unchecked, so QmlEnums has to number its entries as the
  // client does: a client value of 2 reads in QML as whichever entry is numbered 2.
  QmlEnums::PortalFileType fileType() const { return static_cast<QmlEnums::PortalFileType>(value_.fileType()); }
  void setFileType(QmlEnums::PortalFileType value);
  QString itemId() const { return value_.itemId(); }
  void setItemId(const QString& value);

signals:
  void fileTypeChanged();
  void itemIdChanged();

private:
  Gavlin::PortalAnalyzeParameters value_;
};

class QmlPortalPublishItemParameters : public QmlPortalRestValue {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::PortalFileType fileType READ fileType WRITE setFileType NOTIFY fileTypeChanged)
  Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
  Q_PROPERTY(QString outputType READ outputType WRITE setOutputType NOTIFY outputTypeChanged)
  Q_PROPERTY(
      QVariantMap publishParameters READ publishParameters WRITE setPublishParameters NOTIFY publishParametersChanged)

public:
  explicit QmlPortalPublishItemParameters(QObject* parent = nullptr);
  QmlPortalPublishItemParameters(const Gavlin::PortalPublishItemParameters& value, QObject* parent);

  const Gavlin::PortalRestValue& rtPortalRestValue() const override { return value_; }
  Gavlin::PortalRestValue& rtPortalRestValue() override { return value_; }
  // Valid only as long as the wrapper lives, and it shows later changes made from QML, since it
  // refers to the value itself.
  const Gavlin::PortalPublishItemParameters& rtPortalPublishItemParameters() const { return value_; }
  void setRtPortalPublishItemParameters(const Gavlin::PortalPublishItemParameters& value) { value_ = value; }

  // Depends on the same matching numbers as the analyze parameters. A file type added to the
  // client needs a QML entry with the same number, or QML reads one that has no name.
  QmlEnums::PortalFileType fileType() const { return static_cast<QmlEnums::PortalFileType>(value_.fileType()); }
  void setFileType(QmlEnums::PortalFileType value);
  QString itemId() const { return value_.itemId(); }
  void setItemId(const QString& value);
  QString outputType() const { return value_.outputType(); }
  void setOutputType(const QString& value);
  // Returned by value: changing a key in the returned map leaves value_ as it was, so a change has
  // to come back through setPublishParameters.
  QVariantMap publishParameters() const { return value_.publishParameters(); }
  void setPublishParameters(const QVariantMap& value);

signals:
  void fileTypeChanged();
  void itemIdChanged();
  void outputTypeChanged();
  void publishParametersChanged();

private:
  Gavlin::PortalPublishItemParameters value_;
};

class QmlPortalShareItemParameters : public QmlPortalRestValue {
  Q_OBJECT
  Q_PROPERTY(bool everyone READ everyone WRITE setEveryone NOTIFY everyoneChanged)
  Q_PROPERTY(QStringList groups READ groups WRITE setGroups NOTIFY groupsChanged)
  Q_PROPERTY(bool org READ org WRITE setOrg NOTIFY orgChanged)

public:
  explicit QmlPortalShareItemParameters(QObject* parent = nullptr);
  QmlPortalShareItemParameters(const Gavlin::PortalShareItemParameters& value, QObject* parent);

  const Gavlin::PortalRestValue& rtPortalRestValue() const override { return value_; }
  Gavlin::PortalRestValue& rtPortalRestValue() override { return value_; }
  const Gavlin::PortalShareItemParameters& rtPortalShareItemParameters() const { return value_; }
  void setRtPortalShareItemParameters(const Gavlin::PortalShareItemParameters& value) { value_ = value; }

  // everyone(), org() and groups() each read a field of their own; no getter here infers one from
  // another.
  bool everyone() const { return value_.everyone(); }
  void setEveryone(bool value);
  // A copy of the list, so appending a group to it does not alter what is held; the extended list
  // has to be set as a whole.
  QStringList groups() const { return value_.groups(); }
  void setGroups(const QStringList& value);
  bool org() const { return value_.org(); }
  void setOrg(bool value);

signals:
  void everyoneChanged();
  void groupsChanged();
  void orgChanged();

private:
  Gavlin::PortalShareItemParameters value_;
};

class QmlPortalAddResourceParameters : public QmlPortalRestValue {
  Q_OBJECT
  Q_PROPERTY(QString file READ file WRITE setFile NOTIFY fileChanged)
  Q_PROPERTY(QUrl fileContentPath READ fileContentPath WRITE setFileContentPath NOTIFY fileContentPathChanged)
  Q_PROPERTY(QString fileContentText READ fileContentText WRITE setFileContentText NOTIFY fileContentTextChanged)
  Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
  explicit QmlPortalAddResourceParameters(QObject* parent = nullptr);
  QmlPortalAddResourceParameters(const Gavlin::PortalAddResourceParameters& value, QObject* parent);

  const Gavlin::PortalRestValue& rtPortalRestValue() const override { return value_; }
  Gavlin::PortalRestValue& rtPortalRestValue() override { return value_; }
  const Gavlin::PortalAddResourceParameters& rtPortalAddResourceParameters() const { return value_; }
  void setRtPortalAddResourceParameters(const Gavlin::PortalAddResourceParameters& value) { value_ = value; }
  // The base calls this after setJson, fromString and clear, so the override runs for each of
  // these whole-value changes as well as for direct calls.
  void emitAllChanged() override;

  QString file() const { return value_.file(); }
  void setFile(const QString& value);
  QUrl fileContentPath() const { return contentUrl(value_.fileContentPath()); }
  void setFileContentPath(const QUrl& value);
  QString fileContentText() const { return value_.fileContentText(); }
  void setFileContentText(const QString& value);
  QString key() const { return value_.key(); }
  void setKey(const QString& value);
  QString text() const { return value_.text(); }
  void setText(const QString& value);

signals:
  void fileChanged();
  void fileContentPathChanged();
  void fileContentTextChanged();
  void keyChanged();
  void textChanged();

private:
  // Holds the path of the content file as text; the URL form exists only while fileContentPath()
  // is being read.
  Gavlin::PortalAddResourceParameters value_;
};
