#include "web/http/worker_pool.h"

#include <boost/asio/post.hpp>

namespace web {

WorkerPool::WorkerPool(std::size_t threads) : pool_(threads) {}

WorkerPool::~WorkerPool() {
  stop();
}

bool WorkerPool::submit(std::function<void()> task) {
  if (stopping_) return false;
  boost::asio::post(pool_, [this, task = std::move(task)] {
    // A task still queued when the pool stops is dropped, not run: its
    // answer would go nowhere.
    if (!stopping_) task();
  });
  return true;
}

void WorkerPool::stop() {
  stopping_ = true;
  pool_.join();
}

}  // namespace web
