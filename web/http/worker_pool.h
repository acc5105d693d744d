#pragma once

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <functional>

namespace web {

// The threads that run the requests (and the idle-session sweep), so that the
// I/O thread never waits for application code.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a task; false once stop() has begun.
  bool submit(std::function<void()> task);
  // Drops the tasks not yet started, lets those that run finish and returns
  // when every thread has said it is done.
  void stop();

 private:
  std::atomic<bool> stopping_{false};
  boost::asio::thread_pool pool_;
};

}  // namespace web
