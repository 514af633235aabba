// Edit outcomes, attachments, relationships and editor tracking as the
// services send them: 64-bit ids, numbers sent as text, errors nested in
// results, which members count for emptiness and what clear() keeps, and
// how old an edit looks.
#include "qt_api/attachment_info.h"
#include "qt_api/edit_info.h"
#include "qt_api/feature_edit_result.h"
#include "qt_api/field.h"
#include "qt_api/layer_relationship.h"
#include "qt_api/layer_sync_info.h"
#include "qt_api/time_info.h"
#include "qt_api/upload_response.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

#include "core_test_data.h"

namespace {

using namespace Gavlin;
using core_test::element_texts;
using core_test::map_of;
using core_test::read_data;

TEST(Feature_edit_result, reads_an_apply_edits_answer)
{
  const QVariantMap answer = map_of(read_data("apply_edits.json"));
  auto result_of = [&answer](const char* list, int i) {
    FeatureEditResult result;
    result.fromJson(Gavlin::variant_to_json(answer.value(list).toList().value(i)));
    return result;
  };

  const FeatureEditResult added = result_of("addResults", 0);
  EXPECT_EQ(added.objectId(), 618);
  EXPECT_EQ(added.globalId(), "{5B0C4B1E-8A55-4F2A-9E0B-2C4D3E1F7A10}");
  EXPECT_TRUE(added.isSuccess());
  EXPECT_TRUE(added.error().isEmpty());
  EXPECT_FALSE(added.isEmpty());

  // Known by its object id alone: empty although it succeeded.
  const FeatureEditResult updated = result_of("updateResults", 0);
  EXPECT_TRUE(updated.isSuccess());
  EXPECT_TRUE(updated.globalId().isEmpty());
  EXPECT_TRUE(updated.isEmpty());

  const FeatureEditResult failed = result_of("updateResults", 1);
  EXPECT_EQ(failed.objectId(), Q_INT64_C(4294967301));
  EXPECT_FALSE(failed.isSuccess());
  EXPECT_EQ(failed.error().code(), 1019);
  EXPECT_FALSE(failed.isEmpty());
  EXPECT_EQ(failed.toString(), "FeatureEditResult [objectId=4294967301, globalId=, success=false, "
                               "error=FeatureEditError [code=1019, description=Object is missing or not "
                               "editable.]]");

  // Numbers and flags sent as text are converted.
  const FeatureEditResult deleted = result_of("deleteResults", 0);
  EXPECT_EQ(deleted.objectId(), 23);
  EXPECT_TRUE(deleted.isSuccess());

  // A copy does not share the record: clearing the source leaves it whole.
  FeatureEditResult copy = failed;
  FeatureEditResult source = failed;
  source.clear();
  EXPECT_EQ(copy.error().code(), 1019);
  EXPECT_EQ(source.error().code(), -1);
  // clear() keeps object id and success.
  EXPECT_EQ(source.objectId(), Q_INT64_C(4294967301));
  EXPECT_TRUE(source.isEmpty());
}

TEST(Feature_edit_error, text_and_reading)
{
  FeatureEditError error;
  error.fromJson(R"({"code": 1000, "description": "x"})");
  EXPECT_EQ(error.toString(), "FeatureEditError [code=1000, description=x]");
  // Missing keys read as 0 and empty text, which is not the unset −1.
  error.fromJson("{}");
  EXPECT_EQ(error.code(), 0);
  EXPECT_FALSE(error.isEmpty());
  const FeatureEditError made(404, "gone");
  EXPECT_EQ(made.toString(), "FeatureEditError [code=404, description=gone]");
}

TEST(Attachment_info, sizes_and_ids_are_64_bit)
{
  const QStringList elements = element_texts("attachment_infos.json", "attachmentInfos");
  ASSERT_EQ(elements.size(), 3);
  const struct {
    qint64 id;
    qint64 size;
    const char* text;
  } rows[] = {
      {31, 48213, "AttachmentInfo [id=31, contentType=image/jpeg, size=48213, name=pier.jpg]"},
      // Decimal text beyond 32 bits.
      {Q_INT64_C(8589934592), Q_INT64_C(1073741824000),
       "AttachmentInfo [id=8589934592, contentType=application/pdf, size=1073741824000, name=survey.pdf]"},
      // Text that is not a number.
      {33, 0, "AttachmentInfo [id=33, contentType=text/plain, size=0, name=notes.txt]"},
  };
  for (int i = 0; i < elements.size(); ++i) {
    AttachmentInfo info;
    info.fromJson(elements[i]);
    EXPECT_EQ(info.attachmentId(), rows[i].id) << i;
    EXPECT_EQ(info.size(), rows[i].size) << i;
    EXPECT_EQ(info.toString(), rows[i].text);
  }
}

// A server may answer any JSON number where a 64-bit member stands: one no
// qint64 holds reads as the member's "none" (0 for a count or id, no date
// for a date that can be none, the epoch for one that cannot; a date field
// refuses it), where Qt's unchecked rounding would convert it with undefined
// behaviour; a large number that fits reads as itself.
TEST(Answer_members, a_number_no_qint64_holds_reads_as_none)
{
  // What a date member reads as when it holds no date.
  constexpr qint64 no_date = -2;
  const auto ms_of = [](const QDateTime& date) { return date.isValid() ? date.toMSecsSinceEpoch() : no_date; };
  const struct {
    const char* member;
    // What the member reads as when the number is refused.
    qint64 none;
    std::function<qint64(const QString&)> read;
  } members[] = {
      {"attachment id", 0,
       [](const QString& number) {
         AttachmentInfo info;
         info.fromJson(QStringLiteral(R"({"id":%1})").arg(number));
         return info.attachmentId();
       }},
      {"attachment size", 0,
       [](const QString& number) {
         AttachmentInfo info;
         info.fromJson(QStringLiteral(R"({"size":%1})").arg(number));
         return info.size();
       }},
      {"edit result's object id", 0,
       [](const QString& number) {
         FeatureEditResult result;
         result.fromJson(QStringLiteral(R"({"objectId":%1,"success":true})").arg(number));
         return result.objectId();
       }},
      {"layer's server generation", 0,
       [](const QString& number) {
         LayerSyncInfo info;
         info.fromJson(QStringLiteral(R"({"id":1,"serverGen":%1})").arg(number));
         return info.getImpl().server_generation;
       }},
      // An extent's ends are counts of milliseconds with no "none": the
      // epoch stands for it.
      {"time extent's start", 0,
       [](const QString& number) {
         TimeInfo info;
         info.fromJson(QStringLiteral(R"({"timeExtent":[%1,0]})").arg(number));
         return info.timeExtent() ? info.timeExtent()->startMSecs() : -1;
       }},
      {"time extent's end", 0,
       [](const QString& number) {
         TimeInfo info;
         info.fromJson(QStringLiteral(R"({"timeExtent":[0,%1]})").arg(number));
         return info.timeExtent() ? info.timeExtent()->endMSecs() : -1;
       }},
      {"uploaded item's date", no_date,
       [&](const QString& number) {
         Upload_response response;
         response.from_json(QStringLiteral(R"({"success":true,"item":{"itemID":"i","date":%1}})").arg(number));
         return ms_of(response.date());
       }},
      {"date field's value (refused)", -1,
       [](const QString& number) {
         QVariantMap answer;
         json_to_variant_map(answer, QStringLiteral(R"({"v":%1})").arg(number));
         QVariant value = answer.value(QStringLiteral("v"));
         return Field::convertValueType(value, FieldType::Date) ? value.toDateTime().toMSecsSinceEpoch() : -1;
       }},
  };
  const char* const too_large[] = {"1e300", "-1e300", "9223372036854775808.0"};
  for (const auto& member : members) {
    SCOPED_TRACE(member.member);
    for (const char* number : too_large)
      EXPECT_EQ(member.read(QLatin1String(number)), member.none) << number;
    EXPECT_EQ(member.read(QStringLiteral("4102444800000.0")), Q_INT64_C(4102444800000));
  }
}

TEST(Layer_relationship_and_edit_fields, read_from_a_layer_description)
{
  const QVariantMap layer = map_of(read_data("layer_description.json"));
  const QVariantList relationships = layer.value("relationships").toList();
  LayerRelationship first;
  first.fromJson(Gavlin::variant_to_json(relationships.value(0)));
  EXPECT_EQ(first.toString(), "[Id: 2, Name: Inspections, RelatedTableId: 4]");
  // Without "relatedTableId" the id reads as 0, so the value is not empty.
  LayerRelationship second;
  second.fromJson(Gavlin::variant_to_json(relationships.value(1)));
  EXPECT_EQ(second.relatedTableId(), 0);
  EXPECT_FALSE(second.isEmpty());

  EditFieldsInfo fields;
  fields.fromJson(Gavlin::variant_to_json(layer.value("editFieldsInfo")));
  EXPECT_EQ(fields.creatorField(), "created_user");
  EXPECT_EQ(fields.creationDateField(), "created_date");
  EXPECT_EQ(fields.editorField(), "last_edited_user");
  EXPECT_EQ(fields.editDateField(), "last_edited_date");
  EXPECT_EQ(fields.realm(), "harbour");
}

TEST(Edit_info, display_pattern_by_age)
{
  const qint64 second = 1000;
  const qint64 minute = 60 * second;
  const qint64 hour = 60 * minute;
  const qint64 day = 24 * hour;
  const struct {
    qint64 age; // Milliseconds before now; negative: in the future.
    DateDisplayPattern pattern;
  } rows[] = {
      {30 * second, DateDisplayPattern::Seconds}, {90 * second, DateDisplayPattern::Minute},
      {10 * minute, DateDisplayPattern::Minutes}, {90 * minute, DateDisplayPattern::Hour},
      {3 * hour, DateDisplayPattern::Hours},      {3 * day, DateDisplayPattern::Weekday},
      {8 * day, DateDisplayPattern::Full},        {-5 * day, DateDisplayPattern::Seconds},
  };
  for (const auto& row : rows) {
    const EditInfo info("harbourmaster", QDateTime::currentMSecsSinceEpoch() - row.age, ActionType::Edit);
    EXPECT_EQ(info.displayPattern(), row.pattern) << row.age;
  }
  // An unset date is "just now", however far the epoch lies.
  EXPECT_EQ(EditInfo().displayPattern(), DateDisplayPattern::Seconds);
}

// Whether a value is empty when new, after reading or making it, after
// clear() and once moved from.
struct Lifecycle {
  bool fresh;
  bool filled;
  bool cleared;
  bool moved_from;
  bool operator==(const Lifecycle& o) const
  {
    return fresh == o.fresh && filled == o.filled && cleared == o.cleared && moved_from == o.moved_from;
  }
};

template <class T>
Lifecycle lifecycle_of(const std::function<void(T&)>& fill)
{
  Lifecycle l{};
  T value;
  l.fresh = value.isEmpty();
  fill(value);
  l.filled = value.isEmpty();
  T copy = value;
  copy.clear();
  l.cleared = copy.isEmpty();
  T taken = std::move(value);
  l.moved_from = value.isEmpty(); // NOLINT(bugprone-use-after-move): a moved-from value reads as empty
  return l;
}

template <class T>
std::function<void(T&)> reading(const char* json)
{
  return [json](T& value) { value.fromJson(json); };
}

TEST(Edit_values, empty_and_clear)
{
  const struct {
    const char* name;
    Lifecycle actual;
    Lifecycle expected;
  } rows[] = {
      {"FeatureEditResult",
       lifecycle_of<FeatureEditResult>(reading<FeatureEditResult>(R"({"globalId": "g"})")),
       {true, false, true, true}},
      {"FeatureEditError",
       lifecycle_of<FeatureEditError>(reading<FeatureEditError>(R"({"code": -1, "description": "d"})")),
       {true, false, true, true}},
      {"AttachmentInfo",
       lifecycle_of<AttachmentInfo>(reading<AttachmentInfo>(R"({"id": -1, "size": 1})")),
       {true, false, true, true}},
      {"LayerRelationship",
       lifecycle_of<LayerRelationship>(reading<LayerRelationship>(R"({"name": "n"})")),
       {true, false, true, true}},
      {"EditFieldsInfo",
       lifecycle_of<EditFieldsInfo>(reading<EditFieldsInfo>(R"({"realm": "r"})")),
       {true, false, true, true}},
      {"EditInfo",
       lifecycle_of<EditInfo>([](EditInfo& v) { v = EditInfo(QString(), 0, ActionType::Edit); }),
       {true, false, true, true}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.actual, row.expected) << row.name;

  // What each clear() keeps.
  FeatureEditResult result;
  result.fromJson(R"({"objectId": 5, "success": true, "globalId": "g"})");
  result.clear();
  EXPECT_EQ(result.objectId(), 5);
  EXPECT_TRUE(result.isSuccess());
  AttachmentInfo attachment;
  attachment.fromJson(R"({"id": 4, "size": 9, "name": "n", "contentType": "c"})");
  attachment.clear();
  EXPECT_EQ(attachment.attachmentId(), -1);
  EXPECT_EQ(attachment.size(), 0);
  LayerRelationship relationship;
  relationship.fromJson(R"({"id": 4, "relatedTableId": 9})");
  relationship.clear();
  EXPECT_EQ(relationship.layerId(), -1);
  EXPECT_EQ(relationship.relatedTableId(), -1);
}

} // namespace
