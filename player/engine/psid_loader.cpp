// Reads a PSID image (versions 1 and 2): the header fields the player
// needs into the engine's TuneInfo, a kept copy of the tune data and of
// the header, and the data into
// emulated memory at its load address.
//
// Header fields are big-endian. On the simple machine the load address is
// the little-endian word at the head of the data block, whatever the
// header's own field says; the compatible machine reads the file as the
// format means it: a non-zero load address in the header is the address,
// and the data block holds no load-address bytes. Only the low byte of the data offset, of the song count and of the
// start song is read. The speed word is kept for the compatible machine's
// rate and the timing warning; clock and chip-model fields have no effect.
//
// Hostile images: one too short for the header or for its two
// load-address bytes is refused before anything changes, and data that
// would run past $FFFF is cut there.
#include "engine.h"

extern "C" {

uint8_t PlayerValidateImage(const void *image, uint32_t size) {
  if (!image || size < PsidHeaderSize) return 0;
  const uint32_t data_offset = ((const uint8_t *)image)[0x07];
  return size >= data_offset + 2;
}

uint8_t QuavetteCheckImage(const void *image, uint32_t size) {
  const uint8_t *b = (const uint8_t *)image;
  if (!b || size < 4) return QuavetteImageNotPsid;
  if (b[0] == 'R' && b[1] == 'S' && b[2] == 'I' && b[3] == 'D') return QuavetteImageRsid;
  if (b[0] != 'P' || b[1] != 'S' || b[2] != 'I' || b[3] != 'D') return QuavetteImageNotPsid;
  return PlayerValidateImage(image, size) ? QuavetteImagePsid : QuavetteImageTruncated;
}

void LoadPsidImage(QuavetteEngine *engine, const uint8_t *image, uint32_t image_size) {
  if (!PlayerValidateImage(image, image_size)) return;
  TuneInfo *info = engine->info;
  KeptImage &kept = engine->image;

  const uint32_t off = image[0x07];
  uint32_t data_start = off + 2;
  uint32_t load = (uint32_t)(image[off] | image[off + 1] << 8);
  if (engine->machine.step && (image[0x08] | image[0x09])) {  // the compatible machine (around an accurate chip too)
    load = (uint32_t)(image[0x08] << 8 | image[0x09]);
    data_start = off;
  }
  info->load_address = (uint16_t)load;
  kept.load_address = load;
  info->init_address = (uint16_t)(image[0x0A] << 8 | image[0x0B]);
  info->play_address = (uint16_t)(image[0x0C] << 8 | image[0x0D]);
  info->song_count = image[0x0F];
  info->default_song = image[0x11];
  kept.speed = (uint32_t)image[0x12] << 24 | (uint32_t)image[0x13] << 16 |
                     (uint32_t)image[0x14] << 8 | image[0x15];

  uint32_t n = image_size - data_start;
  if (n > 0x10000 - load) n = 0x10000 - load;
  info->data_size = (uint16_t)n;
  const uint8_t *data = image + data_start;

  kept.size = n;
  CopyBytes(data, kept.data, n);
  CopyBytes(data, engine->machine.memory + load, n);
  kept.header_size = image_size < (uint32_t)PsidHeaderKept ? image_size : (uint32_t)PsidHeaderKept;
  CopyBytes(image, kept.header, kept.header_size);

  if (info->play_address == 0) FindPlayAddress(engine);

  // The three texts lie back to back in the header and in TuneInfo alike:
  // one copy, which keeps the assembly demo's library small.
  static_assert(__builtin_offsetof(TuneInfo, author) == __builtin_offsetof(TuneInfo, name) + 32 &&
                    __builtin_offsetof(TuneInfo, copyright) == __builtin_offsetof(TuneInfo, author) + 32,
                "TuneInfo's texts are contiguous");
  CopyBytes(image + 0x16, info->name, 96);
}

}  // extern "C"
