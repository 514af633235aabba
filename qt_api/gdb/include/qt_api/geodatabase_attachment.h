// One attachment of a local geodatabase feature: identity, name, content
// type and data bytes.
#pragma once

#include <QByteArray>
#include <QString>

#include "qt_api/object.h"

class QIODevice;
class QImage;

namespace Gavlin {

class Geodatabase_attachment_impl;

class GeodatabaseAttachment : public Object {
  Q_OBJECT
public:
  explicit GeodatabaseAttachment(QObject* parent = nullptr);
  // Reads the whole device and closes it; a device that cannot be opened
  // leaves the attachment empty.
  GeodatabaseAttachment(QIODevice& device, const QString& name, const QString& contentType, QObject* parent = nullptr);
  GeodatabaseAttachment(const QByteArray& data, const QString& name, const QString& contentType,
                        QObject* parent = nullptr);
  // The image's raw pixel buffer, not an encoded image file.
  GeodatabaseAttachment(const QImage& image, const QString& name, const QString& contentType,
                        QObject* parent = nullptr);
  // Adopts impl as a Qt child.
  GeodatabaseAttachment(Geodatabase_attachment_impl* impl, QObject* parent);
  ~GeodatabaseAttachment() override;

  qint64 attachmentId() const;
  QString name() const;
  void setName(const QString& name);
  QString contentType() const;
  void setContentType(const QString& contentType);
  int size() const;
  QByteArray data() const;
  // Over the attachment's own bytes, without a copy: valid while the
  // attachment lives and its data is not replaced.
  const QByteArray constData() const;
  void setData(const QByteArray& data);
  bool isDataLocal() const;
  // Writes the data to folder/name; the file's absolute path, or "" when
  // nothing was written (an unusable name, folder or existing file
  // without overwrite). A failed write leaves an existing file as it was.
  QString saveToFile(const QString& folder, const bool& overwrite) const;

private:
  Geodatabase_attachment_impl* impl_;
};

} // namespace Gavlin
