#include "worker_pool.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "interrupt.h"
#include "render_output.h"

namespace {

size_t RenderInProcess(const RenderPlan &plan, const RenderOptions &options, TerminalReport &report) {
  size_t written = 0;
  for (size_t i = 0; i < plan.jobs.size(); i++) {
    const bool ok = RenderOutput(plan.jobs[i], options, i, report);
    if (InterruptRequested()) {
      report.ClearProgress();
      ExitForInterrupt();
    }
    report.Finished(i, ok);
    written += ok;
  }
  return written;
}

}  // namespace

unsigned DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores ? cores : 1;
}

#ifdef _WIN32

size_t RenderAll(const RenderPlan &plan, const RenderOptions &options, TerminalReport &report) {
  return RenderInProcess(plan, options, report);
}

#else
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A worker's report: lines of "P job done total" and "L text" on a pipe.
// Each line is written in one call, below the pipe's atomic size.
class PipeReport : public Report {
 public:
  explicit PipeReport(int fd) : fd_(fd) {}
  void Progress(size_t job, uint64_t done, uint64_t total) override {
    char line[80];
    const int n = std::snprintf(line, sizeof line, "P %zu %llu %llu\n", job, (unsigned long long)done,
                                (unsigned long long)total);
    Send(std::string(line, (size_t)n));
  }
  void Line(const std::string &text) override {
    std::string line = "L " + text.substr(0, 3000);
    for (char &c : line) {
      if (c == '\n') c = '?';
    }
    Send(line + "\n");
  }

 private:
  void Send(const std::string &line) {
    for (size_t at = 0; at < line.size();) {
      const ssize_t n = write(fd_, line.data() + at, line.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      at += (size_t)n;
    }
  }
  int fd_;
};

struct Worker {
  pid_t pid;
  int fd;        // the read end of its pipe
  size_t job;
  std::string pending;  // bytes read after the last whole line
};

void Deliver(Worker &w, TerminalReport &report) {
  size_t start = 0, end;
  while ((end = w.pending.find('\n', start)) != std::string::npos) {
    const std::string line = w.pending.substr(start, end - start);
    start = end + 1;
    unsigned long long done, total;
    size_t job;
    if (line.rfind("L ", 0) == 0) {
      report.Line(line.substr(2));
    } else if (std::sscanf(line.c_str(), "P %zu %llu %llu", &job, &done, &total) == 3) {
      report.Progress(job, done, total);
    }
  }
  w.pending.erase(0, start);
}

bool StartWorker(const RenderPlan &plan, const RenderOptions &options, size_t job, const sigset_t &wait_mask,
                 Worker &w) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    sigprocmask(SIG_SETMASK, &wait_mask, nullptr);
    close(fds[0]);
    PipeReport report(fds[1]);
    const bool ok = RenderOutput(plan.jobs[job], options, job, report);
    if (InterruptRequested()) ExitForInterrupt();
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  w = Worker{pid, fds[0], job, ""};
  return true;
}

// Reads what the workers sent; a worker whose pipe closed is waited for
// and counted.
void Collect(const RenderPlan &plan, std::vector<Worker> &workers, const sigset_t &wait_mask,
             TerminalReport &report, size_t &written) {
  std::vector<pollfd> fds;
  for (const Worker &w : workers) fds.push_back(pollfd{w.fd, POLLIN, 0});
  // Interrupts are let in only while waiting here, so one that comes
  // between the caller's look and this wait still ends the wait.
  if (ppoll(fds.data(), fds.size(), nullptr, &wait_mask) < 0) return;  // EINTR: the caller looks
  for (size_t i = workers.size(); i-- > 0;) {
    if (!fds[i].revents) continue;
    Worker &w = workers[i];
    char buffer[4096];
    const ssize_t n = read(w.fd, buffer, sizeof buffer);
    if (n > 0) {
      w.pending.append(buffer, (size_t)n);
      Deliver(w, report);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    close(w.fd);
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFSIGNALED(status) && !InterruptRequested()) {
      Refuse(report, "the render of " + plan.jobs[w.job].path + " ended by signal " + std::to_string(WTERMSIG(status)));
    }
    report.Finished(w.job, ok);
    written += ok;
    workers.erase(workers.begin() + (long)i);
  }
}

// Passes the interrupt on to the workers, waits until each has removed its
// partial file and ended, then ends this process the same way.
[[noreturn]] void StopWorkers(std::vector<Worker> &workers, TerminalReport &report) {
  for (const Worker &w : workers) kill(w.pid, InterruptSignal());
  for (const Worker &w : workers) {
    while (waitpid(w.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  report.ClearProgress();
  ExitForInterrupt();
}

}  // namespace

size_t RenderAll(const RenderPlan &plan, const RenderOptions &options, TerminalReport &report) {
  const size_t limit = options.jobs ? options.jobs : DefaultJobs();
  if (limit <= 1 || plan.jobs.size() <= 1) return RenderInProcess(plan, options, report);
  sigset_t interrupts, wait_mask;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  sigaddset(&interrupts, SIGHUP);
  sigprocmask(SIG_BLOCK, &interrupts, &wait_mask);
  std::vector<Worker> workers;
  size_t next = 0, written = 0;
  while (next < plan.jobs.size() || !workers.empty()) {
    while (!InterruptRequested() && next < plan.jobs.size() && workers.size() < limit) {
      Worker w;
      if (!StartWorker(plan, options, next, wait_mask, w)) {
        if (!workers.empty()) break;  // try again when one has ended
        Refuse(report, "cannot start a worker process for " + plan.jobs[next].path);
        report.Finished(next++, false);
        continue;
      }
      workers.push_back(w);
      next++;
    }
    if (InterruptRequested()) StopWorkers(workers, report);
    Collect(plan, workers, wait_mask, report, written);
  }
  return written;
}
#endif
