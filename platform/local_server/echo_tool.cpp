// The echo tool's answers and its jobs, which live as long as the program.
#include "echo_tool.h"

#include "service_kinds.h"

#include <QJsonArray>

namespace Local_server_program {

namespace {

// Both "execute" and a job's "results/Output" answer through this, so the two ways of running the
// tool give the value in one shape.
QJsonObject output(const QString& input)
{
  return QJsonObject{{QStringLiteral("paramName"), QStringLiteral("Output")},
                     {QStringLiteral("dataType"), QStringLiteral("GPString")},
                     {QStringLiteral("value"), input}};
}

// Goes with every job answer, while "execute" sends an empty message list.
QJsonArray done_messages()
{
  return QJsonArray{
      QJsonObject{{QStringLiteral("type"), QStringLiteral("wexoJobMessageTypeInformative")},
                  {QStringLiteral("description"), QStringLiteral("Succeeded")}}};
}

} // namespace

QJsonObject Echo_tool::answer(const QStringList& steps, bool asynchronous, const QString& input)
{
  if (steps.isEmpty())
    return description_(asynchronous);
  const QString step = steps.value(0);
  // The size check lets "execute" with further steps fall through to the 400 at the end.
  if (step == QLatin1String("execute") && steps.size() == 1) {
    if (asynchronous)
      return error_answer(400, QStringLiteral("An asynchronous service runs its tasks as jobs."));
    return QJsonObject{{QStringLiteral("results"), QJsonArray{output(input)}},
                       {QStringLiteral("messages"), QJsonArray()}};
  }
  if (step == QLatin1String("submitJob") && steps.size() == 1) {
    if (!asynchronous)
      return error_answer(400,
                          QStringLiteral("A synchronous service runs its tasks with execute."));
    // The counter is raised before use, so the first job is "j1", and since it only grows, no id
    // is given twice by one object. Entries are not removed from the map, so a job can be asked
    // about for as long as the tool object lives.
    const QString id = QStringLiteral("j") + QString::number(++last_job_);
    jobs_.insert(id, input);
    return job_answer_(id);
  }
  if (step == QLatin1String("jobs") && steps.size() >= 2) {
    // constFind looks the id up without adding an entry for an unknown one. The iterator stays
    // valid through this branch because nothing here changes the map.
    const auto job = jobs_.constFind(steps.at(1));
    if (job == jobs_.constEnd())
      return error_answer(404, QStringLiteral("No such job."));
    if (steps.size() == 2)
      return job_answer_(job.key());
    // A path ending in "jobs/j1/results/Output" arrives as four steps and gives back the stored
    // input. Three steps, or another result name, end in the 404 below.
    if (steps.size() == 4 && steps.at(2) == QLatin1String("results") &&
        steps.at(3) == QLatin1String("Output"))
      return output(job.value());
    return error_answer(404, QStringLiteral("No such job resource."));
  }
  return error_answer(400, QStringLiteral("Unknown task operation."));
}

// The declared parameter names "Input" and "Output" have to agree with the names used by output()
// and by the job's result path.
QJsonObject Echo_tool::description_(bool asynchronous)
{
  const auto parameter = [](const QString& name, const char* direction, const char* kind) {
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("displayName"), name},
                       {QStringLiteral("dataType"), QStringLiteral("GPString")},
                       {QStringLiteral("direction"), QLatin1String(direction)},
                       {QStringLiteral("parameterType"), QLatin1String(kind)},
                       {QStringLiteral("defaultValue"), QString()}};
  };
  return QJsonObject{
      {QStringLiteral("name"), task_name()},
      {QStringLiteral("displayName"), task_name()},
      {QStringLiteral("category"), QString()},
      {QStringLiteral("helpUrl"), QString()},
      {QStringLiteral("executionType"), execution_type_text(asynchronous)},
      {QStringLiteral("parameters"),
       QJsonArray{parameter(QStringLiteral("Input"), "wexoGPParameterDirectionInput",
                            "wexoGPParameterTypeRequired"),
                  parameter(QStringLiteral("Output"), "wexoGPParameterDirectionOutput",
                            "wexoGPParameterTypeDerived")}}};
}

// The status is a constant because a job has no work left once its input is stored. The id is not
// checked here: answer() passes one it has just inserted or found. The result's paramUrl is
// relative, and its two parts are the steps that answer() accepts after the job id.
QJsonObject Echo_tool::job_answer_(const QString& id) const
{
  return QJsonObject{
      {QStringLiteral("jobId"), id},
      {QStringLiteral("jobStatus"), QStringLiteral("wexoJobSucceeded")},
      {QStringLiteral("results"),
       QJsonObject{{QStringLiteral("Output"),
                    QJsonObject{{QStringLiteral("paramUrl"), QStringLiteral("results/Output")}}}}},
      {QStringLiteral("messages"), done_messages()}};
}

} // namespace Local_server_program
