# The tune's build steps, run as a script so that the build and the test of
# its reproducibility run exactly the same commands:
#   note table -> 64tass -> PSID header -> C++ source with the bytes.
# Variables: TUNE_SOURCE_DIR, TUNE_OUTPUT_DIR, TUNE_ASSEMBLER, TUNE_PYTHON;
# with TUNE_COMPARE_WITH set, the results are compared with that folder's.

foreach(var TUNE_SOURCE_DIR TUNE_OUTPUT_DIR TUNE_ASSEMBLER TUNE_PYTHON)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "build_image.cmake needs ${var}")
  endif()
endforeach()

set(src ${TUNE_SOURCE_DIR})
set(out ${TUNE_OUTPUT_DIR})
file(MAKE_DIRECTORY ${out})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " shown)
    message(FATAL_ERROR "failed (${result}): ${shown}")
  endif()
endfunction()

run(${TUNE_PYTHON} ${src}/tools/freq_table.py ${out}/freq_table.inc)
# -a: the source is ASCII; -C: labels are case sensitive.
run(${TUNE_ASSEMBLER} -q -a -C -Wall -Werror -I ${out} -o ${out}/quavette_tune.prg ${src}/quavette_tune.asm)
run(${TUNE_PYTHON} ${src}/tools/make_psid.py ${out}/quavette_tune.prg ${out}/quavette_tune.sid 3
    "Quavette Demo Tune" "The Quavette Authors" "2026 Quavette")
run(${TUNE_PYTHON} ${src}/tools/embed_image.py ${out}/quavette_tune.sid ${out}/builtin_tune.cpp)

if(DEFINED TUNE_COMPARE_WITH)
  foreach(name quavette_tune.sid builtin_tune.cpp)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${out}/${name} ${TUNE_COMPARE_WITH}/${name}
                    RESULT_VARIABLE differs)
    if(differs)
      message(FATAL_ERROR "${name} built again differs from ${TUNE_COMPARE_WITH}/${name}")
    endif()
  endforeach()
endif()
