// Shared helpers of the network tests: running a message to its end on a
// manager of the test's thread, and the service routes of a secured server.
#pragma once

#include "local_service.h"
#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace Gavlin_test {

inline Gavlin::Connect_message run_to_end(Gavlin::Network_manager& manager, const Gavlin::Connect_message& message,
                                          int wait_ms = 15000)
{
  QSignalSpy done(&manager, &Gavlin::Network_manager::signal_connect_response);
  manager.start_connect_message(message);
  if (!done.wait(wait_ms)) {
    ADD_FAILURE() << "the request never ended";
    return Gavlin::Connect_message();
  }
  return done.takeFirst().at(0).value<Gavlin::Connect_message>();
}

// A secured server under /svc: its info page names the token service, the
// token service answers "good" for u/p, and services accept only that token.
inline void add_secured_server(Local_service& service, const QString& token_url)
{
  service.route(
      "/svc/rest/info",
      Http_response::json(QStringLiteral(R"({"authInfo":{"isTokenBasedSecurity":true,"tokenServicesUrl":"%1"}})")
                              .arg(token_url)
                              .toUtf8()));
  service.route("/svc/tokens/generateToken", [](const Http_request& r) {
    if (r.form_item("username") == "u" && r.form_item("password") == "p+&")
      return Http_response::json(R"({"token":"good","expires":4102444800000,"ssl":true})");
    return Http_response::json(R"({"error":{"code":400,"message":"x","details":["Invalid username or password."]}})");
  });
  service.route("/svc/rest/services/*", [](const Http_request& r) {
    if (r.item("token") == "good")
      return Http_response::json(R"({"name":"served"})");
    return Http_response::json(R"({"error":{"code":499,"message":"Token Required","details":[]}})");
  });
}

} // namespace Gavlin_test
