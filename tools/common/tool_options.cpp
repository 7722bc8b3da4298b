/*
 * Turns a command line into a ToolOptions and writes the --help text, for both the render and the
 * play tool, from one table. A row of the table holds an option's names, the tools that have it,
 * its help and a function that checks and stores its value. The parser finds the row by name and
 * tool, fetches the value and calls that function; the first complaint ends the parsing with a
 * message. ApplyMachineOptions later hands the engine its share of the result.
 */
#include "tool_options.h"

#include <cstdio>
#include <cstring>

#include "tune_time.h"

// A library without a choice of chip declares no QuavetteEngineSetChip:
// then this overload is the one called, and --chip changes nothing. A
// library that declares it takes the exact match instead.
template <typename Engine, typename Chip>
void QuavetteEngineSetChip(Engine *, Chip) {}

namespace {

// One bit per tool, so that a row can belong to both.
enum ToolMask : unsigned { kRender = 1, kPlay = 2, kBoth = 3 };

unsigned MaskOf(Tool tool) { return tool == Tool::Render ? kRender : kPlay; }

// One option. `value` names its value in --help (null: it takes none);
// `apply` takes the value and says what is wrong with it, if anything, as
// the end of "OPTION needs ...".
struct Option {
  char short_name;  // 0: long form only
  const char *long_name;
  const char *value;
  unsigned tools;
  const char *help[2];  // the render and the play text; null: the same as the render text
  // A plain function pointer: the lambdas in the table can capture nothing and work only on their
  // arguments. One that returns false must fill needs, which ends up in the error message.
  bool (*apply)(Tool tool, ToolOptions &o, const std::string &value, std::string &needs);
};

// Takes digits only, so signs and spaces are refused. The limit of six digits keeps n at 999,999
// or below, so it cannot overflow, but it also refuses 0000001. On failure value keeps what it
// held.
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

// The engine counts a song's samples in 32 bits: a little over 27 hours.
bool ParseTime(const std::string &text, uint64_t &samples, std::string &needs) {
  // Read into a 64-bit local first, so that a time too long for 32 bits is refused instead of cut
  // short, and samples keeps its old value on failure.
  uint64_t value;
  if (ParseTuneTime(text, value) && value <= UINT32_MAX) {
    samples = value;
    return true;
  }
  needs = "a time as [[h:]m:]s[.fff] below 27 hours";
  return false;
}

// An empty value can come from --output= or from an empty argument. It is refused here, and field
// is left as it was.
bool NonEmpty(const std::string &value, std::string &field, const char *what, std::string &needs) {
  if (value.empty()) {
    needs = what;
    return false;
  }
  field = value;
  return true;
}

// The rows appear in --help in this order. The lookups take the first match, so a name must not
// occur twice among the rows of one tool.
const Option kOptions[] = {
    {'s', "song", "N", kBoth,
     {"song to render, 1-255, or all: every song to NAME-01.wav, NAME-02.wav, ...\n"
      "(default: the tune's default song, to NAME.wav)",
      "song to start, 1-255 (default: each tune's default song)"},
     [](Tool tool, ToolOptions &o, const std::string &v, std::string &needs) {
       // Set anew on every use, so a later -s 3 takes back an earlier -s all. For the player "all"
       // goes on to ParseCount, which refuses it.
       o.all_songs = tool == Tool::Render && v == "all";
       if (o.all_songs) return true;
       if (ParseCount(v, 1, 255, o.song)) return true;
       needs = tool == Tool::Render ? "a song number from 1 to 255 or \"all\"" : "a song number from 1 to 255";
       return false;
     }},
    {'t', "length", "TIME", kBoth,
     {"length to render from -b on (default: to the song's end in the song-length\n"
      "database, else 3:00); 0, no end, is refused: a WAV file needs an end",
      "how long a song the database does not list plays, from -b on (default 3:00;\n"
      "0: no end)"},
     [](Tool, ToolOptions &o, const std::string &v, std::string &needs) {
       // Tells an explicit length of 0 apart from no length given.
       o.has_length = true;
       return ParseTime(v, o.length, needs);
     }},
    {'b', "begin", "TIME", kBoth,
     {"start the output at this point of the song (default 0)", "start each file's song at this point of it"},
     [](Tool, ToolOptions &o, const std::string &v, std::string &needs) { return ParseTime(v, o.begin, needs); }},
    {0, "fade", "TIME", kRender,
     {"fade linearly to silence over the last TIME (default 0)", nullptr},
     [](Tool, ToolOptions &o, const std::string &v, std::string &needs) { return ParseTime(v, o.fade, needs); }},
    {0, "songlengths", "FILE", kBoth,
     {"song-length database (Songlengths.md5 format; default\n"
      "$HVSC_BASE/DOCUMENTS/Songlengths.md5 when HVSC_BASE is set)",
      nullptr},
     [](Tool, ToolOptions &o, const std::string &v, std::string &needs) {
       return NonEmpty(v, o.songlengths, "a file name", needs);
     }},
    {'c', "compatible", nullptr, kBoth,
     {"the same as --machine compatible", nullptr},
     [](Tool, ToolOptions &o, const std::string &, std::string &) {
       // The same field as --machine sets, so the later of the two on the command line wins.
       o.machine = PlayerMachineCompatible;
       return true;
     }},
    {0, "machine", "simple|compatible", kBoth,
     {"compatible (the default): as a C64 does: undocumented opcodes, decimal mode,\n"
      "the CIA timer's rate, start song 0 as song 1; simple: the documented 6502,\n"
      "every song at 50 Hz (the library's default)",
      nullptr},
     [](Tool, ToolOptions &o, const std::string &v, std::string &needs) {
       if (v == "simple" || v == "compatible") {
         o.machine = v == "simple" ? PlayerMachineSimple : PlayerMachineCompatible;
         return true;
       }
       needs = "simple or compatible";
       return false;
     }},
    {0, "chip", "plain|6581|8580|auto", kBoth,
     {"auto (the default): the accurate chip with the header's model (unknown: 6581)\n"
      "at the header's clock, with its second and third chips; 6581 or 8580: that\n"
      "model; plain: the library's own chip",
      nullptr},
     [](Tool, ToolOptions &o, const std::string &v, std::string &needs) {
       if (v == "plain" || v == "6581" || v == "8580" || v == "auto") {
         o.chip = v;
         return true;
       }
       needs = "plain, 6581, 8580 or auto";
       return false;
     }},
    {'u', "mute", "N", kBoth,
     {"mute voice N in the output, 1-3 (repeatable; 4-6 and 7-9 are a second and\n"
      "third chip's voices)",
      "mute voice N, 1-3 (repeatable; 4-6 and 7-9 are a second and third chip's);\n"
      "keys 1, 2 and 3 toggle the voices while playing"},
     [](Tool, ToolOptions &o, const std::string &v, std::string &needs) {
       // Repeated uses add up: -u 1 -u 5 sets bits 0 and 5, since voice 5 gives (5 - 1) / 3 * 4 +
       // (5 - 1) % 3 = 5. No voice maps to bit 3 or bit 7.
       unsigned voice;
       if (!ParseCount(v, 1, 9, voice)) {
         needs = "a voice number from 1 to 9";
         return false;
       }
       // Chip c's voices are bits 4c to 4c + 2 of the mask.
       o.muted |= 1u << ((voice - 1) / 3 * 4 + (voice - 1) % 3);
       return true;
     }},
    {'o', "output", "FILE", kRender,
     {"output file of a single output; - for standard output", nullptr},
     [](Tool, ToolOptions &o, const std::string &v, std::string &needs) {
       return NonEmpty(v, o.output, "a file name", needs);
     }},
    {'d', "folder", "DIR", kRender,
     {"folder for the outputs (default: the current folder)", nullptr},
     [](Tool, ToolOptions &o, const std::string &v, std::string &needs) {
       return NonEmpty(v, o.folder, "a folder name", needs);
     }},
    {0, "stems", nullptr, kRender,
     {"also a WAV file per voice beside each output, NAME-v1.wav to NAME-v3.wav:\n"
      "the song with that voice alone sounding (through the filter where it is\n"
      "routed there), rendered in the same pass",
      nullptr},
     [](Tool, ToolOptions &o, const std::string &, std::string &) { return o.stems = true; }},
    {0, "tree", nullptr, kRender,
     {"outputs in the tunes' folders below -d, as they lie below their common\n"
      "folder (or below HVSC_BASE when they lie under it)",
      nullptr},
     [](Tool, ToolOptions &o, const std::string &, std::string &) { return o.tree = true; }},
    {'j', "jobs", "N", kRender,
     {"outputs rendered at once, 1-1024 (default: one per core)", nullptr},
     [](Tool, ToolOptions &o, const std::string &v, std::string &needs) {
       if (ParseCount(v, 1, 1024, o.jobs)) return true;
       needs = "a number of outputs from 1 to 1024";
       return false;
     }},
    {'m', "mono", nullptr, kRender,
     {"mono (default stereo, both channels alike)", nullptr},
     [](Tool, ToolOptions &o, const std::string &, std::string &) { return o.mono = true; }},
    {0, "force", nullptr, kRender,
     {"replace read-only output files", nullptr},
     [](Tool, ToolOptions &o, const std::string &, std::string &) { return o.force = true; }},
    {0, "writes", "FILE", kRender,
     {"write every sound-chip register write of the one output to FILE,\n"
      "a line each: CALL SAMPLE REG VALUE (CALL -1 is init)",
      nullptr},
     [](Tool, ToolOptions &o, const std::string &v, std::string &needs) {
       return NonEmpty(v, o.writes, "a file name", needs);
     }},
    {0, "info", nullptr, kRender,
     {"print each tune's header and song lengths, and exit", nullptr},
     [](Tool, ToolOptions &o, const std::string &, std::string &) { return o.info = true; }},
    {'D', "device", "NAME", kPlay,
     {nullptr, "ALSA device (default: default)"},
     [](Tool, ToolOptions &o, const std::string &v, std::string &needs) {
       return NonEmpty(v, o.device, "an ALSA device name", needs);
     }},
    {'q', "quiet", nullptr, kPlay,
     {nullptr, "no display: one line per song started"},
     [](Tool, ToolOptions &o, const std::string &, std::string &) { return o.quiet = true; }},
};

// A null play text falls back to the render text. A row for the player alone has no render text,
// so the caller must first check that the tool has the option, as ToolUsage does.
const char *Help(const Option &option, Tool tool) {
  const char *text = option.help[tool == Tool::Play ? 1 : 0];
  return text ? text : option.help[0];
}

// The four spaces are as wide as "-s, ", so that the long names line up whether or not there is a
// short one.
std::string Spelling(const Option &option) {
  std::string text = option.short_name ? std::string("-") + option.short_name + ", " : "    ";
  text += std::string("--") + option.long_name;
  if (option.value) text += std::string(" ") + option.value;
  return text;
}

// The option's spelling, then its help from column 26, wrapped at 79
// columns (the help's own line breaks are taken as spaces).
void AddHelpLine(std::string &usage, const std::string &spelling, const char *help) {
  const size_t column = 26, width = 79;
  std::string line = "  " + spelling;
  // A spelling of 25 characters or more, indent included, gets a line of its own, because the
  // resize below would cut it or leave no gap. "  -s, --song N" has 14 and shares its line with
  // the help; "      --machine simple|compatible" has 33 and does not.
  if (line.size() + 1 >= column) {
    usage += line + "\n";
    line.clear();
  }
  line.resize(column, ' ');
  std::string text = help;
  for (char &c : text) {
    if (c == '\n') c = ' ';
  }
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    // The first word of a line is never wrapped. Otherwise a word wider than the 53 columns left
    // would put out a line of blanks before it.
    if (!first && line.size() + 1 + word.size() > width) {
      usage += line + "\n";
      line = std::string(column, ' ');
      first = true;
    }
    line += (first ? "" : " ") + word;
    first = false;
    at = end + 1;
  }
  usage += line + "\n";
}

// Rows without a short form hold 0, which never matches: the parser takes a lone - as an input, so
// a real character follows the dash here.
const Option *FindShort(Tool tool, char name) {
  for (const Option &option : kOptions) {
    if ((option.tools & MaskOf(tool)) && option.short_name == name) return &option;
  }
  return nullptr;
}

// Compares the whole name, so a shortened form such as --len is unknown. An option of the other
// tool is unknown too.
const Option *FindLong(Tool tool, const std::string &name) {
  for (const Option &option : kOptions) {
    if ((option.tools & MaskOf(tool)) && name == option.long_name) return &option;
  }
  return nullptr;
}

OptionsOutcome Failed(std::string &error, const std::string &text) {
  error = text;
  return OptionsOutcome::Failed;
}

}  // namespace

// Works on the one engine it is given, so each engine a tool makes needs its own call.
void ApplyMachineOptions(QuavetteEngine *engine, const ToolOptions &options) {
  QuavetteEngineSetMachine(engine, options.machine);
  QuavetteEngineMuteVoices(engine, options.muted);
  QuavetteEngineSetChip(engine, options.chip_setting());
}

const char *ToolName(Tool tool) { return tool == Tool::Render ? "quavette-render" : "quavette-play"; }

std::string ToolUsage(Tool tool) {
  std::string usage;
  if (tool == Tool::Render) {
    usage = "usage: quavette-render [options] [FILE.sid ...]\n"
            "Renders PSID tunes as the player plays them, to " +
            std::to_string(QuavetteSampleRate) +
            " Hz 16-bit WAV files.\n"
            "Without FILE it renders the built-in tune to quavette.wav.\n";
  } else {
    usage = "usage: quavette-play [options] FILE.sid...\n"
            "Plays PSID tunes through ALSA, one file after another.\n";
  }
  usage += "TIME is [[h:]m:]s[.fff]: 90, 1:30, 2.25, 1:02:03.5.\n\n";
  for (const Option &option : kOptions) {
    if (option.tools & MaskOf(tool)) AddHelpLine(usage, Spelling(option), Help(option, tool));
  }
  // These two have no row in the table, because the parser answers them itself. Their spellings
  // are padded by hand the way Spelling does it.
  AddHelpLine(usage, "-h, --help", "show this help");
  AddHelpLine(usage, "    --version", "show the version");
  if (tool == Tool::Play) {
    usage +=
        "\nKeys: space pause/resume, s stop, Enter play again from the start,\n"
        "Left/Right previous/next song, , and . 10 s back/forward,\n"
        "p/n previous/next file, q quit. Ctrl-C ends it as the signal does; Ctrl-Z\n"
        "suspends it.\n";
  }
  return usage;
}

// Works from left to right and stops at the first error, or at --help or --version, which print
// their text and return Done. What earlier arguments stored in options stays there even then, so
// options is fit for use only after Run.
OptionsOutcome ParseToolOptions(Tool tool, int argc, char **argv, ToolOptions &options, std::string &error) {
  bool files_only = false;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    // A lone - and an empty argument count as inputs, and so does everything after a bare --,
    // which lets a file name begin with a dash.
    if (files_only || arg == "-" || arg.empty() || arg[0] != '-') {
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      files_only = true;
      continue;
    }
    // Answered as soon as it is reached: a bad argument after it goes unnoticed, while one before
    // it has already failed.
    if (arg == "-h" || arg == "--help") {
      std::fputs(ToolUsage(tool).c_str(), stdout);
      return OptionsOutcome::Done;
    }
    if (arg == "--version") {
      std::printf("%s %s\n", ToolName(tool), QUAVETTE_VERSION);
      return OptionsOutcome::Done;
    }
    // The option, how it was written (for messages), and a value written
    // into the same argument (--song=2, -s2).
    const Option *option;
    std::string written, value;
    bool has_value = false;
    if (arg.compare(0, 2, "--") == 0) {
      const size_t equals = arg.find('=');
      // Without an equals sign the count is npos and the whole argument is taken. Only the first
      // sign splits, so --output=a=b gives the value "a=b".
      written = arg.substr(0, equals);
      option = FindLong(tool, written.substr(2));
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
        has_value = true;
      }
    } else {
      written = arg.substr(0, 2);
      option = FindShort(tool, arg[1]);
      // All that follows the letter is its value, so short options cannot be bundled: -mj2 fails
      // because -m takes no value. An equals sign is part of the value as well, so -s=2 is refused
      // as a song number.
      if (arg.size() > 2) {
        value = arg.substr(2);
        has_value = true;
      }
    }
    if (!option) return Failed(error, "unknown option " + written + " (see --help)");
    if (!option->value && has_value) return Failed(error, written + " takes no value (see --help)");
    if (option->value && !has_value) {
      if (i + 1 >= argc) return Failed(error, written + " needs a value: " + option->value + " (see --help)");
      // The next argument is taken whatever it looks like. That lets -o - mean standard output,
      // but -o -m names a file "-m".
      value = argv[++i];
    }
    std::string needs;
    // The function's words complete the sentence: -j 0 gives -j needs a number of outputs from 1
    // to 1024, not "0".
    if (!option->apply(tool, options, value, needs)) {
      return Failed(error, written + " needs " + needs + ", not \"" + value + "\"");
    }
  }
  // The renderer may go without a file, since it then has its built-in tune.
  if (tool == Tool::Play && options.inputs.empty()) return Failed(error, "no tune file given (see --help)");
  return OptionsOutcome::Run;
}
