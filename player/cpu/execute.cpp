// One 6502 instruction: fetch, decode, load the operand, execute.
//
// Binary arithmetic only (FlagD is kept but ADC and SBC ignore it), no
// interrupts, and BRK ends the running routine by jumping to $0000 instead
// of through a vector. RTI returns like RTS and leaves P alone: there is
// never an interrupt frame to unwind.
#include "alu.h"
#include "bus.h"
#include "cpu.h"
#include "decoding.h"
#include "operand_access.h"

namespace {

inline uint16_t FetchWord(MachineState &m) {
  uint8_t low = BusReadByte(m, m.pc, 1);
  uint8_t high = BusReadByte(m, m.pc, 1);
  return (uint16_t)(low | high << 8);
}

// The flag each branch pair tests: BCC/BCS, BNE/BEQ, BPL/BMI, BVC/BVS.
constexpr uint8_t kBranchFlag[4] = {FlagC, FlagZ, FlagN, FlagV};

// One instruction, inline for the loop below, where the machine's record
// stays in a register across instructions.
inline void Step(MachineState &m) {
    const uint8_t opcode = BusReadByte(m, m.pc, 1);
  const uint8_t id = InstructionTable[opcode];
  const uint8_t mode = CpuDecodeMode(opcode);

  // v is the loaded operand; the instructions that keep it in `operand`
  // set it themselves, the read-modify-writes then replace it by the result.
  uint8_t v = 0;
  if (id >= AND && id <= SBC) v = AccessOperand(m, mode, 0, Load);

  switch (id) {
    case BCC: case BCS: case BNE: case BEQ:
    case BPL: case BMI: case BVC: case BVS: {
      const bool flag_set = (m.p & kBranchFlag[id >> 1]) != 0;
      const bool taken = flag_set == ((id & 1) != 0);
      const uint8_t offset = AccessOperand(m, Immediate, 0, Load);
      m.work = (uint16_t)(m.pc + (int8_t)offset);
      if (taken) m.pc = m.work;
      break;
    }

    case CLC: BusSetFlag(m, FlagC, 0); break;
    case SEC: BusSetFlag(m, FlagC, 1); break;
    case CLD: BusSetFlag(m, FlagD, 0); break;
    case SED: BusSetFlag(m, FlagD, 1); break;
    case CLI: BusSetFlag(m, FlagI, 0); break;
    case SEI: BusSetFlag(m, FlagI, 1); break;
    case CLV: BusSetFlag(m, FlagV, 0); break;

    case STA: AccessOperand(m, mode, m.a, Store); break;
    case STX: AccessOperand(m, mode, m.x, Store); break;
    case STY: AccessOperand(m, mode, m.y, Store); break;

    case PHA: BusPush(m, m.a); break;
    case PHP: BusPush(m, m.p); break;
    case BRK: m.pc = 0x0000; break;
    case JMP:
      m.work = FetchWord(m);
      if (mode == Indirect) {
        m.pc = (uint16_t)(BusReadByte(m, m.work, 0) |
                          BusReadByte(m, (uint16_t)(m.work + 1), 0) << 8);
      } else {
        m.pc = m.work;
      }
      break;
    case JSR: {
      const uint16_t last_byte = (uint16_t)(m.pc + 1);
      BusPush(m, (uint8_t)(last_byte >> 8));
      BusPush(m, (uint8_t)last_byte);
      m.work = FetchWord(m);
      m.pc = m.work;
      break;
    }
    case PLP: m.p = BusPull(m); break;
    case RTI:
    case RTS: {
      const uint8_t low = BusPull(m);
      const uint8_t high = BusPull(m);
      m.work = (uint16_t)(low | high << 8);
      m.pc = (uint16_t)(m.work + 1);
      break;
    }
    case TXS: m.s = m.x; break;

    case DEX: m.x = (uint8_t)(m.x - 1); AluSetNZ(m, m.x); break;
    case INX: m.x = (uint8_t)(m.x + 1); AluSetNZ(m, m.x); break;
    case TAX: m.x = m.a; AluSetNZ(m, m.x); break;
    case TSX: m.x = m.s; AluSetNZ(m, m.x); break;
    case DEY: m.y = (uint8_t)(m.y - 1); AluSetNZ(m, m.y); break;
    case INY: m.y = (uint8_t)(m.y + 1); AluSetNZ(m, m.y); break;
    case TAY: m.y = m.a; AluSetNZ(m, m.y); break;
    case PLA: m.a = BusPull(m); AluSetNZ(m, m.a); break;
    case TXA: m.a = m.x; AluSetNZ(m, m.a); break;
    case TYA: m.a = m.y; AluSetNZ(m, m.a); break;

    case AND: m.operand = v; m.a &= v; AluSetNZ(m, m.a); break;
    case EOR: m.operand = v; m.a ^= v; AluSetNZ(m, m.a); break;
    case ORA: m.operand = v; m.a |= v; AluSetNZ(m, m.a); break;
    case DEC:
    case INC:
      m.operand = (uint8_t)(id == INC ? v + 1 : v - 1);
      AccessOperand(m, mode, m.operand, WriteBack);
      AluSetNZ(m, m.operand);
      break;
    case BIT:
      m.operand = v;
      BusSetFlag(m, FlagZ, (m.a & v) == 0);
      BusSetFlag(m, FlagN, v & 0x80);
      BusSetFlag(m, FlagV, v & 0x40);
      break;
    case LDA: m.a = v; AluSetNZ(m, v); break;
    case LDX: m.x = v; AluSetNZ(m, v); break;
    case LDY: m.y = v; AluSetNZ(m, v); break;
    case ASL:
      m.work = (uint16_t)(v << 1);
      AccessOperand(m, mode, (uint8_t)m.work, WriteBack);
      AluSetNZ(m, (uint8_t)m.work);
      BusSetFlag(m, FlagC, m.work & 0x100);
      break;
    case LSR:
      m.operand = v;
      m.work = (uint16_t)(v >> 1);
      AccessOperand(m, mode, (uint8_t)m.work, WriteBack);
      AluSetNZ(m, (uint8_t)m.work);
      BusSetFlag(m, FlagC, v & 0x01);
      break;

    case CMP:
    case CPX:
    case CPY: {
      const uint8_t g = id == CMP ? m.a : id == CPX ? m.x : m.y;
      m.operand = v;
      AluCompare(m, g, v);
      break;
    }

    case ROL:
    case ROR: {
      const uint8_t carry = m.p & FlagC;
      if (id == ROL) {
        BusSetFlag(m, FlagC, v & 0x80);
        m.operand = (uint8_t)(v << 1 | carry);
      } else {
        BusSetFlag(m, FlagC, v & 0x01);
        m.operand = (uint8_t)(v >> 1 | carry << 7);
      }
      AccessOperand(m, mode, m.operand, WriteBack);
      AluSetNZ(m, m.operand);
      break;
    }

    case ADC:
    case SBC: {
      uint8_t addend = v;
      if (id == SBC) {
        addend = (uint8_t)(v ^ 0xFF);
        m.operand = addend;
      }
      AluAddBinary(m, addend);
      break;
    }

    case NOP: break;
    default:  // Undefined: the opcode byte alone, counted for the warnings
      m.undocumented_run++;
      break;
  }
}

}  // namespace

extern "C" {

void CpuStep(MachineState *m) { Step(*m); }

uint32_t CpuRunDocumented(MachineState *machine, uint32_t limit) {
  MachineState &m = *machine;
  uint32_t executed = 0;
  for (; m.pc > 1 && executed < limit; executed++) Step(m);
  return executed;
}

}  // extern "C"
