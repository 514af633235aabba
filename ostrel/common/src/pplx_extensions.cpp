// The task schedulers behind pplx. One dispatch thread hands tasks to a small
// pool of queued worker threads so that the engine never runs more workers
// than it set out to, whatever the task library would do by itself.
#include "common/pplx_extensions.h"
#include "common/pending_engine_tasks.h"

#include "common/exception.h"
#include "common/queued_thread.h"

#include <pplx/pplx.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <sstream>
#include <system_error>
#include <thread>

namespace Wexo_ostrel {
namespace Common {

namespace {

// Queue priority of the messages a dispatch thread posts to its workers.
constexpr int worker_queue_priority = 2;

std::atomic<int> pending_tasks{0};

// Set while a worker runs a task procedure.
thread_local bool running_engine_task = false;

// Carries one pplx task procedure through the dispatch thread to a worker.
// It counts as pending from its making to its end, whether it ran or was
// dropped at tear-down.
class PPLx_dispatcher_bridge : public Queued_thread::Queued_thread_message {
public:
  PPLx_dispatcher_bridge(pplx::TaskProc_t procedure, void* data)
      : procedure_(procedure), data_(data)
  {
    ++pending_tasks;
  }
  ~PPLx_dispatcher_bridge() override { --pending_tasks; }
  PPLx_dispatcher_bridge(const PPLx_dispatcher_bridge&) = delete;
  PPLx_dispatcher_bridge& operator=(const PPLx_dispatcher_bridge&) = delete;

protected:
  void on_process_() override
  {
    if (procedure_ == nullptr)
      return;
    struct Running {
      Running() { running_engine_task = true; }
      ~Running() { running_engine_task = false; }
      Running(const Running&) = delete;
      Running& operator=(const Running&) = delete;
    } running;
    procedure_(data_);
  }

private:
  pplx::TaskProc_t procedure_;
  void* data_;
};

} // namespace

int pending_engine_tasks()
{
  return pending_tasks.load();
}

// Hands each queued task to the first free worker of its pool. Tasks wait in
// this thread's queue while every worker is busy, so their queue priority
// decides which one a freed worker gets next. No task runs on this thread.
class Dispatcher_scheduler::Dispatch_thread : public Queued_thread {
public:
  explicit Dispatch_thread(std::shared_ptr<Pool> pool)
      : Queued_thread("Dispatch"), pool_(std::move(pool))
  {
  }

  // Drops the pending tasks and stops this thread once the task it is
  // handing over has reached a worker; then waits for every busy worker and
  // destroys the workers. This thread stops first, while this object is still
  // whole, so that it never runs a task itself during destruction.
  ~Dispatch_thread() override
  {
    stop_();
    pool_->remove_threads();
  }

protected:
  void process_message_(const std::shared_ptr<Message>& message) override
  {
    Queued_thread* worker = pool_->get_thread(true);
    if (worker == nullptr) {
      // The workers are gone (tear-down): the task is dropped like the others
      // still queued here.
      message->signal_finished_();
      return;
    }
    worker->post_message(message, worker_queue_priority);
  }

private:
  std::shared_ptr<Pool> pool_;
};

Dispatcher_scheduler::Dispatcher_scheduler(std::shared_ptr<Dispatch_thread> dispatch_thread,
                                           int priority)
    : dispatch_thread_(std::move(dispatch_thread)), queue_priority_(queue_priority_of(priority))
{
}

int Dispatcher_scheduler::queue_priority_of(int priority)
{
  switch (priority) {
  case 2: // high
    return 1;
  case 1: // low
    return 3;
  default: // normal
    return 2;
  }
}

void Dispatcher_scheduler::schedule(pplx::TaskProc_t procedure, void* data)
{
  std::shared_ptr<Dispatch_thread> dispatch_thread;
  int queue_priority = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dispatch_thread = dispatch_thread_;
    queue_priority = queue_priority_;
  }
  if (!dispatch_thread) {
    // No map alive: the task cannot run. The task library turns this
    // exception into the task's error, but the chore it handed over is ours
    // to free, with everything the task captured.
    if (procedure == &pplx::details::_TaskProcHandle::_RunChoreBridge)
      delete static_cast<pplx::details::_TaskProcHandle*>(data);
    throw Null_ptr_exception("Scheduler dispatcher is null", component_common);
  }
  dispatch_thread->post_message(std::make_shared<PPLx_dispatcher_bridge>(procedure, data),
                                queue_priority);
}

void Dispatcher_scheduler::set_dispatch_thread(std::shared_ptr<Dispatch_thread> dispatch_thread,
                                               int queue_priority)
{
  std::lock_guard<std::mutex> lock(mutex_);
  dispatch_thread_ = std::move(dispatch_thread);
  queue_priority_ = queue_priority;
}

int Dispatcher_scheduler::queue_priority() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_priority_;
}

void Inlining_scheduler::schedule(pplx::TaskProc_t procedure, void* data)
{
  if (procedure != nullptr)
    procedure(data);
}

struct pplx_extensions::Schedulers {
  std::shared_ptr<pplx::scheduler_interface> normal;
  std::shared_ptr<pplx::scheduler_interface> low_priority;
  std::shared_ptr<pplx::scheduler_interface> high_priority;
  std::shared_ptr<pplx::scheduler_interface> inlining;
  std::shared_ptr<Dispatcher_scheduler::Dispatch_thread> dispatch_thread;
};

std::mutex pplx_extensions::ms_mutex;
int pplx_extensions::ms_ref_count = 0;
pplx_extensions::Schedulers* pplx_extensions::ms_schedulers = nullptr;
bool pplx_extensions::ms_set_ambient_scheduler = false;
int pplx_extensions::ms_worker_limit = 0;
int pplx_extensions::ms_worker_count = 0;

namespace {

// The normal scheduler, made once per process. The task library accepts its
// ambient scheduler only once, so later set-ups reuse this object.
std::shared_ptr<Dispatcher_scheduler>& normal_dispatcher()
{
  static std::shared_ptr<Dispatcher_scheduler> scheduler;
  return scheduler;
}

} // namespace

int pplx_extensions::worker_count_for(int processor_count)
{
  return std::max(1, std::min(processor_count, 4));
}

void pplx_extensions::set_worker_limit(int limit)
{
  std::lock_guard<std::mutex> lock(ms_mutex);
  ms_worker_limit = std::max(0, limit);
}

int pplx_extensions::worker_count()
{
  std::lock_guard<std::mutex> lock(ms_mutex);
  return ms_schedulers != nullptr ? ms_worker_count : 0;
}

int pplx_extensions::initialize()
{
  std::lock_guard<std::mutex> lock(ms_mutex);
  if (ms_ref_count++ > 0)
    return ms_ref_count;

  auto schedulers = std::make_unique<Schedulers>();
  auto pool = std::make_shared<Queued_thread::Pool>();
  auto dispatch_thread = std::make_shared<Dispatcher_scheduler::Dispatch_thread>(pool);
  int workers = worker_count_for(Thread::get_processor_count());
  if (ms_worker_limit > 0)
    workers = std::min(workers, ms_worker_limit);
  for (int i = 0; i < workers; ++i) {
    std::ostringstream name;
    name << "Worker " << i;
    auto worker = std::make_unique<Queued_thread>(name.str());
    pool->add_thread(worker.get());
    static_cast<void>(worker.release()); // the pool destroys its threads in remove_threads
  }

  std::shared_ptr<Dispatcher_scheduler>& normal = normal_dispatcher();
  if (!ms_set_ambient_scheduler) {
    normal = std::make_shared<Dispatcher_scheduler>(dispatch_thread, 0);
    try {
      pplx::set_ambient_scheduler(normal);
    } catch (const std::exception&) {
      // The task library already had an ambient scheduler, which cannot be
      // replaced; tasks without an explicit scheduler then run there.
    }
  } else {
    normal->set_dispatch_thread(dispatch_thread, Dispatcher_scheduler::queue_priority_of(0));
  }
  schedulers->normal = normal;
  schedulers->low_priority = std::make_shared<Dispatcher_scheduler>(dispatch_thread, 1);
  schedulers->high_priority = std::make_shared<Dispatcher_scheduler>(dispatch_thread, 2);
  schedulers->inlining = std::make_shared<Inlining_scheduler>();
  schedulers->dispatch_thread = std::move(dispatch_thread);

  ms_schedulers = schedulers.release();
  ms_worker_count = workers;
  ms_set_ambient_scheduler = true;
  return ms_ref_count;
}

int pplx_extensions::release()
{
  std::shared_ptr<Dispatcher_scheduler::Dispatch_thread> dispatch_thread;
  int count = 0;
  {
    std::lock_guard<std::mutex> lock(ms_mutex);
    count = --ms_ref_count;
    if (count > 0 || ms_schedulers == nullptr)
      return count;
    std::unique_ptr<Schedulers> schedulers(ms_schedulers);
    ms_schedulers = nullptr;
    // Every dispatching scheduler lets go of the dispatch thread, also those
    // still held by tasks, so that the threads stop here and tasks scheduled
    // from now on raise instead of reaching a stopped thread. The normal
    // scheduler stays installed as the ambient one.
    for (const auto* scheduler :
         {&schedulers->normal, &schedulers->low_priority, &schedulers->high_priority}) {
      if (auto dispatcher = std::dynamic_pointer_cast<Dispatcher_scheduler>(*scheduler))
        dispatcher->set_dispatch_thread(nullptr, dispatcher->queue_priority());
    }
    dispatch_thread = std::move(schedulers->dispatch_thread);
  }
  // Stopping the threads waits for the tasks in progress; outside the lock, so
  // that a running task may still call the accessors meanwhile. A task that
  // let the last user go is one of them and would wait for itself for ever:
  // its threads are then stopped from a thread of their own, which waits
  // until the task has ended.
  if (running_engine_task) {
    // Handed over by a plain pointer, so that a thread that cannot be made
    // leaves the threads running instead of stopping them here.
    auto* stopping =
        new std::shared_ptr<Dispatcher_scheduler::Dispatch_thread>(std::move(dispatch_thread));
    try {
      std::thread([stopping] { delete stopping; }).detach();
    } catch (const std::system_error&) {
      // Left running for the rest of the process.
    }
    return count;
  }
  dispatch_thread.reset();
  return count;
}

bool pplx_extensions::on_engine_task()
{
  return running_engine_task;
}

std::shared_ptr<pplx::scheduler_interface>
pplx_extensions::get_(std::shared_ptr<pplx::scheduler_interface> Schedulers::*which)
{
  std::lock_guard<std::mutex> lock(ms_mutex);
  if (ms_schedulers == nullptr)
    throw Null_ptr_exception("Schedulers have not been initialized", component_common);
  return ms_schedulers->*which;
}

std::shared_ptr<pplx::scheduler_interface> pplx_extensions::normal_scheduler()
{
  return get_(&Schedulers::normal);
}

std::shared_ptr<pplx::scheduler_interface> pplx_extensions::normal_scheduler_if_set_up()
{
  std::lock_guard<std::mutex> lock(ms_mutex);
  return ms_schedulers != nullptr ? ms_schedulers->normal : nullptr;
}

std::shared_ptr<pplx::scheduler_interface> pplx_extensions::low_priority_scheduler()
{
  return get_(&Schedulers::low_priority);
}

std::shared_ptr<pplx::scheduler_interface> pplx_extensions::high_priority_scheduler()
{
  return get_(&Schedulers::high_priority);
}

std::shared_ptr<pplx::scheduler_interface> pplx_extensions::inlining_scheduler()
{
  return get_(&Schedulers::inlining);
}

namespace {

int format_and_discard(const char* format, va_list arguments)
{
  char text[2048];
  return std::vsnprintf(text, sizeof text, format, arguments);
}

} // namespace

int Debug::write(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const int count = format_and_discard(format, arguments);
  va_end(arguments);
  return count;
}

int Debug::write_line(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  const int count = format_and_discard(format, arguments);
  va_end(arguments);
  return count;
}

} // namespace Common
} // namespace Wexo_ostrel
