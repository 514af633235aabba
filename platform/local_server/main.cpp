// The local-server program that the desktop API starts as its child process,
// the project's own small stand-in: it takes the one argument "appPid=<pid>"
// (it ends by itself once that process is gone),
// listens on a free port of 127.0.0.1, announces its URL on its console and
// answers the administration requests (shutdown, create and delete a
// service) and each created service's description ("?f=json"): a map
// service's, and for a service created with "editable" also its feature
// service's. A map or feature service over a geodatabase file lists the
// file's feature tables as its layers and answers a layer's rows
// (geodatabase_file.h); over any other file its description is a fixed one
// of no layers. Geoprocessing services run the built-in echo tool
// (echo_tool.h). A geocode service over a locator describes the locator and
// finds address candidates with it (locator_file.h); over any other file it
// keeps a fixed description. Other queries get a JSON error.
//
// Test switches come after the one argument, or in the environment variable
// GAVLIN_LOCAL_SERVER_FLAGS (space-separated), since the API passes exactly
// one argument: --bind-fail, --startup-fail, --silent, --announce-after=MS,
// --die-after=S, --socexit (announce each created service's exit at once),
// --ignore-shutdown, --no-create-answer (create requests get no answer),
// --feature-info-error (feature service descriptions get a JSON error),
// --map-info-error (map service descriptions get a JSON error),
// --no-map-info-answer (map service descriptions get no answer),
// --spawn-child=S (a child process that lives S seconds
// and outlives the server), --request-log=FILE (one JSON line per request),
// --stale-end-point (each create answer lists the service's end point twice,
// the first one serving nothing).
#include "echo_tool.h"
#include "geodatabase_file.h"
#include "local_service.h"
#include "locator_file.h"
#include "service_kinds.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

struct Switches {
  bool bind_fail = false;
  bool startup_fail = false;
  bool silent = false;
  bool socexit = false;
  bool ignore_shutdown = false;
  bool no_create_answer = false;
  bool feature_info_error = false;
  bool map_info_error = false;
  bool no_map_info_answer = false;
  bool stale_end_point = false;
  int announce_after_ms = 0;
  int die_after_s = 0;
  int spawn_child_s = 0;
  QString request_log;
};

Switches read_switches(QStringList words)
{
  words += QString::fromLocal8Bit(qgetenv("GAVLIN_LOCAL_SERVER_FLAGS"))
               .split(QLatin1Char(' '), Qt::SkipEmptyParts);
  Switches s;
  for (const QString& word : words) {
    const QString value = word.section(QLatin1Char('='), 1);
    if (word == QLatin1String("--bind-fail"))
      s.bind_fail = true;
    else if (word == QLatin1String("--startup-fail"))
      s.startup_fail = true;
    else if (word == QLatin1String("--silent"))
      s.silent = true;
    else if (word == QLatin1String("--socexit"))
      s.socexit = true;
    else if (word == QLatin1String("--ignore-shutdown"))
      s.ignore_shutdown = true;
    else if (word == QLatin1String("--no-create-answer"))
      s.no_create_answer = true;
    else if (word == QLatin1String("--feature-info-error"))
      s.feature_info_error = true;
    else if (word == QLatin1String("--map-info-error"))
      s.map_info_error = true;
    else if (word == QLatin1String("--no-map-info-answer"))
      s.no_map_info_answer = true;
    else if (word == QLatin1String("--stale-end-point"))
      s.stale_end_point = true;
    else if (word.startsWith(QLatin1String("--announce-after=")))
      s.announce_after_ms = value.toInt();
    else if (word.startsWith(QLatin1String("--die-after=")))
      s.die_after_s = value.toInt();
    else if (word.startsWith(QLatin1String("--spawn-child=")))
      s.spawn_child_s = value.toInt();
    else if (word.startsWith(QLatin1String("--request-log=")))
      s.request_log = value;
  }
  return s;
}

void say(const QString& line)
{
  QTextStream out(stdout);
  out << line << '\n';
  out.flush();
}

void log_request(const QString& file, const Gavlin_test::Http_request& request)
{
  if (file.isEmpty())
    return;
  QFile log(file);
  if (!log.open(QIODevice::Append))
    return;
  const QJsonObject line{
      {QStringLiteral("method"), QString::fromLatin1(request.method)},
      {QStringLiteral("path"), request.path},
      {QStringLiteral("query"), request.query},
      {QStringLiteral("contentType"), QString::fromLatin1(request.header("content-type"))},
      {QStringLiteral("body"), QString::fromUtf8(request.body)}};
  log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

// The create form as the API sends it: "name=value&…" in decoded form.
QUrlQuery form_of(const Gavlin_test::Http_request& request)
{
  return QUrlQuery(QString::fromUtf8(request.body));
}

// What a geodatabase's layer answers: its description ("<id>") or its
// rows ("<id>/query"), at most the service's record limit of them.
Gavlin_test::Http_response layer_answer(const Local_server_program::Geodatabase_file& file,
                                        const QStringList& steps,
                                        const Gavlin_test::Http_request& request, int max_records)
{
  bool numeric = false;
  const int layer = steps.at(0).toInt(&numeric);
  QJsonObject answer;
  if (steps.size() == 1 && numeric)
    answer = file.layer_description(layer);
  else if (steps.size() == 2 && numeric && steps.at(1) == QLatin1String("query"))
    answer = file.query(layer, request.item(QStringLiteral("where")),
                        request.item(QStringLiteral("returnGeometry")) != QLatin1String("false"),
                        max_records);
  if (answer.isEmpty())
    answer = Local_server_program::error_answer(404, QStringLiteral("Layer not found."));
  return Gavlin_test::Http_response::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QStringList words = app.arguments().mid(1);
  if (words.isEmpty() || !words.first().startsWith(QLatin1String("appPid="))) {
    say(QStringLiteral("Message: Server startup failed: the argument appPid=<pid> is missing"));
    return 2;
  }
  const Switches switches = read_switches(words.mid(1));
  // The server serves one application: once that process is gone nothing
  // will ask it to shut down, so it leaves by itself rather than hold its
  // port and its services for ever.
  const auto app_pid = static_cast<pid_t>(words.first().mid(int(qstrlen("appPid="))).toLongLong());
  QTimer app_watch;
  if (app_pid > 0) {
    QObject::connect(&app_watch, &QTimer::timeout, [app_pid] {
      if (::kill(app_pid, 0) != 0 && errno == ESRCH)
        QCoreApplication::exit(0);
    });
    app_watch.start(500);
  }
  // The server's own process group: what it leaves running can still be
  // found by the group after the server ended and the children were handed
  // to init.
  setpgid(0, 0);

  if (switches.bind_fail) {
    say(QStringLiteral("ERROR: transport error 202: bind failed: Address already in use"));
    return 1;
  }
  if (switches.startup_fail) {
    say(QStringLiteral("Message: Server startup failed: no licence for the local server"));
    return 1;
  }
  if (switches.spawn_child_s > 0) {
    const pid_t child = fork();
    if (child == 0) {
      sleep(static_cast<unsigned>(switches.spawn_child_s));
      _exit(0);
    }
  }
  if (switches.die_after_s > 0)
    QTimer::singleShot(switches.die_after_s * 1000, [] { _exit(3); });

  Gavlin_test::Local_service service;
  if (!service.start()) {
    say(QStringLiteral("Message: Server startup failed: cannot listen on 127.0.0.1"));
    return 1;
  }
  const QString base = service.base_url() + QStringLiteral("/torvik/rest");
  const QString log_file = switches.request_log;
  // name -> the types it answers as (the types of its end points)
  QHash<QString, QStringList> services;
  QHash<QString, QUrlQuery> forms; // name -> create form
  Local_server_program::Echo_tool echo;
  // name -> the geodatabase its map service serves, for files that are one
  QHash<QString, std::shared_ptr<Local_server_program::Geodatabase_file>> files;
  // name -> the locator its geocode service serves, for data files that name one
  QHash<QString, std::shared_ptr<Local_server_program::Locator_file>> locators;

  service.route(QStringLiteral("/torvik/rest/admin/shutdown"),
                [&](const Gavlin_test::Http_request& request) {
                  log_request(log_file, request);
                  if (!switches.ignore_shutdown)
                    QTimer::singleShot(200, &app, [] { QCoreApplication::exit(0); });
                  return Gavlin_test::Http_response::json("{\"status\":\"success\"}");
                });
  service.route(
      QStringLiteral("/torvik/rest/admin/createService"),
      [&](const Gavlin_test::Http_request& request) {
        log_request(log_file, request);
        if (switches.no_create_answer) {
          Gavlin_test::Http_response silence;
          silence.fault = Gavlin_test::Http_response::Fault::no_answer;
          return silence;
        }
        const QUrlQuery form = form_of(request);
        const QString name = form.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
        const QString type = form.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded);
        if (name.isEmpty() || type.isEmpty())
          return Gavlin_test::Http_response::json("{\"error\":{\"code\":400,\"message\":\"Service "
                                                  "name and type are required.\",\"details\":[]}}");
        const QJsonArray endpoints =
            Local_server_program::end_points(base, name, type, form, switches.stale_end_point);
        QStringList types;
        for (const QJsonValue& point : endpoints)
          types << point.toObject().value(QStringLiteral("type")).toString();
        services.insert(name, types);
        forms.insert(name, form);
        files.remove(name);
        if (type == QLatin1String("MapServer"))
          if (auto file = Local_server_program::Geodatabase_file::open(
                  form.queryItemValue(QStringLiteral("filePath"), QUrl::FullyDecoded)))
            files.insert(name, file);
        locators.remove(name);
        if (type == QLatin1String("GeocodeServer"))
          if (auto locator = Local_server_program::Locator_file::open(
                  form.queryItemValue(QStringLiteral("filePath"), QUrl::FullyDecoded),
                  form.queryItemValue(QStringLiteral("locator"), QUrl::FullyDecoded)))
            locators.insert(name, locator);
        const QJsonObject answer{{QStringLiteral("name"), name},
                                 {QStringLiteral("type"), type},
                                 {QStringLiteral("processId"), static_cast<int>(getpid())},
                                 {QStringLiteral("endpoints"), endpoints}};
        if (switches.socexit) {
          const QJsonObject exit{
              {QStringLiteral("name"), name},
              {QStringLiteral("processId"), static_cast<int>(getpid())},
              {QStringLiteral("error"), QStringLiteral("The service process ended.")}};
          QTimer::singleShot(100, [exit] {
            say(QStringLiteral("!message:socexit:") +
                QString::fromUtf8(QJsonDocument(exit).toJson(QJsonDocument::Compact)));
          });
        }
        return Gavlin_test::Http_response::json(
            QJsonDocument(answer).toJson(QJsonDocument::Compact));
      });
  service.route(
      QStringLiteral("/torvik/rest/admin/deleteService"),
      [&](const Gavlin_test::Http_request& request) {
        log_request(log_file, request);
        const QString name = request.item(QStringLiteral("name"));
        forms.remove(name);
        files.remove(name);
        locators.remove(name);
        if (services.remove(name) == 0)
          return Gavlin_test::Http_response::json(
              "{\"error\":{\"code\":404,\"message\":\"No such service.\",\"details\":[]}}");
        return Gavlin_test::Http_response::json("{\"status\":\"success\"}");
      });
  service.route(
      QStringLiteral("/torvik/rest/services/*"), [&](const Gavlin_test::Http_request& request) {
        log_request(log_file, request);
        // Split before decoding: a service name's escaped "/" stays inside its
        // own segment.
        QStringList parts;
        for (const QByteArray& part : request.raw_path.split('/'))
          if (!part.isEmpty())
            parts << QUrl::fromPercentEncoding(part);
        // torvik, rest, services, <name>, <type>[, layer…]
        if (parts.size() < 5 || !services.value(parts.at(3)).contains(parts.at(4)))
          return Gavlin_test::Http_response::json(
              "{\"error\":{\"code\":404,\"message\":\"Service not found.\",\"details\":[]}}");
        if (parts.size() > 5 && parts.at(4) == QLatin1String("GPServer") &&
            parts.at(5) == Local_server_program::Echo_tool::task_name()) {
          const bool asynchronous =
              forms.value(parts.at(3)).hasQueryItem(QStringLiteral("asynchronous"));
          return Gavlin_test::Http_response::json(
              QJsonDocument(
                  echo.answer(parts.mid(6), asynchronous, request.item(QStringLiteral("Input"))))
                  .toJson(QJsonDocument::Compact));
        }
        if (const auto locator = locators.value(parts.at(3));
            locator && parts.at(4) == QLatin1String("GeocodeServer")) {
          if (parts.size() == 5)
            return Gavlin_test::Http_response::json(
                QJsonDocument(locator->description(parts.at(3))).toJson(QJsonDocument::Compact));
          if (parts.size() == 6 && parts.at(5) == QLatin1String("findAddressCandidates"))
            return Gavlin_test::Http_response::json(
                QJsonDocument(locator->find_address_candidates([&request](const QString& key) {
                  return request.item(key);
                })).toJson(QJsonDocument::Compact));
        }
        const auto file = files.value(parts.at(3));
        const bool layered = parts.at(4) == QLatin1String("MapServer") ||
                             parts.at(4) == QLatin1String("FeatureServer");
        if (file && layered && parts.size() > 5)
          return layer_answer(
              *file, parts.mid(5), request,
              forms.value(parts.at(3)).queryItemValue(QStringLiteral("maxRecords")).toInt());
        if (parts.size() > 5)
          return Gavlin_test::Http_response::json(
              "{\"error\":{\"code\":400,\"message\":\"This local server does not read this "
              "service's data.\",\"details\":[]}}");
        const QJsonObject kind = Local_server_program::description_of(parts.at(3), parts.at(4),
                                                                      forms.value(parts.at(3)));
        if (!kind.isEmpty())
          return Gavlin_test::Http_response::json(
              QJsonDocument(kind).toJson(QJsonDocument::Compact));
        if (parts.at(4) == QLatin1String("MapServer")) {
          if (switches.no_map_info_answer) {
            Gavlin_test::Http_response silence;
            silence.fault = Gavlin_test::Http_response::Fault::no_answer;
            return silence;
          }
          if (switches.map_info_error)
            return Gavlin_test::Http_response::json(
                "{\"error\":{\"code\":500,\"message\":\"The map service cannot be "
                "described.\",\"details\":[]}}");
        }
        QJsonObject description{
            {QStringLiteral("currentVersion"), 10.2},
            {QStringLiteral("serviceDescription"), parts.at(3)},
            {QStringLiteral("layers"), file ? file->layer_list() : QJsonArray()},
            {QStringLiteral("tables"), QJsonArray()}};
        if (parts.at(4) == QLatin1String("FeatureServer")) {
          if (switches.feature_info_error)
            return Gavlin_test::Http_response::json(
                "{\"error\":{\"code\":500,\"message\":\"The feature service cannot be "
                "described.\",\"details\":[]}}");
          description.insert(QStringLiteral("capabilities"),
                             QStringLiteral("Create,Delete,Query,Update,Editing"));
          description.insert(QStringLiteral("maxRecordCount"), 1000);
          description.insert(QStringLiteral("hasVersionedData"), false);
        }
        return Gavlin_test::Http_response::json(
            QJsonDocument(description).toJson(QJsonDocument::Compact));
      });

  const QString announce = QStringLiteral("Message : Server listening on : ") + base;
  if (!switches.silent) {
    say(QStringLiteral("INFO pion: local server starting"));
    if (switches.announce_after_ms > 0)
      QTimer::singleShot(switches.announce_after_ms, [announce] { say(announce); });
    else
      say(announce);
  }
  return app.exec();
}
