#include "render_plan.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "file_identity.h"
#include "tune_time.h"
#include "wav_file.h"

#ifdef QUAVETTE_HAVE_BUILTIN_TUNE
extern "C" const unsigned char builtin_tune[];
extern "C" const unsigned int builtin_tune_size;
#endif

namespace fs = std::filesystem;

namespace {

// A render without -t and without a known length ends here.
const uint64_t kDefaultEnd = 180 * kTuneSampleRate;
// The engine counts a song's samples in 32 bits.
const uint64_t kMaxSongSample = 0xFFFFFFFFu;

std::string Stem(const std::string &path) {
  return path.empty() ? "quavette" : fs::path(path).stem().string();
}

// "-07" for song 7; three digits from 100 songs on, so names sort in order.
std::string SongSuffix(unsigned song_number, unsigned song_count) {
  char text[16];
  std::snprintf(text, sizeof text, "-%0*u", song_count >= 100 ? 3 : 2, song_number);
  return text;
}

// The folder an input's outputs go to below -d: with --tree, the tune's
// folder as it lies below `tree_base`; else none.
fs::path TreeFolder(const fs::path &tree_base, const std::string &tune_path) {
  if (tree_base.empty() || tune_path.empty()) return fs::path();
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(fs::absolute(tune_path), ec).parent_path();
  if (ec) return fs::path();
  const fs::path relative = folder.lexically_relative(tree_base);
  // tree_base is an ancestor of every input's folder, so this cannot climb
  // out of -d; a path that would is not mirrored at all.
  if (relative.empty() || *relative.begin() == "..") return fs::path();
  return relative == "." ? fs::path() : relative;
}

std::string TargetPath(const RenderOptions &options, const fs::path &tree_folder, const std::string &file_name) {
  if (!options.output.empty()) return options.output;
  const fs::path path = fs::path(options.folder) / tree_folder / file_name;
  return path.lexically_normal().string();
}

bool IsBelow(const fs::path &path, const fs::path &base) {
  auto p = path.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++p) {
    if (b->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *b) return false;
  }
  return true;
}

// Where --tree mirrors the tunes' folders from: HVSC_BASE when every tune
// lies under it, else the deepest folder all of them lie under.
fs::path TreeBase(const RenderOptions &options) {
  std::vector<fs::path> folders;
  std::error_code ec;
  for (const std::string &input : options.inputs) {
    const fs::path folder = fs::weakly_canonical(fs::absolute(input), ec).parent_path();
    if (!ec) folders.push_back(folder);
  }
  if (folders.empty()) return fs::path();
  const char *hvsc = std::getenv("HVSC_BASE");
  if (hvsc && *hvsc) {
    const fs::path base = fs::weakly_canonical(fs::absolute(hvsc), ec);
    bool all_below = !ec;
    for (const fs::path &folder : folders) all_below = all_below && IsBelow(folder, base);
    if (all_below) return base;
  }
  fs::path common = folders[0];
  for (const fs::path &folder : folders) {
    fs::path shared;
    for (auto a = common.begin(), b = folder.begin(); a != common.end() && b != folder.end() && *a == *b; ++a, ++b) {
      shared /= *a;
    }
    common = shared;
  }
  return common;
}

// The span of the song an output holds; false with a message.
bool SongSpan(const RenderOptions &options, const Tune &tune, const SongLengths &db, unsigned song_index,
              OutputJob &job, std::string &error) {
  // A start at or past the song's end is refused, as the player refuses
  // it: the end the database knows, else (without -t) the default one.
  const uint64_t known = db.SongLength(tune.image.data(), tune.image.size(), song_index);
  const uint64_t song_end = known ? known : options.has_length ? 0 : kDefaultEnd;
  if (song_end && options.begin >= song_end) {
    error = tune.name + ": -b " + FormatTuneTimeExact(options.begin) + " is not before song " +
            std::to_string(job.song_number) + "'s end at " + FormatTuneTimeExact(song_end);
    return false;
  }
  const uint64_t end = options.has_length ? options.begin + options.length : song_end;
  const uint32_t channels = options.mono ? 1 : 2;
  if (end > kMaxSongSample || end - options.begin > WavMaxFrames(channels)) {
    error = tune.name + ": " + FormatTuneTime(end - options.begin) + " from " + FormatTuneTime(options.begin) +
            " is more than a WAV file holds";
    return false;
  }
  job.begin = options.begin;
  job.end = end;
  job.fade = options.fade;
  return true;
}

// The songs (1-based) a tune is rendered with; an empty list after a
// refusal. Without -s, the default song; a start song of 0 (which real
// files have) is shown, and looked up in the database, as song 1, while
// the engine starts it as loading does.
std::vector<unsigned> SongNumbers(const RenderOptions &options, const Tune &tune, RenderPlan &plan) {
  const unsigned songs = PlayableSongs(tune.header);
  std::vector<unsigned> numbers;
  if (options.all_songs) {
    for (unsigned n = 1; n <= songs; n++) numbers.push_back(n);
    if (songs == 0) plan.refusals.push_back(tune.name + " has no songs to render");
  } else if (options.song > songs) {
    plan.refusals.push_back("song " + std::to_string(options.song) + " is out of range: " + tune.name + " has " +
                            std::to_string(songs) + " song(s)");
  } else if (options.song) {
    numbers.push_back(options.song);
  } else {
    numbers.push_back((tune.header.start_song & 0xFF) ? tune.header.start_song & 0xFF : 1);
  }
  return numbers;
}

// The outputs of one tune, or its refusal.
void PlanTune(const RenderOptions &options, const std::string &path, const fs::path &tree_base, const SongLengths &db,
              RenderPlan &plan) {
  Tune tune;
  std::string error;
  if (!LoadJobTune(path, TuneUse::Play, tune, error)) {
    plan.refusals.push_back(error);
    return;
  }
  const unsigned songs = PlayableSongs(tune.header);
  const bool named_by_song = options.all_songs || options.song;
  const std::vector<unsigned> numbers = SongNumbers(options, tune, plan);
  for (unsigned number : numbers) {
    OutputJob job;
    job.tune_path = path;
    job.tune_name = tune.name;
    job.song = named_by_song ? (int)number - 1 : -1;
    job.song_number = number;
    job.song_count = songs;
    const std::string file_name = Stem(path) + (named_by_song ? SongSuffix(number, songs) : "") + ".wav";
    job.path = TargetPath(options, TreeFolder(tree_base, path), file_name);
    if (!SongSpan(options, tune, db, number - 1, job, error)) {
      plan.refusals.push_back(error);
      continue;
    }
    plan.jobs.push_back(job);
  }
}

// Why an output may not be written to its target; empty when it may.
std::string TargetRefusal(const RenderOptions &options, const std::set<FileIdentity> &tunes, OutputJob &job) {
  if (job.path == "-") return "";
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(job.path, ec);
  if (fs::is_symlink(link) && fs::exists(job.path, ec)) {
    // Written where the link leads, so the link goes on naming the file.
    const fs::path real = fs::canonical(job.path, ec);
    if (!ec) job.path = real.string();
  }
  // The partial file beside the target is removed before it is made, so
  // it may not be a tune either.
  for (const std::string &path : {job.path, job.path + ".partial"}) {
    FileIdentity identity;
    if (GetFileIdentity(path, identity) && tunes.count(identity)) {
      return path + " is the tune file " + job.tune_name + " itself; it is not overwritten";
    }
  }
  const fs::file_status status = fs::status(job.path, ec);
  if (fs::is_directory(status)) return "cannot write " + job.path + ": it is a folder";
  const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if (fs::is_regular_file(status) && (status.permissions() & write) == fs::perms::none && !options.force) {
    return job.path + " is read-only; --force replaces it";
  }
  return "";
}

// With --tree an output's folder may not be there yet.
std::string MakeParent(const OutputJob &job) {
  if (job.path == "-") return "";
  const fs::path parent = fs::path(job.path).parent_path();
  if (parent.empty()) return "";
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (!ec && !fs::is_directory(parent, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  return ec ? "cannot make the output folder " + parent.string() + ": " + ec.message() : "";
}

std::set<FileIdentity> TuneIdentities(const RenderOptions &options) {
  std::set<FileIdentity> identities;
  for (const std::string &path : options.inputs) {
    FileIdentity identity;
    if (GetFileIdentity(path, identity)) identities.insert(identity);
  }
  return identities;
}

void CheckTargets(const RenderOptions &options, RenderPlan &plan) {
  const std::set<FileIdentity> tunes = TuneIdentities(options);
  std::vector<OutputJob> kept;
  std::map<std::string, std::string> writers;  // target -> the tune first written there
  for (OutputJob &job : plan.jobs) {
    std::string refusal = MakeParent(job);
    if (refusal.empty()) refusal = TargetRefusal(options, tunes, job);
    if (!refusal.empty()) {
      plan.refusals.push_back(refusal);
      continue;
    }
    // Tunes of the same name in different folders meet in one output
    // folder: the first is rendered, the others are refused, never
    // written over it.
    const auto first = writers.emplace(job.path, job.tune_name);
    if (!first.second && job.path != "-") {
      plan.refusals.push_back(job.tune_name + " is not rendered: " + first.first->second + " is already written to " +
                              job.path + (options.tree ? "" : " (--tree keeps each tune's outputs in a folder of its own)"));
      continue;
    }
    kept.push_back(job);
  }
  plan.jobs = kept;
}

// --writes traces one output, to a target under the same rules as a WAV
// file's, and never the WAV file itself.
bool CheckWriteTrace(const RenderOptions &options, const RenderPlan &plan, std::string &error) {
  if (options.writes.empty()) return true;
  if (plan.jobs.size() + plan.refusals.size() != 1) {
    error = "--writes traces one output, and this run has " + std::to_string(plan.jobs.size() + plan.refusals.size());
    return false;
  }
  if (plan.jobs.empty()) return true;  // the one output is refused already
  OutputJob trace = plan.jobs[0];
  trace.path = options.writes;
  error = TargetRefusal(options, TuneIdentities(options), trace);
  if (error.empty() && trace.path == plan.jobs[0].path) error = "--writes and the WAV output name one file";
  return error.empty();
}

}  // namespace

bool LoadJobTune(const std::string &path, TuneUse use, Tune &tune, std::string &error) {
  if (!path.empty()) return ReadTuneFile(path, use, tune, error);
#ifdef QUAVETTE_HAVE_BUILTIN_TUNE
  return CheckTuneImage("the built-in tune", std::vector<uint8_t>(builtin_tune, builtin_tune + builtin_tune_size),
                        use, tune, error);
#else
  error = "no tune file given (this build has no built-in tune)";
  return false;
#endif
}

bool BuildRenderPlan(const RenderOptions &options, const SongLengths &db, RenderPlan &plan, std::string &error) {
  if (!options.output.empty() && !options.folder.empty()) {
    error = "-o and -d exclude each other: -o names the one output's file";
    return false;
  }
  if (options.tree && !options.output.empty()) {
    error = "--tree places outputs below -d, and -o names one output's file";
    return false;
  }
  const fs::path tree_base = options.tree ? TreeBase(options) : fs::path();
  if (options.inputs.empty()) {
    PlanTune(options, "", tree_base, db, plan);
  }
  // A file given twice, by any path to it, is rendered once.
  std::set<FileIdentity> seen;
  for (const std::string &path : options.inputs) {
    FileIdentity identity;
    if (GetFileIdentity(path, identity) && !seen.insert(identity).second) continue;
    PlanTune(options, path, tree_base, db, plan);
  }
  if (!options.output.empty() && plan.jobs.size() + plan.refusals.size() > 1) {
    error = "-o names one output, and this run has " + std::to_string(plan.jobs.size() + plan.refusals.size()) +
            " (use -d DIR)";
    return false;
  }
  if (!options.folder.empty()) {
    std::error_code ec;
    fs::create_directories(options.folder, ec);
    if (!ec && !fs::is_directory(options.folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
      error = "cannot make the output folder " + options.folder + ": " + ec.message();
      return false;
    }
  }
  CheckTargets(options, plan);
  return CheckWriteTrace(options, plan, error);
}
