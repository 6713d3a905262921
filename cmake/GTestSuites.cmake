# Run after a test executable is linked: lists its test suites and writes the CTest file that adds
# one test per suite. A process per suite rather than per case: starting an executable that loads
# Qt costs a good part of a second on a small machine, and there are over a thousand cases.
# -DEXE=<executable> -DOUT=<ctest file> -DPREFIX=<name prefix> -DLOCKED=<suites, :-separated, that
# take turns on the "chromium" resource> -DDIR=<working directory> [-DCOSTS=<tests/SuiteCosts.txt>]
cmake_minimum_required(VERSION 3.25)
string(REPLACE ":" ";" LOCKED "${LOCKED}")
# The seconds each suite took when last measured: CTest starts the costliest first, so that -j does
# not end waiting on one long suite. Its own measurements, once it has some, take over.
if(COSTS AND EXISTS "${COSTS}")
  file(STRINGS "${COSTS}" cost_lines REGEX "^[^#]")
  foreach(cost_line IN LISTS cost_lines)
    if(cost_line MATCHES "^([^ ]+) ([0-9]+)$")
      set("cost_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endif()
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status
                WORKING_DIRECTORY "${DIR}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${status}):\n${listing}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(counts)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND NOT suite STREQUAL "")
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()
set(text "")
foreach(suite IN LISTS suites)
  set(name "${PREFIX}${suite}")
  # Each case had two minutes of its own; a suite has as much for each of its cases, up to half an
  # hour. A case on a real display waits for a server, a window manager and each window by its own
  # sign, which on a machine busy with other suites takes longer: five minutes.
  set(case_limit 120)
  if(suite MATCHES "OnDisplayTest$")
    set(case_limit 300)
  endif()
  math(EXPR timeout "${count_${suite}} * ${case_limit}")
  if(timeout GREATER 1800)
    set(timeout 1800)
  endif()
  string(APPEND text "add_test([=[${name}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n")
  string(APPEND text "set_tests_properties([=[${name}]=] PROPERTIES TIMEOUT ${timeout} "
                     "ENVIRONMENT QT_QPA_PLATFORM=offscreen WORKING_DIRECTORY [=[${DIR}]=]")
  # A suite on a real display mostly waits (for its server, window manager and windows): it takes
  # one of the slots scripts/test gives CTest, two a core, and every other suite takes two. So the
  # suites that work the processor never outnumber the cores, and the waiting ones run beside them.
  if(NOT suite MATCHES "OnDisplayTest$")
    string(APPEND text " PROCESSORS 2")
  endif()
  string(REGEX REPLACE "^.*/" "" plain "${suite}")
  if(plain IN_LIST LOCKED)
    string(APPEND text " RESOURCE_LOCK chromium")
  endif()
  if(DEFINED "cost_${name}")
    string(APPEND text " COST ${cost_${name}}")
  endif()
  string(APPEND text ")\n")
endforeach()
file(WRITE "${OUT}" "${text}")
