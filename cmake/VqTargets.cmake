# The sources of a layer library are compiled in batches of this many (a unity build): each file
# parses the same large headers (the layer's own, the standard library's, Qt's), most of its
# compile time. Measured side by side on three libraries (89 files), the compile time of a file a
# unit: batches of 4 took 40 %, 8 took 28 %, 16 20 %. 1 compiles each file alone; 0 all the files
# of a folder as one unit, which finds every clash of file-local names in a folder at once
# (scripts/unity-check does that).
set(VQ_UNITY_BATCH 16 CACHE STRING "Library sources compiled together as one unit; 1: each alone, 0: a folder at once")

# vq_library(<name> [LINKS ...]): the library of a layer folder, made of every .cpp in it. A
# folder with no sources yet is an interface library, so the layer order is stated from the start.
function(vq_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    if(NOT VQ_UNITY_BATCH EQUAL 1)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VQ_UNITY_BATCH})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# Test code is compiled quickly and without debug information: GoogleTest's templates at -O2 -g were
# most of the build, and the code under test keeps its own optimisation in its libraries.
function(vq_test_code target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo,Release>:-O0;-g0>")
endfunction()

# Test files are compiled in batches of this many (a unity build): the headers of GoogleTest and of
# the code under test are parsed once a batch instead of once a file, most of a test file's cost.
# Measured side by side: batches of 8 took 29 % of the compile time of a file a unit, 16 took 22 %, 32 20 %.
# 1 compiles each file alone; 0 all the files of a folder as one unit, which checks that a new file's
# names clash with none in its folder, whichever batch it falls in later.
set(VQ_TEST_UNITY_BATCH 16 CACHE STRING "Test files compiled together as one unit; 1: each alone, 0: a folder at once")

# vq_test(<folder> [LINKS ...]): one test executable per top folder, made of every *Test.cpp
# under tests/<folder>; each test suite is a CTest test of its own so that ctest -j runs them apart.
# The files of a folder share one unnamed namespace when batched: see tests/CMakeLists.txt.
function(vq_test folder)
  cmake_parse_arguments(ARG "QT" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  if(NOT sources)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE vq_testsupport ${ARG_LINKS})
  vq_test_code(${exe})
  if(NOT VQ_TEST_UNITY_BATCH EQUAL 1)
    set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VQ_TEST_UNITY_BATCH})
  endif()
  # GoogleTest's headers are most of what a test file costs to compile: precompiled once for all
  # the test executables, once more with the Qt headers for those with windows.
  if(ARG_QT)
    vq_test_precompiled_headers(${exe} vq_test_pch_qt)
  else()
    vq_test_precompiled_headers(${exe} vq_test_pch)
  endif()
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Tests that start Chromium take turns: several starting at once on a busy machine can each run
  # past their renderer's time limit.
  set(chromium_suites "PrintTest:RendererSessionTest:DocumentPrintingTest:OrderDocumentPrintingTest:OrderReportsTest:ScheduledRunTest:NativeImportPenniesTest")
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake)
  add_custom_command(TARGET ${exe} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${exe}> -DOUT=${ctest_file} -DPREFIX=${folder}.
            "-DLOCKED=${chromium_suites}" -DDIR=${CMAKE_CURRENT_BINARY_DIR}
            -DCOSTS=${CMAKE_SOURCE_DIR}/tests/SuiteCosts.txt
            -P ${CMAKE_SOURCE_DIR}/cmake/GTestSuites.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  # CTest reads the suites once the executable is built; before that it names the missing build.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake)
  file(WRITE ${include_file} "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\n"
                             "else()\n  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# The Qt Widgets headers the window classes share, precompiled once by vq_ui, the lowest window
# library, and reused by the others: each precompiling its own cost 10-35 s of the build apiece.
# A reused header must be compiled with the same flags, as the window libraries all are.
set(VQ_QT_HEADERS <QApplication> <QComboBox> <QEvent> <QLabel> <QLineEdit> <QListWidget> <QPainter>
                  <QPushButton> <QWidget>)
function(vq_qt_precompiled_headers target)
  if(target STREQUAL "vq_ui")
    target_precompile_headers(vq_ui PRIVATE ${VQ_QT_HEADERS})
  else()
    target_precompile_headers(${target} REUSE_FROM vq_ui)
  endif()
endfunction()

# vq_test_precompiled_headers(<exe> <owner>): the test executable reuses the owner's precompiled
# headers, a library of no code made with the test code's flags the first time it is asked for.
function(vq_test_precompiled_headers exe owner)
  if(NOT TARGET ${owner})
    add_library(${owner} OBJECT ${CMAKE_SOURCE_DIR}/tests/support/Precompiled.cpp)
    # Compiled as the executables are (-fPIE, not a library's -fPIC), or the header is not used.
    set_target_properties(${owner} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${owner} PRIVATE -fPIE)
    target_include_directories(${owner} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${owner} PRIVATE GTest::gtest GTest::gmock)
    vq_test_code(${owner})
    set(headers <gtest/gtest.h> <gmock/gmock.h> <filesystem> <functional> <map> <string> <vector>
                "${CMAKE_SOURCE_DIR}/Platform/Afx/String.h")
    if(owner STREQUAL "vq_test_pch_qt")
      target_link_libraries(${owner} PRIVATE Qt6::Widgets)
      list(APPEND headers ${VQ_QT_HEADERS})
    endif()
    target_precompile_headers(${owner} PRIVATE ${headers})
  endif()
  target_precompile_headers(${exe} REUSE_FROM ${owner})
endfunction()

# vq_embed_text(<target> <file>...): each file (a path from the source root) also becomes a C++
# string literal <build>/<file>.inc that the target's sources #include. Dialog id headers use it:
# the classes include the header and the template parser reads the same #define lines.
function(vq_embed_text target)
  foreach(file ${ARGN})
    set(input ${CMAKE_SOURCE_DIR}/${file})
    set(output ${CMAKE_BINARY_DIR}/embedded/${file}.inc)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedText.cmake
      DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/EmbedText.cmake
      VERBATIM)
    target_sources(${target} PRIVATE ${output})
  endforeach()
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/embedded)
endfunction()

# vq_help_page(<target> <file> <what>): the page Help/<file> of this folder, delivered beside the
# programs as bin/Help/<file> by the target <target>.
function(vq_help_page target file what)
  vq_help_pages(${target} "${what}" ${file})
endfunction()

# vq_help_pages(<target> <what> <file>...): the pages Help/<file> of this folder, each delivered
# beside the programs as bin/Help/<file> by the target <target>.
function(vq_help_pages target what)
  vq_deliver_files(${target} "${what}" Help/ Help/ ${ARGN})
endfunction()

# vq_program_files(<target> <what> <file>...): the files Defaults/<file> of this folder, each
# delivered beside the programs as bin/<file> by the target <target>. A file the user has changed
# there since is newer than its source and stays as it is until the source changes.
function(vq_program_files target what)
  vq_deliver_files(${target} "${what}" Defaults/ "" ${ARGN})
endfunction()

# vq_delivered(<target> <path>...): the paths below bin/ that the target places beside the programs
# for them to read (a path ending in "/" is a whole folder). The build lists them all in
# bin/DeliveredFiles.txt (see vq_write_delivered_list), which is what a sandbox copies.
function(vq_delivered target)
  set_property(GLOBAL APPEND PROPERTY VQ_DELIVERED_PATHS ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VQ_DELIVERING_TARGETS ${target})
endfunction()

# vq_write_delivered_list(<target>...): bin/DeliveredFiles.txt, one delivered path a line, once every
# folder has been added; each target given (a program that copies the delivered files) is built
# after every delivering target.
function(vq_write_delivered_list)
  get_property(paths GLOBAL PROPERTY VQ_DELIVERED_PATHS)
  get_property(targets GLOBAL PROPERTY VQ_DELIVERING_TARGETS)
  list(REMOVE_DUPLICATES paths)
  list(SORT paths)
  list(JOIN paths "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bin/DeliveredFiles.txt CONTENT "${text}\n")
  list(REMOVE_DUPLICATES targets)
  foreach(consumer IN LISTS ARGN)
    add_dependencies(${consumer} ${targets})
  endforeach()
endfunction()

# vq_deliver_files(<target> <what> <from> <to> <file>...): <from><file> of this folder copied to
# bin/<to><file> whenever the source is newer.
function(vq_deliver_files target what from to)
  set(outputs)
  foreach(file IN LISTS ARGN)
    set(output ${CMAKE_BINARY_DIR}/bin/${to}${file})
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${from}${file} ${output}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${from}${file}
      COMMENT "Placing ${what} ${to}${file}"
      VERBATIM)
    list(APPEND outputs ${output})
    vq_delivered(${target} ${to}${file})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
