// Measures the player on the real device: the audio thread's processor
// time while a tune plays, and how long PlayerStop, PlayerSetVolume, the
// status calls, PlayerSelectSong and PlayerClose hold the caller. Prints
// figures; passes or fails nothing.
//
//   quavette_measure_player FILE.sid [SECONDS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "device.h"

namespace {

// Opens one tune, waits until output has started, then brackets two sleeps of equal length, one
// playing and one paused, with readings of the audio thread's processor time and the wall clock.
// The paused share is what polling costs; taking it out of the playing figure leaves the cost of
// rendering. Control calls are timed afterwards on the same open player. PlayerClose comes last
// because it ends that player, and each round has to open it again.
double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return (double)counter.QuadPart / (double)frequency.QuadPart;
}

// Adds kernel and user time, both counted in 100 ns ticks, so 10,000,000 ticks make one second.
// Gives -1 when the thread cannot be queried.
double ThreadSeconds(HANDLE thread) {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return -1;
  const auto ticks = [](const FILETIME &t) {
    return (double)(((unsigned long long)t.dwHighDateTime << 32) | t.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) / 1e7;
}

uint32_t PositionBytes() {
  MMTIME position;
  position.wType = TIME_BYTES;
  position.u.cb = 0;
  waveOutGetPosition(player_state.wave_out, &position, sizeof position);
  return position.u.cb;
}

// Takes its own copy, so sorting leaves the caller's order alone. The list must not be empty. For
// an even count the upper middle value is the median: of 20 calls, the eleventh smallest.
void Report(const char *what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%s: median %.2f ms, max %.2f ms (%u calls)\n", what, ms[ms.size() / 2], ms.back(),
              (unsigned)ms.size());
}

// Times call alone; after runs untimed. The pauses put the calls at
// different points of the refill.
template <typename Call, typename After>
std::vector<double> TimeCalls(int count, Call call, After after) {
  std::vector<double> ms;
  for (int i = 0; i < count; i++) {
    // Cycles through 37, 48, 59, 70 and 81 ms.
    Sleep(37 + 11 * (i % 5));
    const double start = Now();
    call(i);
    ms.push_back((Now() - start) * 1000);
    after(i);
  }
  return ms;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quavette_measure_player FILE.sid [SECONDS]\n");
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (!PlayerValidateImage(image.data(), (uint32_t)image.size())) {
    std::fprintf(stderr, "%s: not a tune the player accepts\n", argv[1]);
    return 1;
  }

  PlayerOpen(image.data(), (uint32_t)image.size(), 1, 1, 0);
  // Must come before the wait below: with no audio thread running, nothing would set
  // output_started.
  if (!player_state.running) return 1;
  while (!*(volatile uint8_t *)&player_state.output_started) Sleep(1);
  Sleep(500);  // past the device's start-up

  // Playing: polls every 5 ms plus one render per segment played.
  const double cpu_start = ThreadSeconds(player_state.thread);
  const uint32_t bytes_start = PositionBytes();
  const double wall_start = Now();
  Sleep((DWORD)(seconds * 1000));
  const double wall = Now() - wall_start;
  const double cpu = ThreadSeconds(player_state.thread) - cpu_start;
  // The unsigned difference stays right across one wrap of the byte count: from 0xFFFFFF00 to
  // 0x00000100 is 512 bytes. A stereo 16-bit frame takes 4 bytes.
  const double audio = (double)(uint32_t)(PositionBytes() - bytes_start) / (SampleRate * 4);

  // Paused: the polls alone, which cost the same per second of real time
  // however fast the device plays.
  PlayerPause();
  Sleep(200);
  const double idle_start = ThreadSeconds(player_state.thread);
  const double idle_wall_start = Now();
  Sleep((DWORD)(seconds * 1000));
  const double idle_share = (ThreadSeconds(player_state.thread) - idle_start) / (Now() - idle_wall_start);
  PlayerResume();

  std::printf("tune: %.32s (%s)\n", tune_info.name, argv[1]);
  std::printf("audio thread playing: %.3f s of processor time in %.2f s: %.2f%% of one core, "
              "while the device played %.2f s of audio\n",
              cpu, wall, 100 * cpu / wall, audio);
  std::printf("audio thread paused (polling only): %.2f%% of one core\n", 100 * idle_share);
  if (audio > 0) {
    // For example, 0.05 s of processor time in 10 s with an idle share of 0.001 leaves 0.04 s for
    // rendering. Over 10 s of audio that is 4 ms per second; had the device played 20 s meanwhile,
    // 2 ms.
    const double render_per_audio_second = (cpu - idle_share * wall) / audio;
    std::printf("at real-time speed: %.2f%% of one core (polling %.2f%% + rendering %.2f ms per "
                "second of audio)\n",
                100 * (idle_share + render_per_audio_second), 100 * idle_share,
                1000 * render_per_audio_second);
  }

  const auto nothing = [](int) {};
  // PlayerPlay runs outside the timed part, so the next stop again meets a playing tune.
  Report("PlayerStop while playing", TimeCalls(20, [](int) { PlayerStop(); },
                                                [](int) { PlayerPlay(); }));
  Report("PlayerSetVolume while playing (rescales the ring)",
         TimeCalls(20, [](int i) { PlayerSetVolume((uint16_t)(i % 2 ? 256 : 64)); }, nothing));
  Report("PlayerGetTime and PlayerGetLevels while playing",
         TimeCalls(20, [](int) { PlayerGetTime(); PlayerGetLevels(); }, nothing));
  // A count of 0 would make the modulo below divide by zero.
  const uint8_t songs = tune_info.song_count ? tune_info.song_count : 1;
  Report("PlayerSelectSong while playing",
         TimeCalls(20, [songs](int i) { PlayerSelectSong((uint8_t)(i % songs)); }, nothing));
  Report("PlayerClose while playing",
         TimeCalls(10, [](int) { PlayerClose(); },
                   [&image](int) {
                     // Reopening is untimed, and waiting for output makes the next close meet a
                     // device already in use. The last round leaves a player open, hence the final
                     // PlayerClose.
                     PlayerOpen(image.data(), (uint32_t)image.size(), 1, 1, 0);
                     while (!*(volatile uint8_t *)&player_state.output_started) Sleep(1);
                   }));
  PlayerClose();
  return 0;
}
