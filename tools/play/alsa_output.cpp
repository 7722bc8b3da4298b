// The ALSA playback stream: opened once for the whole playlist (a capture
// of the stream, such as ALSA's file device, then sees one unbroken run of
// frames), written from the player's loop only when it has room.
#include "alsa_output.h"

#include <alsa/asoundlib.h>

#include <cerrno>

#include "quavette.h"
#include "wav_file.h"

namespace {

// 40 ms of buffer in four periods: a key waits for at most one period of
// rendering and the device still rides out a late wake-up of the loop.
const unsigned kLatencyMicroseconds = 40000;

// alsa-lib prints its own diagnostics to stderr, over the display; the
// player words every failure itself.
void QuietAlsaMessages(const char *, int, const char *, int, const char *, ...) {}

bool Recover(AlsaOutput &out, int error) {
  if (error == -EPIPE) out.underruns++;
  return snd_pcm_recover(out.pcm, error, 1) == 0;
}

bool Configure(AlsaOutput &out, std::string &error) {
  int e = snd_pcm_set_params(out.pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                             QuavetteSampleRate, 1, kLatencyMicroseconds);
  if (e < 0) {
    error = std::to_string(QuavetteSampleRate) + " Hz 16-bit stereo: " + snd_strerror(e);
    return false;
  }
  snd_pcm_uframes_t buffer = 0, period = 0;
  if (snd_pcm_get_params(out.pcm, &buffer, &period) < 0 || period == 0) period = QuavetteSampleRate / 100;
  out.period_frames = (uint32_t)period;
  snd_pcm_hw_params_t *params;
  snd_pcm_hw_params_alloca(&params);
  out.can_pause = snd_pcm_hw_params_current(out.pcm, params) == 0 &&
                  snd_pcm_hw_params_can_pause(params) == 1;
  return true;
}

}  // namespace

bool AlsaOpen(AlsaOutput &out, const std::string &device, std::string &error) {
  snd_lib_error_set_handler(QuietAlsaMessages);
  int e = snd_pcm_open(&out.pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (e < 0) {
    out.pcm = nullptr;
    error = "cannot open the audio device \"" + device + "\": " + snd_strerror(e);
    return false;
  }
  std::string why;
  if (!Configure(out, why)) {
    AlsaClose(out);
    error = "the audio device \"" + device + "\" does not play " + why;
    return false;
  }
  return true;
}

void AlsaClose(AlsaOutput &out) {
  if (!out.pcm) return;
  snd_pcm_close(out.pcm);
  out.pcm = nullptr;
}

uint32_t AlsaWritable(AlsaOutput &out) {
  snd_pcm_sframes_t avail = snd_pcm_avail_update(out.pcm);
  if (avail < 0) {
    if (!Recover(out, (int)avail)) return 0;
    avail = snd_pcm_avail_update(out.pcm);
  }
  return avail > 0 ? (uint32_t)avail : 0;
}

bool AlsaWrite(AlsaOutput &out, const int16_t *samples, uint32_t count, std::string &error) {
  out.bytes.clear();
  AppendStereoSamples(out.bytes, samples, count);
  const uint8_t *frames = out.bytes.data();
  while (count) {
    snd_pcm_sframes_t n = snd_pcm_writei(out.pcm, frames, count);
    if (n == -EINTR || n == -EAGAIN) continue;
    if (n < 0) {
      if (Recover(out, (int)n)) continue;
      error = std::string("the audio device failed: ") + snd_strerror((int)n);
      return false;
    }
    frames += n * 4;
    count -= (uint32_t)n;
  }
  return true;
}

void AlsaDiscard(AlsaOutput &out) {
  out.held = false;
  snd_pcm_drop(out.pcm);
  snd_pcm_prepare(out.pcm);
}

void AlsaPause(AlsaOutput &out, bool paused) {
  if (paused) {
    out.held = out.can_pause && snd_pcm_state(out.pcm) == SND_PCM_STATE_RUNNING &&
               snd_pcm_pause(out.pcm, 1) == 0;
    // Without a pause of its own the device plays out its short queue.
    if (!out.held) snd_pcm_drain(out.pcm);
    return;
  }
  if (out.held && snd_pcm_pause(out.pcm, 0) == 0) {
    out.held = false;
    return;
  }
  out.held = false;
  snd_pcm_drop(out.pcm);
  snd_pcm_prepare(out.pcm);
}

void AlsaFinish(AlsaOutput &out) { snd_pcm_drain(out.pcm); }

std::vector<pollfd> AlsaPollDescriptors(AlsaOutput &out) {
  const int count = snd_pcm_poll_descriptors_count(out.pcm);
  std::vector<pollfd> fds(count > 0 ? (size_t)count : 0);
  if (!fds.empty()) snd_pcm_poll_descriptors(out.pcm, fds.data(), (unsigned)fds.size());
  return fds;
}
