#include "fixture_tunes.h"

#include <fstream>

#include "psid_image.h"

namespace {

// Init at the load address, play right after it.
std::vector<uint8_t> PsidImage(uint16_t load, const std::vector<uint8_t> &init,
                               const std::vector<uint8_t> &play, uint8_t songs,
                               uint8_t start_song, const char *name) {
  fixture::Psid p;
  p.load = load;
  p.init = load;
  p.play = (uint16_t)(load + init.size());
  p.songs = songs;
  p.start_song = start_song;
  p.name = name;
  p.author = "";
  p.copyright = "";
  p.data = init;
  p.data.insert(p.data.end(), play.begin(), play.end());
  return fixture::Build(p);
}

bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
  return (bool)out;
}

}  // namespace

std::vector<uint8_t> SweepTune(uint8_t waveform) { return SlowSweepTune(waveform, 0); }

std::vector<uint8_t> SlowSweepTune(uint8_t waveform, uint8_t delay_rounds) {
  const std::vector<uint8_t> init = {
      0x0A,                    // ASL A
      0x0A,                    // ASL A
      0x0A,                    // ASL A
      0x0A,                    // ASL A          song x 16
      0x18,                    // CLC
      0x69, 0x08,              // ADC #$08
      0x85, 0xFC,              // STA $FC        frequency high byte
      0xA9, 0x00,              // LDA #$00
      0x85, 0xFB,              // STA $FB        frequency low byte
      0x8D, 0x05, 0xD4,        // STA $D405      attack 0, decay 0
      0xA9, 0x08,              // LDA #$08
      0x8D, 0x03, 0xD4,        // STA $D403      pulse width $800
      0xA9, 0xF0,              // LDA #$F0
      0x8D, 0x06, 0xD4,        // STA $D406      sustain 15, release 0
      0xA9, 0x0F,              // LDA #$0F
      0x8D, 0x18, 0xD4,        // STA $D418      volume 15
      0xA9, (uint8_t)(waveform | 1),  // LDA #waveform+gate
      0x8D, 0x04, 0xD4,        // STA $D404
      0x60,                    // RTS
  };
  std::vector<uint8_t> play;
  if (delay_rounds) {
    play = {
        0xA9, delay_rounds,    // LDA #rounds
        0x85, 0xFD,            // STA $FD
        0xA2, 0x00,            // LDX #$00    round: 256 x 256 inner steps
        0xA0, 0x00,            // LDY #$00
        0x88,                  // DEY         inner:
        0xD0, 0xFD,            // BNE inner
        0xCA,                  // DEX
        0xD0, 0xFA,            // BNE inner
        0xC6, 0xFD,            // DEC $FD
        0xD0, 0xF2,            // BNE round
    };
  }
  const std::vector<uint8_t> sweep = {
      0x18,                    // CLC
      0xA5, 0xFB,              // LDA $FB
      0x69, 0x35,              // ADC #$35
      0x85, 0xFB,              // STA $FB
      0x8D, 0x00, 0xD4,        // STA $D400      frequency low byte
      0xA5, 0xFC,              // LDA $FC
      0x69, 0x01,              // ADC #$01       with the carry: +$0135 a frame
      0x85, 0xFC,              // STA $FC
      0x8D, 0x01, 0xD4,        // STA $D401      frequency high byte
      0x60,                    // RTS
  };
  play.insert(play.end(), sweep.begin(), sweep.end());
  return PsidImage(0x1000, init, play, 3, 2, "Sweep");
}

std::vector<uint8_t> VolumeStepTune() {
  std::vector<uint8_t> image = SweepTune(0x20);
  // The sweep's play routine ends in RTS at the image's last byte; the
  // volume step replaces it and returns in its place.
  image.pop_back();
  const std::vector<uint8_t> step = {
      0xE6, 0xFD,              // INC $FD        frame count
      0xA5, 0xFD,              // LDA $FD
      0x29, 0x0F,              // AND #$0F
      0x8D, 0x18, 0xD4,        // STA $D418      volume = frame count & 15
      0x60,                    // RTS
  };
  image.insert(image.end(), step.begin(), step.end());
  return image;
}

std::vector<uint8_t> HangingTune() {
  const std::vector<uint8_t> init = {
      0x4C, 0x00, 0x10,        // $1000: JMP $1000
  };
  const std::vector<uint8_t> play = {
      0x4C, 0x03, 0x10,        // $1003: JMP $1003
  };
  return PsidImage(0x1000, init, play, 2, 1, "Hang");
}

bool WriteFixtures(const std::string &folder) {
  bool ok = WriteFile(folder + "/sweep-saw.sid", SweepTune(0x20)) &&
            WriteFile(folder + "/sweep-pulse.sid", SweepTune(0x40)) &&
            WriteFile(folder + "/sweep-slow.sid", SlowSweepTune(0x20, kSlowRounds)) &&
            WriteFile(folder + "/volume-steps.sid", VolumeStepTune()) &&
            WriteFile(folder + "/hang.sid", HangingTune());
  std::ofstream list(folder + "/renders.txt");
  list << "sweep-saw.sid 1 12\nsweep-saw.sid 2 12\nsweep-saw.sid 3 12\nsweep-pulse.sid 1 12\nsweep-slow.sid 1 12\nvolume-steps.sid 1 12\n";
  return ok && (bool)list;
}
