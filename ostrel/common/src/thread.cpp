// Thread over std::thread: a worker runs execute_ each time its wake event
// is signalled, and the thread's observer hears when it starts and ends.
#include "common/thread.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace Wexo_ostrel {
namespace Common {

void (*Thread::m_exit_proc)() = nullptr;

Thread::Thread(std::string name, std::unique_ptr<Observer> observer)
    : name_(std::move(name)), observer_(std::move(observer))
{
  idle_event_.signal();
  system_thread_ = std::thread(&Thread::thread_proc, this);
}

Thread::~Thread()
{
  Thread::join_();
  // A thread still joinable here terminates the process (std::thread's rule).
}

void Thread::thread_proc(Thread* thread)
{
  if (thread->observer_)
    thread->observer_->thread_started(*thread);
  for (;;) {
    thread->wake_event_.wait();
    if (thread->exit_.load())
      break;
    thread->execute_();
  }
  if (thread->observer_)
    thread->observer_->thread_ending(*thread);
  if (m_exit_proc != nullptr)
    m_exit_proc();
}

void Thread::join_()
{
  idle_event_.wait();
  if (exit_.exchange(true))
    return;
  wake_event_.signal();
  if (system_thread_.joinable())
    system_thread_.join();
}

namespace {

int count_processors()
{
  int count = 0;
  if (DIR* dir = opendir("/sys/devices/system/cpu")) {
    while (const dirent* entry = readdir(dir)) {
      int number = -1;
      char rest = 0;
      // "cpu<number>" exactly: cpufreq, cpuidle and the like do not count.
      if (std::sscanf(entry->d_name, "cpu%d%c", &number, &rest) == 1 && number >= 0)
        ++count;
    }
    closedir(dir);
  }
  if (count == 0) {
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    count = configured > 0 ? static_cast<int>(configured) : 1;
  }
  return count;
}

} // namespace

int Thread::get_processor_count()
{
  static const int count = count_processors();
  return count;
}

} // namespace Common
} // namespace Wexo_ostrel
