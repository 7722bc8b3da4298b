/*
 * Words the renderer's messages and keeps one progress line on stderr. Progress records how far
 * each running output is and may redraw the line; Line erases it first, so its text starts on a
 * clean row; Finished moves a written output's samples from the active map into the total that
 * FinalLine reports. Nothing here locks, so calls from several threads have to be serialised by
 * the caller.
 */
#include "report.h"

#include <cstdio>

#include "tune_time.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string BaseName(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string RefusalText(const std::string &text) { return "quavette-render: " + text; }

std::string WarningText(const std::string &text) { return "quavette-render: warning: " + text; }

void Warn(Report &report, const std::string &text) { report.Line(WarningText(text)); }

void Refuse(Report &report, const std::string &text) { report.Line(RefusalText(text)); }

// The job list is held by reference, so it has to outlive the report and keep its order: the job
// numbers passed to Progress index it.
TerminalReport::TerminalReport(const std::vector<OutputJob> &jobs)
    : jobs_(jobs), terminal_(isatty(2) != 0), started_(std::chrono::steady_clock::now()) {}

void TerminalReport::Progress(size_t job, uint64_t done, uint64_t total) {
  active_[job] = {done, total};
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  // Once Line has cleared the row, drawn_ is false and the next step redraws at once instead of
  // waiting out the 100 ms.
  if (drawn_ && now - last_draw_ < std::chrono::milliseconds(100)) return;
  last_draw_ = now;
  Draw();
}

void TerminalReport::Line(const std::string &text) {
  ClearProgress();
  std::fprintf(stderr, "%s\n", text.c_str());
}

void TerminalReport::Finished(size_t job, bool written) {
  const auto it = active_.find(job);
  // An output that ends before its first Progress has no entry; it is still counted, but adds no
  // samples.
  if (it != active_.end()) {
    // The summary counts only the sound that was written.
    if (written) finished_samples_ += it->second.first;
    active_.erase(it);
  }
  (written ? written_ : failed_)++;
}

void TerminalReport::ClearProgress() {
  if (!drawn_) return;
  std::fputs("\r\033[K", stderr);
  drawn_ = false;
}

// "[3/40] Tune.sid song 2/5 47% | 2 more at work | 173x"
void TerminalReport::Draw() {
  if (active_.empty()) return;
  uint64_t samples = finished_samples_;
  for (const auto &a : active_) samples += a.second.first;
  // The map is ordered by job number, so this is the highest-numbered running output, not the one
  // that reported last.
  const auto &latest = *active_.rbegin();
  const OutputJob &job = jobs_[latest.first];
  // A total of 0 shows as 100 rather than dividing by zero.
  const unsigned percent = latest.second.second ? (unsigned)(latest.second.first * 100 / latest.second.second) : 100;
  std::string name = BaseName(job.tune_name);
  if (name.size() > 32) name = name.substr(0, 31) + "~";
  for (char &c : name) {
    if ((unsigned char)c < 0x20 || c == 0x7F) c = '?';  // a file name must not drive the terminal
  }
  char line[160];
  const double seconds = SecondsSince(started_);
  std::snprintf(line, sizeof line, "[%zu/%zu] %s song %u/%u %3u%% %s", written_ + failed_ + 1, jobs_.size(),
                name.c_str(), job.song_number, job.song_count, percent,
                FormatTuneTime(latest.second.first).c_str());
  std::string text = line;
  if (active_.size() > 1) text += " | " + std::to_string(active_.size() - 1) + " more at work";
  // The speed is left out while the divisor is near zero; later, 60 s of sound after 2 s shows as
  // 30x.
  if (seconds > 0.2) {
    std::snprintf(line, sizeof line, " | %.0fx", samples / (double)kTuneSampleRate / seconds);
    text += line;
  }
  std::fprintf(stderr, "\r\033[K%s", text.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

std::string TerminalReport::FinalLine(size_t refused) const {
  const double seconds = SecondsSince(started_);
  char text[200];
  std::snprintf(text, sizeof text, "%zu output%s written", written_, written_ == 1 ? "" : "s");
  std::string line = text;
  if (failed_ + refused) line += ", " + std::to_string(failed_ + refused) + " not";
  std::snprintf(text, sizeof text, ", %s of sound in %.2f s", FormatTuneTime(finished_samples_).c_str(), seconds);
  line += text;
  return line;
}
