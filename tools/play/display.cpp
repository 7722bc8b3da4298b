// The screen is plain text with two controls: home the cursor before it
// and clear to the end of each line and of the screen after it, so that a
// frame overwrites the last one in place without flicker. No colours: it
// reads the same in every terminal and in a capture of one.
#include "display.h"

#include "tune_time.h"

namespace {

// The widest the progress bar and an envelope meter at full level are
// drawn; narrower terminals get them shorter, down to kNarrowest.
const int kBarWidth = 30;
const int kMeterWidth = 30;
const int kNarrowest = 4;
// The key legend, wrapped between entries to the terminal's width.
const char *const kKeys[] = {"space pause", "s stop", "Enter restart", "Left/Right song", ", . seek 10 s",
                             "p n file", "1 2 3 mute", "q quit"};

int Width(int room, int widest) { return room < kNarrowest ? kNarrowest : room > widest ? widest : room; }

std::string Bar(uint64_t part, uint64_t whole, int width) {
  const int filled = whole ? (int)(part >= whole ? width : part * (uint64_t)width / whole) : 0;
  return "[" + std::string((size_t)filled, '#') + std::string((size_t)(width - filled), '-') + "]";
}

std::string TimeLine(const DisplayView &v, int columns) {
  std::string line = " Time      " + FormatTuneTime(v.elapsed_samples);
  if (v.length_samples == 0) return line + " (no end)";
  line += " / " + FormatTuneTime(v.length_samples) + "  ";
  // The bar and its brackets in what is left, with a column to spare.
  const int room = columns - (int)line.size() - 3;
  return room < kNarrowest ? line : line + Bar(v.elapsed_samples, v.length_samples, Width(room, kBarWidth));
}

std::string Meter(int voice, int32_t level, bool muted, int columns) {
  const std::string label = " Voice " + std::to_string(voice) + (muted ? " m |" : "   |");
  const int width = Width(columns - (int)label.size() - 2, kMeterWidth);
  const uint64_t full = 255;
  const uint64_t clamped = level < 0 ? 0 : (uint64_t)level > full ? full : (uint64_t)level;
  const int filled = (int)((clamped * (uint64_t)width + full / 2) / full);
  return label + std::string((size_t)filled, '=') + std::string((size_t)(width - filled), ' ') + "|";
}

void AddKeys(std::vector<std::string> &lines, int columns) {
  std::string line;
  for (const char *key : kKeys) {
    const std::string entry = key;
    if (!line.empty() && (int)(line.size() + 2 + entry.size()) > columns) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? " " : "  ") + entry;
  }
  lines.push_back(line);
}

// Cuts a line to columns characters, counting a UTF-8 sequence as one.
std::string Fit(const std::string &line, int columns) {
  int shown = 0;
  for (size_t i = 0; i < line.size(); i++) {
    if (((unsigned char)line[i] & 0xC0) == 0x80) continue;
    if (shown++ == columns) return line.substr(0, i);
  }
  return line;
}

size_t Characters(const std::string &text) {
  size_t n = 0;
  for (char c : text) n += ((unsigned char)c & 0xC0) != 0x80;
  return n;
}

// A long text on as many lines as it takes, broken at spaces, the lines
// after the first under its start.
void AddWrapped(std::vector<std::string> &lines, const std::string &label, const std::string &text,
                int columns) {
  const size_t width = columns > (int)label.size() + 10 ? (size_t)columns - label.size() : 10;
  std::string prefix = label, line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (!line.empty() && Characters(line) + 1 + Characters(word) > width) {
      lines.push_back(prefix + line);
      prefix = std::string(label.size(), ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  lines.push_back(prefix + line);
}

std::vector<std::string> Lines(const DisplayView &v, int columns) {
  std::vector<std::string> lines;
  // "n of m" here, so that the song's n/m is the only such pair on screen.
  lines.push_back(" quavette-play " QUAVETTE_VERSION "    file " + std::to_string(v.file_number) +
                  " of " + std::to_string(v.file_count));
  lines.push_back(" File      " + DisplayPrintable(v.file));
  lines.push_back(" Name      " + DisplayPrintable(v.name));
  lines.push_back(" Author    " + DisplayPrintable(v.author));
  lines.push_back(" Released  " + DisplayPrintable(v.released));
  lines.push_back(" Song      " + std::to_string(v.song) + "/" + std::to_string(v.songs));
  lines.push_back(TimeLine(v, columns));
  for (int i = 0; i < 3; i++) lines.push_back(Meter(i + 1, v.envelopes[i], v.muted[i], columns));
  lines.push_back(" Status    " + v.status + (v.underruns ? "    underruns " + std::to_string(v.underruns) : ""));
  for (const std::string &w : v.warnings) AddWrapped(lines, " Warning   ", DisplayPrintable(w), columns);
  if (!v.message.empty()) AddWrapped(lines, " Note      ", DisplayPrintable(v.message), columns);
  lines.push_back("");
  AddKeys(lines, columns);
  return lines;
}

}  // namespace

std::string DisplayFrame(const DisplayView &view, int columns, int rows) {
  const std::vector<std::string> lines = Lines(view, columns);
  std::string frame = "\033[H";
  for (size_t i = 0; i < lines.size() && (int)i < rows; i++) {
    // No newline after the bottom row: it would scroll the screen.
    if (i) frame += "\r\n";
    frame += Fit(lines[i], columns) + "\033[K";
  }
  return frame + "\033[J";
}

std::string DisplayPrintable(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    const unsigned char c = (unsigned char)text[i];
    // C1 controls in UTF-8: U+0080 to U+009F, C2 80 to C2 9F.
    const bool c1 = c == 0xC2 && i + 1 < text.size() && (unsigned char)text[i + 1] < 0xA0 &&
                    (unsigned char)text[i + 1] >= 0x80;
    if (c < 0x20 || c == 0x7F || c1) {
      out += '?';
      if (c1) i++;
    } else {
      out += (char)c;
    }
  }
  return out;
}
