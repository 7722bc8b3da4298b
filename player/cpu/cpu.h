/*
 * The machine core: an emulated MOS 6502 with 64 KiB of RAM.
 *
 * Modelled at the level of whole instructions: no cycle counts, no
 * interrupts, no decimal mode, and the undocumented opcodes are one-byte
 * no-ops. The only device is the sound chip's write port at $D400-$D7FF;
 * there is no ROM, no banking and no other I/O. The stack pointer stops at
 * both ends of the stack page instead of wrapping.
 *
 * The compatible machine (CpuStepCompatible, installed as the machine's
 * step) adds what real tunes rely on: the undocumented opcodes with their
 * real lengths and results, and decimal-mode ADC and SBC.
 *
 * Every procedure takes the machine it runs: a program may have any
 * number of them. The processor reaches the sound chip only through the
 * machine's chip_write, which its owner wires up.
 */
#ifndef QUAVETTE_CPU_H
#define QUAVETTE_CPU_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MachineState MachineState;
typedef void (*CpuStepFunction)(MachineState *m);
/* A store into the chip's page: register_number is the address AND $1F. */
typedef void (*CpuChipWrite)(void *chip, uint8_t register_number, uint8_t value);

struct MachineState {
  uint8_t operand;          /* operand byte of the instruction in progress */
  uint16_t work;            /* target, return address, 9-bit sum or shift, difference */
  uint8_t a;
  uint8_t x;
  uint8_t y;
  uint8_t p;
  uint8_t s;                /* next push goes to $0100 + s */
  uint16_t pc;
  uint32_t undocumented_run; /* undocumented opcodes run as one-byte no-ops since the reset */
  uint32_t calls_cut_off;   /* routine calls stopped by the instruction bound since the reset */
  alignas(16) uint8_t memory[65536];  /* aligned for the keyframes' word compares */
  /* The wiring, after everything CpuReset clears: set by the machine's owner. */
  CpuStepFunction step;     /* runs one instruction; null: CpuStep */
  CpuChipWrite chip_write;  /* takes every store to $D400-$D7FF; null: dropped */
  void *chip;               /* chip_write's first argument */
};

enum {
  FlagC = 0x01,
  FlagZ = 0x02,
  FlagI = 0x04,             /* kept and pushed, never acted on: no interrupts */
  FlagD = 0x08,             /* kept and pushed; ADC and SBC stay binary but on the compatible machine */
  FlagV = 0x40,
  FlagN = 0x80
};

/*
 * Most instructions one CpuCallRoutine may run. Real init routines that
 * clear or prepare a whole tune's data stay near 300,000 and play routines
 * under 5,000; two million leave a wide margin, and a routine that never
 * returns is cut off after 7 to 14 ms of one core, within a frame, instead
 * of hanging its caller.
 */
enum { CpuCallInstructionLimit = 2000000 };

/* Registers, counters and memory to zero and S to $FF; the wiring stays. */
void CpuReset(MachineState *m);

uint8_t CpuReadByte(MachineState *m, uint16_t address, uint8_t advance_pc);
void CpuWriteByte(MachineState *m, uint16_t address, uint8_t value);
void CpuSetFlag(MachineState *m, uint8_t mask, uint32_t condition);
void CpuPush(MachineState *m, uint8_t value);
/* A store into the chip's page, handed to chip_write. */
void CpuWriteSid(MachineState *m, uint8_t register_number, uint8_t value);
uint8_t CpuPull(MachineState *m);

void CpuStep(MachineState *m);
/* CpuStep until the routine returns (PC $0000 or $0001) or limit
   instructions have run; the number run. The simple machine's loop, with
   the instruction inlined. */
uint32_t CpuRunDocumented(MachineState *m, uint32_t limit);
void CpuStepCompatible(MachineState *m);
/* Runs a routine with A = value on the machine's step until it returns or
   has run limit instructions (then calls_cut_off counts it). */
void CpuCallRoutineBounded(MachineState *m, uint16_t address, uint8_t value, uint32_t limit);
/* The same with the limit CpuCallInstructionLimit. */
void CpuCallRoutine(MachineState *m, uint16_t address, uint8_t value);

#ifdef __cplusplus
}
#endif

#endif
