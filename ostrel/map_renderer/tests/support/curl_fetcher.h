// The test host's HTTP client: libcurl transfers on a small pool of its own
// threads, each answer handed to the caller's function on the thread that
// fetched it, as a real host delivers on its network threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace map_renderer_test {

class Curl_fetcher {
public:
  // status 0: the transfer failed.
  using Done = std::function<void(long status, std::vector<unsigned char> body)>;

  explicit Curl_fetcher(int threads = 4);
  // Finishes the queued transfers, then joins the threads.
  ~Curl_fetcher();
  Curl_fetcher(const Curl_fetcher&) = delete;
  Curl_fetcher& operator=(const Curl_fetcher&) = delete;

  void fetch(std::string url, Done done);
  // Until every queued transfer has been answered.
  void wait_idle();
  // One transfer on the calling thread.
  static long get(const std::string& url, std::vector<unsigned char>& body);

private:
  struct Job {
    std::string url;
    Done done;
  };
  void work_();

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job> queue_;
  int busy_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

} // namespace map_renderer_test
