// The tools' one command line: the same misuse refused in the same words
// by both, every spelling of an option meaning the same, each tool's own
// options unknown to the other, and a --help that lists what it takes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tool_options.h"

namespace {

// Runs ParseToolOptions over lists of arguments for the render and the play tool and checks the
// outcome, the options and the error text. Parse turns a list of strings into the argc and argv
// that a main function would get, and hands the three results back as one Parsed value, so that a
// test can set the two tools side by side. The help test reads the text of ToolUsage instead.
struct Parsed {
  OptionsOutcome outcome;
  ToolOptions options;
  std::string error;
};

// The arguments are taken by value, so the strings belong to this call and stay alive and writable
// while argv points into them. The program name must go in before any pointer is taken, since
// inserting moves the strings.
Parsed Parse(Tool tool, std::vector<std::string> args) {
  args.insert(args.begin(), "tool");
  std::vector<char *> argv;
  // This also works for an empty argument, as in the --songlengths case: the pointer then leads to
  // the terminating zero.
  for (std::string &a : args) argv.push_back(&a[0]);
  Parsed p;
  p.outcome = ParseToolOptions(tool, (int)argv.size(), argv.data(), p.options, p.error);
  return p;
}

TEST(ToolOptions, BothToolsRefuseTheSameMisuseInTheSameWords) {
  // The error is the beginning of the expected message, so a case may leave out the end, such as
  // the quoted value.
  struct Case {
    std::vector<std::string> args;
    const char *error;
  } cases[] = {
      {{"-s", "256", "a.sid"}, "-s needs a song number from 1 to 255"},
      {{"--song=0", "a.sid"}, "--song needs a song number from 1 to 255"},
      {{"-sx", "a.sid"}, "-s needs a song number from 1 to 255"},
      {{"-t", "1:75", "a.sid"}, "-t needs a time as [[h:]m:]s[.fff] below 27 hours, not \"1:75\""},
      {{"-b", "28:00:00", "a.sid"}, "-b needs a time as [[h:]m:]s[.fff] below 27 hours"},
      {{"--songlengths", "", "a.sid"}, "--songlengths needs a file name, not \"\""},
      {{"--songlengths=", "a.sid"}, "--songlengths needs a file name, not \"\""},
      {{"--machine", "fast", "a.sid"}, "--machine needs simple or compatible, not \"fast\""},
      {{"--chip", "6582", "a.sid"}, "--chip needs plain, 6581, 8580 or auto, not \"6582\""},
      {{"-u", "0", "a.sid"}, "-u needs a voice number from 1 to 9, not \"0\""},
      {{"--mute=10", "a.sid"}, "--mute needs a voice number from 1 to 9"},
      {{"-cx", "a.sid"}, "-c takes no value (see --help)"},
      {{"--compatible=1", "a.sid"}, "--compatible takes no value (see --help)"},
      {{"a.sid", "-t"}, "-t needs a value: TIME (see --help)"},
      {{"--frobnicate", "a.sid"}, "unknown option --frobnicate (see --help)"},
      {{"-x", "a.sid"}, "unknown option -x (see --help)"},
  };
  for (const Case &c : cases) {
    // Reads two arguments, so a case needs at least two or this goes out of bounds.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Parsed render = Parse(Tool::Render, c.args), play = Parse(Tool::Play, c.args);
    EXPECT_EQ(render.outcome, OptionsOutcome::Failed);
    EXPECT_EQ(play.outcome, OptionsOutcome::Failed);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(render.error.rfind(c.error, 0), 0u) << render.error;
    // The renderer alone offers "all" for -s; every other word is the same.
    if (render.error.find("\"all\"") == std::string::npos) {
      EXPECT_EQ(play.error, render.error);
    } else {
      EXPECT_EQ(play.error.rfind(c.error, 0), 0u) << play.error;
    }
  }
}

TEST(ToolOptions, EverySpellingOfAnOptionMeansTheSame) {
  const std::vector<std::vector<std::string>> spellings = {
      {"-s", "7", "-t", "1:30", "-b", "2.5", "-c", "--songlengths", "db.md5"},
      {"-s7", "-t1:30", "-b2.5", "--compatible", "--songlengths=db.md5"},
      {"--song", "7", "--length", "1:30", "--begin", "2.5", "--machine", "compatible", "--songlengths", "db.md5"},
      {"--song=7", "--length=1:30", "--begin=2.5", "--machine=compatible", "--songlengths=db.md5"},
  };
  for (Tool tool : {Tool::Render, Tool::Play}) {
    // Each list is copied, since the file name is added to it and the original serves both tools.
    for (std::vector<std::string> args : spellings) {
      SCOPED_TRACE(args[0]);
      args.push_back("a.sid");
      const Parsed p = Parse(tool, args);
      ASSERT_EQ(p.outcome, OptionsOutcome::Run) << p.error;
      EXPECT_EQ(p.options.song, 7u);
      EXPECT_TRUE(p.options.has_length);
      EXPECT_EQ(p.options.length, 90u * QuavetteSampleRate);
      // 2.5 s is written as 5 * rate / 2 to stay in whole numbers.
      EXPECT_EQ(p.options.begin, 5u * QuavetteSampleRate / 2);
      EXPECT_EQ(p.options.machine, PlayerMachineCompatible);
      EXPECT_EQ(p.options.songlengths, "db.md5");
      EXPECT_EQ(p.options.inputs, std::vector<std::string>{"a.sid"});
    }
  }
  // The last of a repeated option counts, and "--" ends the options.
  const Parsed p = Parse(Tool::Play, {"--machine", "compatible", "--machine=simple", "--", "-s", "-"});
  ASSERT_EQ(p.outcome, OptionsOutcome::Run) << p.error;
  EXPECT_EQ(p.options.machine, PlayerMachineSimple);
  // After "--" the "-s" is a file name, not an option lacking its number, and a lone "-" is kept
  // as an input as well.
  EXPECT_EQ(p.options.inputs, (std::vector<std::string>{"-s", "-"}));
  // -t 0 reads as "no end" in both; what each does with it is its own.
  for (Tool tool : {Tool::Render, Tool::Play}) {
    const Parsed zero = Parse(tool, {"-t", "0", "a.sid"});
    // has_length tells a given time of 0 from no time given, which the length alone could not.
    EXPECT_TRUE(zero.options.has_length && zero.options.length == 0);
  }
}

TEST(ToolOptions, EachToolsOwnOptionsAreUnknownToTheOther) {
  // With "all" in place of a number the renderer sets all_songs, where the player refuses the same
  // word below.
  const Parsed all = Parse(Tool::Render, {"-s", "all", "--tree", "-d", "out", "-j", "3", "a.sid"});
  ASSERT_EQ(all.outcome, OptionsOutcome::Run) << all.error;
  EXPECT_TRUE(all.options.all_songs && all.options.tree);
  EXPECT_EQ(all.options.jobs, 3u);
  EXPECT_EQ(Parse(Tool::Play, {"-s", "all", "a.sid"}).error, "-s needs a song number from 1 to 255, not \"all\"");
  // The "x" stands where a value could be. The whole message is compared, so the option itself
  // must be refused, not its value.
  for (const char *render_only : {"-o", "-d", "--tree", "-j", "-m", "--fade", "--writes", "--info", "--force"}) {
    EXPECT_EQ(Parse(Tool::Play, {render_only, "x", "a.sid"}).error,
              std::string("unknown option ") + render_only + " (see --help)");
  }
  // -D must be unknown to the renderer although it takes -d, so the letter's case matters.
  for (const char *play_only : {"-D", "--device", "-q", "--quiet"}) {
    EXPECT_EQ(Parse(Tool::Render, {play_only, "x", "a.sid"}).error,
              std::string("unknown option ") + play_only + " (see --help)");
  }
  // Without arguments the player fails, while the renderer has a tune to fall back on.
  EXPECT_EQ(Parse(Tool::Play, {}).error, "no tune file given (see --help)");
  EXPECT_EQ(Parse(Tool::Render, {}).outcome, OptionsOutcome::Run);  // the built-in tune
}

TEST(ToolOptions, HelpListsEveryOptionOfTheToolWithinEightyColumns) {
  struct Case {
    Tool tool;
    std::vector<const char *> listed;
  } cases[] = {
      {Tool::Render,
       {"-s, --song N", "-t, --length TIME", "-b, --begin TIME", "--songlengths FILE", "-c, --compatible",
        "--machine simple|compatible", "--chip plain|6581|8580|auto", "-o, --output FILE", "-d, --folder DIR",
        "--tree", "-j, --jobs N", "-m, --mono", "--fade TIME", "--writes FILE", "--info", "--force", "-h, --help",
        "--version"}},
      {Tool::Play,
       {"-s, --song N", "-t, --length TIME", "-b, --begin TIME", "--songlengths FILE", "-c, --compatible",
        "--machine simple|compatible", "--chip plain|6581|8580|auto", "-D, --device NAME", "-q, --quiet",
        "-h, --help", "--version"}},
  };
  for (const Case &c : cases) {
    const std::string usage = ToolUsage(c.tool);
    for (const char *option : c.listed) EXPECT_NE(usage.find(option), std::string::npos) << option;
    // Checks the other direction with one sample: the player's help must not show --tree, nor the
    // renderer's --device.
    EXPECT_EQ(usage.find(c.tool == Tool::Play ? "--tree" : "--device"), std::string::npos);
    std::istringstream lines(usage);
    // getline strips the line break, so 79 characters are the longest text that leaves the last of
    // 80 columns free.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  }
}

}  // namespace
