# The library's interface as quavette.h declares it: the one list of names
# that the clean archive keeps global and the DLL exports. Read from the
# header itself at configure time, so a new declaration reaches both
# without a second list to keep in step.
#
# quavette_interface_names(<header> <functions var> <data var>): a function
# is a line that starts with a return type and names the function before
# its '('; data is an "extern <words> <name>;" line.
function(quavette_interface_names header functions_var data_var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} lines)
  set(functions)
  set(data)
  foreach(line IN LISTS lines)
    if(line MATCHES "^(const )?[A-Za-z_][A-Za-z0-9_]* \\**([A-Za-z_][A-Za-z0-9_]*)\\(")
      list(APPEND functions ${CMAKE_MATCH_2})
    elseif(line MATCHES "^extern ([A-Za-z_][A-Za-z0-9_]* )+([A-Za-z_][A-Za-z0-9_]*);")
      list(APPEND data ${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(NOT functions OR NOT data)
    message(FATAL_ERROR "${header}: no declarations found")
  endif()
  set(${functions_var} ${functions} PARENT_SCOPE)
  set(${data_var} ${data} PARENT_SCOPE)
endfunction()

# The module-definition file of quavette.dll: cdecl names, undecorated, as
# both mingw's linker and Microsoft's lib /def read them.
function(quavette_write_def path functions data)
  set(text "; quavette.dll: every function and datum of quavette.h, cdecl.\n")
  string(APPEND text "; An MSVC import library: lib /def:quavette.def /machine:x86 /out:quavette.lib\n")
  string(APPEND text "LIBRARY quavette.dll\nEXPORTS\n")
  foreach(name IN LISTS functions)
    string(APPEND text "  ${name}\n")
  endforeach()
  foreach(name IN LISTS data)
    string(APPEND text "  ${name} DATA\n")
  endforeach()
  file(CONFIGURE OUTPUT ${path} CONTENT "${text}" @ONLY)
endfunction()
