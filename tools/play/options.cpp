/*
 * Turns the command line into a PlayOptions in one pass from left to right, each argument being an
 * option, an option's value or a file. The small parsers above the loop write their result only
 * when the whole text is valid, so a refused value leaves the option as it was. The first error
 * ends the pass with its reason in message; options set before it stay set. A repeated option
 * overwrites the earlier one, while files add up in the order given.
 */
#include "options.h"

#include <cstdio>

#include "sound_setting.h"
#include "tune_time.h"

namespace {

const char kUsage[] =
    "usage: quavette-play [options] FILE.sid...\n"
    "Plays PSID tunes through ALSA, one file after another.\n"
    "\n"
    "  -D NAME            ALSA device (default: default)\n"
    "  -s N               song to start, 1-based (default: each tune's default song)\n"
    "  -t TIME            how long a song the database does not list plays, from -b on\n"
    "                     (default 3:00; 0: no end)\n"
    "  -b TIME            start each file's song TIME into it\n"
    "  --songlengths FILE song-length database (default: $HVSC_BASE/DOCUMENTS/Songlengths.md5)\n"
    "  --machine simple|compatible  compatible (the default) plays as a C64 does where\n"
    "                     tunes rely on it; simple is the library's own default\n"
    "  -c, --compatible   --machine compatible\n"
    "  --chip plain|6581|8580|auto  the sound chip: auto (the default) the header's\n"
    "                     model at its clock, with its second and third chips; plain\n"
    "                     the library's own chip\n"
    "  -q                 no display: one line per song started\n"
    "  -h, --help         show this help\n"
    "  --version          show the version\n"
    "TIME is [[h:]m:]s[.fff].\n"
    "\n"
    "Keys: space pause/resume, s stop, Enter play again from the start,\n"
    "Left/Right previous/next song, , and . 10 s back/forward,\n"
    "p/n previous/next file, q or Ctrl-C quit.\n";

// PlayerPosition counts samples in 32 bits: a little over 27 hours.
bool ParseTime(const char *text, uint32_t &samples) {
  // Parsed in 64 bits so that a time too long for samples is refused here, not cut down by the
  // cast.
  uint64_t value;
  if (!text || !ParseTuneTime(text, value) || value > UINT32_MAX) return false;
  samples = (uint32_t)value;
  return true;
}

// Decimal digits only: a sign, a space or an empty text is refused, leading zeros are not ("007"
// is 7).
bool ParseSong(const char *text, unsigned &song) {
  if (!text || !*text) return false;
  unsigned value = 0;
  for (const char *c = text; *c; c++) {
    // Testing value before the next digit keeps it at 2559 or less (255 * 10 + 9), so no length of
    // text overflows it. "256" passes the loop and is refused after it.
    if (*c < '0' || *c > '9' || value > 255) return false;
    value = value * 10 + (unsigned)(*c - '0');
  }
  if (value < 1 || value > 255) return false;
  song = value;
  return true;
}

ParseResult Fail(std::string &message, const std::string &why) {
  message = why;
  return ParseResult::Fail;
}

}  // namespace

ParseResult ParseOptions(int argc, char **argv, PlayOptions &options, std::string &message) {
  bool files_only = false;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    // Moves i on to the value, so the loop does not read it again as an option; call it once per
    // option. A value may begin with a dash: "-D -q" names the device "-q". Null when the
    // arguments have run out.
    auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
    // Tested first, so that after "--" even "-q" or a second "--" is a file.
    if (files_only || arg == "-" || arg.empty() || arg[0] != '-') {
      options.files.push_back(arg);
    } else if (arg == "--") {
      files_only = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return ParseResult::Exit;
    } else if (arg == "--version") {
      std::printf("quavette-play %s\n", QUAVETTE_VERSION);
      return ParseResult::Exit;
    } else if (arg == "-D") {
      const char *v = value();
      if (!v || !*v) return Fail(message, "-D needs an ALSA device name");
      options.device = v;
    } else if (arg == "-s") {
      if (!ParseSong(value(), options.song)) return Fail(message, "-s needs a song number from 1 to 255");
    } else if (arg == "-t" || arg == "-b") {
      // Both options share this branch; the conditional picks the field that ParseTime writes to.
      if (!ParseTime(value(), arg == "-t" ? options.length : options.start)) {
        return Fail(message, arg + " needs a time, [[h:]m:]s[.fff], below 27 hours");
      }
    } else if (arg == "--songlengths") {
      const char *v = value();
      if (!v || !*v) return Fail(message, "--songlengths needs a file name");
      options.song_lengths = v;
    } else if (arg == "--compatible" || arg == "-c") {
      options.machine = PlayerMachineCompatible;
    } else if (arg == "--machine") {
      const char *v = value();
      if (!v || !ParseMachineName(v, options.machine)) return Fail(message, "--machine needs simple or compatible");
    } else if (arg == "--chip") {
      const char *v = value();
      if (!v || !ParseChipName(v, options.chip)) return Fail(message, "--chip needs plain, 6581, 8580 or auto");
    } else if (arg == "-q") {
      options.quiet = true;
    } else {
      return Fail(message, "unknown option " + arg + " (see --help)");
    }
  }
  if (options.files.empty()) return Fail(message, "no tune file given (see --help)");
  return ParseResult::Play;
}
