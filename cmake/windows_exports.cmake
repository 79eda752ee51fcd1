# Writes the DLL's module-definition file: every symbol of the interface
# classes that the trading library defines (their members, virtual tables,
# type information and its names), which is what the Linux library's version
# script exports, and the factory under its Microsoft name as an alias.
# Run with -DNM=<nm> -DARCHIVE=<libov_trading.a> -DALIAS=<alias .def> -DOUT=<file>.
execute_process(COMMAND ${NM} --defined-only -g ${ARCHIVE} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${ARCHIVE}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ [TDRBV] _Z(N11OrvantisAPI|TVN11OrvantisAPI|TIN11OrvantisAPI|TSN11OrvantisAPI)[A-Za-z0-9_]*"
       found "${listing}")
set(names)
foreach(entry IN LISTS found)
  string(REGEX REPLACE "^[0-9a-f]+ [A-Z] " "" name "${entry}")
  list(APPEND names ${name})
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(LENGTH names count)
if(count LESS 40)
  message(FATAL_ERROR "only ${count} public symbols found in ${ARCHIVE}")
endif()
set(text "LIBRARY OVTradeAPI.dll\nEXPORTS\n")
foreach(name IN LISTS names)
  string(APPEND text "    ${name}\n")
endforeach()
file(STRINGS ${ALIAS} aliases REGEX "^    ")
foreach(line IN LISTS aliases)
  string(APPEND text "${line}\n")
endforeach()
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
