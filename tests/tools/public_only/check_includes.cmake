# The tools see the library through its public header alone: with the
# include folders the renderer is built with, quavette.h compiles, and
# every internal header of the engine and the device player is out of
# reach.
#   cmake -DCOMPILER=... -DINCLUDES="a;b" -DWORK=dir -P check_includes.cmake
set(flags)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags -I${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK})
function(probe header expect_ok)
  string(MAKE_C_IDENTIFIER "${header}" name)
  set(source ${WORK}/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\nint main() { return 0; }\n")
  execute_process(COMMAND ${COMPILER} -std=c++17 -fsyntax-only ${flags} ${source}
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(expect_ok AND failed)
    message(FATAL_ERROR "the tools cannot include ${header}")
  elseif(NOT expect_ok AND NOT failed)
    message(FATAL_ERROR "the tools can reach the internal header ${header}")
  endif()
endfunction()
probe(quavette.h TRUE)
foreach(internal engine.h engine/engine.h cpu/cpu.h cpu.h sid/sid.h sid.h device.h device/device.h platform.h)
  probe(${internal} FALSE)
endforeach()
message(STATUS "the tools see quavette.h and no internal header")
