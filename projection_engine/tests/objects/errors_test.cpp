// Error records, message texts, the callback and the log.
#include "pe/pe.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The returned pointer is turned into a std::string before buf goes out of scope, so callers may
// keep the text.
std::string text_of(int number) {
  char buf[PE_ERR_TEXT_LEN];
  return pe_err_num_to_str(buf, number);
}

TEST(PeErrors, MessageTable) {
  EXPECT_EQ(text_of(0), "No error");
  EXPECT_EQ(text_of(1), "No memory");
  EXPECT_EQ(text_of(354), "Name too long");
  EXPECT_EQ(text_of(468), "Token count in WKT string exceeds 256");
  EXPECT_EQ(text_of(604), "Invalid parameter");
  // A number with no text of its own comes back as its decimal digits.
  EXPECT_EQ(text_of(9999), "9999");
}

TEST(PeErrors, RecordKeepsFirstMostSevereReport) {
  pe_errext_t err;
  pe_err_clear(&err);
  // A more severe report replaces the stored one: 354 arrives as a warning, then 320 as an error
  // takes over both number and function.
  pe_err_arg(&err, PE_ERR_LEVEL_WARNING, 8, 354, "f1", 's', "long");
  pe_err_set(&err, PE_ERR_LEVEL_ERROR, 8, 320, "f2");
  EXPECT_EQ(err.number, 320);
  EXPECT_STREQ(err.function, "f2");
  pe_err_clear(&err);
  // At equal severity the first report stays, so 459 does not displace 456.
  pe_err_set(&err, PE_ERR_LEVEL_ERROR, 16, 456, "a");
  pe_err_set(&err, PE_ERR_LEVEL_ERROR, 16, 459, "b");
  EXPECT_EQ(err.number, 456);
}

TEST(PeErrors, ArgumentAndFormatTexts) {
  pe_errext_t err;
  pe_err_clear(&err);
  // The letter tells how the last argument is read and printed, so it must match that argument's
  // type: 'f' prints the double 0.1, 'x' prints the int 255 as ff.
  pe_err_arg(&err, 4, 8, 304, "f", 'f', 0.1);
  EXPECT_STREQ(err.message, "Unit factor argument is <= 0: 0.1");
  pe_err_clear(&err);
  pe_err_arg(&err, 4, 8, 426, "f", 'x', 255);
  EXPECT_STREQ(err.message, "Invalid object type: ff");
  pe_err_clear(&err);
  pe_err_fmt(&err, 4, 8, 310, "f", "%s: %d", "A", 17);
  EXPECT_STREQ(err.message, "A: 17");
  char buf[PE_ERR_TEXT_LEN];
  pe_err_buf(buf, 467, 'd', 3071);
  EXPECT_STREQ(buf, "WKT string length exceeds max characters: 3071");
  // 600 characters overrun both text fields; each is cut to 255 plus its terminator.
  std::string huge(600, 'n');
  pe_err_clear(&err);
  pe_err_arg(&err, 4, 8, 354, huge.c_str(), 's', huge.c_str());
  EXPECT_EQ(std::strlen(err.message), 255u);
  EXPECT_EQ(std::strlen(err.function), 255u);
}

TEST(PeErrors, LanguageSelection) {
  pe_err_language_set("de");
  char name[16];
  EXPECT_STREQ(pe_err_language_get(name), "en");
  pe_err_language_set("EN-us");
  EXPECT_STREQ(pe_err_language_get(name), "en");
}

struct Seen {
  std::vector<int> numbers;
};

// Copies the number only, so nothing refers to the report after the callback returns.
void record(void *user, const pe_errext_t *r) { static_cast<Seen *>(user)->numbers.push_back(r->number); }

TEST(PeErrors, CallbackMasks) {
  Seen seen;
  // A report must pass both masks, severity 4 and category 8. 320 does; 354 fails on severity 2
  // and 456 on category 16.
  pe_msg_setrtn(&seen, 4, 8, record);
  pe_err_set(nullptr, 4, 8, 320, "f");
  pe_err_set(nullptr, 2, 8, 354, "f");
  pe_err_set(nullptr, 4, 16, 456, "f");
  EXPECT_EQ(seen.numbers, std::vector<int>{320});
  pe_msg_setrtn(&seen, -1, -1, nullptr);
  // The start values differ from the expected ones, so the checks on user, f and sev pass only if
  // pe_msg_getrtn writes them.
  void *user = &seen;
  int sev = 1, cat = 1;
  pe_msg_func f = record;
  pe_msg_getrtn(&user, &sev, &cat, &f);
  EXPECT_EQ(user, nullptr);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(sev, 4);  // -1 keeps the previous masks
  pe_msg_setrtn(nullptr, 0, 0, nullptr);
  pe_msg_getrtn(&user, &sev, &cat, &f);
  EXPECT_EQ(sev, 0);
}

// The log reads its environment once per process, so each log test runs a
// helper in a new process of this executable with the environment it needs.
// The helpers exist only in that child (they are registered there alone), so
// they never appear as tests of their own.
constexpr const char *child_marker = "PE_TEST_LOG_CHILD";
constexpr const char *child_suite = "PeErrorsLogChild";

bool in_child() { return std::getenv(child_marker) != nullptr; }

// Runs the helper `name` in a child process with the given environment and
// returns what it wrote to standard error.
std::string child_stderr(const std::vector<std::pair<const char *, const char *>> &env, const char *name) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 2);
    close(fds[0]);
    // gtest prints its progress to stdout; discarding it leaves only standard error for the parent
    // to compare.
    if (!freopen("/dev/null", "w", stdout)) _exit(2);
    for (const auto &e : env) setenv(e.first, e.second, 1);
    setenv(child_marker, "1", 1);
    const std::string filter = std::string("--gtest_filter=") + child_suite + "." + name;
    // A fresh program image is needed, since a mere fork would inherit any log settings the parent
    // has already read. The filter selects one helper, for example PeErrorsLogChild.Severity.
    execl("/proc/self/exe", "projection_engine_tests", filter.c_str(), static_cast<char *>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and the buffered output
    // inherited from the parent.
    _exit(2);
  }
  // The parent must drop its copy of the write end, or read would never report end of file and the
  // loop below would hang.
  close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waiting comes after draining the pipe, because a child blocked on a full pipe would never
  // exit.
  waitpid(pid, &status, 0);
  return out;
}

void severity_reports() {
  pe_errext_t err;
  // The zero factor gives an error, the 90-character name below only a warning, so a log level of
  // 4 lets just the first through.
  pe_unit_t *u = pe_linunit_new_errext("X", 0, &err);
  EXPECT_EQ(u, nullptr);
  pe_linunit_del(pe_linunit_new_errext(std::string(90, 'n').c_str(), 1.0, &err));  // warning only
}

void category_reports() {
  pe_err_set(nullptr, 4, 8, 320, "arg");
  pe_err_str(nullptr, 4, 16, 602, "txt", "db=x;password=hunter2;user=u");
}

void file_reports() {
  pe_err_set(nullptr, 2, 8, 354, "one");
  pe_err_set(nullptr, 1, 8, 0, "two");
}

class Log_child : public ::testing::Test {
 public:
  explicit Log_child(void (*body)()) : body_(body) {}
  void TestBody() override { body_(); }

 private:
  void (*body_)();
};

// Runs during static initialization, because gtest needs its tests registered before
// RUN_ALL_TESTS. Without the marker in the environment nothing is registered.
const bool children_registered = [] {
  if (!in_child()) return false;
  const std::pair<const char *, void (*)()> helpers[] = {
      {"Severity", severity_reports}, {"Category", category_reports}, {"File", file_reports}};
  for (const auto &h : helpers) {
    // The lambda captures a copy of the pointer, since helpers no longer exists when gtest calls
    // the factory.
    void (*body)() = h.second;
    ::testing::RegisterTest(child_suite, h.first, nullptr, nullptr, __FILE__, __LINE__,
                            [body]() -> ::testing::Test * { return new Log_child(body); });
  }
  return true;
}();

TEST(PeErrors, LogHelpersAreNoTestsOfTheirOwn) {
  ASSERT_FALSE(in_child());
  EXPECT_FALSE(children_registered);
  const ::testing::UnitTest &all = *::testing::UnitTest::GetInstance();
  for (int i = 0; i < all.total_test_suite_count(); ++i)
    EXPECT_STRNE(all.GetTestSuite(i)->name(), child_suite);
}

TEST(PeErrors, LogToStandardErrorBySeverity) {
  const std::string out = child_stderr({{"PELOGFILE", "-"}, {"PELOGLEVEL", "4"}}, "Severity");
  EXPECT_EQ(out, "pe_linunit_new_errext: [error] X: 0.000000\n");
}

TEST(PeErrors, LogByCategoryAndWithoutSecrets) {
  const std::string out = child_stderr({{"PELOGFILE", "-"}, {"PELOGCATEGORY", "16"}}, "Category");
  EXPECT_EQ(out, "txt: [error] db=x;password=***;user=u\n");
}

TEST(PeErrors, LogToFileAppends) {
  // mkstemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/pe_log_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  child_stderr({{"PELOGFILE", path}}, "File");
  char buf[512];
  ASSERT_EQ(pe_path_load_str(path, buf, sizeof buf), 0);
  // Both reports are present in call order; the text as pe_path_load_str returns it has no line
  // break between them.
  EXPECT_STREQ(buf, "one: [warning] Name too longtwo: [info] No error");
  std::remove(path);
}

}  // namespace
