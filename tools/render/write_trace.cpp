/*
 * Turns the engine's register writes into text lines, buffers them and passes the buffer to the
 * output file in pieces. Start takes effect only once Open has opened a file. Commit unhooks
 * before its last flush, so no line arrives behind it.
 */
#include "write_trace.h"

#include <cstdio>

namespace {

// Lines are written in pieces of about this size.
const size_t kFlushBytes = 1 << 20;

}  // namespace

bool WriteTrace::Open(const std::string &path, std::string &error) {
  if (path.empty()) return true;
  path_ = path;
  open_ = file_.Open(path, error);
  return open_;
}

void WriteTrace::Start(QuavetteEngine *engine) {
  if (!open_) return;
  pending_.clear();
  engine_ = engine;
  QuavetteEngineSetWriteHook(engine, Record, this);
}

void WriteTrace::Record(void *trace, int32_t call, uint32_t sample, uint8_t, uint8_t register_number,
                        uint8_t value) {
  WriteTrace &t = *(WriteTrace *)trace;
  char line[40];
  const int n = std::snprintf(line, sizeof line, "%ld %lu %02X %02X\n", (long)call, (unsigned long)sample,
                              register_number, value);
  t.pending_.insert(t.pending_.end(), line, line + n);
  // Flush stands first so that it runs, and empties the buffer, even after an earlier failure;
  // failed_ keeps that failure until Commit.
  if (t.pending_.size() >= kFlushBytes) t.failed_ = !t.Flush() || t.failed_;
}

bool WriteTrace::Flush() {
  const bool written = file_.Write(pending_);
  pending_.clear();
  return written;
}

void WriteTrace::Stop() {
  if (!engine_) return;
  QuavetteEngineSetWriteHook(engine_, nullptr, nullptr);
  engine_ = nullptr;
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
