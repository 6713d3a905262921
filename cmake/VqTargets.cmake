# vq_library(<name> SOURCES ... [LINKS ...]): one library per layer folder.
function(vq_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# vq_test(<folder> SOURCES ... [LINKS ...]): one test executable per top folder,
# each test case a CTest test of its own so that ctest -j runs them apart.
function(vq_test folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  set(exe test_${folder})
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE vq_testsupport ${ARG_LINKS})
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  include(GoogleTest)
  gtest_discover_tests(${exe}
    TEST_PREFIX "${folder}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
