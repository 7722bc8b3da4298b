#include "write_trace.h"

#include <cstdio>

#include "player.h"

namespace {

// The one trace recording now: the engine's write hook has no context.
WriteTrace *recording = nullptr;

// Lines are written in pieces of about this size.
const size_t kFlushBytes = 1 << 20;

}  // namespace

bool WriteTrace::Open(const std::string &path, std::string &error) {
  if (path.empty()) return true;
  path_ = path;
  open_ = file_.Open(path, error);
  return open_;
}

void WriteTrace::Start() {
  if (!open_) return;
  pending_.clear();
  recording = this;
  cpu_hooks.sid_write = Record;
}

void WriteTrace::Record(uint8_t register_number, uint8_t value) {
  WriteTrace &t = *recording;
  const EngineState &e = engine_state;
  char line[40];
  const int n = std::snprintf(line, sizeof line, "%ld %lu %02X %02X\n", (long)e.call,
                              (unsigned long)(e.call < 0 ? 0 : e.position), register_number, value);
  t.pending_.insert(t.pending_.end(), line, line + n);
  if (t.pending_.size() >= kFlushBytes) t.failed_ = !t.Flush() || t.failed_;
}

bool WriteTrace::Flush() {
  const bool written = file_.Write(pending_);
  pending_.clear();
  return written;
}

void WriteTrace::Stop() {
  if (recording != this) return;
  cpu_hooks.sid_write = nullptr;
  recording = nullptr;
}

bool WriteTrace::Commit(std::string &error) {
  if (!open_) return true;
  Stop();
  if (!Flush() || failed_) {
    file_.Abandon();
    error = "cannot write " + path_;
    return false;
  }
  return file_.Commit(error);
}
