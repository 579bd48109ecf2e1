#pragma once
// A guard for a step that must come back: a hang ends the whole run with the
// step's name instead of stalling the suite.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

namespace korvo {

// Ends the whole run with a message when a step has spent its limit of the
// process's CPU time, or ten times that on the clock (a step stuck waiting):
// a hang fails with the name of what hung instead of stalling the suite. CPU
// time rather than the clock's, since a busy machine slows a step down
// without making it work more.
class Watchdog {
 public:
  Watchdog(std::string what, std::chrono::seconds limit) : what_(std::move(what)) {
    thread_ = std::thread([this, limit] {
      const std::chrono::nanoseconds started = CpuTime();
      const auto stuck = std::chrono::steady_clock::now() + 10 * limit;
      std::unique_lock lock(mutex_);
      while (!done_.wait_for(lock, std::chrono::milliseconds(100), [this] { return finished_; })) {
        const bool spent = CpuTime() - started >= limit;
        if (!spent && std::chrono::steady_clock::now() < stuck) continue;
        std::fprintf(stderr, "HANG: %s did not return within %lld s%s\n", what_.c_str(),
                     static_cast<long long>(spent ? limit.count() : 10 * limit.count()),
                     spent ? " of CPU time" : "");
        std::fflush(stderr);
        std::_Exit(3);
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  static std::chrono::nanoseconds CpuTime() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  }

  std::string what_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace korvo
