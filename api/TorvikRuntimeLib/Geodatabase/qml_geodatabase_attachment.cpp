// The attachment is shared, not copied: a table wrapper that retrieved it
// and the QML wrapper see the same data.
#include "qml_geodatabase_attachment.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

// Presents one runtime attachment to QML through a shared pointer that is never null, which is why
// the accessors use it without a check. The attachment can start empty, from a map, from a shared
// pointer or from a raw pointer, and loadFromFile replaces it with a new one. attachmentUrl writes
// a temporary copy on demand, and the stored URL is also what tells the destructor that there is a
// folder to remove.
QmlGeodatabaseAttachment::QmlGeodatabaseAttachment(QObject* parent)
    : QmlObject(parent), attachment_(std::make_shared<Gavlin::GeodatabaseAttachment>())
{
}

QmlGeodatabaseAttachment::QmlGeodatabaseAttachment(const QVariantMap& map, QObject* parent)
    : QmlGeodatabaseAttachment(parent)
{
  // The defaults go in first, and a key that is present replaces its default even with empty text.
  // A map with just the name "a.png" keeps the octet-stream type.
  attachment_->setContentType(QStringLiteral("application/octet-stream"));
  attachment_->setName(QStringLiteral("default"));
  if (map.contains(QStringLiteral("name")))
    attachment_->setName(map.value(QStringLiteral("name")).toString());
  if (map.contains(QStringLiteral("contentType")))
    attachment_->setContentType(map.value(QStringLiteral("contentType")).toString());
}

QmlGeodatabaseAttachment::QmlGeodatabaseAttachment(std::shared_ptr<Gavlin::GeodatabaseAttachment> attachment,
                                                   QObject* parent)
    : QmlObject(parent), attachment_(std::move(attachment))
{
  // Keeps the pointer non-null for the other methods. A null raw pointer also ends up here,
  // because the shared pointer built around it tests false.
  if (!attachment_)
    attachment_ = std::make_shared<Gavlin::GeodatabaseAttachment>();
}

QmlGeodatabaseAttachment::QmlGeodatabaseAttachment(Gavlin::GeodatabaseAttachment* attachment, QObject* parent)
    : QmlGeodatabaseAttachment(std::shared_ptr<Gavlin::GeodatabaseAttachment>(attachment), parent)
{
}

// The mark is a dynamic property on the attachment itself, so receivers that know nothing of each
// other see it. An unmarked attachment has no such property, which reads as false: the first call
// returns true, a second one false. This matters because two shared pointers made from the same
// raw pointer would each delete it.
bool QmlGeodatabaseAttachment::claimRetrieved(Gavlin::GeodatabaseAttachment* attachment)
{
  static const char claimed[] = "_claimed";
  if (!attachment || attachment->property(claimed).toBool())
    return false;
  attachment->setProperty(claimed, true);
  return true;
}

QmlGeodatabaseAttachment::~QmlGeodatabaseAttachment()
{
  // Removes the whole directory that holds the copy, so attachmentUrl_ may only ever name a file
  // directly inside a folder created by attachmentUrl().
  if (!attachmentUrl_.isEmpty())
    QFileInfo(attachmentUrl_.toLocalFile()).dir().removeRecursively();
}

QString QmlGeodatabaseAttachment::name() const { return attachment_->name(); }

void QmlGeodatabaseAttachment::setName(const QString& name)
{
  if (name == attachment_->name())
    return;
  attachment_->setName(name);
  emit nameChanged();
}

QString QmlGeodatabaseAttachment::contentType() const { return attachment_->contentType(); }

void QmlGeodatabaseAttachment::setContentType(const QString& contentType)
{
  if (contentType == attachment_->contentType())
    return;
  attachment_->setContentType(contentType);
  emit contentTypeChanged();
}

int QmlGeodatabaseAttachment::size() const { return attachment_->size(); }

bool QmlGeodatabaseAttachment::isDataLocal() const { return attachment_->isDataLocal(); }

QString QmlGeodatabaseAttachment::attachmentId() const { return QString::number(attachment_->attachmentId()); }

QUrl QmlGeodatabaseAttachment::attachmentUrl()
{
  if (!attachmentUrl_.isEmpty())
    return attachmentUrl_;
  const QString folderName = QUuid::createUuid().toString(QUuid::WithoutBraces);
  QDir temp(QDir::tempPath());
  // mkdir also fails when the folder already exists, so this wrapper never adopts, and later
  // deletes, a folder it did not create.
  if (!temp.mkdir(folderName))
    return {};
  const QString folder = temp.filePath(folderName);
  // The attachment's own save refuses names that would leave the folder,
  // so the copy stays inside the folder this wrapper removes.
  const QString path = attachment_->saveToFile(folder, true);
  if (path.isEmpty()) {
    // Nothing else would ever remove the empty folder.
    QDir(folder).removeRecursively();
    return {};
  }
  attachmentUrl_ = QUrl::fromLocalFile(path);
  return attachmentUrl_;
}

bool QmlGeodatabaseAttachment::loadFromFile(const QUrl& url, const QString& contentType)
{
  QFile file(FileUtility::resolvedPath(url));
  if (!file.open(QIODevice::ReadOnly))
    return false;
  // A new object is made instead of changing the old one, so holders of the earlier shared pointer
  // keep the earlier data. The name is the bare file name: "photo.jpg" for "/tmp/photo.jpg". A
  // file that cannot be opened returned above, with the attachment untouched.
  attachment_ =
      std::make_shared<Gavlin::GeodatabaseAttachment>(file, QFileInfo(file.fileName()).fileName(), contentType);
  file.close();
  emit nameChanged();
  emit contentTypeChanged();
  emit sizeChanged();
  return true;
}

QString QmlGeodatabaseAttachment::saveToFile(const QUrl& url, bool overWrite)
{
  if (!url.isLocalFile()) {
    qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << "Not a local file";
    return {};
  }
  return attachment_->saveToFile(url.toLocalFile(), overWrite);
}
