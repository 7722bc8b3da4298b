// The audio output thread. It owns the wave-out device from its start to
// its end: it opens it, submits the whole ring once as a buffer that loops
// for ever, and then keeps the ring ahead of the device by rendering a
// fresh frame block into each segment right after the device has played
// it.
//
// The control operations reset the machine and refill the ring on the
// caller's thread while this thread keeps running, so both take one lock:
// this thread around each "read the position, compare, render" pass, the
// caller around everything it does to the device or the machine. A stop
// therefore falls between two passes, never inside one, and no block
// computed from before a stop can land in the ring after it.
#include "device.h"

extern "C" {

RenderGuard render_guard;

enum { PollMilliseconds = 5 };

// A device reset returns the count to 0: a new start.
void PlayerRestartPosition(void) { PositionRestart(&render_guard.track); }

// Only the caller's thread makes control calls, and the audio thread is
// created only after the first one, so this needs no lock of its own.
static void PrepareGuard(void) {
  if (!render_guard.ready) {
    InitializeCriticalSection(&render_guard.lock);
    InterlockedExchange(&render_guard.ready, 1);
  }
}

// Taken by the control operations. A freshly created thread holds the lock
// through its opening fill; until it has submitted that ring the caller
// waits, so a stop made just after an open rewinds the song the thread
// started rather than being overtaken by its first fill.
void PlayerEnterRender(void) {
  PrepareGuard();
  for (;;) {
    InterlockedIncrement(&render_guard.caller_waiting);
    EnterCriticalSection(&render_guard.lock);
    InterlockedDecrement(&render_guard.caller_waiting);
    if (!render_guard.starting) return;
    LeaveCriticalSection(&render_guard.lock);
    Sleep(1);
  }
}

void PlayerLeaveRender(void) { LeaveCriticalSection(&render_guard.lock); }

// Called by PlayerOpen before it creates a thread, and cleared again when
// no thread could be created.
void PlayerMarkStarting(uint8_t starting) {
  PrepareGuard();
  InterlockedExchange(&render_guard.starting, starting);
}

static uint8_t StopRequested(void) {
  return *(volatile const uint8_t *)&player_state.stop_requested;
}

DWORD WINAPI AudioThreadMain(LPVOID parameter) {
  (void)parameter;
  PlayerState &p = player_state;

  EnterCriticalSection(&render_guard.lock);
  p.write_segment = 0;
  p.position.u.cb = 0;
  PlayerRestartPosition();

  WAVEFORMATEX format;
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = SampleRate;
  format.nAvgBytesPerSec = SampleRate * 4;
  format.nBlockAlign = 4;
  format.wBitsPerSample = 16;
  format.cbSize = 0;
  // Without a device the handle stays null, so every later call fails on it
  // and the position stands still: the player goes on silent and responsive,
  // and PlayerGetState says PlayerStateNoDevice.
  p.wave_out = 0;
  waveOutOpen(&p.wave_out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);

  p.wave_header.lpData = (LPSTR)p.ring;
  p.wave_header.dwBufferLength = RingBytes;
  p.wave_header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  p.wave_header.dwLoops = 0xFFFFFFFF;
  waveOutPrepareHeader(p.wave_out, &p.wave_header, sizeof p.wave_header);

  FillRing();
  waveOutWrite(p.wave_out, &p.wave_header, sizeof p.wave_header);
  p.output_started = OutputPlaying;
  InterlockedExchange(&render_guard.starting, 0);
  LeaveCriticalSection(&render_guard.lock);

  while (!StopRequested()) {
    // The time-critical thread would win the lock back at once after each
    // pass; when the caller is waiting it gets the next turn.
    if (render_guard.caller_waiting) {
      Sleep(1);
      continue;
    }
    EnterCriticalSection(&render_guard.lock);
    p.position.wType = TIME_BYTES;
    // A failed look, or one not answered in bytes, renders nothing; the
    // next poll tries again.
    const uint8_t looked =
        waveOutGetPosition(p.wave_out, &p.position, sizeof p.position) == MMSYSERR_NOERROR &&
        p.position.wType == TIME_BYTES;
    const uint8_t behind = PositionLook(&render_guard.track, looked, p.position.u.cb);
    if (behind) RenderFrameBlock();
    LeaveCriticalSection(&render_guard.lock);
    if (!behind) Sleep(PollMilliseconds);
  }

  waveOutReset(p.wave_out);
  waveOutUnprepareHeader(p.wave_out, &p.wave_header, sizeof p.wave_header);
  waveOutClose(p.wave_out);
  // Control calls made while closed then fail on a null handle rather than
  // reaching a closed one.
  p.wave_out = 0;
  ExitThread(0);
  return 0;
}

}  // extern "C"
