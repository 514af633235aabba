// A blocking exchange runs on a network manager kept for its thread, so
// that the connection and the access manager's HTTP thread serve the next
// exchange too. A kept manager is started over for each caller (no
// credentials, cookies or challenge state carried over) and is given up
// once an exchange has left a login or an accepted certificate with it;
// URLs with user info, exchanges asked for while the kept manager waits
// (from its own event loop) and managers of an older proxy setting get a
// manager of their own. Managers are released with deleteLater: the
// reply's objects may still be handled by the event loop that just ran.
//
// The main thread's managers are released when the application object
// starts to go, before Qt's own teardown: its thread storage ends only
// after the application is gone, when no thread delivers events any more,
// and an access manager deleted then leaves the work its HTTP thread had
// queued for itself undone and that thread's objects behind. Nothing runs
// the main thread's event loop after its last exchange either, so what it
// handed to deleteLater would never go.
#include "qt_api/service_text.h"

#include "qt_api/network_manager.h"
#include "qt_api/proxy_setup.h"
#include "qt_api/request_records.h"

#include "common/string_utils.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>

#include <cstdint>
#include <cstring>

namespace Gavlin {

namespace {

// The text ends at the first NUL byte. memchr rather than qstrnlen, which
// walks a large answer one byte at a time.
int text_length(const QByteArray& bytes)
{
  const char* data = bytes.constData();
  const void* nul = std::memchr(data, '\0', static_cast<std::size_t>(bytes.size()));
  return nul ? static_cast<int>(static_cast<const char*>(nul) - data) : bytes.size();
}

// Code points the decoder may treat apart: U+FDD0..U+FDEF and the last two
// of every plane.
bool is_noncharacter(std::uint32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

// Whether the decoder turns the text into exactly its code points, so that
// writing them back as UTF-8 gives the same bytes: shortest forms only, no
// surrogates, nothing beyond U+10FFFF, no noncharacters, no leading byte
// order mark (the decoder drops one).
bool round_trips(const char* p, const char* end)
{
  if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
    return false;
  while (p != end) {
    // Runs of ASCII, eight bytes at a time.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (word & 0x8080808080808080ULL)
        break;
      p += 8;
    }
    if (p == end)
      break;
    std::uint32_t point = 0;
    const int size = Wexo_ostrel::Common::read_C32_from_UTF8(p, static_cast<std::size_t>(end - p), point);
    if (size == 0)
      return false;
    const bool overlong = (size == 2 && point < 0x80) || (size == 3 && point < 0x800) || (size == 4 && point < 0x10000);
    if (overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF) || is_noncharacter(point))
      return false;
    p += size;
  }
  return true;
}

struct Kept_manager {
  Kept_manager() = default;
  Kept_manager(const Kept_manager&) = delete;
  Kept_manager& operator=(const Kept_manager&) = delete;
  ~Kept_manager() { release(); }

  // Hands the manager to deleteLater and forgets it.
  void give_up()
  {
    retire(manager);
    manager = nullptr;
  }

  // A manager done with, deleted by the thread's event loop or at the
  // latest by release().
  void retire(Network_manager* done)
  {
    if (!done)
      return;
    done->deleteLater();
    retired.removeAll(QPointer<Network_manager>());
    retired.append(done);
  }

  // Deletes every manager of the thread now; called outside its event loop.
  void release()
  {
    for (const QPointer<Network_manager>& done : retired)
      delete done.data();
    retired.clear();
    delete manager;
    manager = nullptr;
  }

  Network_manager* manager = nullptr;
  QNetworkProxy proxy; // the application's proxy when the manager was made
  bool waiting = false;
  QList<QPointer<Network_manager>> retired;
};

// Deleted with its thread (the main thread's after the application).
QThreadStorage<Kept_manager*> kept_managers;

// Whether the main thread's release is waiting for the application to go;
// read and written on the main thread only.
bool main_release_due = false;

void release_main_thread_managers()
{
  main_release_due = false;
  if (kept_managers.hasLocalData())
    kept_managers.localData()->release();
}

Kept_manager& kept_for_this_thread()
{
  if (!kept_managers.hasLocalData())
    kept_managers.setLocalData(new Kept_manager);
  return *kept_managers.localData();
}

// On the main thread, arranges the release of its managers for when the
// application object goes. Called once a manager exists: a routine added
// after an access manager's own Qt objects runs before Qt's routines for
// them, while those are whole.
void release_with_application()
{
  const QCoreApplication* application = QCoreApplication::instance();
  if (!application || application->thread() != QThread::currentThread() || main_release_due)
    return;
  main_release_due = true;
  qAddPostRoutine(release_main_thread_managers);
}

QByteArray fetch_on_own_manager(Kept_manager& kept, const Connect_message& message, Answer_reader* reader)
{
  auto* manager = new Network_manager;
  const bool ready = manager->initialize();
  release_with_application();
  QByteArray bytes;
  if (ready)
    bytes = manager->send_connect_message_and_wait(message, reader);
  kept.retire(manager);
  return bytes;
}

} // namespace

QString service_text_of(const QByteArray& bytes) { return QString::fromUtf8(bytes.constData(), text_length(bytes)); }

std::string service_utf8_of(const QByteArray& bytes)
{
  const int length = text_length(bytes);
  if (round_trips(bytes.constData(), bytes.constData() + length))
    return std::string(bytes.constData(), static_cast<std::size_t>(length));
  return service_text_of(bytes).toStdString();
}

QByteArray fetch_service_bytes(const QUrl& url, UserCredentials* credentials, const QString& content_type,
                               Answer_reader* reader)
{
  const Connect_message message(0, url, credentials, 1, QByteArray(), content_type);
  Kept_manager& kept = kept_for_this_thread();
  if (!url.userInfo().isEmpty() || kept.waiting)
    return fetch_on_own_manager(kept, message, reader);
  const QNetworkProxy proxy = ProxySetup::application_proxy();
  if (kept.manager && !(kept.proxy == proxy))
    kept.give_up();
  if (!kept.manager) {
    kept.manager = new Network_manager;
    kept.proxy = proxy;
    const bool ready = kept.manager->initialize();
    release_with_application();
    if (!ready) {
      kept.give_up();
      return QByteArray();
    }
  }
  kept.manager->start_over_for_next_caller();
  kept.waiting = true;
  QByteArray bytes = kept.manager->send_connect_message_and_wait(message, reader);
  kept.waiting = false;
  if (kept.manager->holds_caller_state())
    kept.give_up();
  return bytes;
}

QString fetch_service_text(Network_manager& manager, const Connect_message& message)
{
  return service_text_of(manager.send_connect_message_and_wait(message));
}

QString fetch_service_text(const QUrl& url, UserCredentials* credentials, const QString& content_type)
{
  return service_text_of(fetch_service_bytes(url, credentials, content_type));
}

UserCredentials* credentials_for_url(const QUrl& url, const QUrl& task_url, UserCredentials* credentials)
{
  const bool same_host = url.host().compare(task_url.host(), Qt::CaseInsensitive) == 0 &&
                         url.port(-1) == task_url.port(-1) && url.scheme() == task_url.scheme();
  return same_host ? credentials : nullptr;
}

} // namespace Gavlin
