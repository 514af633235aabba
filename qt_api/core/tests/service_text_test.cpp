// Which credentials go with a URL that a service's reply named.
#include "qt_api/service_text.h"
#include "qt_api/user_credentials.h"

#include <gtest/gtest.h>

TEST(Service_text, credentials_go_only_to_the_task_host)
{
  Gavlin::UserCredentials credentials;
  const QUrl task("https://gis.example/svc/Tools/GPServer/Task");
  struct Case {
    const char* url;
    bool with_credentials;
  };
  const Case cases[] = {
      {"https://gis.example/svc/Tools/GPServer/Task/jobs/j1", true},
      {"https://GIS.example/svc/out/folder", true},
      {"https://other.example/svc/out/folder", false},
      {"https://gis.example.other.example/x", false},
      {"https://gis.example:8443/x", false},
      {"http://gis.example/x", false},
      {"https://user@other.example/x", false},
      {"/relative/path", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Gavlin::credentials_for_url(QUrl(c.url), task, &credentials) != nullptr, c.with_credentials)
        << c.url;
}
