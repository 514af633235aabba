// What a geoprocessing service says about one task: its names, help URL,
// execution type and the description of each parameter, read from the
// task's JSON or fetched from the task's URL. Both classes are values whose
// copies are deep. The service names of the three enumerations are
// converted here.
#pragma once

#include <QList>
#include <QString>
#include <QMetaType>
#include <QStringList>

#include <memory>

namespace Gavlin {

class GPParameter;
class GP_task_info_impl;
struct GP_parameter_info_impl;
class UserCredentials;

enum class ParamDirection { Input = 0, Output = 1 };
enum class ParamType { Required = 0, Optional = 1, Derived = 2 };
enum class ExecutionType { Asynchronous = 0, Synchronous = 1 };

class GPParameterInfo {
public:
  GPParameterInfo();
  GPParameterInfo(const GPParameterInfo& other);
  GPParameterInfo(GPParameterInfo&& other) noexcept;
  GPParameterInfo& operator=(const GPParameterInfo& other);
  GPParameterInfo& operator=(GPParameterInfo&& other) noexcept;
  virtual ~GPParameterInfo();

  QString name() const;
  QString displayName() const;
  QString category() const;
  ParamDirection direction() const;
  ParamType parameterType() const;
  // A value object of the class "dataType" names: it stands for the type.
  // Owned by this description; null when the type is none of ours.
  GPParameter* dataType() const;
  // Read only from an object "defaultValue"; null otherwise.
  GPParameter* defaultValue() const;
  QStringList choiceList() const;

  bool isEmpty() const;
  // Keeps direction and parameter type.
  void clear();
  void fromJson(const QString& json);

private:
  std::shared_ptr<GP_parameter_info_impl> impl_;
};

class GPTaskInfo {
public:
  GPTaskInfo();
  GPTaskInfo(const GPTaskInfo& other);
  GPTaskInfo(GPTaskInfo&& other) noexcept;
  GPTaskInfo& operator=(const GPTaskInfo& other);
  GPTaskInfo& operator=(GPTaskInfo&& other) noexcept;
  ~GPTaskInfo();

  QString name() const;
  QString displayName() const;
  QString category() const;
  QString helpUrl() const;
  ExecutionType executionType() const;
  QList<GPParameterInfo> parameters() const;

  bool isEmpty() const;
  // Keeps the execution type.
  void clear();
  // The texts and the execution type; the parameters are not compared.
  bool operator==(const GPTaskInfo& other) const;
  bool operator!=(const GPTaskInfo& other) const { return !(*this == other); }

  void fromJson(const QString& json);
  // Blocks the calling thread until the reply; a failed request keeps
  // what was read before.
  void fromUrl(const QString& url);
  // A non-null credentials pointer replaces the stored one (not owned).
  void fromUrl(const QString& url, UserCredentials* credentials);

  static QString ParamDirectionToString(const ParamDirection& direction);
  static QString ParamTypeToString(const ParamType& type);
  static QString ExecutionTypeToString(const ExecutionType& type);
  // Case-insensitive; unknown texts give Input, Required, Asynchronous.
  static ParamDirection ParamDirectionFromString(const QString& text);
  static ParamType ParamTypeFromString(const QString& text);
  static ExecutionType ExecutionTypeFromString(const QString& text);

protected:
  void setName(const QString& name);
  void setDisplayName(const QString& name);
  void setCategory(const QString& category);
  void setHelpUrl(const QString& url);
  void setExecutionType(const ExecutionType& type);
  void setParameters(const QList<GPParameterInfo>& parameters);

private:
  std::shared_ptr<GP_task_info_impl> impl_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::GPTaskInfo)
