# One static library per source folder, its sources found by glob so that a new
# file pair needs no edit here. A folder without sources yet gives an interface
# library, so that the link order stays the same as the folders fill.
function(torvale_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;INCLUDES" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(_sources)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDES})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One GoogleTest executable per library: every *.cpp under the folder.
# The environment keeps tests headless and away from the user's settings.
function(torvale_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  set_property(GLOBAL APPEND PROPERTY TORVALE_TEST_PROGRAMS ${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # GoogleTest and the standard headers nearly every test includes, parsed
  # once per program rather than once per source.
  target_precompile_headers(${name} PRIVATE
    <gtest/gtest.h> <string> <vector> <sstream> <filesystem> <fstream> <functional> <memory>)
  if(TORVALE_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  target_compile_definitions(${name} PRIVATE
    TORVALE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TORVALE_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TORVALE_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  string(REGEX REPLACE "^test_" "" _prefix ${name})
  # The environment comes through "cmake -E env" in front of every run (and
  # the discovery): a list given as the ENVIRONMENT property of discovered
  # tests would be split into property names, keeping only its first entry.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config;TORVALE_TEST=1")
  gtest_discover_tests(${name}
    TEST_PREFIX "${_prefix}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600)
endfunction()
