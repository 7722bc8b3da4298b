# Writes the C example of README.md (the fenced block that starts with the
# line "/* render_song.c") to OUTPUT, so the build compiles the very text a
# reader copies. A README without it stops the build.
file(READ "${README}" text)
set(opening "```c\n/* render_song.c")
string(FIND "${text}" "${opening}" begin)
if(begin EQUAL -1)
  message(FATAL_ERROR "${README} has no C example starting with /* render_song.c")
endif()
string(LENGTH "```c\n" fence)
math(EXPR begin "${begin} + ${fence}")
string(SUBSTRING "${text}" ${begin} -1 rest)
string(FIND "${rest}" "\n```" end)
if(end EQUAL -1)
  message(FATAL_ERROR "the C example in ${README} has no closing fence")
endif()
math(EXPR end "${end} + 1")
string(SUBSTRING "${rest}" 0 ${end} example)
file(WRITE "${OUTPUT}" "${example}")
