/* Loaded into quavette-play with LD_PRELOAD: every RUN_DRY_EVERY-th write
 * to the device fails as a device that ran dry does (-EPIPE, nothing
 * taken), which ALSA's null device behind the capture never does. */
#define _GNU_SOURCE
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <errno.h>

enum { RUN_DRY_EVERY = 40 };

snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t *pcm, const void *buffer, snd_pcm_uframes_t size) {
  static snd_pcm_sframes_t (*next)(snd_pcm_t *, const void *, snd_pcm_uframes_t);
  static unsigned calls;
  if (!next) next = (snd_pcm_sframes_t (*)(snd_pcm_t *, const void *, snd_pcm_uframes_t))dlsym(RTLD_NEXT, "snd_pcm_writei");
  if (++calls % RUN_DRY_EVERY == 0) return -EPIPE;
  return next(pcm, buffer, size);
}
