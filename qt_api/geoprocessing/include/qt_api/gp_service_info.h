// What a geoprocessing service says about itself: version, description,
// record limit, result map service, execution type and its task names.
// A value: copies are deep and get credentials of their own.
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>

#include "qt_api/gp_task_info.h"

namespace Gavlin {

class GP_service_info_impl;
class UserCredentials;

class GPServiceInfo {
public:
  GPServiceInfo();
  GPServiceInfo(const GPServiceInfo& other);
  GPServiceInfo(GPServiceInfo&& other) noexcept;
  GPServiceInfo& operator=(const GPServiceInfo& other);
  GPServiceInfo& operator=(GPServiceInfo&& other) noexcept;
  ~GPServiceInfo();

  // Blocks until the reply; an error body reads as empty fields.
  void fromUrl(const QString& url);
  // A non-null pointer replaces the stored credentials (not owned).
  void fromUrl(const QString& url, UserCredentials* credentials);
  void fromJson(const QString& json);

  QString currentVersion() const;
  void setCurrentVersion(const QString& version);
  QString serviceDescription() const;
  void setServiceDescription(const QString& description);
  int maximumRecords() const;
  void setMaximumRecords(int records);
  QString resultMapServerName() const;
  void setResultMapServerName(const QString& name);
  ExecutionType executionType() const;
  void setExecutionType(ExecutionType type);
  QStringList tasks() const;
  void setTasks(const QStringList& tasks);
  UserCredentials* credentials() const;
  QString url() const;

  // Credentials are not compared.
  bool operator==(const GPServiceInfo& other) const;
  bool operator!=(const GPServiceInfo& other) const { return !(*this == other); }
  // The execution type is not looked at.
  bool isEmpty() const;
  // Keeps the execution type and the credentials.
  void clear();

private:
  std::shared_ptr<GP_service_info_impl> impl_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::GPServiceInfo)
