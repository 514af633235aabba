// One easy handle per worker thread, so that kept-alive connections to the
// test server are reused between transfers.
#include "curl_fetcher.h"

#include <curl/curl.h>

namespace map_renderer_test {

namespace {

struct Global_init {
  Global_init() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void ensure_global_init()
{
  static Global_init once;
}

std::size_t append(char* data, std::size_t size, std::size_t count, void* out)
{
  auto* body = static_cast<std::vector<unsigned char>*>(out);
  body->insert(body->end(), data, data + size * count);
  return size * count;
}

long transfer(CURL* curl, const std::string& url, std::vector<unsigned char>& body)
{
  body.clear();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Only the in-process server is ever asked; nothing goes through a proxy.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  long status = 0;
  if (curl_easy_perform(curl) == CURLE_OK)
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

} // namespace

Curl_fetcher::Curl_fetcher(int threads)
{
  ensure_global_init();
  for (int i = 0; i < threads; ++i)
    threads_.emplace_back([this] { work_(); });
}

Curl_fetcher::~Curl_fetcher()
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_)
    t.join();
}

void Curl_fetcher::fetch(std::string url, Done done)
{
  // Notified under the lock: a waiter that sees the queue drained may
  // destroy the fetcher at once.
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back({std::move(url), std::move(done)});
  cv_.notify_all();
}

void Curl_fetcher::wait_idle()
{
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
}

long Curl_fetcher::get(const std::string& url, std::vector<unsigned char>& body)
{
  ensure_global_init();
  CURL* curl = curl_easy_init();
  const long status = transfer(curl, url, body);
  curl_easy_cleanup(curl);
  return status;
}

void Curl_fetcher::work_()
{
  CURL* curl = curl_easy_init();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty())
      break;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    ++busy_;
    lock.unlock();
    std::vector<unsigned char> body;
    const long status = transfer(curl, job.url, body);
    job.done(status, std::move(body));
    lock.lock();
    --busy_;
    cv_.notify_all();
  }
  curl_easy_cleanup(curl);
}

} // namespace map_renderer_test
