// Editor tracking: which fields a service uses to record who created and
// last edited a feature and when (EditFieldsInfo), and one such record with
// the way its moment is best shown, from "just now" to a full date
// (EditInfo).
#pragma once

#include <QString>

#include "qt_api/value_record.h"

namespace Gavlin {

enum class ActionType { Creation = 0, Edit = 1 };

enum class DateDisplayPattern { Full = 0, Hour = 1, Hours = 2, Minute = 3, Minutes = 4, Seconds = 5, Weekday = 6 };

struct Edit_fields_info_impl;
struct Edit_info_impl;

class EditFieldsInfo {
public:
  EditFieldsInfo();
  EditFieldsInfo(const EditFieldsInfo& other);
  EditFieldsInfo(EditFieldsInfo&& other) noexcept;
  EditFieldsInfo& operator=(const EditFieldsInfo& other);
  EditFieldsInfo& operator=(EditFieldsInfo&& other) noexcept;
  ~EditFieldsInfo();

  // A layer's "editFieldsInfo" object.
  void fromJson(const QString& json);
  QString creatorField() const;
  QString creationDateField() const;
  QString editorField() const;
  QString editDateField() const;
  QString realm() const;
  bool isEmpty() const;
  void clear();

private:
  Value_record<Edit_fields_info_impl> impl_;
};

class EditInfo {
public:
  EditInfo();
  // date: milliseconds since the Unix epoch.
  EditInfo(const QString& userId, const qint64& date, const ActionType& action);
  EditInfo(const EditInfo& other);
  EditInfo(EditInfo&& other) noexcept;
  EditInfo& operator=(const EditInfo& other);
  EditInfo& operator=(EditInfo&& other) noexcept;
  ~EditInfo();

  QString userId() const;
  qint64 dateValue() const;
  ActionType action() const;
  // By the age of the edit now; an unset date and a date in the future
  // (clocks disagree) read as just now.
  DateDisplayPattern displayPattern() const;
  bool isEmpty() const;
  void clear();

private:
  Value_record<Edit_info_impl> impl_;
};

} // namespace Gavlin
