// Keyframes: snapshots of a song kept while it renders, for seeks that
// cost at most one interval of rendering. Each holds the machine's
// registers, the sound chip, the timeline and the pages of memory that
// differ from the song's start; the start itself is keyframe 0.
//
// Keyframe n (0-based) is taken at the first play call at or after
// (n + 1) x interval, up to the furthest point rendered: taking them just
// before a call costs the render loop no split of its own. When the next
// would not fit the bound (or the index), the even ones go and the
// interval doubles, which leaves keyframe n at or after (n + 1) x the new
// interval, as before.
#include "engine.h"

namespace {

constexpr uint32_t kPageBytes = 256;
// The registers and counters lie before the memory; the wiring after it
// stays as the engine has it.
constexpr uint32_t kRegisterBytes = __builtin_offsetof(MachineState, memory);

// Pages compared 8 bytes at a time with no early exit, a loop the
// compiler vectorizes: the whole memory costs a few microseconds a
// keyframe. Both memories are aligned to 16 bytes within the engine.
typedef uint64_t __attribute__((may_alias)) Word;
static_assert(__builtin_offsetof(MachineState, memory) % 16 == 0, "memory is aligned");

bool SamePage(const uint8_t *a, const uint8_t *b) {
  const Word *x = (const Word *)a, *y = (const Word *)b;
  Word differ = 0;
  for (uint32_t i = 0; i < kPageBytes / 8; i++) differ |= x[i] ^ y[i];
  return differ == 0;
}

// Keyframes lie at (index + 1) x interval; the next one due follows the last.
void Schedule(KeyframeStore &k) {
  const uint64_t due = (uint64_t)(k.count + 1) * k.interval;
  k.due = !k.keep || !k.interval || k.stopped || due >= NoKeyframeDue ? NoKeyframeDue : (uint32_t)due;
}

KeyframeHead *At(QuavetteEngine &e, uint32_t index) {
  return (KeyframeHead *)(e.keyframe_arena + e.keyframes.offsets[index]);
}

// Keeps keyframes 1, 3, 5, ... (those from even multiples of the
// interval on) and doubles it.
void Thin(QuavetteEngine &e) {
  KeyframeStore &k = e.keyframes;
  uint32_t kept = 0, used = 0;
  for (uint32_t i = 1; i < k.count; i += 2) {
    KeyframeHead *h = At(e, i);
    const uint32_t bytes = h->bytes;
    CopyBytes(h, e.keyframe_arena + used, bytes);  // moves down, never over what is still to move
    k.offsets[kept++] = used;
    used += bytes;
  }
  k.count = kept;
  k.used = used;
  k.interval *= 2;
}

void Take(QuavetteEngine &e) {
  KeyframeStore &k = e.keyframes;
  uint32_t pages = 0;
  uint8_t map[32] = {0};
  for (uint32_t p = 0; p < 256; p++) {
    if (!SamePage(e.machine.memory + p * kPageBytes, e.start_machine.memory + p * kPageBytes)) {
      map[p >> 3] = (uint8_t)(map[p >> 3] | 1 << (p & 7));
      pages++;
    }
  }
  // 16-byte steps keep every head aligned as its record asks.
  const uint32_t bytes = ((uint32_t)sizeof(KeyframeHead) + pages * kPageBytes + 15) & ~15u;
  if (bytes > k.limit) {
    k.stopped = 1;
    return;
  }
  while (k.count >= KeyframeMaxCount || k.used + bytes > k.limit) {
    Thin(e);
    Schedule(k);
    if (e.position < k.due) return;  // this time is no longer a keyframe's
  }
  KeyframeHead *h = (KeyframeHead *)(e.keyframe_arena + k.used);
  h->position = e.position;
  h->samples_to_call = e.samples_to_call;
  h->cycle_remainder = e.cycle_remainder;
  h->call = e.call;
  CopyBytes(&e.machine, h->registers, kRegisterBytes);
  CopyBytes(&e.sid, &h->sid, sizeof h->sid);
  CopyBytes(map, h->page_map, sizeof map);
  h->bytes = bytes;
  uint8_t *data = (uint8_t *)(h + 1);
  for (uint32_t p = 0; p < 256; p++) {
    if (map[p >> 3] >> (p & 7) & 1) {
      CopyBytes(e.machine.memory + p * kPageBytes, data, kPageBytes);
      data += kPageBytes;
    }
  }
  k.offsets[k.count++] = k.used;
  k.used += bytes;
}

// Takes the keyframe due now, and schedules the next.
void Keep(QuavetteEngine *engine) {
  Take(*engine);
  Schedule(engine->keyframes);
}

}  // namespace

extern "C" {

void KeyframesClear(QuavetteEngine *engine) {
  KeyframeStore &k = engine->keyframes;
  k.count = 0;
  k.used = 0;
  k.stopped = 0;
  k.interval = k.chosen;
  // At the song's start: the first keyframe is one interval on.
  k.due = k.keep && k.chosen ? k.chosen : NoKeyframeDue;
}

void KeyframesOn(QuavetteEngine *engine) {
  KeyframeStore &k = engine->keyframes;
  if (k.keep) return;
  k.keep = Keep;
  k.restart = KeyframesClear;
  k.chosen = k.interval = KeyframeDefaultInterval;
  k.limit = KeyframeStoreBytes;
  // Kept from the song's start on: from here when it stands there, else
  // once a seek has returned to it.
  k.count = 0;
  k.used = 0;
  k.stopped = 0;
  Schedule(k);
  if (engine->position) k.due = NoKeyframeDue;
}

namespace {

// The last keyframe at or before sample, 1-based; 0: the song's start.
uint32_t KeyframeBefore(QuavetteEngine &e, uint32_t sample) {
  uint32_t low = 0, high = e.keyframes.count;  // the answer lies in [low, high]
  while (low < high) {
    const uint32_t middle = (low + high + 1) / 2;
    if (At(e, middle - 1)->position <= sample) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

}  // namespace

uint8_t KeyframesRestore(QuavetteEngine *engine, uint32_t sample) {
  QuavetteEngine &e = *engine;
  const uint32_t index = KeyframeBefore(e, sample);  // 1-based, 0 the song's start
  const uint32_t time = index ? At(e, index - 1)->position : 0;
  if (!(time > e.position || sample < e.position)) return 0;
  // Back to the start, and from there to the keyframe.
  RestoreStartMachine(&e);
  CopyBytes(&e.start_sid, &e.sid, sizeof e.sid);
  e.position = 0;
  e.samples_to_call = 0;
  e.cycle_remainder = 0;
  e.call = -1;
  Schedule(e.keyframes);
  if (index == 0) return 1;
  const KeyframeHead *h = At(e, index - 1);
  e.position = h->position;
  e.samples_to_call = h->samples_to_call;
  e.cycle_remainder = h->cycle_remainder;
  e.call = h->call;
  CopyBytes(h->registers, &e.machine, kRegisterBytes);
  CopyBytes(&h->sid, &e.sid, sizeof e.sid);
  const uint8_t *data = (const uint8_t *)(h + 1);
  for (uint32_t p = 0; p < 256; p++) {
    if (h->page_map[p >> 3] >> (p & 7) & 1) {
      CopyBytes(data, e.machine.memory + p * kPageBytes, kPageBytes);
      data += kPageBytes;
    }
  }
  return 1;
}

void QuavetteEngineSetKeyframes(QuavetteEngine *engine, uint32_t interval_samples, uint32_t max_bytes) {
  KeyframeStore &k = engine->keyframes;
  k.keep = Keep;
  k.restart = KeyframesClear;
  k.chosen = interval_samples;
  k.limit = max_bytes < (uint32_t)KeyframeStoreBytes ? max_bytes : (uint32_t)KeyframeStoreBytes;
  // The song's keyframes so far were kept at another interval: they go,
  // and new ones are kept once the song is back at its start.
  KeyframesClear(engine);
  if (engine->position) k.due = NoKeyframeDue;
}

}  // extern "C"
