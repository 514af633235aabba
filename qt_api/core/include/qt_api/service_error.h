// The error value every failed service operation reports, and the public
// API's exception class.
#pragma once

#include <QMetaType>

#include <QByteArray>
#include <QString>

#include <exception>

namespace Gavlin {

class ServiceError {
public:
  ServiceError() = default;
  ServiceError(const int& code, const QString& message, const QString& details);
  ServiceError(const ServiceError&) = default;
  ServiceError& operator=(const ServiceError&) = default;
  ~ServiceError() = default;

  int code() const { return code_; }
  QString message() const { return message_; }
  QString details() const { return details_; }

  bool isEmpty() const;
  void clear();

  // {"error":{"code":…,"details":…,"message":…}}
  QString toJson() const;
  // Reads a service's error answer; text without an "error" object leaves
  // the value empty.
  void fromJson(const QString& json);

private:
  int code_ = -1;
  QString message_;
  QString details_;
};

class Exception : public std::exception {
public:
  Exception() = default;
  explicit Exception(const QString& message) : message_(message.toUtf8()) {}
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override = default;

  const char* what() const noexcept override { return message_.constData(); }

private:
  QByteArray message_;
};

} // namespace Gavlin

// Errors travel in queued signals of the tasks.
Q_DECLARE_METATYPE(Gavlin::ServiceError)
