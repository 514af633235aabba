// The sync task's shared file, request and state helpers.
#include "sync_task_support.h"

#include "qt_api/json_conversion.h"
#include "qt_api/url_query_item.h"

#include <QFile>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QSaveFile>
#include <QVariantMap>

#include <filesystem>
#include <system_error>

namespace Gavlin {
namespace sync_task {

// Gives the sync workers small steps that keep no state between calls: texts read from and saved
// to files, request fields added to a URL, and service replies sorted into job states and errors.
// The error that read_job_status hands back can be put to is_job_unknown, to tell a job the
// service has lost from a request that failed, and the state it reads can be put to is_final.
const QString form_content = QStringLiteral("application/x-www-form-urlencoded");

bool read_text(const QString& path, QString& text)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  // Assigned only once the file is open, so on false the caller's text is unchanged; an empty file
  // gives true and an empty text.
  text = QString::fromUtf8(file.readAll());
  return true;
}

bool write_text(const QString& path, const QString& text)
{
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.write(text.toUtf8());
  // QSaveFile remembers a failed write and commit then returns false, so the result of write needs
  // no check of its own.
  return file.commit();
}

bool is_final(GeodatabaseStatus status)
{
  switch (status) {
  case GeodatabaseStatus::Completed:
  case GeodatabaseStatus::CompletedWithErrors:
  case GeodatabaseStatus::Failed:
  case GeodatabaseStatus::FailedImportChanges:
  case GeodatabaseStatus::Cancelled:
    return true;
  // A state not listed counts as still going on, also one added to the enum later.
  default:
    return false;
  }
}

void add_request_fields(QUrl& url, const QMap<QString, QVariant>& fields)
{
  QList<QPair<QString, QString>> items;
  for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
    items.append({it.key(), request_item_text(it.value())});
  add_url_query_items(url, items);
}

ServiceError error_of(const QString& reply)
{
  ServiceError error;
  error.fromJson(reply);
  return error;
}

bool read_job_status(const QString& reply, GeodatabaseSyncStatusInfo& status, ServiceError& error)
{
  error = error_of(reply);
  QVariantMap map;
  json_to_variant_map(map, reply);
  const QVariant named = map.value(QStringLiteral("status"));
  // By this exit error is already filled in, while status is still as the caller passed it.
  if (named.type() != QVariant::String)
    return false;
  status.fromJson(reply);
  // fromJson reads any error member as the job's failure; a "success"
  // member's Completed still wins, as it does there.
  const GeodatabaseStatus said = GeodatabaseSyncStatusInfo::statusFromString(named.toString());
  // Only a name that comes back unchanged from the enum counts as known; for another text the
  // state fromJson read is kept.
  const bool known = GeodatabaseSyncStatusInfo::statusToString(said) == named.toString();
  if (!error.isEmpty() && known && !map.contains(QStringLiteral("success")))
    status.getImpl().status = said;
  return true;
}

bool is_job_unknown(const ServiceError& error)
{
  // The network layer's codes for an HTTP answer of 404 and of 410.
  if (error.code() == QNetworkReply::ContentNotFoundError || error.code() == QNetworkReply::ContentGoneError)
    return true;
  if (error.code() == 404)
    return true;
  // Code 400 alone may mean many kinds of bad request, so it counts only with these words in the
  // message or the details.
  const QLatin1String not_found("job not found");
  return error.code() == 400 && (error.message().contains(not_found, Qt::CaseInsensitive) ||
                                 error.details().contains(not_found, Qt::CaseInsensitive));
}

bool replace_file(const QString& from, const QString& to)
{
  std::error_code error;
  // The error_code form reports a failure as false instead of throwing; a move to another file
  // system fails rather than copies.
  std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                          std::filesystem::path(QFile::encodeName(to).toStdString()), error);
  return !error;
}

QString folder_name_part(const QString& text)
{
  QString name = text;
  // Each character replaced becomes one underscore, so the length stays: "a/b.c" gives "a_b_c".
  // The test against 128 is there because isLetterOrNumber also accepts letters beyond ASCII.
  for (QChar& c : name)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('{') && c != QLatin1Char('}') &&
        c != QLatin1Char('-'))
      c = QLatin1Char('_');
  return name;
}

} // namespace sync_task
} // namespace Gavlin
