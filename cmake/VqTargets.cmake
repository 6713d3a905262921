# vq_library(<name> [LINKS ...]): the library of a layer folder, made of every .cpp in it. A
# folder with no sources yet is an interface library, so the layer order is stated from the start.
function(vq_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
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

# vq_test(<folder> [LINKS ...]): one test executable per top folder, made of every *Test.cpp
# under tests/<folder>; each test case is a CTest test of its own so that ctest -j runs them apart.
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
  # GoogleTest's headers are most of what a test file costs to compile.
  target_precompile_headers(${exe} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <filesystem> <functional> <map>
                            <string> <vector> "${CMAKE_SOURCE_DIR}/Platform/Afx/String.h")
  if(ARG_QT)
    vq_qt_precompiled_headers(${exe})
  endif()
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  include(GoogleTest)
  # Tests that start Chromium take turns: several starting at once on a busy machine can each run
  # past their renderer's time limit.
  set(chromium_suites
      "PrintTest.*:RendererSessionTest.*:DocumentPrintingTest.*:OrderDocumentPrintingTest.*:OrderReportsTest.Real*:ScheduledRunTest.*")
  gtest_discover_tests(${exe}
    TEST_PREFIX "${folder}."
    TEST_FILTER "-${chromium_suites}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${exe}
    TEST_PREFIX "${folder}."
    TEST_FILTER "${chromium_suites}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen" RESOURCE_LOCK chromium)
endfunction()

# The Qt Widgets headers the window classes share, precompiled once per target.
function(vq_qt_precompiled_headers target)
  target_precompile_headers(${target} PRIVATE <QApplication> <QComboBox> <QEvent> <QLabel> <QLineEdit>
                            <QListWidget> <QPainter> <QPushButton> <QWidget>)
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
