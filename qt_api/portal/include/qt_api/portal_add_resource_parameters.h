// A resource to add to the portal: its key, and either a text sent as an
// ordinary parameter or the content of "file" (a path, text, bytes or a
// device), which makes the upload a multipart request with "file" as its
// file part. A device is not owned and is read while the body is sent.
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QByteArray>
#include <QMetaType>

class QIODevice;

namespace Gavlin {

class PortalAddResourceParameters : public PortalRestValue {
public:
  PortalAddResourceParameters() = default;
  PortalAddResourceParameters(const PortalAddResourceParameters& other) : PortalRestValue(other) {}
  PortalAddResourceParameters(PortalAddResourceParameters&& other) noexcept : PortalRestValue(std::move(other)) {}
  PortalAddResourceParameters& operator=(const PortalAddResourceParameters& other)
  {
    PortalRestValue::operator=(other);
    return *this;
  }
  PortalAddResourceParameters& operator=(PortalAddResourceParameters&& other) noexcept
  {
    PortalRestValue::operator=(std::move(other));
    return *this;
  }
  ~PortalAddResourceParameters() override = default;

  QString key() const { return item(PortalConstants::KEY_KEY).toString(); }
  void setKey(const QString& key) { item(PortalConstants::KEY_KEY).fromString(key); }
  QString text() const { return item(PortalConstants::KEY_TEXT).toString(); }
  void setText(const QString& text) { item(PortalConstants::KEY_TEXT).fromString(text); }
  // The file part's name as it is sent.
  QString file() const { return item(PortalConstants::KEY_FILE).toString(); }
  void setFile(const QString& file) { item(PortalConstants::KEY_FILE).fromString(file); }

  QString fileContentPath() const { return item(PortalConstants::KEY_FILE).contentPath(); }
  void setFileContentPath(const QString& path) { item(PortalConstants::KEY_FILE).setContentPath(path); }
  QString fileContentText() const { return item(PortalConstants::KEY_FILE).contentText(); }
  void setFileContentText(const QString& text) { item(PortalConstants::KEY_FILE).setContentText(text); }
  QByteArray fileContentBytes() const { return item(PortalConstants::KEY_FILE).contentBytes(); }
  void setFileContentBytes(const QByteArray& bytes) { item(PortalConstants::KEY_FILE).setContentBytes(bytes); }
  QIODevice* fileContentDevice() const { return item(PortalConstants::KEY_FILE).contentDevice(); }
  void setFileContentDevice(QIODevice* device) { item(PortalConstants::KEY_FILE).setContentDevice(device); }
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::PortalAddResourceParameters)
