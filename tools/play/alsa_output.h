// The sound device: an ALSA playback stream of 44100 Hz, 16-bit stereo
// frames (left = right, as in the renderer's WAV files).
//
// The device buffer is kept short (about 40 ms in 10 ms periods) so that a
// key is heard at once: whatever changes the song throws the queued frames
// away, and only a period or two of fresh sound stands between a key and
// the speaker.
#ifndef QUAVETTE_TOOLS_PLAY_ALSA_OUTPUT_H
#define QUAVETTE_TOOLS_PLAY_ALSA_OUTPUT_H

#include <poll.h>

#include <cstdint>
#include <string>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

struct AlsaOutput {
  snd_pcm_t *pcm = nullptr;
  bool can_pause = false;     // the device holds its queue while paused
  bool held = false;          // paused by the device, its queue kept
  uint32_t period_frames = 0; // what one write hands over at most
  uint32_t underruns = 0;     // times the device ran dry and was restarted
  std::vector<uint8_t> bytes; // the frames of one write, little-endian stereo
};

// false and a message for the user when the device cannot be opened or
// does not take 44100 Hz 16-bit stereo.
bool AlsaOpen(AlsaOutput &out, const std::string &device, std::string &error);
void AlsaClose(AlsaOutput &out);

// Frames the device takes now without blocking; an underrun is recovered
// and counted on the way.
uint32_t AlsaWritable(AlsaOutput &out);

// Queues count mono samples as stereo frames. An underrun is recovered,
// counted and the frames queued again; false only when the device fails
// for good.
bool AlsaWrite(AlsaOutput &out, const int16_t *samples, uint32_t count, std::string &error);

// Drops what is queued and not yet heard, ready for new frames at once.
void AlsaDiscard(AlsaOutput &out);

// Holds the device while the player is paused. A device that cannot pause
// plays out its short queue first, so no rendered frame is lost.
void AlsaPause(AlsaOutput &out, bool paused);

// Plays out what is queued, at the end of the playlist.
void AlsaFinish(AlsaOutput &out);

// The descriptors that poll wakes on when the device buffer has room.
std::vector<pollfd> AlsaPollDescriptors(AlsaOutput &out);

#endif
