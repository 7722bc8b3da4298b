// Runs the public per-instruction 6502 test vectors (hardware-derived,
// adjusted to this machine: no decimal mode, saturating stack, stores into
// the sound chip's page reach the chip instead of memory) against CpuStep.
// The vectors live outside the repository; the test skips without them.
//
// The processor files are linked here without the sound chip, whose one
// entry point this file replaces so that every register write is seen,
// the ignored numbers 25 to 31 included.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/cpu.h"

namespace {

// One store into the sound chip's page. Lists of these are compared element by element, so the
// order and the number of the writes count as well as their values.
struct SidWrite {
  unsigned reg, value;
  bool operator==(const SidWrite &o) const { return reg == o.reg && value == o.value; }
};
// Filled by RecordWrite during CpuStep; RunVector empties it before each step and compares it
// afterwards.
std::vector<SidWrite> sid_writes;

}  // namespace

void RecordWrite(void *, uint8_t register_number, uint8_t value) {
  sid_writes.push_back({register_number, value});
}

MachineState machine_state;

namespace {

// The field order is relied on twice: ParseVector fills the fields by position, and RunVector
// pairs them in this order with its list of names.
struct Registers {
  unsigned a, x, y, p, s, pc;
};

// Bits set in mask are the ones compared. Initial cells ignore the mask, and for chip writes the
// address is the register number.
struct MemoryCheck {
  unsigned address, value, mask;
};

struct Vector {
  unsigned opcode;
  Registers before, after;
  std::vector<MemoryCheck> initial, final;
  std::vector<SidWrite> writes;
  std::string id;
};

// An empty part in the middle is kept, but one after a last separator is not: "a||b" gives three
// parts, "a|" only one.
std::vector<std::string> Split(const std::string &text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

std::string Trim(const std::string &s) {
  const size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Reads "address=value" cells with an optional "/mask", all in hex and separated by commas; "-"
// stands for no cells. "00F0=12/F0" gives address 0xF0, value 0x12 and mask 0xF0, so only the high
// four bits are compared.
std::vector<MemoryCheck> ParseCells(const std::string &field) {
  std::vector<MemoryCheck> cells;
  const std::string f = Trim(field);
  if (f == "-") return cells;
  for (const std::string &cell : Split(f, ',')) {
    MemoryCheck c{0, 0, 0xFF};
    const size_t eq = cell.find('='), slash = cell.find('/');
    c.address = std::stoul(cell.substr(0, eq), nullptr, 16);
    // Without a slash the length is computed from npos and is far too large, and substr then stops
    // at the end of the cell.
    c.value = std::stoul(cell.substr(eq + 1, slash - eq - 1), nullptr, 16);
    if (slash != std::string::npos) c.mask = std::stoul(cell.substr(slash + 1), nullptr, 16);
    cells.push_back(c);
  }
  return cells;
}

bool ParseVector(const std::string &line, Vector &v) {
  const std::vector<std::string> fields = Split(line, '|');
  if (fields.size() != 6) return false;
  unsigned op, a, x, y, p, s, pc;
  if (std::sscanf(fields[0].c_str(), "%x %x %x %x %x %x %x", &op, &a, &x, &y, &p, &s, &pc) != 7) return false;
  // Serves only the coverage count in the test. The step itself sees just the bytes that the
  // initial cells put in memory.
  v.opcode = op;
  v.before = {a, x, y, p, s, pc};
  if (std::sscanf(fields[1].c_str(), "%x %x %x %x %x %x", &a, &x, &y, &p, &s, &pc) != 6) return false;
  v.after = {a, x, y, p, s, pc};
  v.initial = ParseCells(fields[2]);
  v.final = ParseCells(fields[3]);
  for (const MemoryCheck &c : ParseCells(fields[4])) v.writes.push_back({c.address, c.value});
  v.id = Trim(fields[5]);
  return true;
}

// Returns a description of the first difference, or "" when the step matched.
std::string RunVector(const Vector &v) {
  MachineState &m = machine_state;
  // Clears the callback too, so chip_write has to be set after this.
  std::memset(&m, 0, sizeof m);
  m.chip_write = RecordWrite;
  for (const MemoryCheck &c : v.initial) m.memory[c.address] = (uint8_t)c.value;
  static uint8_t before[65536];
  // Taken after the initial cells are in place, so that the scan below finds only what the step
  // changed.
  std::memcpy(before, m.memory, sizeof before);
  m.a = (uint8_t)v.before.a;
  m.x = (uint8_t)v.before.x;
  m.y = (uint8_t)v.before.y;
  m.p = (uint8_t)v.before.p;
  m.s = (uint8_t)v.before.s;
  m.pc = (uint16_t)v.before.pc;
  sid_writes.clear();

  CpuStep(&machine_state);

  char text[160];
  const Registers got{m.a, m.x, m.y, m.p, m.s, m.pc};
  const char *names[] = {"A", "X", "Y", "P", "S", "PC"};
  const unsigned *g = &got.a, *w = &v.after.a;
  for (int i = 0; i < 6; i++) {
    if (g[i] != w[i]) {
      std::snprintf(text, sizeof text, "%s is %02X, expected %02X", names[i], g[i], w[i]);
      return text;
    }
  }
  std::vector<bool> listed(65536, false);
  for (const MemoryCheck &c : v.final) {
    listed[c.address] = true;
    // XOR leaves the differing bits and the mask drops those that do not matter: 0x35 against 0x31
    // differs in 0x04, which a mask of 0xF3 lets pass.
    if ((m.memory[c.address] ^ c.value) & c.mask) {
      std::snprintf(text, sizeof text, "memory %04X is %02X, expected %02X", c.address,
                    m.memory[c.address], c.value);
      return text;
    }
  }
  for (unsigned address = 0; address < 65536; address++) {
    // Catches stray stores: a cell the vector does not list must keep its value.
    if (!listed[address] && m.memory[address] != before[address]) {
      std::snprintf(text, sizeof text, "memory %04X changed to %02X", address, m.memory[address]);
      return text;
    }
  }
  // The message gives only the counts; when they are equal, a register, a value or the order
  // differs.
  if (!(sid_writes == v.writes)) {
    std::snprintf(text, sizeof text, "%zu sound-chip writes, expected %zu", sid_writes.size(),
                  v.writes.size());
    return text;
  }
  return "";
}

TEST(CpuVectors, EveryDocumentedOpcodeMatchesTheHardwareDerivedVectors) {
  std::ifstream in(QUAVETTE_SHARED_DIR "/corpus/cpu-vectors/vectors.txt");
  if (!in) GTEST_SKIP() << "the 6502 vectors are not on this machine";
  std::string line;
  unsigned run = 0, failed = 0;
  bool opcode_seen[256] = {};
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    Vector v;
    // A malformed line ends the whole test, while a vector that merely fails is counted and the
    // run goes on.
    ASSERT_TRUE(ParseVector(line, v)) << "unreadable vector line: " << line;
    opcode_seen[v.opcode] = true;
    run++;
    const std::string difference = RunVector(v);
    // Every failure is counted, but only the first 20 are reported in detail.
    if (!difference.empty() && ++failed <= 20) ADD_FAILURE() << v.id << ": " << difference;
  }
  EXPECT_EQ(failed, 0u) << "of " << run << " vectors";
  // The vectors cover the documented set except BRK and RTI, which differ here on purpose.
  unsigned opcodes = 0;
  for (bool seen : opcode_seen) opcodes += seen;
  // The 6502 has 151 documented opcodes; without BRK and RTI, 149 remain.
  EXPECT_EQ(opcodes, 149u);
}

}  // namespace
