// What services say about jobs, tasks and themselves: job resources and
// their parameter references, messages, task and parameter descriptions
// and the service description.
#include "qt_api/gp_job_resource.h"
#include "qt_api/gp_service_info.h"
#include "qt_api/gp_task_info.h"
#include "qt_api/gp_values.h"
#include "qt_api/user_credentials.h"

#include "local_service.h"

#include <gtest/gtest.h>

using namespace Gavlin;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

namespace {

QStringList names_and_urls(const QList<GPJobParameter>& list)
{
  QStringList out;
  for (const GPJobParameter& p : list)
    out.append(p.paramName() + "=" + p.paramURL());
  return out;
}

} // namespace

TEST(GP_job_resource, status_texts)
{
  struct Case {
    const char* wire;
    JobStatus status;
  };
  const Case cases[] = {{"wexoJobExecuting", JobStatus::Executing}, {"wexojobexecuting", JobStatus::Failed},
                        {"wexoJobWaiting", JobStatus::Waiting},     {"wexoJobNew", JobStatus::NewJob},
                        {"wexoJobCancelled", JobStatus::Cancelled}, {"", JobStatus::Failed}};
  for (const Case& c : cases) {
    GPJobResource job;
    job.fromJson(QString(R"({"jobId":"j","jobStatus":"%1"})").arg(c.wire));
    EXPECT_EQ(job.jobStatus(), c.status) << c.wire;
  }
  EXPECT_EQ(static_cast<int>(JobStatus::Executing), 4);
  EXPECT_EQ(static_cast<int>(JobStatus::Waiting), 10);
  EXPECT_EQ(GPJobResource::statusToString(JobStatus::Waiting), "Waiting");
  EXPECT_EQ(GPJobResource::statusToString(static_cast<JobStatus>(11)), "Waiting");
  EXPECT_EQ(GPJobResource::statusToString(JobStatus::NewJob), "NewJob");
  EXPECT_EQ(GPJobResource().jobStatus(), JobStatus::Cancelled) << "a default resource";
}

TEST(GP_job_resource, results_are_kept_and_messages_replaced)
{
  GPJobResource job;
  job.fromJson(R"({"jobId":"j1","jobStatus":"wexoJobExecuting",
      "results":{"zeta":{"paramUrl":"results/zeta"},"alpha":{"paramUrl":"results/alpha"}},
      "inputs":{"in":{"paramUrl":"inputs/in"}},
      "messages":[{"type":"wexoJobMessageTypeInformative","description":"one"}]})");
  EXPECT_EQ(names_and_urls(job.outputParameters()), (QStringList{"alpha=results/alpha", "zeta=results/zeta"}))
      << "a job's references come sorted by name";
  EXPECT_EQ(names_and_urls(job.inputParameters()), QStringList{"in=inputs/in"});
  ASSERT_EQ(job.messages().size(), 1);

  job.fromJson(R"({"jobId":"j1","jobStatus":"wexoJobSucceeded",
      "messages":[{"type":"a","description":"x"},{"type":"b","description":"y"}]})");
  EXPECT_EQ(job.outputParameters().size(), 2) << "no \"results\" keeps the earlier ones";
  ASSERT_EQ(job.messages().size(), 2);
  EXPECT_EQ(job.messages()[1].description(), "y");

  // An error body: empty id, Failed, the references kept.
  job.fromJson(R"({"error":{"code":500,"message":"boom"}})");
  EXPECT_TRUE(job.jobId().isEmpty());
  EXPECT_EQ(job.jobStatus(), JobStatus::Failed);
  EXPECT_TRUE(job.messages().isEmpty());
  EXPECT_EQ(job.outputParameters().size(), 2);

  // Copies are deep; a moved-from value is empty.
  GPJobResource copy = job;
  job.clear();
  EXPECT_TRUE(job.isEmpty());
  EXPECT_EQ(copy.outputParameters().size(), 2);
  GPJobResource moved = std::move(copy);
  EXPECT_TRUE(copy.isEmpty()); // NOLINT: a moved-from value may be asked isEmpty
  EXPECT_EQ(moved.outputParameters().size(), 2);
}

TEST(GP_job_parameter, reading_references)
{
  struct Case {
    const char* json;
    QStringList expected;
  };
  const Case cases[] = {
      {R"({"b":{"paramUrl":"results/b"},"a":{"paramUrl":"results/a"}})", {"b=results/b", "a=results/a"}},
      {R"({})", {}},
      {R"({"a":"results/a"})", {"a=results/a"}},
      // Another name inside makes no entry; the rest is read.
      {R"({"a":{"other":{"x":1}},"b":{"paramUrl":"u"}})", {"b=u"}},
      // A further entry after "paramUrl" breaks the form: nothing is kept.
      {R"({"a":{"paramUrl":"u","more":1},"b":{"paramUrl":"v"}})", {}},
      {R"({"a":{"paramUrl":"u"})", {}},
      {R"([1,2])", {}},
      {R"(garbage)", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(names_and_urls(GPJobParameter::fromJson(c.json)), c.expected) << c.json;
}

TEST(GP_message, equality_and_emptiness)
{
  GPMessage a;
  EXPECT_TRUE(a.isEmpty());
  a.setType(QString());
  EXPECT_FALSE(a.isEmpty()) << "a set text counts as set, even an empty one";
  a.fromJson(R"({"type":"t","description":"d"})");
  GPMessage b;
  b.setType("t");
  b.setDescription("d");
  EXPECT_EQ(a, b);
  b.setDescription("D");
  EXPECT_NE(a, b);
  a.clear();
  EXPECT_TRUE(a.isEmpty());
}

TEST(GP_service_info, reading_copies_and_clear)
{
  GPServiceInfo info;
  info.fromJson(R"({"currentVersion":10.2,"serviceDescription":"tools","maximumRecords":1000,
      "resultMapServerName":"Tools","executionType":"wexoExecutionTypeSynchronous","tasks":["A","B"]})");
  EXPECT_EQ(info.currentVersion(), "10.2");
  EXPECT_EQ(info.maximumRecords(), 1000);
  EXPECT_EQ(info.executionType(), ExecutionType::Synchronous);
  EXPECT_EQ(info.tasks(), (QStringList{"A", "B"}));

  info.credentials()->setUserToken("tok", "ref");
  GPServiceInfo copy(info);
  EXPECT_EQ(copy, info);
  ASSERT_NE(copy.credentials(), nullptr);
  EXPECT_NE(copy.credentials(), info.credentials()) << "a copy has its own credentials";
  EXPECT_EQ(copy.credentials()->token(), "tok");
  copy.clear();
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_EQ(copy.executionType(), ExecutionType::Synchronous);
  EXPECT_NE(copy, info);
}

// A record limit no int holds reads as none (0), as a missing one does, not
// as the limit it wraps onto (2^32 + 1000 is no limit of 1000).
TEST(GP_service_info, a_record_limit_no_int_holds_reads_as_none)
{
  const struct {
    const char* limit;
    int expected;
  } cases[] = {
      {"4294968296", 0}, {"4294968296.0", 0},        {"-3e9", 0},
      {"1e300", 0},      {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"999.6", 1000},
  };
  for (const auto& c : cases) {
    GPServiceInfo info;
    info.fromJson(QStringLiteral(R"({"maximumRecords":%1})").arg(QLatin1String(c.limit)));
    EXPECT_EQ(info.maximumRecords(), c.expected) << c.limit;
  }
}

TEST(GP_task_info, enumeration_names)
{
  EXPECT_EQ(GPTaskInfo::ParamTypeToString(static_cast<ParamType>(5)), "");
  EXPECT_EQ(GPTaskInfo::ParamTypeToString(ParamType::Derived), "wexoGPParameterTypeDerived");
  EXPECT_EQ(GPTaskInfo::ParamDirectionFromString("WEXOGPPARAMETERDIRECTIONOUTPUT"), ParamDirection::Output);
  EXPECT_EQ(GPTaskInfo::ParamDirectionFromString("output"), ParamDirection::Input);
  EXPECT_EQ(GPTaskInfo::ParamTypeFromString("wexogpparametertypeoptional"), ParamType::Optional);
  EXPECT_EQ(GPTaskInfo::ExecutionTypeFromString("x"), ExecutionType::Asynchronous);
  EXPECT_EQ(GPTaskInfo::ExecutionTypeToString(ExecutionType::Synchronous), "wexoExecutionTypeSynchronous");
}

TEST(GP_task_info, parameter_data_types_and_defaults)
{
  struct Case {
    const char* data_type;
    const char* class_name; // null: no object
  };
  const Case cases[] = {{"GPRasterDataLayer", "Gavlin::GPRasterDataLayer"},
                        {"GPRasterData", "Gavlin::GPRasterData"},
                        {"ns:GPString", "Gavlin::GPString"},
                        {"GPMultiValue:GPLong", "Gavlin::GPLong"},
                        {"GPFeatureRecordSetLayer", "Gavlin::GPFeatureRecordSetLayer"},
                        {"Unknown", nullptr}};
  for (const Case& c : cases) {
    GPParameterInfo info;
    info.fromJson(
        QString(R"({"name":"p","dataType":"%1","direction":"wexoGPParameterDirectionOutput"})").arg(c.data_type));
    EXPECT_EQ(info.direction(), ParamDirection::Output);
    if (!c.class_name) {
      EXPECT_EQ(info.dataType(), nullptr) << c.data_type;
      continue;
    }
    ASSERT_NE(info.dataType(), nullptr) << c.data_type;
    EXPECT_STREQ(info.dataType()->metaObject()->className(), c.class_name);
    EXPECT_EQ(info.dataType()->paramName(), c.data_type) << "named by the whole text";
  }

  GPParameterInfo text_default;
  text_default.fromJson(R"({"name":"s","dataType":"GPString","defaultValue":"abc"})");
  EXPECT_EQ(text_default.defaultValue(), nullptr) << "a plain default is not read";

  GPParameterInfo unit;
  unit.fromJson(R"({"name":"d","dataType":"GPLinearUnit","choiceList":["x","y"],
                    "defaultValue":{"distance":5,"units":"wexoMeters"}})");
  auto* value = qobject_cast<GPLinearUnit*>(unit.defaultValue());
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->distance(), 5.0);
  EXPECT_NE(unit.defaultValue(), unit.dataType()) << "the default is a clone";
  EXPECT_EQ(unit.choiceList(), (QStringList{"x", "y"}));

  GPParameterInfo copy(unit);
  ASSERT_NE(copy.defaultValue(), nullptr);
  EXPECT_NE(copy.defaultValue(), unit.defaultValue());
  unit.clear();
  EXPECT_TRUE(unit.isEmpty());
  EXPECT_EQ(qobject_cast<GPLinearUnit*>(copy.defaultValue())->units(), "wexoMeters");
}

TEST(GP_task_info, equality_clear_and_from_url)
{
  Local_service service;
  ASSERT_TRUE(service.start_on_own_thread());
  service.route("/gp/GPServer/Buffer", Http_response::json(R"({"name":"Buffer","displayName":"Buffer points",
      "category":"c","helpUrl":"http://h/help","executionType":"wexoExecutionTypeSynchronous",
      "parameters":[{"name":"in","dataType":"GPFeatureRecordSetLayer"},{"name":"d","dataType":"GPLinearUnit"}]})"));
  GPTaskInfo info;
  info.fromUrl(service.url("/gp/GPServer/Buffer"));
  EXPECT_EQ(service.count("/gp/GPServer/Buffer"), 1);
  EXPECT_EQ(service.log()[0].query_item("f"), "json");
  EXPECT_EQ(info.name(), "Buffer");
  EXPECT_EQ(info.executionType(), ExecutionType::Synchronous);
  ASSERT_EQ(info.parameters().size(), 2);
  EXPECT_EQ(info.parameters()[1].name(), "d");

  GPTaskInfo other;
  other.fromJson(R"({"name":"Buffer","displayName":"Buffer points","category":"c",
                     "helpUrl":"http://h/help","executionType":"wexoExecutionTypeSynchronous"})");
  EXPECT_TRUE(other == info) << "parameters are not compared";
  info.clear();
  EXPECT_TRUE(info.isEmpty());
  EXPECT_EQ(info.executionType(), ExecutionType::Synchronous);
}

// Service answers are untrusted: truncated and mutated ones read safely.
TEST(GP_descriptions, damaged_answers_read_safely)
{
  const QString job = R"({"jobId":"j1","jobStatus":"wexoJobSucceeded",
      "results":{"a":{"paramUrl":"results/a"},"b":"results/b"},"inputs":{"i":{"paramUrl":"inputs/i"}},
      "messages":[{"type":"t","description":"d"}]})";
  const QString task = R"({"name":"T","executionType":"wexoExecutionTypeSynchronous","parameters":[
      {"name":"p","dataType":"GPLinearUnit","defaultValue":{"distance":1,"units":"u"},"choiceList":["x"]},
      {"name":"q","dataType":"ns:GPString","defaultValue":{"value":"v"}}]})";
  const QString service = R"({"currentVersion":1,"tasks":["A","B"],"maximumRecords":5})";
  const auto variants = [](const QString& whole) {
    QStringList out;
    for (int cut = 0; cut < whole.size(); cut += 2)
      out.append(whole.left(cut));
    for (int i = 0; i < whole.size(); i += 3) {
      QString copy = whole;
      copy[i] = QLatin1Char("{}[]\":,x"[i % 8]);
      out.append(copy);
    }
    return out;
  };
  for (const QString& text : variants(job)) {
    GPJobResource resource;
    resource.fromJson(text);
    (void)GPJobParameter::fromJson(text);
    GPMessage message;
    message.fromJson(text);
  }
  for (const QString& text : variants(task)) {
    GPTaskInfo info;
    info.fromJson(text);
    GPParameterInfo parameter;
    parameter.fromJson(text);
  }
  for (const QString& text : variants(service)) {
    GPServiceInfo info;
    info.fromJson(text);
  }
  SUCCEED();
}
