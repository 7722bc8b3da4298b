// Everything the renderer tells its user goes through a Report: the
// progress line (only on a terminal), one line per output, warnings and
// refusals. Outputs rendered on several threads report through one lock
// (worker_pool.cpp), so the lines never tear each other.
#ifndef QUAVETTE_TOOLS_RENDER_REPORT_H
#define QUAVETTE_TOOLS_RENDER_REPORT_H

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render_plan.h"

class Report {
 public:
  virtual ~Report() = default;
  // `done` of the output's `total` samples are written.
  virtual void Progress(size_t job, uint64_t done, uint64_t total) = 0;
  // A whole line for stderr, without its newline.
  virtual void Line(const std::string &text) = 0;
};

// The one way a warning or a refusal is worded.
void Warn(Report &report, const std::string &text);
void Refuse(Report &report, const std::string &text);
std::string RefusalText(const std::string &text);
std::string WarningText(const std::string &text);

// The report on this process's stderr. The progress line is drawn only
// when stderr is a terminal, at most ten times a second, and is cleared
// before every other line.
class TerminalReport : public Report {
 public:
  explicit TerminalReport(const std::vector<OutputJob> &jobs);
  ~TerminalReport() override { ClearProgress(); }
  void Progress(size_t job, uint64_t done, uint64_t total) override;
  void Line(const std::string &text) override;
  // The output has ended, written or not.
  void Finished(size_t job, bool written);
  void ClearProgress();
  // "12 outputs written, 1 refused, in 3.4 s (210x real time)".
  std::string FinalLine(size_t refused) const;

 private:
  void Draw();
  const std::vector<OutputJob> &jobs_;
  const bool terminal_;
  bool drawn_ = false;
  std::map<size_t, std::pair<uint64_t, uint64_t>> active_;  // job -> done, total
  size_t written_ = 0, failed_ = 0;
  uint64_t finished_samples_ = 0;
  std::chrono::steady_clock::time_point started_, last_draw_;
};

#endif
