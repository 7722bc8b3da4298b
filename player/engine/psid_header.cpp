// The whole PSID header, for the programs that show it and for what
// checks a tune's timing. Kept apart from the loader, which reads only the fields
// playing needs, so that a program that only plays does not carry it.
#include "engine.h"

namespace {

uint16_t Word(const uint8_t *p) { return (uint16_t)(p[0] << 8 | p[1]); }

}  // namespace

extern "C" {

uint8_t QuavetteReadHeader(const void *bytes, uint32_t size, QuavetteHeader *h) {
  const uint8_t *image = (const uint8_t *)bytes;
  ClearBytes(h, sizeof *h);
  if (!image || size < PsidHeaderSize) return 0;
  CopyBytes(image, h->magic, 4);
  h->version = Word(image + 0x04);
  h->data_offset = Word(image + 0x06);
  h->load_address = Word(image + 0x08);
  h->init_address = Word(image + 0x0A);
  h->play_address = Word(image + 0x0C);
  h->songs = Word(image + 0x0E);
  h->start_song = Word(image + 0x10);
  h->speed = (uint32_t)Word(image + 0x12) << 16 | Word(image + 0x14);
  // The later fields exist from version 2 on, in the 6 bytes before the data.
  if (h->version >= 2 && size >= 0x7C && h->data_offset >= 0x7C) {
    h->flags = Word(image + 0x76);
    h->start_page = image[0x78];
    h->page_length = image[0x79];
    if (h->version >= 3) h->second_sid = image[0x7A];
    if (h->version >= 4) h->third_sid = image[0x7B];
  }
  return 1;
}

uint8_t QuavetteEngineHeader(const QuavetteEngine *engine, QuavetteHeader *header) {
  return QuavetteReadHeader(engine->image.header, engine->image.header_size, header);
}

}  // extern "C"
