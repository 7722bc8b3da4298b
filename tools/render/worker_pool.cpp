#include "worker_pool.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "interrupt.h"
#include "render_output.h"

namespace {

// The threads' one way to the terminal: a line or a progress step at a
// time, so lines never tear each other.
class SharedReport : public Report {
 public:
  explicit SharedReport(TerminalReport &report) : report_(report) {}
  void Progress(size_t job, uint64_t done, uint64_t total) override {
    std::lock_guard<std::mutex> hold(lock_);
    report_.Progress(job, done, total);
  }
  void Line(const std::string &text) override {
    std::lock_guard<std::mutex> hold(lock_);
    report_.Line(text);
  }
  void Finished(size_t job, bool written) {
    std::lock_guard<std::mutex> hold(lock_);
    report_.Finished(job, written);
  }

 private:
  TerminalReport &report_;
  std::mutex lock_;
};

}  // namespace

unsigned DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores ? cores : 1;
}

size_t RenderAll(const RenderPlan &plan, const RenderOptions &options, TerminalReport &report) {
  const size_t jobs = plan.jobs.size();
  size_t limit = options.jobs ? options.jobs : DefaultJobs();
  if (limit > jobs) limit = jobs;
  SharedReport shared(report);
  std::atomic<size_t> next(0), written(0);
  // Each thread takes the next output until none is left or an interrupt
  // comes; an output it has begun removes its own partial file.
  auto work = [&] {
    for (size_t i; !InterruptRequested() && (i = next++) < jobs;) {
      const bool ok = RenderOutput(plan.jobs[i], options, i, shared);
      if (InterruptRequested()) return;
      shared.Finished(i, ok);
      written += ok;
    }
  };
  std::vector<std::thread> threads;
  for (size_t t = 1; t < limit; t++) threads.emplace_back(work);
  work();
  for (std::thread &t : threads) t.join();
  if (InterruptRequested()) {
    report.ClearProgress();
    ExitForInterrupt();
  }
  return written;
}
