// The one geoprocessing tool every geoprocessing service of the
// local-server program runs, "Echo": it gives its text input "Input" back
// as its text output "Output". A synchronous service runs it at once
// ("execute"); an asynchronous one takes it as a job ("submitJob") that has
// already succeeded when it is first asked about ("jobs/<id>", its result
// under "jobs/<id>/results/Output"). The answers have the shapes the API's
// geoprocessor reads.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace Local_server_program {

class Echo_tool {
public:
  static QString task_name() { return QStringLiteral("Echo"); }

  // steps: what follows "<task>/" in the request path ("execute",
  // "submitJob", "jobs", "<id>", …; none for the task's description);
  // input: the request's "Input" item.
  QJsonObject answer(const QStringList& steps, bool asynchronous, const QString& input);

private:
  static QJsonObject description_(bool asynchronous);
  QJsonObject job_answer_(const QString& id) const;

  QHash<QString, QString> jobs_; // job id -> its input
  int last_job_ = 0;
};

} // namespace Local_server_program
