// Rejected edits as QML reads them: ids as decimal texts, a new error object
// per read, empty wrappers past a list's end, and the types QML may not make.
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_edit_error.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table_edit_errors.h>

#include "geodatabase_edit_error_impl.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;

namespace {

// Builds rejected edits by hand and checks how the QML wrappers present them. rejected() fills a
// record through the implementation access class, because the tests need chosen ids and not ones
// from a real failed edit. The wrappers are then read directly, through a list property's count
// and at functions, and finally from QML, where creating them must fail.
Gavlin::GeodatabaseEditError rejected(qint64 objectId, qint64 attachmentId)
{
  Gavlin::GeodatabaseEditError error;
  auto& record = Gavlin::Geodatabase_edit_error_access::impl(error);
  record.set_layer_id(3);
  record.set_object_id(objectId);
  record.set_attachment_object_id(attachmentId);
  record.set_global_id(QStringLiteral("{G}"));
  record.set_error(Gavlin::FeatureEditError(1000, QStringLiteral("refused")));
  record.set_edit_operation(Gavlin::EditOperation::Update);
  record.set_attachment(true);
  return error;
}

TEST(Quenfel_geodatabase_edit_error, ids_read_as_decimal_texts)
{
  struct Case {
    qint64 objectId, attachmentId;
    const char *objectText, *attachmentText;
  };
  // The third id is 2^53 + 1, the first whole number that a JavaScript number cannot hold; as a
  // number it would read as 9007199254740992 in QML. Texts keep every digit, and negative ids keep
  // their sign.
  const Case cases[] = {{12, 5, "12", "5"}, {-1, -7, "-1", "-7"}, {9007199254740993LL, 0, "9007199254740993", "0"}};
  for (const Case& c : cases) {
    QmlGeodatabaseEditError wrapper(rejected(c.objectId, c.attachmentId), nullptr);
    EXPECT_EQ(wrapper.objectId(), QString::fromLatin1(c.objectText));
    EXPECT_EQ(wrapper.attachmentObjectId(), QString::fromLatin1(c.attachmentText));
  }
  QmlGeodatabaseEditError wrapper(rejected(1, 2), nullptr);
  EXPECT_EQ(wrapper.layerId(), 3);
  EXPECT_EQ(wrapper.editOperation(), QmlEnums::EditOperationUpdate);
  EXPECT_EQ(wrapper.editOperationString(), QStringLiteral("Update"));
  EXPECT_TRUE(wrapper.isAttachment());
}

TEST(Quenfel_geodatabase_edit_error, error_is_a_new_object_per_read)
{
  QmlGeodatabaseEditError wrapper(rejected(1, 2), nullptr);
  // Each read makes an object without a parent, which the caller has to delete; hence the
  // unique_ptr around both. The error text and code are the same in each, only the objects differ.
  std::unique_ptr<QmlFeatureEditError> first(wrapper.error());
  std::unique_ptr<QmlFeatureEditError> second(wrapper.error());
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->code(), 1000);
  EXPECT_EQ(second->description(), QStringLiteral("refused"));
  EXPECT_EQ(first->parent(), nullptr);
}

TEST(Quenfel_geodatabase_edit_error, an_attachment_result_shows_its_own_record)
{
  Gavlin::AttachmentEditResult result;
  auto& record = Gavlin::Geodatabase_edit_error_access::impl(result);
  record.success = true;
  record.set_attachment_object_id(44);
  QmlAttachmentEditResult wrapper(result, nullptr);
  EXPECT_TRUE(wrapper.isSuccess());
  EXPECT_EQ(wrapper.attachmentObjectId(), QStringLiteral("44"));
  // Through the base class the wrapper must show the same record, id 44, and not a second, empty
  // one held by the base.
  QmlGeodatabaseEditError& base = wrapper;
  EXPECT_EQ(base.rtGeodatabaseEditError().attachmentObjectId(), 44);
  // A result wrapper made from nothing must not read as a success.
  EXPECT_FALSE(QmlAttachmentEditResult().isSuccess());
}

TEST(Quenfel_geodatabase_edit_error, list_past_its_end_gives_an_empty_wrapper)
{
  QObject owner;
  QList<Gavlin::GeodatabaseEditError> errors{rejected(8, 1)};
  // The list property keeps only a pointer to errors, so the list must outlive it. Just the count
  // and at functions are given, which makes it readable but not changeable from QML.
  QQmlListProperty<QmlGeodatabaseEditError> list(&owner, &errors, &QmlGeodatabaseEditError::listCount,
                                                 &QmlGeodatabaseEditError::listAt);
  EXPECT_EQ(QmlGeodatabaseEditError::listCount(&list), 1);
  std::unique_ptr<QmlGeodatabaseEditError> inside(QmlGeodatabaseEditError::listAt(&list, 0));
  EXPECT_EQ(inside->objectId(), QStringLiteral("8"));
  // The list has one entry, so 1 is the first index past its end and -1 lies before its start.
  // Both give a wrapper that is not null and reads -1 for its ids, so QML code can use its
  // properties without a null check.
  for (int index : {1, -1}) {
    std::unique_ptr<QmlGeodatabaseEditError> outside(QmlGeodatabaseEditError::listAt(&list, index));
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->objectId(), QStringLiteral("-1")) << index;
    EXPECT_EQ(outside->layerId(), -1);
  }

  QmlGeodatabaseFeatureTableEditErrors table;
  // Without any edit errors behind it, the table wrapper still gives a usable list property that
  // counts 0.
  auto features = table.featureEditErrors();
  EXPECT_EQ(features.count(&features), 0);
  // Writing a map is accepted, yet json() is still empty afterwards.
  table.setJson({{"featureEditErrors", QVariantList{}}});
  EXPECT_TRUE(table.json().isEmpty());
}

TEST(Quenfel_geodatabase_edit_error, qml_may_not_make_them)
{
  auto engine = make_engine();
  for (const char* name : {"GeodatabaseEditError", "AttachmentEditResult", "GeodatabaseFeatureTableEditErrors"}) {
    QString errors;
    std::unique_ptr<QObject> object(
        create(*engine, QStringLiteral("import Torvik.Runtime 10.26\n%1 {}\n").arg(name), &errors));
    EXPECT_FALSE(object) << name;
    // The message is checked along with the failure. A mistyped name or a failed import would also
    // give no object, but not this text.
    EXPECT_TRUE(errors.contains(QStringLiteral("The Torvik type %1 is not creatable").arg(name)))
        << errors.toStdString();
  }
}

} // namespace
