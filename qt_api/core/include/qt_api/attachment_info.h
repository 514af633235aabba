// One attachment of a feature as the service lists it: id, content type,
// size in bytes and file name.
#pragma once

#include <QMetaType>
#include <QString>

#include "qt_api/value_record.h"

namespace Gavlin {

struct Attachment_info_impl;

class AttachmentInfo {
public:
  AttachmentInfo();
  AttachmentInfo(const AttachmentInfo& other);
  AttachmentInfo(AttachmentInfo&& other) noexcept;
  AttachmentInfo& operator=(const AttachmentInfo& other);
  AttachmentInfo& operator=(AttachmentInfo&& other) noexcept;
  ~AttachmentInfo();

  // Numbers sent as decimal text are taken as numbers.
  void fromJson(const QString& json);
  // −1 until read.
  qint64 attachmentId() const;
  QString contentType() const;
  qint64 size() const;
  QString name() const;
  bool isEmpty() const;
  void clear();
  QString toString() const;

private:
  Value_record<Attachment_info_impl> impl_;
};

} // namespace Gavlin

// Carried by queued signals and QVariant.
Q_DECLARE_METATYPE(Gavlin::AttachmentInfo)
