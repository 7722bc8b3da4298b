# Reports the size and the imports of quavette_demo_asm.exe.
#   cmake -DPROGRAM=quavette_demo_asm.exe -DOBJDUMP=i686-w64-mingw32-objdump -P report_size.cmake
# The program is meant to stay within 16 KiB, built-in tune, icon and
# dialog included.
set(limit 16384)
file(SIZE ${PROGRAM} size)
execute_process(COMMAND ${OBJDUMP} -h -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${dump}")
string(REPLACE "DLL Name: " "" dlls "${dlls}")
string(REGEX MATCHALL "\n +[0-9]+ [.][a-z]+ +[0-9a-f]+" sections "${dump}")
set(section_sizes)
foreach(section IN LISTS sections)
  string(REGEX REPLACE "\n +[0-9]+ ([.][a-z]+) +([0-9a-f]+)" "\\1 0x\\2" section "${section}")
  list(APPEND section_sizes "${section}")
endforeach()
list(JOIN section_sizes ", " section_sizes)
list(JOIN dlls " " dlls)
math(EXPR percent "100 * ${size} / ${limit}")
message(STATUS "quavette_demo_asm.exe: ${size} bytes, ${percent}% of ${limit}")
message(STATUS "sections (memory sizes): ${section_sizes}")
message(STATUS "imports: ${dlls}")
