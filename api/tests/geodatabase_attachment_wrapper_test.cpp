// Attachments as QML makes and reads them: defaults from a map, loading a
// file under its bare name, saving without overwriting, and the temporary
// copy that lives exactly as long as its wrapper.
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_attachment.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;

namespace {

// Checks a wrapper that reads and writes through to the attachment beneath it, and the files it
// loads, saves and leaves in the temporary folder. write_file prepares input, making any folders
// on the way, and Private_temp_folder redirects temporary files while it is alive so that
// leftovers can be counted. The other tests build a wrapper directly from a map, a shared pointer
// or a raw pointer, and the last one lets the QML engine create it.
QString write_file(const QString& path, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return path;
}

// Points the system temporary folder at a private one, so that what the
// wrapper leaves behind can be counted without other processes' files.
class Private_temp_folder {
public:
  // dir_ is declared first and so is created before the variable changes, under the folder that
  // was in force until then.
  Private_temp_folder() : old_(qgetenv("TMPDIR")) { qputenv("TMPDIR", dir_.path().toLocal8Bit()); }
  ~Private_temp_folder()
  {
    // A null value means the variable was not set at all, which differs from set but empty; each
    // state is restored as it was. The private folder itself is removed after this body, when dir_
    // is destroyed.
    if (old_.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", old_);
  }
  // Counts folders as well as files, so an empty folder left behind is noticed too.
  QStringList entries() const { return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

private:
  QTemporaryDir dir_;
  QByteArray old_;
};

TEST(Quenfel_geodatabase_attachment, map_defaults_and_writes_that_change_nothing)
{
  // An empty map stands for an attachment declared in QML without properties: both texts get a
  // default value and are not left empty.
  QmlGeodatabaseAttachment defaults(QVariantMap{}, nullptr);
  EXPECT_EQ(defaults.name(), QStringLiteral("default"));
  EXPECT_EQ(defaults.contentType(), QStringLiteral("application/octet-stream"));

  QmlGeodatabaseAttachment named(QVariantMap{{"name", "a.png"}, {"contentType", "image/png"}}, nullptr);
  EXPECT_EQ(named.name(), QStringLiteral("a.png"));
  EXPECT_EQ(named.contentType(), QStringLiteral("image/png"));

  QSignalSpy names(&named, &QmlGeodatabaseAttachment::nameChanged);
  QSignalSpy types(&named, &QmlGeodatabaseAttachment::contentTypeChanged);
  // Writing the value a property already has must not announce a change, or bindings that depend
  // on it would be evaluated for nothing.
  named.setName(QStringLiteral("a.png"));
  named.setContentType(QStringLiteral("image/png"));
  EXPECT_EQ(names.count(), 0);
  EXPECT_EQ(types.count(), 0);
  named.setName(QStringLiteral("b.png"));
  EXPECT_EQ(names.count(), 1);
  EXPECT_EQ(named.rtAttachment()->name(), QStringLiteral("b.png"));
}

TEST(Quenfel_geodatabase_attachment, shares_the_attachment_it_is_given)
{
  auto shared = std::make_shared<Gavlin::GeodatabaseAttachment>(QByteArray("abc"), QStringLiteral("x.txt"),
                                                                QStringLiteral("text/plain"));
  {
    // The inner scope ends the wrapper's life before the last check, so that check shows both that
    // the new name reached the shared attachment and that the attachment outlived the wrapper.
    QmlGeodatabaseAttachment wrapper(shared, nullptr);
    wrapper.setName(QStringLiteral("y.txt"));
    EXPECT_EQ(wrapper.size(), 3);
    EXPECT_EQ(wrapper.attachmentId(), QString::number(shared->attachmentId()));
  }
  EXPECT_EQ(shared->name(), QStringLiteral("y.txt")) << "the wrapper wrote through, and left the attachment alive";
}

TEST(Quenfel_geodatabase_attachment, load_from_file_takes_the_bare_name_and_announces_all_three)
{
  QTemporaryDir dir;
  // The file lies two folders deep, so a name that kept any part of the path would differ from
  // "photo.jpg". Its ten bytes are what size() must report later.
  const QString path = write_file(dir.filePath(QStringLiteral("nested/deeper/photo.jpg")), QByteArray(10, 'x'));
  QmlGeodatabaseAttachment attachment;
  // One list collects the names of all three signals, which makes their order relative to each
  // other visible. Separate spies would only count them.
  QStringList order;
  QObject::connect(&attachment, &QmlGeodatabaseAttachment::nameChanged, [&] { order << "name"; });
  QObject::connect(&attachment, &QmlGeodatabaseAttachment::contentTypeChanged, [&] { order << "type"; });
  QObject::connect(&attachment, &QmlGeodatabaseAttachment::sizeChanged, [&] { order << "size"; });

  EXPECT_FALSE(attachment.loadFromFile(QUrl::fromLocalFile(dir.filePath("missing.jpg")), "image/jpeg"));
  EXPECT_TRUE(order.isEmpty()) << "a failed load changes nothing";

  ASSERT_TRUE(attachment.loadFromFile(QUrl::fromLocalFile(path), QStringLiteral("image/jpeg")));
  EXPECT_EQ(order, (QStringList{"name", "type", "size"}));
  EXPECT_EQ(attachment.name(), QStringLiteral("photo.jpg"));
  EXPECT_EQ(attachment.contentType(), QStringLiteral("image/jpeg"));
  EXPECT_EQ(attachment.size(), 10);
}

TEST(Quenfel_geodatabase_attachment, save_to_file_does_not_overwrite_unless_asked)
{
  QTemporaryDir dir;
  QmlGeodatabaseAttachment attachment(
      new Gavlin::GeodatabaseAttachment(QByteArray("data"), QStringLiteral("a.bin"), QString()), nullptr);
  const QUrl folder = QUrl::fromLocalFile(dir.path());
  const QString expected = QFileInfo(dir.filePath("a.bin")).absoluteFilePath();

  EXPECT_EQ(attachment.saveToFile(folder, false), expected);
  // The file exists now, so a save without the overwrite flag gives back an empty path. The same
  // call with the flag returns the full path again.
  EXPECT_EQ(attachment.saveToFile(folder, false), QString());
  EXPECT_EQ(attachment.saveToFile(folder, true), expected);

  Log_capture log;
  // The overwrite flag is set here, so the empty result can only come from the URL not being a
  // local one.
  EXPECT_EQ(attachment.saveToFile(QUrl(QStringLiteral("http://127.0.0.1/x")), true), QString());
  EXPECT_TRUE(log.contains(QStringLiteral("Not a local file")));
}

TEST(Quenfel_geodatabase_attachment, temporary_copy_is_stable_and_removed_with_the_wrapper)
{
  // Must be in place before the URL is first read, because that read creates the copy in the
  // temporary folder.
  Private_temp_folder temp;
  auto attachment = std::make_unique<QmlGeodatabaseAttachment>(
      new Gavlin::GeodatabaseAttachment(QByteArray("pixels"), QStringLiteral("p.png"), QStringLiteral("image/png")),
      nullptr);
  const QUrl url = attachment->attachmentUrl();
  ASSERT_TRUE(url.isLocalFile());
  // A second read returns the same URL, so a QML image bound to it keeps its source, and no
  // further copy is made.
  EXPECT_EQ(attachment->attachmentUrl(), url);
  const QString file = url.toLocalFile();
  EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("p.png"));
  QFile copy(file);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), QByteArray("pixels"));
  copy.close();

  const QString folder = QFileInfo(file).absolutePath();
  // The single entry is the folder made for this copy, with p.png inside it. Deleting the wrapper
  // has to remove both the file and that folder.
  EXPECT_EQ(temp.entries().size(), 1);
  attachment.reset();
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_TRUE(temp.entries().isEmpty());
}

TEST(Quenfel_geodatabase_attachment, a_name_that_leaves_its_folder_gives_no_copy_and_no_stray_folder)
{
  // Joined to the folder of the copy, this name would point to a file one level above it.
  QmlGeodatabaseAttachment attachment(
      new Gavlin::GeodatabaseAttachment(QByteArray("x"), QStringLiteral("../escape.txt"), QString()), nullptr);
  Private_temp_folder temp;
  EXPECT_TRUE(attachment.attachmentUrl().isEmpty());
  // Asked twice because the failed first attempt must not leave anything that changes the second
  // answer or adds a folder.
  EXPECT_TRUE(attachment.attachmentUrl().isEmpty());
  EXPECT_TRUE(temp.entries().isEmpty()) << "neither the file nor an empty folder stays behind";
}

TEST(Quenfel_geodatabase_attachment, qml_makes_and_edits_one)
{
  auto engine = make_engine();
  QString errors;
  std::unique_ptr<QObject> object(
      create(*engine,
             QStringLiteral("import Torvik.Runtime 10.26\n"
                            "GeodatabaseAttachment { name: \"n.txt\"; contentType: \"text/plain\" }"),
             &errors));
  ASSERT_NE(object, nullptr) << errors.toStdString();
  auto* attachment = qobject_cast<QmlGeodatabaseAttachment*>(object.get());
  ASSERT_NE(attachment, nullptr);
  EXPECT_EQ(attachment->rtAttachment()->name(), QStringLiteral("n.txt"));
  // The id is compared with what the wrapper itself reports, so no particular value is assumed. No
  // data was given, so the size part is 0.
  EXPECT_EQ(evaluate(*engine, object.get(), QStringLiteral("attachmentId + ':' + size")).toString(),
            attachment->attachmentId() + QStringLiteral(":0"));
}

} // namespace
