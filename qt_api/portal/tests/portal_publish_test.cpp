// Publishing and analysis against the local test service: the publish job
// advanced by the service's status answers only (the waits between status
// requests set to 0, so no test sleeps), the errors of the chain and
// their codes, the bound on following a job stuck in processing, a new
// publish stopping the previous chain, and the value classes.
#include "qt_api/portal.h"
#include "qt_api/portal_publish.h"

#include "portal_publish_item_impl.h"
#include "portal_recorded_answers.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSignalSpy>

#include <functional>

namespace {

using Gavlin::Portal;
using Gavlin::Portal_publish_item_impl;
using Gavlin::PortalAnalyze;
using Gavlin::PortalAnalyzeParameters;
using Gavlin::PortalFileType;
using Gavlin::PortalProgressInfo;
using Gavlin::PortalPublishItem;
using Gavlin::PortalPublishItemParameters;
using Gavlin::PortalReadyState;
using Gavlin::PortalServiceInfo;
using Gavlin::PortalTask;
using Gavlin::ServiceError;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

// Both paths depend on data set elsewhere: "ann" is the user fresh() signs in, and "svc1" is the
// service item id in the recorded publish answer. A change to either needs a change here, or the
// routes no longer match.
const QString publish_path = QStringLiteral("/sharing/rest/content/users/ann/publish");
const QString status_path = QStringLiteral("/sharing/rest/content/users/ann/items/svc1/status");

PortalPublishItemParameters csv_item(const QString& id = QStringLiteral("csv1"))
{
  PortalPublishItemParameters parameters;
  parameters.setItemId(id);
  parameters.setFileType(PortalFileType::CSV);
  return parameters;
}

// What the caller of one publish saw.
struct Outcome {
  // Kept in order of arrival, so a test can compare the whole sequence and notice a step that is
  // missing or repeated.
  QList<int> progress;
  QList<ServiceError> errors;
  // Counted, not flagged, so that a publish completing twice is noticed.
  int completions = 0;

  // The lambdas hold this, and the connections have no receiver that would end them. An Outcome
  // must therefore stay where it was built, and publish must be disconnected or destroyed before
  // it can signal again after the Outcome is gone.
  explicit Outcome(PortalPublishItem& publish)
  {
    QObject::connect(&publish, &PortalTask::requestProgress,
                     [this](const PortalProgressInfo& info) { progress.append(info.progressPercentage()); });
    QObject::connect(&publish, &PortalTask::requestError, [this](const ServiceError& error) { errors.append(error); });
    QObject::connect(&publish, &PortalTask::requestComplete, [this] { ++completions; });
  }
  // Either kind of end stops the wait; the tests then check that the other kind did not happen.
  bool ended() const { return completions > 0 || !errors.isEmpty(); }
};

class Portal_publish : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(service.start());
    // Loaded before fresh(), which routes the "publish" entry of this map.
    answers = portal_test::recorded("other_answers.json");
    fresh();
  }

  // A new portal and publish over the recorded publish answer.
  void fresh()
  {
    // Routed anew because a case may have replaced the answer. The status route is left alone, so
    // a test that needs one sets it itself.
    service.route(publish_path, portal_test::answer(answers.value("publish")));
    service.clear_log();
    // The old publish goes before the portal it points to is replaced. Its connections go with it,
    // including those to an Outcome that has already left scope.
    publish.reset();
    portal = std::make_unique<Portal>(service.base_url(), nullptr);
    portal_test::set_signed_in_user(*portal, QStringLiteral("ann"));
    publish = std::make_unique<PortalPublishItem>();
    publish->setPortal(portal.get());
    // The delays belong to the object just created, so they must be set again for each new
    // publish; otherwise a test would really wait between status requests.
    chain()->set_poll_delays(0, 0);
  }

  // Looks up the implementation among the children of publish. The pointer is good until the next
  // fresh(), so callers ask for it again instead of keeping it.
  Portal_publish_item_impl* chain() const { return publish->findChild<Portal_publish_item_impl*>(); }

  // The status answers in turn, the last one repeated.
  void answer_status(const QStringList& names)
  {
    // Shared, so the count outlives this method and copies of the handler go on counting together.
    // The names and answers are captured by value for the same reason.
    auto served = std::make_shared<int>(0);
    const QVariantMap recorded = answers;
    service.route(status_path, [served, names, recorded](const Http_request&) {
      // With three names, requests one to five get the entries 0, 1, 2, 2, 2. The list must not be
      // empty, as the index would then be -1.
      const int index = std::min(*served, static_cast<int>(names.size()) - 1);
      ++*served;
      return portal_test::answer(recorded.value(names[index]));
    });
  }

  ::testing::AssertionResult ends(const Outcome& outcome)
  {
    return gavlin_test::wait_with_events("the publish ends", [&outcome] { return outcome.ended(); });
  }

  QVariantMap answers;
  // Destruction runs upwards from the last member: publish, then its portal, then the service.
  Local_service service;
  std::unique_ptr<Portal> portal;
  std::unique_ptr<PortalPublishItem> publish;
};

// Progress is 33 once the publish answer is in, 66 for each "processing" answer and 100 at the
// end. Two processing answers thus give 33, 66, 66, 100 with three status requests, and an
// immediate failure gives 33, 100 with one.
TEST_F(Portal_publish, a_job_is_followed_until_it_is_no_longer_processing)
{
  struct Case {
    const char* name;
    QStringList statuses;
    QList<int> progress;
    int status_requests;
  };
  for (const Case& c : {
           Case{"processing twice, then completed",
                {"status_processing", "status_processing", "status_completed"},
                {33, 66, 66, 100},
                3},
           Case{"failed", {"status_failed"}, {33, 100}, 1},
       }) {
    SCOPED_TRACE(c.name);
    answer_status(c.statuses);
    service.clear_log();
    Outcome outcome(*publish);
    publish->publishItem(csv_item());
    ASSERT_TRUE(ends(outcome));
    EXPECT_EQ(outcome.completions, 1) << "a failed job ends as complete too";
    EXPECT_TRUE(outcome.errors.isEmpty());
    // The send of each child reports its own progress, which is not passed on.
    EXPECT_EQ(outcome.progress, c.progress);
    EXPECT_EQ(service.count(status_path), c.status_requests);
    const Http_request status = service.log_of(status_path).front();
    EXPECT_EQ(status.method, QByteArray("POST"));
    // The job id is taken from the publish answer, so this shows that the first step's result
    // reached the second.
    EXPECT_EQ(status.form_item("jobid"), QStringLiteral("job1"));
    EXPECT_EQ(status.form_item("f"), QStringLiteral("json"));
    const Http_request sent = service.log_of(publish_path).front();
    // Spelled "itemId" in this request, while the analysis further down sends "itemid".
    EXPECT_EQ(sent.form_item("itemId"), QStringLiteral("csv1"));
    EXPECT_EQ(sent.form_item("filetype"), QStringLiteral("csv"));
    ASSERT_EQ(publish->services().size(), 1);
    EXPECT_EQ(publish->services().front().serviceItemId(), QStringLiteral("svc1"));
    // The Outcome of this round is about to be destroyed while publish is used again in the next.
    // Without this, the next round's signals would call lambdas that point to a dead object.
    QObject::disconnect(publish.get(), nullptr, nullptr, nullptr);
  }
}

TEST_F(Portal_publish, the_chain_fails_with_the_code_of_its_step)
{
  struct Case {
    const char* name;
    // Run after fresh(), to spoil one thing in an otherwise working set-up.
    std::function<void()> arrange;
    int code;
    // False where the chain must fail before its first request, so the publish count is expected
    // to be 0.
    bool publish_sent;
  };
  PortalPublishItemParameters no_item = csv_item(QString());
  // The lambdas capture the fixture, not the objects, so they act on the portal and publish that
  // fresh() has just made.
  const Case cases[] = {
      {"no services", [this] { service.route(publish_path, Http_response::json(R"({"success":true})")); }, 1, true},
      {"empty services", [this] { service.route(publish_path, Http_response::json(R"({"services":[]})")); }, 1, true},
      {"no job id", [this] { service.route(publish_path, portal_test::answer(answers.value("publish_without_job"))); },
       4, true},
      {"no portal", [this] { publish->setPortal(nullptr); }, 2, false},
      {"signed out", [this] { portal_test::set_signed_in_user(*portal, QString()); }, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // A job that would succeed is on offer, so a chain that wrongly went on to the status step
    // would be seen to complete.
    answer_status({"status_completed"});
    c.arrange();
    Outcome outcome(*publish);
    publish->publishItem(csv_item());
    ASSERT_TRUE(ends(outcome));
    ASSERT_EQ(outcome.errors.size(), 1);
    EXPECT_EQ(outcome.errors.front().code(), c.code);
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_EQ(service.count(publish_path), c.publish_sent ? 1 : 0);
    // None of these failures may get as far as asking for a status, not even the missing job id,
    // which shows only in the publish answer.
    EXPECT_EQ(service.count(status_path), 0);
  }
  // The last case left the user signed out; a new portal has "ann" again, so the missing item id
  // is the one thing wrong.
  fresh();
  Outcome outcome(*publish);
  publish->publishItem(no_item);
  // There is no wait before this check, unlike in the loop: the empty id is refused inside
  // publishItem itself.
  ASSERT_EQ(outcome.errors.size(), 1) << "raised before the call returns";
  EXPECT_EQ(outcome.errors.front().code(), 3);
  EXPECT_EQ(outcome.errors.front().message(), QStringLiteral("Invalid Portal Item"));
}

TEST_F(Portal_publish, a_job_stuck_in_processing_is_given_up_after_the_bound)
{
  answer_status({"status_processing"});
  // The default bound is 1,800,000 ms, half an hour.
  EXPECT_EQ(publish->statusTimeout(), 30LL * 60 * 1000);
  // With a bound of 0 the first "processing" answer already uses up the time allowed.
  publish->setStatusTimeout(0);
  Outcome outcome(*publish);
  publish->publishItem(csv_item());
  ASSERT_TRUE(ends(outcome));
  ASSERT_EQ(outcome.errors.size(), 1);
  EXPECT_EQ(outcome.errors.front().code(), 4);
  EXPECT_EQ(outcome.errors.front().message(), QStringLiteral("Invalid Portal Job"));
  // A missing job id ends with code 4 too; the details tell the two apart.
  EXPECT_EQ(outcome.errors.front().details(), QStringLiteral("status timeout"));
  // The 66 shows that the answer was still reported before the chain gave up, and the single
  // status request that it was not asked again.
  EXPECT_EQ(outcome.progress, (QList<int>{33, 66}));
  EXPECT_EQ(service.count(status_path), 1);
}

TEST_F(Portal_publish, the_status_is_asked_again_only_after_a_growing_wait)
{
  struct Case {
    int polls_done;
    int delay_ms;
  };
  // The wait doubles from the first value up to the limit: after four polls 1000 * 8 = 8000, after
  // five 16000, which is cut to 10000.
  for (const Case& c : {Case{1, 1000}, Case{2, 2000}, Case{3, 4000}, Case{4, 8000}, Case{5, 10000}, Case{9, 10000}})
    EXPECT_EQ(Portal_publish_item_impl::poll_delay_ms(1000, 10000, c.polls_done), c.delay_ms) << c.polls_done;

  // Undoes the zero delays of fresh() on this object. It has to come before publishItem, since the
  // test looks at the wait that follows the first answer.
  chain()->set_poll_delays(Portal_publish_item_impl::default_first_poll_delay_ms,
                           Portal_publish_item_impl::default_most_poll_delay_ms);
  answer_status({"status_processing"});
  Outcome outcome(*publish);
  publish->publishItem(csv_item());
  // Waits for the progress and not for an end, because this job stays in processing.
  ASSERT_TRUE(gavlin_test::wait_with_events("the first processing answer",
                                            [&outcome] { return outcome.progress.contains(66); }));
  EXPECT_TRUE(chain()->poll_pending());
  // One poll is done, so the wait is the first delay. The test reads the pending value and ends
  // without sitting it out.
  EXPECT_EQ(chain()->pending_poll_delay_ms(), 1000);
  EXPECT_EQ(service.count(status_path), 1) << "no second request at once";
}

// The first job's status answer is slow and the second publish's answer
// slower still: when the second publish ends, the first chain's answer
// would long have arrived, had it not been dropped.
TEST_F(Portal_publish, a_new_publish_stops_the_previous_chain)
{
  service.route(publish_path, [this](const Http_request& request) {
    // The maps and lists are copies, so the changed service has to be put back into its list and
    // the list into the answer.
    QVariantMap answer = answers.value("publish").toMap();
    QVariantMap first = answer.value("services").toList().front().toMap();
    const bool second = request.form_item("itemId") == QStringLiteral("csv2");
    first.insert("jobId", second ? "job2" : "job1");
    answer.insert("services", QVariantList{first});
    Http_response response = portal_test::answer(answer);
    // This answer takes 600 ms and the first job's status 200 ms, so a status answer still being
    // followed would arrive some 400 ms before the second publish goes on.
    response.delay_ms = second ? 600 : 0;
    return response;
  });
  service.route(status_path, [this](const Http_request& request) {
    const bool first = request.form_item("jobid") == QStringLiteral("job1");
    Http_response response = portal_test::answer(answers.value(first ? "status_processing" : "status_completed"));
    response.delay_ms = first ? 200 : 0;
    return response;
  });
  Outcome outcome(*publish);
  publish->publishItem(csv_item(QStringLiteral("csv1")));
  // Makes sure the second publish cuts in while the first chain has a status request open, and not
  // earlier.
  ASSERT_TRUE(gavlin_test::wait_with_events("the first job's status is asked",
                                            [this] { return service.count(status_path) == 1; }));
  publish->publishItem(csv_item(QStringLiteral("csv2")));
  ASSERT_TRUE(ends(outcome));
  EXPECT_TRUE(outcome.errors.isEmpty());
  EXPECT_EQ(outcome.completions, 1);
  // One 33 for each publish answer, then the end of the second. A 66 could only have come from the
  // first job's "processing" answer.
  EXPECT_EQ(outcome.progress, (QList<int>{33, 33, 100}));
  QStringList jobs;
  for (const Http_request& status : service.log_of(status_path))
    jobs.append(status.form_item("jobid"));
  // The first job is asked about once and not again after the second publish starts.
  EXPECT_EQ(jobs, (QStringList{"job1", "job2"}));
}

TEST_F(Portal_publish, an_analysis_returns_the_proposed_parameters)
{
  service.route(QStringLiteral("/sharing/rest/content/features/analyze"),
                portal_test::answer(answers.value("analyze")));
  PortalAnalyze analyze;
  analyze.setPortal(portal.get());
  PortalAnalyzeParameters parameters;
  parameters.setItemId(QStringLiteral("csv1"));
  parameters.setFileType(PortalFileType::CSV);
  analyze.analyze(parameters);
  ASSERT_TRUE(portal_test::ends(analyze));
  // The log was emptied in fresh(), so its first entry is the analysis request.
  const Http_request sent = service.log().front();
  EXPECT_EQ(sent.method, QByteArray("POST"));
  EXPECT_EQ(sent.form_item("itemid"), QStringLiteral("csv1"));
  EXPECT_EQ(sent.form_item("filetype"), QStringLiteral("csv"));
  EXPECT_EQ(sent.form_item("f"), QStringLiteral("json"));
  const QVariantMap proposed = analyze.publishParameters();
  EXPECT_EQ(proposed.value("name"), QStringLiteral("roads"));
  EXPECT_EQ(proposed.value("maxRecordCount").toInt(), 1000);

  // Without a portal the error is there as soon as the call returns, with the same code 2 as a
  // publish without one.
  PortalAnalyze nowhere;
  nowhere.analyze(parameters);
  EXPECT_EQ(nowhere.serviceError().code(), 2);
}

TEST(Portal_publish_values, parameters_keep_publish_parameters_as_json_text)
{
  PortalPublishItemParameters parameters;
  const QVariantMap map{{"name", "roads"}};
  parameters.setPublishParameters(map);
  EXPECT_EQ(parameters.publishParameters(), map);
  // The getter returns a map, but the stored member is its JSON text, which must parse back to the
  // same map.
  const QVariant stored = parameters.toVariantMap().value("publishParameters");
  ASSERT_EQ(stored.type(), QVariant::String);
  EXPECT_EQ(QJsonDocument::fromJson(stored.toString().toUtf8()).toVariant().toMap(), map);
  // A name or value that starts with a byte order mark keeps it: Qt's own
  // reader drops a raw one at the start of a string.
  const QString mark(QChar(0xFEFF));
  // Covers the mark in a key, in a value, alone, and doubled, where losing just the first would be
  // easy to miss.
  const QVariantMap marked{{mark + "name", mark + "roads"}, {"layers", QVariantList{mark + mark, mark}}};
  parameters.setPublishParameters(marked);
  EXPECT_EQ(parameters.publishParameters(), marked);
  // Text that is not valid JSON reads as an empty map.
  parameters.fromJson(QStringLiteral(R"({"publishParameters":"{not json"})"));
  EXPECT_TRUE(parameters.publishParameters().isEmpty());

  PortalServiceInfo service;
  // An unset size is -1, which keeps it apart from a real size of 0.
  EXPECT_EQ(service.size(), -1);
  service.setServiceUrl(QUrl(QStringLiteral("http://127.0.0.1/rest/services/A/FeatureServer")));
  // The URL is kept as plain text in the map and turned back into a URL by the getter.
  EXPECT_EQ(service.toVariantMap().value("serviceurl").type(), QVariant::String);
  EXPECT_EQ(service.serviceUrl().path(), QStringLiteral("/rest/services/A/FeatureServer"));
}

} // namespace
