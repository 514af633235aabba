// One message of a solver: a type code and a description. A value whose
// copies never share.
#pragma once

#include "qt_api/value_record.h"

#include <QString>

namespace Gavlin {

struct TN_message_impl;

class TNMessage {
public:
  TNMessage();
  TNMessage(const int& type, const QString& description);
  TNMessage(const TNMessage& other);
  TNMessage(TNMessage&& other) noexcept;
  TNMessage& operator=(const TNMessage& other);
  TNMessage& operator=(TNMessage&& other) noexcept;
  ~TNMessage();

  int type() const;
  QString description() const;

  bool operator==(const TNMessage& other) const;
  bool operator!=(const TNMessage& other) const { return !(*this == other); }
  // True with an empty description, whatever the type.
  bool isEmpty() const;
  // Empties the description; the type stays.
  void clear();
  // Reads "type" (0 when missing) and "description".
  void fromJson(const QString& json);
  // "TNMessage [type=<type>, description=<description>]"
  QString toString() const;

private:
  Value_record<TN_message_impl> impl_;
};

} // namespace Gavlin
