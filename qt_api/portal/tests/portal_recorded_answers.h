// What the operation tests share: the recorded portal answers of
// tests/data served by the local test service, a portal whose signed-in
// user is set without a sign-in, and waiting for a request's end.
#pragma once

#include "portal_impl.h"

#include "qt_api/portal.h"
#include "qt_api/portal_download_operations.h"
#include "qt_api/portal_task.h"

#include "local_service.h"
#include "qt_wait_until.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QVariantMap>

namespace portal_test {

// One file of recorded answers, as a map of answer names to answers.
inline QVariantMap recorded(const char* file)
{
  QFile data(QStringLiteral(PORTAL_TEST_DATA "/") + QLatin1String(file));
  if (!data.open(QIODevice::ReadOnly))
    ADD_FAILURE() << "cannot read " << file;
  return QJsonDocument::fromJson(data.readAll()).object().toVariantMap();
}

// The names of a request's query items, sorted.
inline QStringList query_names(const Gavlin_test::Http_request& request)
{
  QStringList names;
  for (const auto& item : QUrlQuery(request.query).queryItems())
    names.append(item.first);
  names.sort();
  return names;
}

inline Gavlin_test::Http_response answer(const QVariant& value)
{
  return Gavlin_test::Http_response::json(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

// The pages keyed by their start, served by the "start" the request asks.
inline Gavlin_test::Route paged(const QVariantMap& pages)
{
  return [pages](const Gavlin_test::Http_request& request) {
    const QString start = request.item(QStringLiteral("start"));
    const QVariant page = pages.value(start.isEmpty() ? QStringLiteral("1") : start);
    if (page.isNull())
      return Gavlin_test::Http_response::json(R"({"error":{"code":400,"message":"no such page"}})");
    return answer(page);
  };
}

// The portal's signed-in user, as the end of a sign-in leaves it.
inline void set_signed_in_user(Gavlin::Portal& portal, const QString& username)
{
  auto* user = portal.impl()->findChild<Gavlin::PortalDownloadUserInfo*>();
  ASSERT_NE(user, nullptr);
  Gavlin::PortalUserInfo info;
  info.setUsername(username);
  user->setUserInfo(info);
}

inline ::testing::AssertionResult ends(Gavlin::PortalTask& task)
{
  return gavlin_test::wait_with_events("the request ends", [&task] {
    return task.readyState() == Gavlin::PortalReadyState::Complete ||
           task.readyState() == Gavlin::PortalReadyState::Error;
  });
}

} // namespace portal_test
