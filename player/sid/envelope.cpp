// Envelope rates, per 4-bit rate nibble: the level change per sample at
// 44100 Hz on the 24-bit level. The comments give the samples from 0 to the
// peak (attack) or from the peak to 0 (decay, release) that each step
// implies, that time, and the time of the chip's published rate chart.
#include "envelope.h"

extern "C" {

const uint32_t AttackSteps[16] = {
//   step        samples    time        chart
  168868,  //  0:     100      2.3 ms   2 ms
   47495,  //  1:     354      8.0 ms   8 ms
   24125,  //  2:     696     15.8 ms   16 ms
   15998,  //  3:    1049     23.8 ms   24 ms
   10200,  //  4:    1645     37.3 ms   38 ms
    6908,  //  5:    2429     55.1 ms   56 ms
    5692,  //  6:    2948     66.8 ms   68 ms
    4856,  //  7:    3455     78.3 ms   80 ms
    3877,  //  8:    4328     98.1 ms   100 ms
    1556,  //  9:   10783    244.5 ms   250 ms
     778,  // 10:   21565    489.0 ms   500 ms
     486,  // 11:   34522    782.8 ms   800 ms
     389,  // 12:   43130    978.0 ms   1 s
     130,  // 13:  129056      2.93 s   3 s
      78,  // 14:  215093      4.88 s   5 s
      49,  // 15:  342393      7.76 s   8 s
};

// Decay and release share one table.
const uint16_t DecayReleaseSteps[16] = {
//   step        samples    time        chart
   42660,  //  0:     394      8.9 ms   6 ms
   15469,  //  1:    1085     24.6 ms   24 ms
    7857,  //  2:    2136     48.4 ms   48 ms
    5211,  //  3:    3220     73.0 ms   72 ms
    3322,  //  4:    5051    114.5 ms   114 ms
    2250,  //  5:    7457    169.1 ms   168 ms
    1854,  //  6:    9050    205.2 ms   204 ms
    1582,  //  7:   10606    240.5 ms   240 ms
    1263,  //  8:   13284    301.2 ms   300 ms
     507,  //  9:   33092    750.4 ms   750 ms
     253,  // 10:   66314      1.50 s   1.5 s
     158,  // 11:  106185      2.41 s   2.4 s
     127,  // 12:  132105      3.00 s   3 s
      42,  // 13:  399458      9.06 s   9 s
      25,  // 14:  671089     15.22 s   15 s
      16,  // 15: 1048576     23.78 s   24 s
};

}  // extern "C"
