// The C-linkage entry point of operand access; the body is in
// operand_access.h, shared with the instruction loop.
#include "operand_access.h"

extern "C" uint8_t CpuAccessOperand(uint8_t mode, uint8_t value, uint8_t kind) {
  return AccessOperand(mode, value, kind);
}
