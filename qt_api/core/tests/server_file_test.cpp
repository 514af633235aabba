// Server folders and resumable file downloads against the local service:
// listings, unsafe names, failed listings, resume by Range, servers that
// ignore or refuse the range, error pages, broken transfers, redirects and
// cancelling.
#include "local_service.h"

#include "qt_api/server_file.h"
#include "qt_api/server_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

using namespace Gavlin;
using namespace Gavlin_test;

namespace {

// Twenty bytes long, which the offsets in the tests rely on: a resume at 4 leaves 16 bytes, and
// one at 22 lies past the end.
const QByteArray content("0123456789abcdefghij");

// Serves content with Range support (206), or as the test says.
Http_response ranged(const Http_request& r)
{
  const QByteArray range = r.header("Range");
  if (range.startsWith("bytes=")) {
    // Takes the digits between the equals sign and the dash: in bytes=4- the dash is at index 7,
    // so one character from index 6 is read and gives 4.
    const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
    // The last byte has offset 19, so a start at 20, right behind a complete file, is refused as
    // well.
    if (from >= content.size())
      return Http_response::text("", 416);
    Http_response partial = Http_response::text(content.mid(from), 206);
    return partial;
  }
  return Http_response::text(content);
}

// A file that is missing gives the same empty result as one without bytes, so a test that cares
// about the difference has to check for existence itself.
QByteArray read_all(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed, and thereby flushed, when the helper returns, so the bytes are on disk
// before a download looks at them. A failed open ends only this helper, not the calling test.
void write_all(const QString& path, const QByteArray& bytes)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class Downloads : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(service_.start());
    ASSERT_TRUE(dir_.isValid());
  }
  // Where a download named a.dat ends up. While it is incomplete its bytes lie beside it under the
  // same name with .part added.
  QString target() const { return dir_.filePath("a.dat"); }
  // Makes a new Server_file for each call, so nothing but the files on disk carries over from one
  // fetch to the next. The name is set by hand to give the same target for every route.
  QFileInfo fetch(const QString& path)
  {
    Server_file file(service_.url(path));
    file.set_name("a.dat");
    return file.download(dir_.path(), false);
  }

  Local_service service_;
  QTemporaryDir dir_;
};

} // namespace

TEST_F(Downloads, resumes_and_restarts_as_the_server_answers)
{
  service_.route("/ranged", ranged);
  service_.route("/ignores", Http_response::text(content));
  // Accepts only a range from the very start, so a resumed download gets 416 and has to ask again
  // from zero. A fresh download sends bytes=0- too, not a request without a range.
  service_.route("/refuses", [](const Http_request& r) {
    return r.header("Range") == "bytes=0-" ? Http_response::text(content) : Http_response::text("", 416);
  });
  // The first range follows from the size of the partial file: 4 bytes give bytes=4-, and 22 bytes
  // give bytes=22-. The latter lies past the 20 bytes of content, so the server refuses it, and
  // the two stray bytes must not survive into the target.
  const struct {
    const char* path;
    QByteArray partial;
    QByteArray first_range;
  } cases[] = {
      {"/ranged", "", "bytes=0-"},
      {"/ranged", "0123", "bytes=4-"},
      {"/ignores", "0123", "bytes=4-"}, // a 200 answer starts over, never appends
      {"/refuses", "0123456789abcdefghijXX", "bytes=22-"},
  };
  for (const auto& c : cases) {
    // The target left by the previous row would otherwise keep this row from fetching anything, as
    // the last step of the test shows.
    QFile::remove(target());
    service_.clear_log();
    if (!c.partial.isEmpty())
      write_all(target() + ".part", c.partial);
    const QFileInfo info = fetch(c.path);
    EXPECT_TRUE(info.exists()) << c.path;
    EXPECT_EQ(read_all(target()), content) << c.path;
    EXPECT_FALSE(QFile::exists(target() + ".part"));
    // Looks at the first request only, since a refused range leads to a second one. value(0)
    // yields an empty request when nothing was logged, so the check fails instead of reading
    // outside the list.
    EXPECT_EQ(service_.log().value(0).header("Range"), c.first_range) << c.path;
  }
  service_.clear_log();
  fetch("/ranged"); // the target exists: nothing is fetched
  EXPECT_TRUE(service_.log().isEmpty());
}

TEST_F(Downloads, failures_never_become_the_target)
{
  service_.route("/missing", Http_response::text("<html>not here</html>", 404));
  Http_response broken = Http_response::text(content.left(5));
  // The connection ends early, after the five bytes 01234, which are then what the partial file
  // holds.
  broken.fault = Http_response::Fault::truncated;
  service_.route("/broken", broken);
  // A redirect status with no Location header, so there is no address to go on to.
  service_.route("/nowhere", Http_response::text("", 302));

  EXPECT_FALSE(fetch("/missing").exists());
  EXPECT_FALSE(QFile::exists(target() + ".part")); // an error page is not kept

  EXPECT_FALSE(fetch("/broken").exists());
  EXPECT_EQ(read_all(target() + ".part"), content.left(5)); // kept for the resume
  // Without this the next download would start at byte 5 instead of from nothing.
  QFile::remove(target() + ".part");

  EXPECT_FALSE(fetch("/nowhere").exists()); // ends instead of waiting for ever
}

TEST_F(Downloads, a_download_keeps_the_http_status_of_its_last_answer)
{
  // A caller tells a file the server says it does not have from a transfer
  // that broke on the way.
  Http_response reset;
  // The connection breaks before any answer, so there is no status to keep and 0 is expected.
  reset.fault = Http_response::Fault::reset;
  service_.route("/missing", Http_response::text("<html>not here</html>", 404));
  service_.route("/gone", Http_response::text("", 410));
  service_.route("/busy", Http_response::text("busy", 503));
  service_.route("/reset", reset);
  service_.route("/whole", Http_response::text(content));
  const struct {
    const char* path;
    int status;
  } cases[] = {{"/missing", 404}, {"/gone", 410}, {"/busy", 503}, {"/reset", 0}, {"/whole", 200}};
  // One object serves all rows, so each download has to replace the status of the one before: the
  // 0 of the reset row comes right after a 503.
  Server_file file;
  file.set_name("a.dat");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Both files have to go: a leftover target would stop the download from asking the server, and
    // a leftover partial file would turn it into a resume.
    QFile::remove(target());
    QFile::remove(target() + ".part");
    file.set_url(service_.url(c.path));
    file.download(dir_.path(), false);
    EXPECT_EQ(file.http_status(), c.status);
  }
  // The original holds 200 from the last row at this point, so the 0 shows that the status is not
  // copied along.
  EXPECT_EQ(Server_file(file).http_status(), 0) << "a copy has downloaded nothing";
}

TEST_F(Downloads, a_redirected_download_lands_in_the_target)
{
  service_.route("/moved", Http_response::redirect(service_.url("/ranged")));
  service_.route("/ranged", ranged);
  // The stale file is 45 bytes long against the 20 of the real answer, so writing over it without
  // truncating would leave old bytes at the end of the target.
  write_all(target() + ".part.redirect", "a much longer stale tail of an earlier answer");
  EXPECT_TRUE(fetch("/moved").exists());
  EXPECT_EQ(read_all(target()), content);
  EXPECT_FALSE(QFile::exists(target() + ".part.redirect"));
}

TEST_F(Downloads, cancel_ends_a_download_the_server_keeps_waiting)
{
  Http_response silent;
  silent.fault = Http_response::Fault::no_answer;
  service_.route("/silent", silent);
  Server_file file(service_.url("/silent"));
  file.set_name("a.dat");
  // The timer can fire only if download() runs an event loop while it blocks. Capturing the file
  // by reference holds because the call returns before the object goes out of scope.
  QTimer::singleShot(200, [&] { file.cancel(); });
  const QFileInfo info = file.download(dir_.path(), false);
  // A cancelled download returns an empty QFileInfo, not one that names a target which does not
  // exist.
  EXPECT_TRUE(info.filePath().isEmpty());
  EXPECT_TRUE(file.is_cancelled());
  // The partial file is there although the server never sent a byte.
  EXPECT_TRUE(QFile::exists(target() + ".part"));
}

// A task records the file it lets through for its destructor to cancel; a
// cancel that comes after the record but before the download starts must
// hold, where download() clears it and fetched the whole file while the
// destructor waited. download() itself still starts afresh.
TEST_F(Downloads, a_cancel_made_before_the_start_holds_once_cleared_before_the_record)
{
  service_.route("/a", Http_response::text(content));
  {
    Server_file file(service_.url("/a"));
    file.set_name("a.dat");
    // The order matters: clearing after the cancel would drop it, and the file would be fetched.
    file.clear_cancel();
    file.cancel();
    EXPECT_TRUE(file.download_unless_cancelled(dir_.path(), false).filePath().isEmpty());
    EXPECT_EQ(service_.count("/a"), 0);
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_EQ(read_all(file.download(dir_.path(), false).filePath()), content) << "download() starts afresh";
  }

  // A tree's gate that records each file, and a cancel arriving at once.
  service_.route("/b", Http_response::text(content));
  service_.route("/list/sub",
                 Http_response::json(
                     QStringLiteral(R"({"files":[{"name":"b.dat","url":"%1"}]})").arg(service_.url("/b")).toUtf8()));
  // a.dat is listed directly, but sub is only named by its URL, so b.dat becomes known once the
  // listing of sub has been loaded.
  auto root = Server_folder::from_json(QStringLiteral(R"({"files":[{"name":"a.dat","url":"%1"}],)"
                                                      R"("folders":[{"name":"sub","url":"%2"}]})")
                                           .arg(service_.url("/a"), service_.url("/list/sub")),
                                       "out", nullptr);
  service_.clear_log();
  int let_through = 0;
  // The gate answers true for everything, so the cancel alone is what keeps the files from being
  // fetched. Calls that bring no file are let through uncounted.
  const auto cancel_at_once = [&let_through](const std::shared_ptr<Server_file>& file) {
    if (file) {
      ++let_through;
      file->cancel();
    }
    return true;
  };
  EXPECT_FALSE(root->load(true, true, dir_.path(), cancel_at_once));
  // Both files reach the gate: the cancelled a.dat does not stop the walk from going on into sub.
  EXPECT_EQ(let_through, 2);
  EXPECT_EQ(service_.count("/a") + service_.count("/b"), 0) << "a cancelled file was fetched";
  EXPECT_FALSE(QFile::exists(dir_.filePath("out/a.dat")));
  EXPECT_FALSE(QFile::exists(dir_.filePath("out/sub/b.dat")));
}

TEST(Server_folder_listing, reads_folders_and_files_and_refuses_unsafe_names)
{
  // Names that climb upwards, start at the root, contain a slash or are empty would place a
  // download outside its folder or give it no name. Those entries are left out one by one, and the
  // good ones beside them stay.
  const QString listing =
      R"({"folders":[{"name":"sub","url":"u1"},{"name":"../up","url":"u2"},{"name":"/etc","url":"u3"}],
    "files":[{"name":"a.dat","url":"f1"},{"name":"..","url":"f2"},{"name":"x/y","url":"f3"},{"name":"","url":"f4"}]})";
  auto root = Server_folder::from_json(listing, "out", nullptr);
  ASSERT_EQ(root->folders().size(), 1);
  ASSERT_EQ(root->files().size(), 1);
  EXPECT_EQ(root->folders()[0]->level(), 1);
  EXPECT_EQ(root->folders()[0]->parent(), root);
  EXPECT_EQ(root->files()[0]->parent_folder(), root);
  // Reading a second listing adds to the first instead of replacing it, so both counts go from 1
  // to 2. A search by name then returns the earlier of the two equal files.
  root->read_listing(listing, nullptr);
  EXPECT_EQ(root->folders().size(), 2);
  EXPECT_EQ(root->files().size(), 2);
  EXPECT_EQ(root->find_file("a.dat"), root->files()[0]);
  EXPECT_TRUE(Server_folder::from_json("{}", "", nullptr)->to_string().startsWith("|_<root>\r"));
}

TEST(Server_folder_listing, downloads_the_tree_and_reports_a_failed_listing)
{
  Local_service service;
  ASSERT_TRUE(service.start());
  service.route("/files/a.dat", Http_response::text("A"));
  service.route("/files/b.dat", Http_response::text("B"));
  service.route(
      "/list/good",
      Http_response::json(
          QStringLiteral(R"({"files":[{"name":"b.dat","url":"%1"}]})").arg(service.url("/files/b.dat")).toUtf8()));
  service.route("/list/bad", Http_response::text("down", 500));
  service.route("/list/utf8", Http_response::json(QByteArray("{\"name\":\"caf\xc3\xa9\",\"files\":[]}")));
  // The four addresses are filled in by one arg() call, which replaces all markers in a single
  // pass, so a percent sign inside an address is not taken for another marker.
  const QString listing =
      QStringLiteral(R"({"files":[{"name":"a.dat","url":"%1"}],"folders":[{"name":"good","url":"%2"},)"
                     R"({"name":"bad","url":"%3"},{"name":"utf8","url":"%4"}]})")
          .arg(service.url("/files/a.dat"), service.url("/list/good"), service.url("/list/bad"),
               service.url("/list/utf8"));
  auto root = Server_folder::from_json(listing, "out", nullptr);
  QTemporaryDir dir;
  // The failed listing makes the whole result false, yet it does not stop the rest: the files of
  // the root and of the good folder are still written.
  EXPECT_FALSE(root->download_to(dir.path())); // one listing failed
  EXPECT_EQ(read_all(dir.filePath("out/a.dat")), "A");
  EXPECT_EQ(read_all(dir.filePath("out/good/b.dat")), "B");
  // The root lists this folder as utf8, but it is found under the name given in its own listing,
  // decoded from UTF-8.
  EXPECT_EQ(root->find_folder(QString::fromUtf8("caf\xc3\xa9")) != nullptr, true);
  // Listings are fetched once: a search afterwards sends nothing.
  service.clear_log();
  EXPECT_NE(root->find_file("b.dat"), nullptr);
  EXPECT_TRUE(service.log().isEmpty());
}
