/*
 * Keeps one engine and one output file per voice under the same index, and commits or abandons the
 * files together.
 */
#include "stems.h"

std::vector<std::string> Stems::Paths(const std::string &output, unsigned voices) {
  const bool wav = output.size() > 4 && output.compare(output.size() - 4, 4, ".wav") == 0;
  const std::string base = wav ? output.substr(0, output.size() - 4) : output;
  std::vector<std::string> paths;
  for (unsigned v = 1; v <= voices; v++) paths.push_back(base + "-v" + std::to_string(v) + ".wav");
  return paths;
}

// Voice 4 is the second voice of chip 1, counting chips from 0: its bit is 1 * 4 + 1 = 5 and the
// mask 0xFDF. Twelve bits cover three chips, so voice must be below 9.
uint32_t Stems::SoloMask(size_t voice) {
  // Bits 4c to 4c + 3 are chip c's three voices and its samples.
  const uint32_t own = 1u << (voice / 3 * 4 + voice % 3);
  return 0xFFFu & ~own;
}

bool Stems::Open(const std::string &output, unsigned voices, std::string &error) {
  for (const std::string &path : Paths(output, voices)) {
    engines_.push_back(std::make_unique<Engine>());
    // Stored before it is opened, so after a failure Abandon reaches this file too.
    files_.push_back(std::make_unique<OutputFile>());
    if (!files_.back()->Open(path, error)) return false;
  }
  return true;
}

bool Stems::Commit(std::string &error) {
  for (auto &file : files_) {
    if (!file->Commit(error)) return false;
  }
  return true;
}

void Stems::Abandon() {
  for (auto &file : files_) file->Abandon();
}
