/*
 * Holds the assembly's TuneInfo offsets (tune_info.inc, turned into
 * defines by the build) against the C header. Compiled, never linked: a
 * field that moves on either side stops the build here.
 */
#include <stddef.h>

#include "quavette.h"
#include "tune_info_offsets.h"

#define SAME_OFFSET(field) \
  _Static_assert(offsetof(TuneInfo, field) == TuneInfo_##field, \
                 "tune_info.inc disagrees with quavette.h about " #field)

SAME_OFFSET(load_address);
SAME_OFFSET(init_address);
SAME_OFFSET(play_address);
SAME_OFFSET(song_count);
SAME_OFFSET(default_song);
SAME_OFFSET(data_size);
SAME_OFFSET(name);
SAME_OFFSET(author);
SAME_OFFSET(copyright);
_Static_assert(sizeof(TuneInfo) == TuneInfo_size, "tune_info.inc disagrees with quavette.h about the size");
_Static_assert(sizeof(tune_info.name) == TuneInfoTextLength &&
                   sizeof(tune_info.author) == TuneInfoTextLength &&
                   sizeof(tune_info.copyright) == TuneInfoTextLength,
               "tune_info.inc disagrees with quavette.h about the text length");
