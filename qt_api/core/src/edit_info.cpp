// Editor-tracking field names and edit records, and how old an edit looks.
#include "qt_api/edit_info.h"

#include <QDateTime>

#include "qt_api/json_conversion.h"

namespace Gavlin {

// Holds the names of the editor-tracking fields and the record of a single edit, and picks a date
// pattern that suits the age of that edit. Both public classes keep their values in an impl record
// reached through impl_: getters go through read(), changes through write(). Clearing assigns a
// default record, which isEmpty then reports as empty.
struct Edit_fields_info_impl {
  QString creator_field;
  QString creation_date_field;
  QString editor_field;
  QString edit_date_field;
  QString realm;
};

struct Edit_info_impl {
  ActionType action = ActionType::Creation;
  QString user_id;
  // Milliseconds since the epoch, as displayPattern subtracts it from the current time in that
  // unit; 0 stands for no date.
  qint64 date = 0;
};

// --- EditFieldsInfo ---

EditFieldsInfo::EditFieldsInfo() = default;
EditFieldsInfo::EditFieldsInfo(const EditFieldsInfo& other) = default;
EditFieldsInfo::EditFieldsInfo(EditFieldsInfo&& other) noexcept = default;
EditFieldsInfo& EditFieldsInfo::operator=(const EditFieldsInfo& other) = default;
EditFieldsInfo& EditFieldsInfo::operator=(EditFieldsInfo&& other) noexcept = default;
EditFieldsInfo::~EditFieldsInfo() = default;

// All five members are assigned on each call, so a key absent from the JSON ends as an empty
// string and does not keep its earlier value.
void EditFieldsInfo::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Edit_fields_info_impl& d = impl_.write();
  d.creator_field = map.value(QStringLiteral("creatorField")).toString();
  d.creation_date_field = map.value(QStringLiteral("creationDateField")).toString();
  d.editor_field = map.value(QStringLiteral("editorField")).toString();
  d.edit_date_field = map.value(QStringLiteral("editDateField")).toString();
  d.realm = map.value(QStringLiteral("realm")).toString();
}

QString EditFieldsInfo::creatorField() const { return impl_.read().creator_field; }
QString EditFieldsInfo::creationDateField() const { return impl_.read().creation_date_field; }
QString EditFieldsInfo::editorField() const { return impl_.read().editor_field; }
QString EditFieldsInfo::editDateField() const { return impl_.read().edit_date_field; }
QString EditFieldsInfo::realm() const { return impl_.read().realm; }

bool EditFieldsInfo::isEmpty() const
{
  const Edit_fields_info_impl& d = impl_.read();
  return d.creator_field.isEmpty() && d.creation_date_field.isEmpty() && d.editor_field.isEmpty() &&
         d.edit_date_field.isEmpty() && d.realm.isEmpty();
}

void EditFieldsInfo::clear() { impl_.write() = Edit_fields_info_impl(); }

// --- EditInfo ---

EditInfo::EditInfo() = default;
EditInfo::EditInfo(const QString& userId, const qint64& date, const ActionType& action)
{
  Edit_info_impl& d = impl_.write();
  d.user_id = userId;
  d.date = date;
  d.action = action;
}
EditInfo::EditInfo(const EditInfo& other) = default;
EditInfo::EditInfo(EditInfo&& other) noexcept = default;
EditInfo& EditInfo::operator=(const EditInfo& other) = default;
EditInfo& EditInfo::operator=(EditInfo&& other) noexcept = default;
EditInfo::~EditInfo() = default;

QString EditInfo::userId() const { return impl_.read().user_id; }
qint64 EditInfo::dateValue() const { return impl_.read().date; }
ActionType EditInfo::action() const { return impl_.read().action; }

// The limits are tested in rising order, so each test relies on the earlier ones having failed. An
// age of 90 seconds gives Minute, 30 minutes gives Minutes, 90 minutes gives Hour, 5 hours gives
// Hours and 3 days gives Weekday.
DateDisplayPattern EditInfo::displayPattern() const
{
  const qint64 date = dateValue();
  const qint64 age = QDateTime::currentMSecsSinceEpoch() - date;
  constexpr qint64 minute = 60 * 1000;
  constexpr qint64 hour = 60 * minute;
  constexpr qint64 day = 24 * hour;
  // A date ahead of the local clock has a negative age and lands here too.
  if (date == 0 || age < minute)
    return DateDisplayPattern::Seconds;
  if (age < 2 * minute)
    return DateDisplayPattern::Minute;
  if (age < hour)
    return DateDisplayPattern::Minutes;
  if (age < 2 * hour)
    return DateDisplayPattern::Hour;
  if (age < day)
    return DateDisplayPattern::Hours;
  // Below seven days a weekday name still points to one day; from exactly seven days on, the full
  // date is used.
  if (age < 7 * day)
    return DateDisplayPattern::Weekday;
  return DateDisplayPattern::Full;
}

// The default action counts as unset, so a record with any other action is not empty, even without
// a user or date.
bool EditInfo::isEmpty() const
{
  const Edit_info_impl& d = impl_.read();
  return d.user_id.isEmpty() && d.date == 0 && d.action == ActionType::Creation;
}

void EditInfo::clear() { impl_.write() = Edit_info_impl(); }

} // namespace Gavlin
