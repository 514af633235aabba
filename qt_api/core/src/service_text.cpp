// The network manager is released with deleteLater: the reply's objects
// may still be handled by the event loop that just ran.
#include "qt_api/service_text.h"

#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"

#include "common/string_utils.h"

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

} // namespace

QString service_text_of(const QByteArray& bytes) { return QString::fromUtf8(bytes.constData(), text_length(bytes)); }

std::string service_utf8_of(const QByteArray& bytes)
{
  const int length = text_length(bytes);
  if (round_trips(bytes.constData(), bytes.constData() + length))
    return std::string(bytes.constData(), static_cast<std::size_t>(length));
  return service_text_of(bytes).toStdString();
}

QByteArray fetch_service_bytes(const QUrl& url, UserCredentials* credentials, const QString& content_type)
{
  auto* manager = new Network_manager;
  QByteArray bytes;
  if (manager->initialize())
    bytes = manager->send_connect_message_and_wait(Connect_message(0, url, credentials, 1, QByteArray(), content_type));
  manager->deleteLater();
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
