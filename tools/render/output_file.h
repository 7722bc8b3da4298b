// An output file that appears whole or not at all: written beside its
// target as TARGET.partial and renamed over it when complete, so an
// existing file is only ever replaced by a complete new one. Standard
// output ("-") and a target that is not a regular file (a device, a pipe)
// are written as they are.
#ifndef QUAVETTE_TOOLS_RENDER_OUTPUT_FILE_H
#define QUAVETTE_TOOLS_RENDER_OUTPUT_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;
  ~OutputFile() { Abandon(); }

  bool Open(const std::string &target, std::string &error);
  // Writes the bytes in one call; false when they were not all written.
  bool Write(const std::vector<uint8_t> &bytes);
  // Writes bytes over the file's start (a header that changed); false
  // where the output cannot be rewritten (standard output, a pipe).
  bool Rewrite(const std::vector<uint8_t> &bytes);
  // Closes and moves the file into place; false with a message.
  bool Commit(std::string &error);
  // Closes and removes the partial file, if there is one.
  void Abandon();
  // "cannot write TARGET: REASON" for the write that failed last.
  std::string WriteError() const;

 private:
  FILE *file_ = nullptr;
  std::string target_, partial_;  // partial_ empty: written in place
  bool to_stdout_ = false;
  int write_errno_ = 0;
};

#endif
