// What the local-server program answers for the kinds of service beyond the
// map service: the end points of a create answer (an editable map service
// gets a feature service's end point too, a geoprocessing service drawn by
// a map service that map service's end point) and the
// fixed description ("?f=json") of geoprocessing and geocode services,
// which repeats what their create form asked for, and the program's JSON
// error.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

namespace Local_server_program {

// base ends in "/torvik/rest". With stale_first, the service's own end
// point is listed twice, the first time under a path that serves nothing.
QJsonArray end_points(const QString& base, const QString& name, const QString& type,
                      const QUrlQuery& form, bool stale_first);

// The execution type as geoprocessing descriptions write it.
QString execution_type_text(bool asynchronous);

// The JSON error every refusal of the program answers with.
QJsonObject error_answer(int code, const QString& message);

// Empty for the kinds the program describes elsewhere.
QJsonObject description_of(const QString& name, const QString& type, const QUrlQuery& form);

} // namespace Local_server_program
