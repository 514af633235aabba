// An attachment of a local feature and the file it can be saved to.
#include "qt_api/geodatabase_attachment.h"
#include "qt_api/internal/utf8_text.h"

#include "geodatabase_attachment_impl.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QSaveFile>

namespace Gavlin {

namespace {

std::vector<unsigned char> bytes_of(const char* data, qint64 size)
{
  const auto* begin = reinterpret_cast<const unsigned char*>(data);
  return std::vector<unsigned char>(begin, begin + size);
}

// The stored name comes from the feature's editor or a service: it must
// name a file inside the folder, nothing else.
bool is_plain_file_name(const QString& name)
{
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    return false;
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
    return false;
  // "C:name" is relative to a drive's current folder on Windows.
  if (name.contains(QLatin1Char(':')) || QDir::isAbsolutePath(name))
    return false;
  return true;
}

} // namespace

GeodatabaseAttachment::GeodatabaseAttachment(QObject* parent)
    : GeodatabaseAttachment(new Geodatabase_attachment_impl, parent)
{
}

GeodatabaseAttachment::GeodatabaseAttachment(QIODevice& device, const QString& name, const QString& contentType,
                                             QObject* parent)
    : GeodatabaseAttachment(parent)
{
  if (!device.isOpen() && !device.open(QIODevice::ReadOnly))
    return;
  const QByteArray bytes = device.readAll();
  impl_->set_data(bytes_of(bytes.constData(), bytes.size()));
  setName(name);
  setContentType(contentType);
  device.close();
}

GeodatabaseAttachment::GeodatabaseAttachment(const QByteArray& data, const QString& name, const QString& contentType,
                                             QObject* parent)
    : GeodatabaseAttachment(parent)
{
  impl_->set_data(bytes_of(data.constData(), data.size()));
  setName(name);
  setContentType(contentType);
}

GeodatabaseAttachment::GeodatabaseAttachment(const QImage& image, const QString& name, const QString& contentType,
                                             QObject* parent)
    : GeodatabaseAttachment(parent)
{
  impl_->set_data(bytes_of(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
  setName(name);
  setContentType(contentType);
}

GeodatabaseAttachment::GeodatabaseAttachment(Geodatabase_attachment_impl* impl, QObject* parent)
    : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}

GeodatabaseAttachment::~GeodatabaseAttachment() = default;

qint64 GeodatabaseAttachment::attachmentId() const { return impl_->attachment->get_id(); }
QString GeodatabaseAttachment::name() const { return utf8_text(impl_->attachment->get_name()); }
void GeodatabaseAttachment::setName(const QString& name) { impl_->attachment->set_name(name.toStdString()); }
QString GeodatabaseAttachment::contentType() const { return utf8_text(impl_->attachment->get_type()); }
void GeodatabaseAttachment::setContentType(const QString& contentType)
{
  impl_->attachment->set_type(contentType.toStdString());
}
int GeodatabaseAttachment::size() const { return impl_->attachment->get_size(); }

QByteArray GeodatabaseAttachment::data() const
{
  const int count = std::min<std::size_t>(std::max(size(), 0), impl_->data.size());
  return QByteArray(reinterpret_cast<const char*>(impl_->data.data()), count);
}

const QByteArray GeodatabaseAttachment::constData() const
{
  return QByteArray::fromRawData(reinterpret_cast<const char*>(impl_->data.data()),
                                 static_cast<int>(impl_->data.size()));
}

void GeodatabaseAttachment::setData(const QByteArray& data)
{
  impl_->set_data(bytes_of(data.constData(), data.size()));
}

bool GeodatabaseAttachment::isDataLocal() const { return impl_->attachment->has_data(); }

QString GeodatabaseAttachment::saveToFile(const QString& folder, const bool& overwrite) const
{
  if (folder.isEmpty())
    return QString();
  const QFileInfo folder_info(folder);
  if (!folder_info.isDir() || !folder_info.isReadable())
    return QString();
  const QString file_name = name();
  if (!is_plain_file_name(file_name)) {
    qWarning() << "Attachment" << attachmentId() << "not saved: its name of" << file_name.size()
               << "characters is no plain file name";
    return QString();
  }
  const QString path = QDir(folder).filePath(file_name);
  if (QFileInfo::exists(path) && !overwrite)
    return QString();
  // The old file is replaced only once every byte is written.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return QString();
  const QByteArray bytes = data();
  if (file.write(bytes) != bytes.size() || bytes.size() < size() || !file.commit())
    return QString();
  return QFileInfo(path).absoluteFilePath();
}

} // namespace Gavlin
