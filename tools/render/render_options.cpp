/*
 * Walks the command line once, left to right, and fills a RenderOptions record. Help, version,
 * "--" and file names are handled in the loop itself; other options are looked up in a table whose
 * entries each carry a function that checks the value and stores it. The first bad argument stops
 * the walk with a message, leaving the record as the earlier arguments set it. Since options are
 * applied in order, a repeated one replaces the earlier value. Combinations of options are not
 * checked here.
 */
#include "render_options.h"

#include <cstdio>
#include <functional>

#include "sound_setting.h"
#include "tune_time.h"

namespace {

// Plain text that is not built from the table in Options(), so a change to an option's name, value
// or default has to be made here as well.
const char kUsage[] =
    "usage: quavette-render [options] [FILE.sid ...]\n"
    "Renders PSID tunes as the player plays them, to 44100 Hz 16-bit WAV files.\n"
    "Without FILE it renders the built-in tune to quavette.wav.\n"
    "Times are [[h:]m:]s[.fff]: 90, 1:30, 2.25, 1:02:03.5.\n"
    "\n"
    "  -s N|all          song to render, 1-based, or every song to NAME-01.wav, NAME-02.wav, ...\n"
    "                    (default: the tune's default song, to NAME.wav)\n"
    "  -t TIME           length to render from -b on (default: to the song's end in the\n"
    "                    song-length database, else to 3:00)\n"
    "  -b TIME           start the output at this point of the song (default 0)\n"
    "  --fade TIME       fade linearly to silence over the last TIME (default 0)\n"
    "  --songlengths FILE  song-length database (Songlengths.md5 format; default\n"
    "                    $HVSC_BASE/DOCUMENTS/Songlengths.md5 when HVSC_BASE is set)\n"
    "  -o FILE.wav       output file of a single output; - for standard output\n"
    "  -d DIR            folder for the outputs (default: the current folder)\n"
    "  -j N              outputs rendered at once (default: one per core)\n"
    "  -m                mono (default stereo, both channels alike)\n"
    "  --force           replace read-only output files\n"
    "  --machine simple|compatible  compatible (the default) plays as a C64 does:\n"
    "                    undocumented opcodes, decimal mode, the CIA timer's rate, start\n"
    "                    song 0 as song 1; simple is the library's own default\n"
    "  -c, --compatible  --machine compatible\n"
    "  --chip plain|6581|8580|auto  the sound chip: auto (the default) the header's model\n"
    "                    (unknown: 6581) at the header's clock, with its second and third\n"
    "                    chips; 6581 or 8580 that model; plain the library's own chip\n"
    "  --writes FILE     write every sound-chip register write of the one output to FILE,\n"
    "                    a line each: CALL SAMPLE REG VALUE (CALL -1 is init)\n"
    "  --info            print each tune's header and song lengths, and exit\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n";

// Accepts decimal digits only, so a sign, a space or an empty text is refused. The limit of six
// characters keeps n at 999999 or below, which cannot overflow. For "12" n goes 1, then 1 * 10 + 2
// = 12. Leading zeros count towards the limit: "007" gives 7, but "0000001" is refused. The value
// is written only on success.
bool ParseCount(const std::string &text, unsigned low, unsigned high, unsigned &value) {
  if (text.empty() || text.size() > 6) return false;
  unsigned n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (unsigned)(c - '0');
  }
  if (n < low || n > high) return false;
  value = n;
  return true;
}

// One option: its names, whether it takes a value, and what it does with
// it (false with `error` set when the value is wrong).
struct Option {
  const char *name;
  // A second spelling, or nullptr when there is none.
  const char *alias;
  bool takes_value;
  // Receives an empty value when takes_value is false.
  std::function<bool(RenderOptions &, const std::string &, std::string &)> apply;
};

// Shared by the options that take a time; the caller passes the option's name so that the message
// can say which one was wrong.
bool TimeValue(const std::string &name, const std::string &value, uint64_t &samples, std::string &error) {
  if (ParseTuneTime(value, samples)) return true;
  error = name + " needs a time as [[h:]m:]s[.fff], not \"" + value + "\"";
  return false;
}

// The table is built on the first call and lives until the program ends, which keeps the pointers
// handed out by FindOption valid.
const std::vector<Option> &Options() {
  static const std::vector<Option> options = {
      {"-o", nullptr, true,
       [](RenderOptions &o, const std::string &v, std::string &) {
         o.output = v;
         return true;
       }},
      {"-d", nullptr, true,
       [](RenderOptions &o, const std::string &v, std::string &) {
         o.folder = v;
         return true;
       }},
      {"-s", nullptr, true,
       [](RenderOptions &o, const std::string &v, std::string &e) {
         // Assigned on every -s, so the last one wins: "-s all -s 3" ends with all_songs false and
         // song 3. The reverse order leaves song at 3 but sets all_songs.
         o.all_songs = v == "all";
         if (o.all_songs || ParseCount(v, 1, 256, o.song)) return true;
         e = "-s needs a song number from 1 to 256 or \"all\", not \"" + v + "\"";
         return false;
       }},
      {"-t", nullptr, true,
       [](RenderOptions &o, const std::string &v, std::string &e) {
         // Recorded apart from the length, because a length of 0 alone could not tell "-t 0" from
         // no -t at all.
         o.has_length = true;
         return TimeValue("-t", v, o.length, e);
       }},
      {"-b", nullptr, true,
       [](RenderOptions &o, const std::string &v, std::string &e) { return TimeValue("-b", v, o.begin, e); }},
      {"--fade", nullptr, true,
       [](RenderOptions &o, const std::string &v, std::string &e) { return TimeValue("--fade", v, o.fade, e); }},
      {"--songlengths", nullptr, true,
       [](RenderOptions &o, const std::string &v, std::string &) {
         o.songlengths = v;
         return true;
       }},
      {"-j", nullptr, true,
       [](RenderOptions &o, const std::string &v, std::string &e) {
         if (ParseCount(v, 1, 1024, o.jobs)) return true;
         e = "-j needs a number of outputs from 1 to 1024, not \"" + v + "\"";
         return false;
       }},
      {"-m", nullptr, false, [](RenderOptions &o, const std::string &, std::string &) { return o.mono = true; }},
      {"--force", nullptr, false, [](RenderOptions &o, const std::string &, std::string &) { return o.force = true; }},
      {"--info", nullptr, false, [](RenderOptions &o, const std::string &, std::string &) { return o.info = true; }},
      {"--compatible", "-c", false,
       [](RenderOptions &o, const std::string &, std::string &) {
         // The same setting as --machine compatible, so whichever of the two comes last decides.
         o.machine = PlayerMachineCompatible;
         return true;
       }},
      {"--machine", nullptr, true,
       [](RenderOptions &o, const std::string &v, std::string &e) {
         if (ParseMachineName(v, o.machine)) return true;
         e = "--machine needs simple or compatible, not \"" + v + "\"";
         return false;
       }},
      {"--chip", nullptr, true,
       [](RenderOptions &o, const std::string &v, std::string &e) {
         if (ParseChipName(v, o.chip)) return true;
         e = "--chip needs plain, 6581, 8580 or auto, not \"" + v + "\"";
         return false;
       }},
      {"--writes", nullptr, true,
       [](RenderOptions &o, const std::string &v, std::string &) {
         o.writes = v;
         return true;
       }},
  };
  return options;
}

// Compares the whole argument, so a value joined to its option, as in "-j4" or "--fade=3", finds
// nothing and is reported as unknown. The alias is tested for nullptr first because a string
// cannot be compared with a null pointer.
const Option *FindOption(const std::string &arg) {
  for (const Option &option : Options()) {
    if (arg == option.name || (option.alias && arg == option.alias)) return &option;
  }
  return nullptr;
}

}  // namespace

OptionsOutcome ParseRenderOptions(int argc, char **argv, RenderOptions &options, std::string &error) {
  bool only_files = false;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    // A lone "-" and an empty argument count as inputs, and the empty test has to come before
    // arg[0] is looked at. After "--" everything is an input, even a name such as "-x.sid" or a
    // second "--".
    if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
      options.inputs.push_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      // Returns at once, so later arguments are not checked, while an error in an earlier one has
      // already ended the parse.
      return OptionsOutcome::Done;
    } else if (arg == "--version") {
      std::printf("quavette-render %s\n", QUAVETTE_VERSION);
      return OptionsOutcome::Done;
    } else if (const Option *option = FindOption(arg)) {
      if (option->takes_value && i + 1 >= argc) {
        error = arg + " needs a value (see --help)";
        return OptionsOutcome::Failed;
      }
      // The increment consumes the next argument whatever it looks like: in "-o -" the dash
      // becomes the output and is not taken for an input. The check above guarantees that it
      // exists.
      const std::string value = option->takes_value ? argv[++i] : "";
      if (!option->apply(options, value, error)) return OptionsOutcome::Failed;
    } else {
      error = "unknown option " + arg + " (see --help)";
      return OptionsOutcome::Failed;
    }
  }
  return OptionsOutcome::Run;
}
