/* Loaded into quavette-play with LD_PRELOAD by scripts/measure-play-keys.py:
 * writes to $QUAVETTE_KEY_TIMING one line per key read from the terminal,
 * per drop of the device's queue and per write to the device, each with
 * the monotonic clock in nanoseconds, so that the time from a key to the
 * first frames of its sound can be read off. */
#define _GNU_SOURCE
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static FILE *timing_log(void) {
  static FILE *log;
  if (!log) {
    const char *path = getenv("QUAVETTE_KEY_TIMING");
    log = fopen(path ? path : "/dev/null", "w");
  }
  return log;
}

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

ssize_t read(int fd, void *buffer, size_t size) {
  static ssize_t (*next)(int, void *, size_t);
  if (!next) next = (ssize_t (*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
  const ssize_t got = next(fd, buffer, size);
  if (fd == 0 && got > 0) fprintf(timing_log(), "key %lld %zd\n", now_ns(), got);
  return got;
}

int snd_pcm_drop(snd_pcm_t *pcm) {
  static int (*next)(snd_pcm_t *);
  if (!next) next = (int (*)(snd_pcm_t *))dlsym(RTLD_NEXT, "snd_pcm_drop");
  fprintf(timing_log(), "drop %lld\n", now_ns());
  return next(pcm);
}

snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t *pcm, const void *buffer, snd_pcm_uframes_t size) {
  static snd_pcm_sframes_t (*next)(snd_pcm_t *, const void *, snd_pcm_uframes_t);
  if (!next) next = (snd_pcm_sframes_t (*)(snd_pcm_t *, const void *, snd_pcm_uframes_t))dlsym(RTLD_NEXT, "snd_pcm_writei");
  snd_pcm_sframes_t delay = 0;
  snd_pcm_delay(pcm, &delay);
  const long long start = now_ns();
  const snd_pcm_sframes_t done = next(pcm, buffer, size);
  fprintf(timing_log(), "write %lld %ld %ld\n", start, (long)done, (long)delay);
  fflush(timing_log());
  return done;
}
