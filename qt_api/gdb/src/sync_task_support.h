// Small pieces the generate and sync workers of the sync task share: the
// recovery files, request fields as URL items, job states and the job
// status reader.
#pragma once

#include "qt_api/geodatabase_sync_status_info.h"
#include "qt_api/service_error.h"

#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace Gavlin {
namespace sync_task {

extern const QString form_content;

bool read_text(const QString& path, QString& text);
// Replaced whole, so a worker killed while writing leaves the old text.
bool write_text(const QString& path, const QString& text);
// Completed, CompletedWithErrors, Failed, FailedImportChanges, Cancelled.
bool is_final(GeodatabaseStatus status);
// In the map's key order.
void add_request_fields(QUrl& url, const QMap<QString, QVariant>& fields);
// Empty unless the reply holds an "error" object.
ServiceError error_of(const QString& reply);
// A status request's answer read as the job's state. False when the answer
// is no status document (no "status" text in a JSON object): a request
// that failed, an HTTP error, an error answer or text of another kind say
// nothing of the job, which may still run. error is the answer's error,
// also for a status document that carries one; a status the answer names
// stays the job's status beside it (a service tells of a slow step so
// while the job runs on), and only one it does not name reads as Failed.
bool read_job_status(const QString& reply, GeodatabaseSyncStatusInfo& status, ServiceError& error);
// Whether a status request's error is the service's word that it knows no
// such job: HTTP 404 or 410, or an error answer of code 404, or of code
// 400 saying "Job not found". A network failure, a server error or any
// other refusal may pass while the job runs on.
bool is_job_unknown(const ServiceError& error);
// Moves a file onto another, replacing it in one step where the platform
// allows.
bool replace_file(const QString& from, const QString& to);
// A text that names one folder, whatever a replica id read from a file
// holds: only letters, digits, braces and hyphens stay.
QString folder_name_part(const QString& text);

} // namespace sync_task
} // namespace Gavlin
