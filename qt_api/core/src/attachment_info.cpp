// An attachment entry of a feature's attachment list.
#include "qt_api/attachment_info.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

struct Attachment_info_impl {
  qint64 id = -1;
  QString content_type;
  qint64 size = 0;
  QString name;
};

AttachmentInfo::AttachmentInfo() = default;
AttachmentInfo::AttachmentInfo(const AttachmentInfo& other) = default;
AttachmentInfo::AttachmentInfo(AttachmentInfo&& other) noexcept = default;
AttachmentInfo& AttachmentInfo::operator=(const AttachmentInfo& other) = default;
AttachmentInfo& AttachmentInfo::operator=(AttachmentInfo&& other) noexcept = default;
AttachmentInfo::~AttachmentInfo() = default;

void AttachmentInfo::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Attachment_info_impl& d = impl_.write();
  d.id = variant_to_qint64(map.value(QStringLiteral("id")));
  d.content_type = map.value(QStringLiteral("contentType")).toString();
  d.size = variant_to_qint64(map.value(QStringLiteral("size")));
  d.name = map.value(QStringLiteral("name")).toString();
}

qint64 AttachmentInfo::attachmentId() const { return impl_.read().id; }
QString AttachmentInfo::contentType() const { return impl_.read().content_type; }
qint64 AttachmentInfo::size() const { return impl_.read().size; }
QString AttachmentInfo::name() const { return impl_.read().name; }

bool AttachmentInfo::isEmpty() const
{
  const Attachment_info_impl& d = impl_.read();
  return d.id == -1 && d.content_type.isEmpty() && d.name.isEmpty() && d.size == 0;
}

void AttachmentInfo::clear() { impl_.write() = Attachment_info_impl(); }

QString AttachmentInfo::toString() const
{
  const Attachment_info_impl& d = impl_.read();
  return QStringLiteral("AttachmentInfo [id=") + QString::number(d.id) + QStringLiteral(", contentType=") +
         d.content_type + QStringLiteral(", size=") + QString::number(d.size) + QStringLiteral(", name=") + d.name +
         QLatin1Char(']');
}

} // namespace Gavlin
