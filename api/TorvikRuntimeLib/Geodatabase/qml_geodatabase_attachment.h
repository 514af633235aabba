// QML's view of one geodatabase attachment: QML makes one to add or update
// an attachment from a file, and receives one for each attachment a table
// retrieves. The data can be saved to a folder or copied to a temporary file
// whose URL an image or a viewer can show.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/geodatabase_attachment.h>

#include <QUrl>

#include <memory>

class QmlGeodatabaseAttachment : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QString contentType READ contentType WRITE setContentType NOTIFY contentTypeChanged)
  Q_PROPERTY(int size READ size NOTIFY sizeChanged)
  Q_PROPERTY(bool isDataLocal READ isDataLocal CONSTANT)
  Q_PROPERTY(QString attachmentId READ attachmentId CONSTANT)
  Q_PROPERTY(QUrl attachmentUrl READ attachmentUrl CONSTANT)

public:
  explicit QmlGeodatabaseAttachment(QObject* parent = nullptr);
  // Name "default" and type "application/octet-stream" unless the map's
  // "name" and "contentType" say otherwise.
  QmlGeodatabaseAttachment(const QVariantMap& map, QObject* parent);
  QmlGeodatabaseAttachment(std::shared_ptr<Gavlin::GeodatabaseAttachment> attachment, QObject* parent);
  // Takes ownership.
  QmlGeodatabaseAttachment(Gavlin::GeodatabaseAttachment* attachment, QObject* parent);
  // Removes the temporary copy's folder.
  ~QmlGeodatabaseAttachment() override;

  // A retrieved attachment reaches every receiver of the table's signal,
  // and belongs to the first that claims it: true only for that one.
  static bool claimRetrieved(Gavlin::GeodatabaseAttachment* attachment);

  QString name() const;
  void setName(const QString& name);
  QString contentType() const;
  void setContentType(const QString& contentType);
  int size() const;
  bool isDataLocal() const;
  QString attachmentId() const;
  // A copy in a folder of its own below the system temporary folder, made on
  // the first read and kept for the wrapper's lifetime; empty when the copy
  // could not be written (the next read tries again).
  QUrl attachmentUrl();

  Q_INVOKABLE bool loadFromFile(const QUrl& url, const QString& contentType);
  // The folder's file named after the attachment: its absolute path, or ""
  // for a URL that is no local file or when nothing was written.
  Q_INVOKABLE QString saveToFile(const QUrl& url, bool overWrite);

  const QObject* rtObject() const override { return attachment_.get(); }
  QObject* rtObject() override { return attachment_.get(); }
  Gavlin::GeodatabaseAttachment* rtAttachment() const { return attachment_.get(); }
  std::shared_ptr<Gavlin::GeodatabaseAttachment> sharedAttachment() const { return attachment_; }

signals:
  void nameChanged();
  void contentTypeChanged();
  void sizeChanged();

private:
  std::shared_ptr<Gavlin::GeodatabaseAttachment> attachment_;
  QUrl attachmentUrl_;
};
