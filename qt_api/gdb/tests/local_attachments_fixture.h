// Fixtures shared by local_attachments_test.cpp and local_attachments_concurrency_test.cpp.
#pragma once

#include "gdb_test_fixture.h"
#include "geodatabase_feature_table_impl.h"

#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_attachment.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geometry/point.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

using namespace Gavlin;

namespace {

// Opens the file made by the base fixture through the public classes, and turns attachment
// operations that answer by signal into calls that return their result. The helpers go through
// answer_, which starts an operation and waits up to ten seconds for its signal. Tests call open_
// again to read back what was stored. That replaces both geodatabase_ and table_, so spies and
// pointers tied to the former table must not be used afterwards.
class Local_attachments : public gdb_test::Wells_geodatabase {
protected:
  void SetUp() override
  {
    gdb_test::Wells_geodatabase::SetUp();
    // A fatal assertion in the base SetUp returns from that function only, so its failure has to
    // be asked for here.
    if (HasFatalFailure())
      return;
    wells_.reset();
    cache_.reset();
    open_();
  }
  void open_()
  {
    table_ = nullptr;
    // Destroys the former object first; the assignment alone would construct the new one while the
    // old one still had the file open.
    geodatabase_.reset();
    geodatabase_ = std::make_unique<Geodatabase>(QString::fromStdString(file_));
    table_ = geodatabase_->geodatabaseFeatureTableByLayerId(0);
    ASSERT_NE(table_, nullptr);
  }

  template <typename Signal, typename Start>
  QList<QVariant> answer_(Signal signal, Start start)
  {
    // Made before start(), so that an answer emitted during the call is counted too.
    QSignalSpy spy(table_, signal);
    start();
    if (spy.isEmpty()) {
      EXPECT_TRUE(spy.wait(10000));
    }
    EXPECT_EQ(spy.size(), 1);
    return spy.isEmpty() ? QList<QVariant>() : spy.takeFirst();
  }
  AttachmentEditResult add_(qint64 feature_id, GeodatabaseAttachment* attachment)
  {
    return answer_(&GeodatabaseFeatureTable::addAttachmentComplete,
                   [&] { table_->addAttachment(feature_id, attachment); })
        .value(0)
        .value<AttachmentEditResult>();
  }
  AttachmentEditResult update_(qint64 feature_id, qint64 attachment_id, GeodatabaseAttachment* attachment)
  {
    return answer_(&GeodatabaseFeatureTable::updateAttachmentComplete,
                   [&] { table_->updateAttachment(feature_id, attachment_id, attachment); })
        .value(0)
        .value<AttachmentEditResult>();
  }
  AttachmentEditResult delete_(qint64 feature_id, qint64 attachment_id)
  {
    return answer_(&GeodatabaseFeatureTable::deleteAttachmentComplete,
                   [&] { table_->deleteAttachment(feature_id, attachment_id); })
        .value(0)
        .value<AttachmentEditResult>();
  }
  QList<AttachmentInfo> infos_(qint64 feature_id)
  {
    return answer_(&GeodatabaseFeatureTable::queryAttachmentInfosComplete,
                   [&] { table_->queryAttachmentInfos(feature_id); })
        .value(0)
        .value<QList<AttachmentInfo>>();
  }
  std::unique_ptr<GeodatabaseAttachment> retrieve_(qint64 feature_id, qint64 attachment_id)
  {
    const QList<QVariant> arguments = answer_(&GeodatabaseFeatureTable::retrieveAttachmentComplete,
                                              [&] { table_->retrieveAttachment(feature_id, attachment_id); });
    // The answer names the attachment asked for even when none is found and the pointer is null.
    // The caller owns what is returned.
    EXPECT_EQ(arguments.value(1).toLongLong(), attachment_id);
    return std::unique_ptr<GeodatabaseAttachment>(arguments.value(0).value<GeodatabaseAttachment*>());
  }
  // A stored photo of feature 1.
  qint64 stored_photo_()
  {
    // Ten bytes: 0x89 and the nine characters of PNG-bytes.
    GeodatabaseAttachment photo(QByteArray("\x89PNG-bytes", 10), "photo.png", "image/png");
    const AttachmentEditResult added = add_(1, &photo);
    EXPECT_TRUE(added.isSuccess()) << added.error().description().toStdString();
    return added.attachmentObjectId();
  }

  std::unique_ptr<Geodatabase> geodatabase_;
  GeodatabaseFeatureTable* table_ = nullptr;
};

} // namespace
