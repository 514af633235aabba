// The test server's sockets: blocking POSIX calls, one thread per
// connection, and shutdown() to wake every blocked call when it stops.
#include "test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace map_renderer_test {

namespace {

// Accepts loopback connections on one thread and serves each on its own: read a request head,
// count it, wait if it is held, call the handler, send the answer. mutex_ guards the counts, the
// hold state and the socket and thread lists, while cv_ carries every wake-up, so each waiter
// rechecks its own condition. The handler runs outside the lock and on several threads at once, so
// it must allow concurrent calls.
bool send_all(int socket, const char* data, std::size_t size)
{
  while (size > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

const char* reason(int status)
{
  switch (status) {
  case 200:
    return "OK";
  case 404:
    return "Not Found";
  default:
    return "Error";
  }
}

} // namespace

Test_http_server::Test_http_server(Handler handler) : handler_(std::move(handler))
{
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0)
    throw std::runtime_error("test server: no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname below reads the choice back into address.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, once the listener and port are set, because the thread uses the listener at
  // once.
  accept_thread_ = std::thread([this] { accept_loop_(); });
}

Test_http_server::~Test_http_server()
{
  stop();
}

std::string Test_http_server::base_url() const
{
  return "http://127.0.0.1:" + std::to_string(port_);
}

void Test_http_server::stop()
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second call, such as the destructor's after an explicit stop, returns here and joins
    // nothing twice.
    if (stopping_)
      return;
    stopping_ = true;
    for (int s : sockets_)
      ::shutdown(s, SHUT_RDWR);
  }
  cv_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  // Joined before the connection list is taken, so that no thread can be added to it afterwards.
  accept_thread_.join();
  ::close(listener_);
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Moved out so that the joins run without the lock: each serve_ takes mutex_ before it ends
    // and would otherwise deadlock with them.
    connections.swap(connections_);
  }
  for (auto& t : connections)
    t.join();
}

void Test_http_server::hold(std::function<bool(const std::string&)> predicate)
{
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = std::move(predicate);
}

void Test_http_server::release_held()
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = nullptr;
    // A new number frees those already waiting, even if another hold is set before they wake.
    ++hold_generation_;
  }
  cv_.notify_all();
}

int Test_http_server::held_count() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return held_count_;
}

void Test_http_server::wait_for_held(int count)
{
  std::unique_lock<std::mutex> lock(mutex_);
  // Also returns when the server stops, so a return alone does not prove that the count was
  // reached.
  cv_.wait(lock, [&] { return held_count_ >= count || stopping_; });
}

int Test_http_server::request_count(const std::string& path) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

int Test_http_server::total_requests() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}

void Test_http_server::accept_loop_()
{
  for (;;) {
    const int s = ::accept(listener_, nullptr, nullptr);
    if (s < 0)
      return;
    std::lock_guard<std::mutex> lock(mutex_);
    // A connection accepted after stop went through sockets_ would never be shut down, and joining
    // its thread could block for good.
    if (stopping_) {
      ::close(s);
      return;
    }
    sockets_.push_back(s);
    connections_.emplace_back([this, s] { serve_(s); });
  }
}

Http_response Test_http_server::answer_(const std::string& target)
{
  const std::string path = target.substr(0, target.find('?'));
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counted before any hold, so a waiting request already shows in the counts. The count leaves
    // out the query, but the predicate sees the full target. It runs under mutex_ and must not
    // call back into the server.
    ++counts_[path];
    ++total_;
    if (held_ && held_(target)) {
      const std::uint64_t generation = hold_generation_;
      ++held_count_;
      cv_.notify_all();
      cv_.wait(lock, [&] { return stopping_ || hold_generation_ != generation; });
      --held_count_;
    }
  }
  return handler_(target);
}

namespace {

// The next request head (up to the blank line); false when the peer closed.
bool read_head(int s, std::string& buffer, std::string& head)
{
  char chunk[4096];
  std::size_t end;
  while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(s, chunk, sizeof chunk, 0);
    if (n <= 0)
      return false;
    buffer.append(chunk, std::size_t(n));
  }
  head = buffer.substr(0, end);
  // Bytes after the blank line stay in buffer, as they may begin the next request on this
  // connection.
  buffer.erase(0, end + 4);
  return true;
}

} // namespace

void Test_http_server::serve_(int s)
{
  // Only GET without a body comes here: the head is the whole request.
  std::string buffer;
  std::string head;
  while (read_head(s, buffer, head)) {
    const std::size_t first = head.find(' ');
    const std::size_t second = head.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos)
      break;
    const Http_response r = answer_(head.substr(first + 1, second - first - 1));
    const std::string header = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) +
                               "\r\nContent-Type: " + r.content_type +
                               "\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\n\r\n";
    // One send for head and body: two small writes would meet the peer's
    // delayed acknowledgement and stall each answer.
    std::string message = header;
    message.append(reinterpret_cast<const char*>(r.body.data()), r.body.size());
    if (!send_all(s, message.data(), message.size()))
      break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Removed and closed under one lock, so stop cannot shut down a descriptor number that has since
  // been reused.
  sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), s), sockets_.end());
  ::close(s);
}

} // namespace map_renderer_test
