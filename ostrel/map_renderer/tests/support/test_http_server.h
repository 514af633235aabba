// A small HTTP/1.1 server inside the test process, on 127.0.0.1 and a port
// the system picks. Each connection has a thread of its own (kept-alive
// connections are served until the client closes them or the server
// stops), so a held answer never blocks other requests. Paths the test
// marks as held wait until it releases them; every path's requests are
// counted. Stopping closes every socket and joins every thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace map_renderer_test {

struct Http_response {
  int status = 200;
  std::string content_type = "application/octet-stream";
  std::vector<unsigned char> body;
};

class Test_http_server {
public:
  using Handler = std::function<Http_response(const std::string& path)>;

  explicit Test_http_server(Handler handler);
  ~Test_http_server();
  Test_http_server(const Test_http_server&) = delete;
  Test_http_server& operator=(const Test_http_server&) = delete;

  // "http://127.0.0.1:<port>".
  std::string base_url() const;
  void stop();

  // Requests whose path (query included) the predicate accepts wait for
  // release_held(); a stop releases them too.
  void hold(std::function<bool(const std::string&)> predicate);
  void release_held();
  // Requests waiting in hold.
  int held_count() const;
  void wait_for_held(int count);

  // Requests seen for a path (query left out), and in all.
  int request_count(const std::string& path) const;
  int total_requests() const;

private:
  void accept_loop_();
  void serve_(int socket);
  Http_response answer_(const std::string& target);

  Handler handler_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread accept_thread_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool stopping_ = false;
  bool released_ = false;
  std::function<bool(const std::string&)> held_;
  int held_count_ = 0;
  std::uint64_t hold_generation_ = 0;
  std::map<std::string, int> counts_;
  int total_ = 0;
  std::vector<int> sockets_;
  std::vector<std::thread> connections_;
};

} // namespace map_renderer_test
