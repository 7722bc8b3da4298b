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

inline uint16_t FetchWord() {
  uint8_t low = BusReadByte(machine_state.pc, 1);
  uint8_t high = BusReadByte(machine_state.pc, 1);
  return (uint16_t)(low | high << 8);
}

// The flag each branch pair tests: BCC/BCS, BNE/BEQ, BPL/BMI, BVC/BVS.
constexpr uint8_t kBranchFlag[4] = {FlagC, FlagZ, FlagN, FlagV};

}  // namespace

extern "C" void CpuStep(void) {
  MachineState &m = machine_state;
  const uint8_t opcode = BusReadByte(m.pc, 1);
  const uint8_t id = InstructionTable[opcode];
  const uint8_t mode = CpuDecodeMode(opcode);

  // v is the loaded operand; the instructions that keep it in `operand`
  // set it themselves, the read-modify-writes then replace it by the result.
  uint8_t v = 0;
  if (id >= AND && id <= SBC) v = AccessOperand(mode, 0, Load);

  switch (id) {
    case BCC: case BCS: case BNE: case BEQ:
    case BPL: case BMI: case BVC: case BVS: {
      const bool flag_set = (m.p & kBranchFlag[id >> 1]) != 0;
      const bool taken = flag_set == ((id & 1) != 0);
      const uint8_t offset = AccessOperand(Immediate, 0, Load);
      m.work = (uint16_t)(m.pc + (int8_t)offset);
      if (taken) m.pc = m.work;
      break;
    }

    case CLC: BusSetFlag(FlagC, 0); break;
    case SEC: BusSetFlag(FlagC, 1); break;
    case CLD: BusSetFlag(FlagD, 0); break;
    case SED: BusSetFlag(FlagD, 1); break;
    case CLI: BusSetFlag(FlagI, 0); break;
    case SEI: BusSetFlag(FlagI, 1); break;
    case CLV: BusSetFlag(FlagV, 0); break;

    case STA: AccessOperand(mode, m.a, Store); break;
    case STX: AccessOperand(mode, m.x, Store); break;
    case STY: AccessOperand(mode, m.y, Store); break;

    case PHA: BusPush(m.a); break;
    case PHP: BusPush(m.p); break;
    case BRK: m.pc = 0x0000; break;
    case JMP:
      m.work = FetchWord();
      if (mode == Indirect) {
        m.pc = (uint16_t)(BusReadByte(m.work, 0) |
                          BusReadByte((uint16_t)(m.work + 1), 0) << 8);
      } else {
        m.pc = m.work;
      }
      break;
    case JSR: {
      const uint16_t last_byte = (uint16_t)(m.pc + 1);
      BusPush((uint8_t)(last_byte >> 8));
      BusPush((uint8_t)last_byte);
      m.work = FetchWord();
      m.pc = m.work;
      break;
    }
    case PLP: m.p = BusPull(); break;
    case RTI:
    case RTS: {
      const uint8_t low = BusPull();
      const uint8_t high = BusPull();
      m.work = (uint16_t)(low | high << 8);
      m.pc = (uint16_t)(m.work + 1);
      break;
    }
    case TXS: m.s = m.x; break;

    case DEX: m.x = (uint8_t)(m.x - 1); AluSetNZ(m.x); break;
    case INX: m.x = (uint8_t)(m.x + 1); AluSetNZ(m.x); break;
    case TAX: m.x = m.a; AluSetNZ(m.x); break;
    case TSX: m.x = m.s; AluSetNZ(m.x); break;
    case DEY: m.y = (uint8_t)(m.y - 1); AluSetNZ(m.y); break;
    case INY: m.y = (uint8_t)(m.y + 1); AluSetNZ(m.y); break;
    case TAY: m.y = m.a; AluSetNZ(m.y); break;
    case PLA: m.a = BusPull(); AluSetNZ(m.a); break;
    case TXA: m.a = m.x; AluSetNZ(m.a); break;
    case TYA: m.a = m.y; AluSetNZ(m.a); break;

    case AND: m.operand = v; m.a &= v; AluSetNZ(m.a); break;
    case EOR: m.operand = v; m.a ^= v; AluSetNZ(m.a); break;
    case ORA: m.operand = v; m.a |= v; AluSetNZ(m.a); break;
    case DEC:
    case INC:
      m.operand = (uint8_t)(id == INC ? v + 1 : v - 1);
      AccessOperand(mode, m.operand, WriteBack);
      AluSetNZ(m.operand);
      break;
    case BIT:
      m.operand = v;
      BusSetFlag(FlagZ, (m.a & v) == 0);
      BusSetFlag(FlagN, v & 0x80);
      BusSetFlag(FlagV, v & 0x40);
      break;
    case LDA: m.a = v; AluSetNZ(v); break;
    case LDX: m.x = v; AluSetNZ(v); break;
    case LDY: m.y = v; AluSetNZ(v); break;
    case ASL:
      m.work = (uint16_t)(v << 1);
      AccessOperand(mode, (uint8_t)m.work, WriteBack);
      AluSetNZ((uint8_t)m.work);
      BusSetFlag(FlagC, m.work & 0x100);
      break;
    case LSR:
      m.operand = v;
      m.work = (uint16_t)(v >> 1);
      AccessOperand(mode, (uint8_t)m.work, WriteBack);
      AluSetNZ((uint8_t)m.work);
      BusSetFlag(FlagC, v & 0x01);
      break;

    case CMP:
    case CPX:
    case CPY: {
      const uint8_t g = id == CMP ? m.a : id == CPX ? m.x : m.y;
      m.operand = v;
      AluCompare(g, v);
      break;
    }

    case ROL:
    case ROR: {
      const uint8_t carry = m.p & FlagC;
      if (id == ROL) {
        BusSetFlag(FlagC, v & 0x80);
        m.operand = (uint8_t)(v << 1 | carry);
      } else {
        BusSetFlag(FlagC, v & 0x01);
        m.operand = (uint8_t)(v >> 1 | carry << 7);
      }
      AccessOperand(mode, m.operand, WriteBack);
      AluSetNZ(m.operand);
      break;
    }

    case ADC:
    case SBC: {
      uint8_t addend = v;
      if (id == SBC) {
        addend = (uint8_t)(v ^ 0xFF);
        m.operand = addend;
      }
      AluAddBinary(addend);
      break;
    }

    case NOP: break;
    default:  // Undefined: the opcode byte alone, counted for the warnings
      m.undocumented_run++;
      break;
  }
}
