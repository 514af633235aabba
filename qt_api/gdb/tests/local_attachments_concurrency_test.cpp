// Attachments of a local table's features: the checks before adding, the
// identities of a new attachment, replacing and deleting stored ones, and
// what reaches the file, read back through a new geodatabase object.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in local_attachments_test.cpp.

#include "local_attachments_fixture.h"

using namespace Gavlin;

namespace {

class Local_attachments_concurrency : public Local_attachments {};

// Adds started together on one table share its connection: each gets an
// attachment of its own and every one reaches the file.
TEST_F(Local_attachments_concurrency, adds_started_together_each_store_one_attachment)
{
  constexpr int count = 6;
  std::vector<std::unique_ptr<GeodatabaseAttachment>> attachments;
  QSignalSpy added(table_, &GeodatabaseFeatureTable::addAttachmentComplete);
  for (int i = 0; i < count; ++i) {
    attachments.push_back(std::make_unique<GeodatabaseAttachment>(QByteArray(10 + i, 'a'),
                                                                  QStringLiteral("note%1.txt").arg(i), "text/plain"));
    table_->addAttachment(1 + i % 2, attachments.back().get());
    table_->queryAttachmentInfos(1);
  }
  while (added.size() < count && added.wait(10000)) {
  }
  ASSERT_EQ(added.size(), count);
  QSet<qint64> ids;
  for (const QList<QVariant>& arguments : added) {
    const AttachmentEditResult result = arguments.at(0).value<AttachmentEditResult>();
    EXPECT_TRUE(result.isSuccess()) << result.error().description().toStdString();
    ids.insert(result.attachmentObjectId());
  }
  EXPECT_EQ(ids.size(), count);
  open_();
  EXPECT_EQ(infos_(1).size() + infos_(2).size(), count);
}

} // namespace
