// --writes FILE: every sound-chip register write of the output's song, one
// a line, "CALL SAMPLE REG VALUE": CALL -1 for init, then 0, 1, ... for
// the play calls; SAMPLE the song's first sample that the call's writes
// can affect (0 for init), in decimal; REG (the register number AND $1F)
// and VALUE as two hex digits. The file appears whole or not at all.
#ifndef QUAVETTE_TOOLS_RENDER_WRITE_TRACE_H
#define QUAVETTE_TOOLS_RENDER_WRITE_TRACE_H

#include <string>
#include <vector>

#include "output_file.h"
#include "quavette.h"

class WriteTrace {
 public:
  ~WriteTrace() { Stop(); }
  // An empty path traces nothing, and every call below does nothing.
  bool Open(const std::string &path, std::string &error);
  // Records every write of the engine from here on: call it just before
  // the song's init.
  void Start(QuavetteEngine *engine);
  // Stops recording, writes what is left and moves the file into place.
  bool Commit(std::string &error);

 private:
  static void Record(void *trace, int32_t call, uint32_t sample, uint8_t chip, uint8_t register_number,
                     uint8_t value);
  void Stop();
  bool Flush();
  bool open_ = false, failed_ = false;
  QuavetteEngine *engine_ = nullptr;
  std::string path_;
  OutputFile file_;
  std::vector<uint8_t> pending_;
};

#endif
