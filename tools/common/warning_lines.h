// The engine's warnings about the song in play as lines for a terminal, one
// a line, the same in every tool. Each says what happened and, where the
// compatible machine would play the tune right, names --compatible. A tune
// that plays as it should has none.
#ifndef QUAVETTE_TOOLS_COMMON_WARNING_LINES_H
#define QUAVETTE_TOOLS_COMMON_WARNING_LINES_H

#include <string>
#include <vector>

#include "quavette.h"

std::vector<std::string> WarningLines(const QuavetteWarnings &warnings);

#endif
