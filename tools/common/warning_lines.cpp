/*
 * Turns the engine's warning fields into terminal lines, in a fixed order, with one line for each
 * field that is set and an empty list when none is.
 */
#include "warning_lines.h"

std::vector<std::string> WarningLines(const QuavetteWarnings &w) {
  std::vector<std::string> lines;
  if (w.start_song_zero) {
    lines.push_back("the header's start song is 0, so init was given $FF; other players play song 1 "
                    "(-s 1 or --compatible)");
  }
  if (w.cia_timing_at_50hz) {
    lines.push_back("the song asks for the CIA timer but plays at 50 Hz here, perhaps at the wrong tempo "
                    "(--compatible plays it at the timer's rate)");
  }
  // A count rather than a flag: zero adds no line, and the number itself goes into the text.
  if (w.undocumented_run) {
    lines.push_back("undocumented 6502 opcodes ran as one-byte no-ops (" + std::to_string(w.undocumented_run) +
                    " executed; --compatible runs them as a C64 does)");
  }
  if (w.calls_cut_off) {
    // A count of 1 reads "in 1 call", 2 reads "in 2 calls".
    std::string line = "init or play never returned and was cut off at the instruction bound in " +
                       std::to_string(w.calls_cut_off) + (w.calls_cut_off == 1 ? " call" : " calls");
    // On the simple machine a routine that never returns is most often one
    // that lost its way on an undocumented opcode.
    if (w.undocumented_run) line += " (--compatible may let it return)";
    lines.push_back(line);
  }
  return lines;
}
