// The player's command line: the tools' one option table (tool_options.h).
#ifndef QUAVETTE_TOOLS_PLAY_OPTIONS_H
#define QUAVETTE_TOOLS_PLAY_OPTIONS_H

#include "tool_options.h"

using PlayOptions = ToolOptions;

#endif
