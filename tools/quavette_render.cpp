// quavette-render: renders what the player would play into a WAV file.
//
// The same steps as the player: reset, load (with play-address discovery),
// init with the song, then one frame block after another, each block the
// samples the player would put into its output ring.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "player.h"
#include "wav_file.h"

#ifdef QUAVETTE_HAVE_BUILTIN_TUNE
extern "C" const unsigned char builtin_tune[];
extern "C" const unsigned int builtin_tune_size;
#endif

namespace {

const char kUsage[] =
    "usage: quavette-render [options] [FILE.sid]\n"
    "Renders a PSID tune as the player plays it, to a 44100 Hz 16-bit stereo WAV file.\n"
    "Without FILE it renders the built-in tune to quavette.wav.\n"
    "\n"
    "  -o FILE.wav   output file (default: the tune's name with .wav; - for standard output)\n"
    "  -s N          song to render, 1-based (default: the tune's default song)\n"
    "  -t SECONDS    length to render (default 180)\n"
    "  --info        print the tune's header as the demo's info panel shows it, and exit\n"
    "  -h, --help    show this help\n"
    "  --version     show the version\n";

// A WAV file's sizes are 32-bit: 36 header bytes plus 4 bytes a frame.
const uint32_t kMaxFrames = (0xFFFFFFFFu - 36) / 4;

int Fail(const std::string &message) {
  std::fprintf(stderr, "quavette-render: %s\n", message.c_str());
  return 1;
}

bool ReadFile(const std::string &path, std::vector<uint8_t> &out, std::string &error) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    out.insert(out.end(), chunk, chunk + got);
    if (out.size() > 64u * 1024 * 1024) {
      std::fclose(f);
      error = path + " is too large to be a PSID tune";
      return false;
    }
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

// A header text is up to 32 bytes and need not end in a zero byte.
std::string HeaderText(const char *text) {
  size_t n = 0;
  while (n < 32 && text[n]) n++;
  return std::string(text, n);
}

std::string InfoText(const TuneInfo &t) {
  const unsigned blocks = t.data_size / 256 + (t.data_size % 256 ? 1 : 0);
  char text[512];
  std::snprintf(text, sizeof text,
                " Load addr :\t$%04X\n Init addr :\t$%04X\n Play addr :\t$%04X\n"
                " Data size:\t%u bytes (%u blocks)\n Num songs :\t%u\n Default song :\t%u\n"
                " Name :\t\t%s\n Author :\t%s\n Copyright :\t%s",
                t.load_address, t.init_address, t.play_address, (unsigned)t.data_size, blocks,
                (unsigned)t.song_count, (unsigned)t.default_song, HeaderText(t.name).c_str(),
                HeaderText(t.author).c_str(), HeaderText(t.copyright).c_str());
  return text;
}

bool ParseNumber(const char *text, double &value) {
  char *end = nullptr;
  errno = 0;
  value = std::strtod(text, &end);
  return errno == 0 && end != text && *end == '\0';
}

std::string DefaultOutput(const std::string &input) {
  if (input.empty()) return "quavette.wav";
  const size_t slash = input.find_last_of('/');
  const size_t dot = input.find_last_of('.');
  std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                         ? input.substr(0, dot)
                         : input;
  return stem + ".wav";
}

bool WriteAll(FILE *f, const std::vector<uint8_t> &bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

}  // namespace

int main(int argc, char **argv) {
  std::string input, output;
  long song = 0;  // 1-based; 0 means the tune's default
  double seconds = 180;
  bool info_only = false;

  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("quavette-render %s\n", QUAVETTE_VERSION);
      return 0;
    } else if (arg == "--info") {
      info_only = true;
    } else if (arg == "-o") {
      const char *v = value();
      if (!v) return Fail("-o needs a file name");
      output = v;
    } else if (arg == "-s") {
      const char *v = value();
      double n;
      if (!v || !ParseNumber(v, n) || n != (long)n) return Fail("-s needs a song number");
      if (n < 1 || n > 255) return Fail("song " + std::string(v) + " is out of range");
      song = (long)n;
    } else if (arg == "-t") {
      const char *v = value();
      if (!v || !ParseNumber(v, seconds) || !(seconds >= 0) ||
          seconds * SampleRate + 0.5 > kMaxFrames) {
        return Fail("-t needs a length in seconds, from 0 to " +
                    std::to_string(kMaxFrames / SampleRate) + " (the most a WAV file holds)");
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option " + arg + " (see --help)");
    } else if (input.empty()) {
      input = arg;
    } else {
      return Fail("only one tune file can be rendered at a time");
    }
  }

  std::vector<uint8_t> image;
  std::string error;
  if (input.empty()) {
#ifdef QUAVETTE_HAVE_BUILTIN_TUNE
    image.assign(builtin_tune, builtin_tune + builtin_tune_size);
#else
    return Fail("no tune file given (this build has no built-in tune)");
#endif
  } else if (!ReadFile(input, image, error)) {
    return Fail(error);
  }
  const std::string name = input.empty() ? "the built-in tune" : input;
  if (image.size() > UINT32_MAX || !PlayerValidateImage(image.data(), (uint32_t)image.size())) {
    return Fail(name + " is not a PSID tune: too short for its header and data offset");
  }
  if (std::memcmp(image.data(), "PSID", 4) != 0) {
    std::fprintf(stderr, "quavette-render: warning: %s does not start with \"PSID\"; rendering it anyway\n",
                 name.c_str());
  }

  const auto started = std::chrono::steady_clock::now();
  PlayerLoad(image.data(), (uint32_t)image.size());
  if (info_only) {
    std::printf("%s\n", InfoText(tune_info).c_str());
    return 0;
  }
  if (song != 0 && song > tune_info.song_count) {
    return Fail("song " + std::to_string(song) + " is out of range: " + name + " has " +
                std::to_string(tune_info.song_count) + " song(s)");
  }
  const uint8_t song_index = (uint8_t)(song != 0 ? song - 1 : tune_info.default_song - 1);
  if (song != 0) PlayerStartSong(song_index);

  const uint32_t frames = (uint32_t)(seconds * SampleRate + 0.5);
  if (output.empty()) output = DefaultOutput(input);
  const bool to_stdout = output == "-";
  // A file is written beside its target and renamed, so a failure leaves
  // no partial file; a device or pipe given as the target is written as it is.
  struct stat target;
  const bool in_place = !to_stdout && stat(output.c_str(), &target) == 0 && !S_ISREG(target.st_mode);
  const std::string partial = in_place ? output : output + ".partial";
  FILE *out = to_stdout ? stdout : std::fopen(partial.c_str(), "wb");
  if (!out) return Fail("cannot create " + output + ": " + std::strerror(errno));

  std::vector<uint8_t> bytes = WavHeader(frames);
  bool written = WriteAll(out, bytes);
  std::vector<int16_t> block(FrameSamples);
  for (uint32_t done = 0; written && done < frames;) {
    const uint32_t take = frames - done < (uint32_t)FrameSamples ? frames - done : (uint32_t)FrameSamples;
    PlayerRender(block.data(), take);
    bytes.clear();
    AppendStereoSamples(bytes, block.data(), take);
    written = WriteAll(out, bytes);
    done += take;
  }
  const double taken =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  if (to_stdout) {
    if (!written || std::fflush(stdout) != 0) return Fail("cannot write to standard output");
  } else {
    const bool closed = std::fclose(out) == 0;
#ifdef _WIN32
    // rename does not replace an existing file there.
    if (written && closed) std::remove(output.c_str());
#endif
    if (in_place) {
      if (!written || !closed) return Fail("cannot write " + output);
    } else if (!written || !closed || std::rename(partial.c_str(), output.c_str()) != 0) {
      std::remove(partial.c_str());
      return Fail("cannot write " + output);
    }
  }

  std::fprintf(stderr, "%s - %s, song %u/%u, %.1f s rendered in %.2f s%s%s\n",
               HeaderText(tune_info.name).c_str(), HeaderText(tune_info.author).c_str(),
               (unsigned)(uint8_t)(song_index + 1), (unsigned)tune_info.song_count,
               frames / (double)SampleRate, taken, to_stdout ? "" : " -> ",
               to_stdout ? "" : output.c_str());
  return 0;
}
