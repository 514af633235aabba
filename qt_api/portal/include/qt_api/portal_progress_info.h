// The progress record every portal request reports while it sends and
// receives: byte counts, a percentage and the start and estimated finish
// times. Its keys are its own (the finish time is stored under
// "estimatedFinishedTime").
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QMetaType>

namespace Gavlin {

class PortalProgressInfo : public PortalRestValue {
public:
  PortalProgressInfo() = default;
  PortalProgressInfo(const PortalProgressInfo& other) : PortalRestValue(other) {}
  PortalProgressInfo(PortalProgressInfo&& other) noexcept : PortalRestValue(std::move(other)) {}
  PortalProgressInfo& operator=(const PortalProgressInfo& other)
  {
    PortalRestValue::operator=(other);
    return *this;
  }
  PortalProgressInfo& operator=(PortalProgressInfo&& other) noexcept
  {
    PortalRestValue::operator=(std::move(other));
    return *this;
  }
  ~PortalProgressInfo() override = default;

  int bytesSent() const { return item(QStringLiteral("bytesSent")).toInt(0); }
  void setBytesSent(int bytes) { item(QStringLiteral("bytesSent")).fromInt(bytes); }
  int totalBytesToSend() const { return item(QStringLiteral("totalBytesToSend")).toInt(0); }
  void setTotalBytesToSend(int bytes) { item(QStringLiteral("totalBytesToSend")).fromInt(bytes); }
  int bytesReceived() const { return item(QStringLiteral("bytesReceived")).toInt(0); }
  void setBytesReceived(int bytes) { item(QStringLiteral("bytesReceived")).fromInt(bytes); }
  int totalBytesToReceive() const { return item(QStringLiteral("totalBytesToReceive")).toInt(0); }
  void setTotalBytesToReceive(int bytes) { item(QStringLiteral("totalBytesToReceive")).fromInt(bytes); }
  int progressPercentage() const { return item(QStringLiteral("progressPercentage")).toInt(0); }
  void setProgressPercentage(int percentage) { item(QStringLiteral("progressPercentage")).fromInt(percentage); }
  QDateTime startTime() const { return item(QStringLiteral("startTime")).toDateTime(); }
  void setStartTime(const QDateTime& time) { item(QStringLiteral("startTime")).fromDateTime(time); }
  QDateTime estimatedFinishTime() const { return item(QStringLiteral("estimatedFinishedTime")).toDateTime(); }
  void setEstimatedFinishTime(const QDateTime& time)
  {
    item(QStringLiteral("estimatedFinishedTime")).fromDateTime(time);
  }
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::PortalProgressInfo)
