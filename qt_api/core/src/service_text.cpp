// The network manager is released with deleteLater: the reply's objects
// may still be handled by the event loop that just ran.
#include "qt_api/service_text.h"

#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"

#include <cstdint>
#include <cstring>

namespace Gavlin {

namespace {

int text_length(const QByteArray& bytes)
{
  return static_cast<int>(qstrnlen(bytes.constData(), static_cast<uint>(bytes.size())));
}

QString text_of(const QByteArray& bytes) { return QString::fromUtf8(bytes.constData(), text_length(bytes)); }

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Code points the decoder may treat apart: U+FDD0..U+FDEF and the last two
// of every plane.
bool is_noncharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

// Whether the decoder turns the text into exactly its code points, so that
// writing them back as UTF-8 gives the same bytes: shortest forms only, no
// surrogates, nothing beyond U+10FFFF, no noncharacters, no leading byte
// order mark (the decoder drops one).
bool round_trips(const unsigned char* p, const unsigned char* end)
{
  if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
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
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int size = 0;
    char32_t point = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      size = 2;
      point = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      size = 3;
      point = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      size = 4;
      point = c & 0x07;
    } else {
      return false;
    }
    if (end - p < size)
      return false;
    for (int i = 1; i < size; ++i) {
      if (!is_continuation(p[i]))
        return false;
      point = (point << 6) | (p[i] & 0x3F);
    }
    if ((size == 3 && point < 0x800) || (size == 4 && (point < 0x10000 || point > 0x10FFFF)) ||
        (point >= 0xD800 && point <= 0xDFFF) || is_noncharacter(point))
      return false;
    p += size;
  }
  return true;
}

} // namespace

std::string service_utf8_of(const QByteArray& bytes)
{
  const int length = text_length(bytes);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  if (round_trips(data, data + length))
    return std::string(bytes.constData(), static_cast<std::size_t>(length));
  return text_of(bytes).toStdString();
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
  return text_of(manager.send_connect_message_and_wait(message));
}

QString fetch_service_text(const QUrl& url, UserCredentials* credentials, const QString& content_type)
{
  auto* manager = new Network_manager;
  QString text;
  if (manager->initialize())
    text = fetch_service_text(*manager, Connect_message(0, url, credentials, 1, QByteArray(), content_type));
  manager->deleteLater();
  return text;
}

UserCredentials* credentials_for_url(const QUrl& url, const QUrl& task_url, UserCredentials* credentials)
{
  const bool same_host = url.host().compare(task_url.host(), Qt::CaseInsensitive) == 0 &&
                         url.port(-1) == task_url.port(-1) && url.scheme() == task_url.scheme();
  return same_host ? credentials : nullptr;
}

} // namespace Gavlin
