// Attachments of a local table's features: the checks before adding, the
// identities of a new attachment, replacing and deleting stored ones, and
// what reaches the file, read back through a new geodatabase object.

#include "local_attachments_fixture.h"

using namespace Gavlin;

namespace {

// Runs the attachment operations of a feature table and compares their answers, error texts and
// stored rows. Most tests change the table through the fixture's helpers and call open_ before
// reading back, so that the values come from the file and not from the object that wrote them. The
// replica tests also look at the lists of pending edits, which they reach through the table's
// implementation object. The last test uses a table that belongs to no geodatabase, where an
// operation still has to answer.
const QRegularExpression
    braced_upper_guid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

// Each case spoils one thing and keeps the rest valid, so the message shows which check refused
// it.
TEST_F(Local_attachments, an_attachment_lacking_data_name_or_type_or_a_feature_is_refused)
{
  struct Case {
    const char* what;
    qint64 feature_id;
    QByteArray data;
    QString name;
    QString type;
    QString message;
  };
  const Case cases[] = {
      {"no data", 1, QByteArray(), "a.txt", "text/plain", "Cannot add a zero-byte attachment."},
      {"no name", 1, QByteArray("x"), "", "text/plain", "Cannot add an attachment with no name."},
      {"no type", 1, QByteArray("x"), "a.txt", "", "Cannot add an attachment with no content type."},
      {"unknown feature", 999, QByteArray("x"), "a.txt", "text/plain", "Unable to add attachment."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeodatabaseAttachment attachment;
    // With no bytes setData is not called at all, so the attachment stays as its default
    // constructor made it.
    if (!c.data.isEmpty())
      attachment.setData(c.data);
    attachment.setName(c.name);
    attachment.setContentType(c.type);
    const AttachmentEditResult result = add_(c.feature_id, &attachment);
    EXPECT_FALSE(result.isSuccess());
    // A refused add still tells what was asked for: the operation and the feature id, 999
    // included, come back beside the error code -1.
    EXPECT_EQ(result.error().code(), -1);
    EXPECT_EQ(result.error().description(), c.message);
    EXPECT_EQ(result.editOperation(), EditOperation::Add);
    EXPECT_TRUE(result.isAttachment());
    EXPECT_EQ(result.objectId(), c.feature_id);
  }
  // A null attachment is answered by the same signal as the others, so add_ does not run into its
  // timeout.
  EXPECT_EQ(add_(1, nullptr).error().description(), "No attachment specified.");
  EXPECT_TRUE(infos_(1).isEmpty());
}

TEST_F(Local_attachments, an_added_attachment_is_stored_with_its_identities_and_bytes)
{
  GeodatabaseAttachment photo(QByteArray("\x89PNG-bytes", 10), "photo.png", "image/png");
  const AttachmentEditResult added = add_(1, &photo);
  ASSERT_TRUE(added.isSuccess()) << added.error().description().toStdString();
  EXPECT_EQ(added.layerId(), 0);
  // globalId() is the identity of the feature, while attachmentGlobalId() below is that of the new
  // attachment. The latter cannot be known beforehand, so its form is checked: 32 capital hex
  // digits, four hyphens and two braces, 38 characters.
  EXPECT_EQ(added.globalId(), "{11111111-2222-4333-8444-555555555501}");
  EXPECT_TRUE(braced_upper_guid.match(added.attachmentGlobalId()).hasMatch())
      << added.attachmentGlobalId().toStdString();
  EXPECT_GT(added.attachmentObjectId(), 0);

  // A fresh geodatabase object reads what reached the file.
  open_();
  const QList<AttachmentInfo> infos = infos_(1);
  ASSERT_EQ(infos.size(), 1);
  EXPECT_EQ(infos.at(0).attachmentId(), added.attachmentObjectId());
  EXPECT_EQ(infos.at(0).name(), "photo.png");
  EXPECT_EQ(infos.at(0).contentType(), "image/png");
  EXPECT_EQ(infos.at(0).size(), 10);
  const std::unique_ptr<GeodatabaseAttachment> stored = retrieve_(1, added.attachmentObjectId());
  ASSERT_NE(stored, nullptr);
  // Without a parent the unique_ptr is the sole owner; a parent destroyed earlier would already
  // have deleted the attachment.
  EXPECT_EQ(stored->parent(), nullptr);
  EXPECT_EQ(stored->data(), QByteArray("\x89PNG-bytes", 10));
  EXPECT_EQ(stored->name(), "photo.png");
}

TEST_F(Local_attachments, unknown_features_and_attachments_answer_empty_not_as_errors)
{
  const qint64 photo = stored_photo_();
  // These spies watch the present table_, so open_ must not be called between here and the final
  // checks.
  QSignalSpy info_errors(table_, &GeodatabaseFeatureTable::queryAttachmentInfosError);
  QSignalSpy retrieve_errors(table_, &GeodatabaseFeatureTable::retrieveAttachmentError);
  EXPECT_TRUE(infos_(999).isEmpty());
  EXPECT_TRUE(infos_(2).isEmpty());
  // The file holds a single attachment, so its id plus 100 belongs to none. The next line asks for
  // an id that exists, but under a feature that does not.
  EXPECT_EQ(retrieve_(1, photo + 100), nullptr);
  EXPECT_EQ(retrieve_(999, photo), nullptr);
  EXPECT_TRUE(info_errors.isEmpty());
  EXPECT_TRUE(retrieve_errors.isEmpty());
}

TEST_F(Local_attachments, updates_replace_only_what_the_given_attachment_holds)
{
  const qint64 photo = stored_photo_();
  {
    SCOPED_TRACE("nothing to replace");
    // A default attachment has no name, type or data, so the stored one is found but there is
    // nothing to put in its place.
    GeodatabaseAttachment empty;
    const AttachmentEditResult result = update_(1, photo, &empty);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error().description(),
              "The attachment to update was located but no valid attributes were found to update.");
  }
  {
    SCOPED_TRACE("unknown attachment, feature, argument");
    GeodatabaseAttachment renamed;
    renamed.setName("other.png");
    EXPECT_EQ(update_(1, photo + 100, &renamed).error().description(),
              "The specified attachment to update was not found.");
    EXPECT_EQ(update_(999, photo, &renamed).error().description(),
              "An error occurred while locating the feature to update.");
    EXPECT_EQ(update_(1, photo, nullptr).error().description(),
              "The GeodatabaseAttachment argument is invalid so there is nothing to update.");
  }
  open_();
  // None of the refused updates may have left a trace: the name and the bytes are still those
  // first stored.
  std::unique_ptr<GeodatabaseAttachment> stored = retrieve_(1, photo);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->name(), "photo.png");
  EXPECT_EQ(stored->data(), QByteArray("\x89PNG-bytes", 10));

  // The empty content type means keep the stored one. After the update the name and the bytes are
  // new, while the type is still image/png.
  GeodatabaseAttachment replacement(QByteArray("GIF89a"), "photo.gif", "");
  const AttachmentEditResult result = update_(1, photo, &replacement);
  ASSERT_TRUE(result.isSuccess()) << result.error().description().toStdString();
  EXPECT_EQ(result.editOperation(), EditOperation::Update);
  // The row is changed in place, so the attachment keeps its id and can be retrieved by it below.
  EXPECT_EQ(result.attachmentObjectId(), photo);
  EXPECT_EQ(result.globalId(), "{11111111-2222-4333-8444-555555555501}");
  EXPECT_TRUE(braced_upper_guid.match(result.attachmentGlobalId()).hasMatch());
  open_();
  stored = retrieve_(1, photo);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->name(), "photo.gif");
  EXPECT_EQ(stored->contentType(), "image/png");
  EXPECT_EQ(stored->data(), QByteArray("GIF89a"));
}

// Deleting an attachment the feature does not have must not report
// success, and must leave the stored ones alone.
TEST_F(Local_attachments, deleting_an_unknown_attachment_fails_and_keeps_the_stored_ones)
{
  // Feature 1 has this one attachment, so photo + 100 is an id it does not have.
  const qint64 photo = stored_photo_();
  const AttachmentEditResult missing = delete_(1, photo + 100);
  EXPECT_FALSE(missing.isSuccess());
  EXPECT_EQ(missing.error().code(), -1);
  EXPECT_EQ(missing.error().description(), "The specified attachment to delete was not found.");
  EXPECT_EQ(delete_(999, photo).error().description(), "An error occurred while locating the feature to update.");
  open_();
  // Both failed deletes have to leave the file as it was, with the one attachment still listed.
  ASSERT_EQ(infos_(1).size(), 1);

  const AttachmentEditResult deleted = delete_(1, photo);
  ASSERT_TRUE(deleted.isSuccess()) << deleted.error().description().toStdString();
  EXPECT_EQ(deleted.editOperation(), EditOperation::Delete);
  // The answer carries the identity of the attachment although its row is gone by then.
  EXPECT_TRUE(braced_upper_guid.match(deleted.attachmentGlobalId()).hasMatch());
  open_();
  EXPECT_TRUE(infos_(1).isEmpty());
  EXPECT_EQ(retrieve_(1, photo), nullptr);
}

// A replica tracks its attachment rows: what was added, replaced and
// deleted since the download is what an upload sends.
class Replica_attachments : public Local_attachments {
protected:
  // The flag has to be set first, because the base SetUp that follows makes the file.
  void SetUp() override
  {
    replica_ = true;
    Local_attachments::SetUp();
  }
  // The implementation object is a direct child of the table and is looked up on each call, so the
  // result fits the current table_. Do not keep the reference across open_, which destroys that
  // table.
  Geodatabase_feature_table_impl& impl_() const
  {
    return *static_cast<Geodatabase_feature_table_impl*>(
        table_->findChild<Geodatabase_feature_table_impl*>(QString(), Qt::FindDirectChildrenOnly));
  }
};

// The rows are maps keyed by column name: REL_OBJECTID and REL_GLOBALID point to the feature,
// ATTACHMENTID to the attachment itself.
TEST_F(Replica_attachments, pending_edits_list_the_attachment_rows_changed_since_the_download)
{
  EXPECT_TRUE(impl_().added_attachments().isEmpty());
  const qint64 photo = stored_photo_();
  const QList<QVariantMap> added = impl_().added_attachments();
  ASSERT_EQ(added.size(), 1);
  EXPECT_EQ(added.at(0).value("ATTACHMENTID").toLongLong(), photo);
  EXPECT_EQ(added.at(0).value("REL_OBJECTID").toLongLong(), 1);
  EXPECT_EQ(added.at(0).value("CONTENT_TYPE").toString(), "image/png");
  EXPECT_EQ(added.at(0).value("ATT_NAME").toString(), "photo.png");
  EXPECT_EQ(added.at(0).value("REL_GLOBALID").toString(), "{11111111-2222-4333-8444-555555555501}");
  EXPECT_TRUE(impl_().deleted_attachments().isEmpty());

  // An attachment both added and deleted since the download cancels out: it is no longer listed as
  // added, and it does not turn up as updated.
  ASSERT_TRUE(delete_(1, photo).isSuccess());
  EXPECT_TRUE(impl_().added_attachments().isEmpty());
  EXPECT_TRUE(impl_().updated_attachments().isEmpty());
}

TEST_F(Replica_attachments, clearing_edits_reverts_the_attachment_edits_with_the_rows)
{
  // One attachment added to a downloaded feature, one to a feature added
  // since the download: both are local edits and go with clearEdits.
  const QList<AttachmentInfo> before = infos_(1);
  const qint64 photo = stored_photo_();
  // The table keeps the features it adds.
  const qint64 added = table_->addFeature(
      new GeodatabaseFeature({{"Name", "new"}, {"Kind", 1}}, table_, Point(40, 40, SpatialReference(4326))));
  // addFeature gives -1 on failure, which must not go on to add_ as a feature id.
  ASSERT_NE(added, -1);
  GeodatabaseAttachment note(QByteArray("note", 4), "note.txt", "text/plain");
  ASSERT_TRUE(add_(added, &note).isSuccess());
  ASSERT_EQ(impl_().added_attachments().size(), 2);

  table_->clearEdits();
  EXPECT_TRUE(impl_().added_attachments().isEmpty());
  EXPECT_TRUE(impl_().updated_attachments().isEmpty());
  EXPECT_TRUE(impl_().deleted_attachments().isEmpty());
  EXPECT_FALSE(geodatabase_->hasLocalEdits());
  // The added feature is gone together with its attachment, while the downloaded feature 1 stays
  // and is back to the number of attachments it had before.
  EXPECT_EQ(table_->feature(added), nullptr);
  EXPECT_TRUE(infos_(added).isEmpty());
  EXPECT_EQ(infos_(1).size(), before.size());
  EXPECT_EQ(retrieve_(1, photo), nullptr);
}

TEST(Local_attachments_unbound, every_operation_is_answered)
{
  // A default-constructed table has no geodatabase behind it, so the fixture and its file are not
  // needed.
  GeodatabaseFeatureTable table;
  QSignalSpy info_errors(&table, &GeodatabaseFeatureTable::queryAttachmentInfosError);
  QSignalSpy retrieve_errors(&table, &GeodatabaseFeatureTable::retrieveAttachmentError);
  QSignalSpy added(&table, &GeodatabaseFeatureTable::addAttachmentComplete);
  QSignalSpy updated(&table, &GeodatabaseFeatureTable::updateAttachmentComplete);
  QSignalSpy deleted(&table, &GeodatabaseFeatureTable::deleteAttachmentComplete);
  GeodatabaseAttachment attachment(QByteArray("x"), "a.txt", "text/plain");
  table.queryAttachmentInfos(1);
  table.retrieveAttachment(1, 7);
  table.addAttachment(1, &attachment);
  table.updateAttachment(1, 7, &attachment);
  table.deleteAttachment(1, 7);
  // The size is looked at first because waiting for one spy runs the event loop, which may deliver
  // the answers of the others as well. Waiting for a signal that has already come would time out.
  for (QSignalSpy* spy : {&info_errors, &retrieve_errors, &added, &updated, &deleted})
    EXPECT_TRUE(spy->size() == 1 || spy->wait(10000));
  EXPECT_EQ(info_errors.at(0).at(0).value<ServiceError>().message(), "GeodatabaseFeatureTable not initialized");
  // Even the error names the attachment asked for, 7, as its second argument.
  EXPECT_EQ(retrieve_errors.at(0).at(1).toLongLong(), 7);
  EXPECT_EQ(added.at(0).at(0).value<AttachmentEditResult>().error().description(), "Unable to add attachment.");
  EXPECT_EQ(updated.at(0).at(0).value<AttachmentEditResult>().error().description(), "Unable to update attachment.");
  EXPECT_EQ(deleted.at(0).at(0).value<AttachmentEditResult>().error().description(), "An unspecified error occurred.");
}

} // namespace
