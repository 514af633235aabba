// Attachments and the files they are saved to; the edit error values.
#include "geodatabase_attachment_impl.h"
#include "geodatabase_edit_error_impl.h"
#include "geodatabase_helpers.h"

#include "qt_api/geodatabase_attachment.h"
#include "qt_api/geodatabase_edit_error.h"
#include "qt_api/geodatabase_feature_table_edit_errors.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

// The word "missing" stands for a file that cannot be opened, so a comparison with expected bytes
// fails visibly and an absent file is not taken for an empty one.
QByteArray contents(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

TEST(Geodatabase_attachment, data_from_bytes_devices_and_images)
{
  GeodatabaseAttachment bytes(QByteArray("abc"), "a.txt", "text/plain");
  EXPECT_EQ(bytes.size(), 3);
  EXPECT_EQ(bytes.data(), QByteArray("abc"));
  EXPECT_EQ(bytes.constData(), QByteArray("abc"));
  EXPECT_EQ(bytes.name(), "a.txt");
  EXPECT_EQ(bytes.contentType(), "text/plain");
  EXPECT_TRUE(bytes.isDataLocal());
  // Replacing the bytes must change the size with them: 3 for "abc" becomes 4 for "wxyz".
  bytes.setData(QByteArray("wxyz"));
  EXPECT_EQ(bytes.size(), 4);
  EXPECT_EQ(bytes.data(), QByteArray("wxyz"));

  // An image is kept as its raw pixels, not encoded: 2 x 2 pixels at 4 bytes each in ARGB32 give
  // the 16 bytes expected below.
  QImage image(2, 2, QImage::Format_ARGB32);
  image.fill(Qt::red);
  GeodatabaseAttachment picture(image, "p.raw", "application/octet-stream");
  EXPECT_EQ(picture.size(), 16);

  // QBuffer works on this array through a pointer, so the array must outlive the device. The
  // device is passed in unopened: the attachment opens it to read, and must leave it closed again.
  QByteArray source("from a device");
  QBuffer device(&source);
  GeodatabaseAttachment read(device, "d.bin", "application/octet-stream");
  EXPECT_EQ(read.data(), source);
  EXPECT_FALSE(device.isOpen());

  // When the device cannot be opened, the whole attachment stays empty: even the name "x" that was
  // passed in is dropped, not just the data.
  QFile missing(QStringLiteral("/nonexistent/folder/file"));
  GeodatabaseAttachment unread(missing, "x", "y");
  EXPECT_EQ(unread.size(), 0);
  EXPECT_TRUE(unread.name().isEmpty());
}

TEST(Geodatabase_attachment, saving_keeps_existing_files_and_refuses_paths_as_names)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  GeodatabaseAttachment attachment(QByteArray("new bytes"), "photo.jpg", "image/jpeg");
  const QString path = QDir(folder.path()).filePath("photo.jpg");
  // A successful save answers the absolute path of the file written, and a refused one an empty
  // string. That return value is how the tests here tell the two apart.
  EXPECT_EQ(attachment.saveToFile(folder.path(), false), QFileInfo(path).absoluteFilePath());
  EXPECT_EQ(contents(path), QByteArray("new bytes"));

  // The bytes must differ from those on disk, or a save that wrongly replaced the file would go
  // unnoticed. Without the overwrite flag the file keeps "new bytes"; with it, the same call
  // succeeds.
  attachment.setData(QByteArray("other"));
  EXPECT_EQ(attachment.saveToFile(folder.path(), false), QString());
  EXPECT_EQ(contents(path), QByteArray("new bytes"));
  EXPECT_EQ(attachment.saveToFile(folder.path(), true), QFileInfo(path).absoluteFilePath());
  EXPECT_EQ(contents(path), QByteArray("other"));

  // The overwrite flag does not help when the target folder is empty or does not exist.
  EXPECT_EQ(attachment.saveToFile(QString(), true), QString());
  EXPECT_EQ(attachment.saveToFile(QDir(folder.path()).filePath("no such folder"), true), QString());

  // Saving goes into a subfolder so that a name that climbs one level up lands in the temporary
  // folder, where the checks after the loop can find it.
  QDir(folder.path()).mkdir("inner");
  // Each name would lead out of the folder, into another one, or to no usable file: parent steps
  // with either slash, a subfolder, the dot names, no name, an absolute path, a drive prefix and
  // an embedded null. The null is joined as a QChar because a QString made from a literal would
  // end at it.
  for (const QString& name :
       {QString("../escape.jpg"), QString("inner/x.jpg"), QString("..\\escape.jpg"), QString("."), QString(".."),
        QString(), QString("/tmp/absolute.jpg"), QString("C:evil.jpg"), QString("nul") + QChar(0) + QString("byte")}) {
    GeodatabaseAttachment hostile(QByteArray("x"), name, "image/jpeg");
    EXPECT_EQ(hostile.saveToFile(QDir(folder.path()).filePath("inner"), true), QString()) << name.toStdString();
  }
  // An empty return value alone would not prove that nothing was written. Where a backslash is an
  // ordinary character, "..\escape.jpg" would become a file inside the subfolder, which the second
  // check covers.
  EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath("escape.jpg")));
  EXPECT_EQ(QDir(QDir(folder.path()).filePath("inner")).entryList(QDir::Files), QStringList());
}

TEST(Geodatabase_attachment, a_name_taken_by_a_folder_is_not_replaced)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A folder of the attachment's name: no file can take its place.
  ASSERT_TRUE(QDir(folder.path()).mkpath("taken/inner"));
  GeodatabaseAttachment shadowed(QByteArray("bytes"), "taken", "text/plain");
  EXPECT_EQ(shadowed.saveToFile(folder.path(), true), QString());
  // The nested folder shows that the save did not clear "taken" away to make room before it
  // failed.
  EXPECT_TRUE(QFileInfo(QDir(folder.path()).filePath("taken/inner")).isDir());
}

TEST(Geodatabase_attachment, an_unwritable_folder_keeps_the_old_file)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());

  const QString path = QDir(folder.path()).filePath("doc.txt");
  {
    // The inner block closes the file, so "old" is on disk before the folder's permissions change.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
  }
  // A folder that cannot be written to: the save file cannot be made.
  QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
  // The file itself keeps its write permission; only the folder loses it. A save that wrote
  // straight into doc.txt would therefore succeed here and lose the old bytes.
  GeodatabaseAttachment attachment(QByteArray("replacement"), "doc.txt", "text/plain");
  // The result is kept rather than checked at once, because the folder must get its write
  // permission back first: the temporary folder cannot delete its contents without it, and the
  // skip below leaves the test early.
  const QString saved = attachment.saveToFile(folder.path(), true);
  QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (!saved.isEmpty())
    GTEST_SKIP() << "the folder stayed writable (running as root)";
  EXPECT_EQ(contents(path), QByteArray("old"));
}

TEST(Geodatabase_edit_error, emptiness_copies_and_text)
{
  GeodatabaseEditError error;
  EXPECT_TRUE(error.isEmpty());
  EXPECT_TRUE(error.toString().startsWith("GeodatabaseEditError [objectId=-1"));
  // Zero is a real layer id, the unset value being -1, so setting it must be enough to make the
  // error count as filled.
  Geodatabase_edit_error_access::impl(error).set_layer_id(0);
  EXPECT_FALSE(error.isEmpty());

  // Each object is changed after it was copied from. If copies shared their private object, the
  // last write, 13, would show in all of them; instead the ids stay -1, 12 and 13.
  GeodatabaseEditError copy(error);
  Geodatabase_edit_error_access::impl(copy).set_object_id(12);
  Geodatabase_edit_error_access::impl(copy).set_error(FeatureEditError(1000, "refused"));
  GeodatabaseEditError assigned;
  assigned = copy;
  Geodatabase_edit_error_access::impl(assigned).set_object_id(13);
  EXPECT_EQ(error.objectId(), -1);
  EXPECT_EQ(copy.objectId(), 12);
  EXPECT_EQ(assigned.objectId(), 13);
  EXPECT_EQ(copy.error().description(), "refused");
  copy.clear();
  EXPECT_TRUE(copy.isEmpty());

  GeodatabaseEditError moved(std::move(assigned));
  EXPECT_EQ(moved.objectId(), 13);
  // A moved-from error must still answer calls, and answers as an empty one.
  EXPECT_TRUE(assigned.isEmpty()); // NOLINT(bugprone-use-after-move): the moved-from state is the point

  // The value 7 lies outside the listed operations and must fall back to "NoType", like 0.
  const std::pair<int, const char*> operations[] = {
      {0, "NoType"}, {1, "Add"}, {2, "Update"}, {3, "Delete"}, {7, "NoType"}};
  for (const auto& o : operations)
    EXPECT_EQ(GeodatabaseEditError::editOperationToString(static_cast<EditOperation>(o.first)), QString(o.second));
}

TEST(Attachment_edit_result, success_makes_it_non_empty_until_cleared)
{
  AttachmentEditResult result;
  EXPECT_TRUE(result.isEmpty());
  EXPECT_FALSE(result.isSuccess());
  // Only the flag is set and the ids stay unset, so success by itself must make the result
  // non-empty.
  Geodatabase_edit_error_access::impl(result).success = true;
  EXPECT_FALSE(result.isEmpty());
  EXPECT_TRUE(result.isSuccess());
  AttachmentEditResult copy(result);
  result.clear();
  EXPECT_TRUE(result.isEmpty());
  EXPECT_FALSE(result.isSuccess());
  EXPECT_TRUE(copy.isSuccess());
  // Seen as a base error, emptiness still counts the success flag.
  const GeodatabaseEditError& base = copy;
  EXPECT_FALSE(base.isEmpty());
}

TEST(Geodatabase_edit_error, filled_from_rejected_sync_rows)
{
  // The two ids differ only in their last two characters, 01 and AA, so a mix-up of row and parent
  // shows in the checks below.
  const boost::uuids::uuid row_guid = text_to_uuid("{11111111-2222-4333-8444-555555555501}");
  const boost::uuids::uuid parent_guid = text_to_uuid("{11111111-2222-4333-8444-5555555555AA}");

  // For a feature row the object id 7 and the GUID are the feature's own, and operation 2 becomes
  // Update. The layer id stays -1, since the row is given a table name and no layer id.
  gdb::Sync_error feature_row(row_guid, 500, "WELLS", "bad shape", 7, 2, false);
  const GeodatabaseEditError feature = Geodatabase_edit_error_access::from_sync_error(feature_row);
  EXPECT_FALSE(feature.isAttachment());
  EXPECT_EQ(feature.objectId(), 7);
  EXPECT_EQ(feature.globalId(), "{11111111-2222-4333-8444-555555555501}");
  EXPECT_EQ(feature.attachmentObjectId(), -1);
  EXPECT_EQ(feature.editOperation(), EditOperation::Update);
  EXPECT_EQ(feature.error().code(), 500);
  EXPECT_EQ(feature.error().description(), "bad shape");
  EXPECT_EQ(feature.layerId(), -1);

  // For an attachment row the ids change places: its own 3 and GUID become the attachment's, while
  // objectId and globalId come from the parent fields. Operation 9 is unknown and becomes NoType.
  gdb::Sync_error attachment_row(row_guid, 1, "WELLS__ATTACH", "too big", 3, 9, true);
  attachment_row.parent_global_id = parent_guid;
  attachment_row.parent_object_id = 7;
  const GeodatabaseEditError attachment = Geodatabase_edit_error_access::from_sync_error(attachment_row);
  EXPECT_TRUE(attachment.isAttachment());
  EXPECT_EQ(attachment.attachmentObjectId(), 3);
  EXPECT_EQ(attachment.objectId(), 7);
  EXPECT_EQ(attachment.attachmentGlobalId(), "{11111111-2222-4333-8444-555555555501}");
  EXPECT_EQ(attachment.globalId(), "{11111111-2222-4333-8444-5555555555AA}");
  EXPECT_EQ(attachment.editOperation(), EditOperation::NoType);

  // Without a parent object id the parent's GUID is left out too, although it is still set in the
  // row.
  attachment_row.parent_object_id = -1;
  EXPECT_TRUE(Geodatabase_edit_error_access::from_sync_error(attachment_row).globalId().isEmpty());
  // A nil GUID becomes an empty string, not a text of zeros.
  gdb::Sync_error nil_guid(boost::uuids::uuid{}, 1, "WELLS", "x", 4, 1, false);
  EXPECT_TRUE(Geodatabase_edit_error_access::from_sync_error(nil_guid).globalId().isEmpty());
}

TEST(Geodatabase_feature_table_edit_errors, lists_keep_only_real_errors)
{
  GeodatabaseFeatureTableEditErrors errors;
  GeodatabaseEditError filled;
  Geodatabase_edit_error_access::impl(filled).set_object_id(4);
  // Empty errors are dropped on append, so three appends leave one feature error and no attachment
  // error.
  Geodatabase_feature_table_edit_errors_access::append_feature_edit_error(errors, GeodatabaseEditError());
  Geodatabase_feature_table_edit_errors_access::append_attachment_edit_error(errors, GeodatabaseEditError());
  Geodatabase_feature_table_edit_errors_access::append_feature_edit_error(errors, filled);
  EXPECT_EQ(errors.featureEditErrors().size(), 1);
  EXPECT_TRUE(errors.attachmentEditErrors().isEmpty());
  // Reading JSON with an empty list leaves the error already held in place.
  errors.fromJson(R"({"featureEditErrors": []})");
  EXPECT_EQ(errors.featureEditErrors().size(), 1);
  EXPECT_EQ(errors.toString(), "FeatureEditErrors=" + filled.toString() + "AttachmentEditErrors=");
  // The list holds its own copy.
  Geodatabase_edit_error_access::impl(filled).set_object_id(5);
  EXPECT_EQ(errors.featureEditErrors().at(0).objectId(), 4);
}

} // namespace
