# Shared compile options and the two helpers every folder uses:
#   qf_library(<target> [INTERFACE] SOURCES ... DEPS ... [PUBLIC_DEPS ...])
#   qf_test(<target> SOURCES ... DEPS ...)   -- label comes from tests/<label>/...
# and what keeps a build cheap: mold, precompiled headers, a debug-info level.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

add_library(qf_options INTERFACE)
target_compile_options(qf_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(QORFINITY_WERROR)
  target_compile_options(qf_options INTERFACE -Werror)
  # GCC 12's optimiser reports impossible overlaps and sizes inside
  # std::string's own copies (`"literal" + string`, more of them once a unity
  # unit inlines across files): still shown, no longer fatal.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(qf_options INTERFACE
      $<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict> $<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overflow>)
  endif()
endif()
target_include_directories(qf_options INTERFACE "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/generated")
target_link_libraries(qf_options INTERFACE Threads::Threads)
if(QORFINITY_DEVELOPER_TOOLS)
  target_compile_definitions(qf_options INTERFACE QORFINITY_DEVELOPER_TOOLS=1)
endif()
target_compile_definitions(qf_options INTERFACE QORFINITY_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

if(QORFINITY_SANITIZE AND QORFINITY_TSAN)
  message(FATAL_ERROR "QORFINITY_SANITIZE and QORFINITY_TSAN cannot be combined")
endif()
if(QORFINITY_FUZZ)
  # Every library carries the fuzzer's coverage hooks and both sanitizers; only
  # the fuzz executables link libFuzzer's main (see fuzz/CMakeLists.txt).
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QORFINITY_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  if(QORFINITY_TSAN)
    message(FATAL_ERROR "QORFINITY_FUZZ and QORFINITY_TSAN cannot be combined")
  endif()
  # Without the pointer-use checks, as in the sanitizer tree below (a null
  # dereference still ends in the fuzzer's report): a third of the build.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=alignment,null
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(QORFINITY_SANITIZE)
  # Without the undefined-behaviour checks on every pointer use (null,
  # alignment): their records are four fifths of a program's writable data,
  # which every start pages in and the leak checker reads through at every
  # exit (the launcher's start: 0.58 s and 280 MB with them, 0.22 s and 93 MB
  # without; the app tests start it again and again), and a third of its code.
  # A null dereference still ends in the address sanitizer's report, and an
  # unaligned access is no fault on the machines this runs on.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=alignment,null -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  # The sanitizers' instrumentation gives a position-independent program
  # millions of relocations that every start applies (half a second for a
  # test program, each of which runs thousands of times); at a fixed address
  # the linker resolves them once.
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all -no-pie)
endif()
if(QORFINITY_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The launcher and every test executable link all the static libraries below
# them; mold does that several times faster than the default linker.
if(QORFINITY_MOLD)
  find_program(QF_MOLD_PROGRAM mold)
  if(QF_MOLD_PROGRAM)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=mold" QF_LINKER_HAS_MOLD)
    if(QF_LINKER_HAS_MOLD)
      add_link_options(-fuse-ld=mold)
    endif()
  endif()
endif()

# "lines" keeps function names and line tables, all a sanitizer report or a
# backtrace needs, at a fraction of the compile and link time of "full".
set_property(CACHE QORFINITY_DEBUG_INFO PROPERTY STRINGS full lines)
if(QORFINITY_DEBUG_INFO STREQUAL "lines")
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
elseif(NOT QORFINITY_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "QORFINITY_DEBUG_INFO is full or lines, not ${QORFINITY_DEBUG_INFO}")
endif()

# Sources compiled thirty-two to a unit: most of a unit's time goes into
# instantiating and emitting the same templates (shared pointers, functions,
# JSON), which a batch does once. Against eight to a unit, a fresh sanitizer
# tree costs 30 % less CPU, the Release launcher 36 % and the fuzz tree 18 %,
# while the longest unit still compiles in about a minute. A unit is one
# file to the compiler, so names at file scope must be unique within a
# target, anonymous namespaces included.
if(QORFINITY_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 32)
endif()

# Nearly every source includes the standard library's containers and
# nlohmann-json, which make up most of what the compiler reads; they are
# parsed once into a header every target reuses. ICU and libxml2 are left to
# the few files that use them.
set(QF_PCH_HEADERS
  <algorithm> <any> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional>
  <set> <sstream> <string> <string_view> <thread> <unordered_map> <utility> <vector>
  <nlohmann/json.hpp>)
list(TRANSFORM QF_PCH_HEADERS PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
list(TRANSFORM QF_PCH_HEADERS APPEND ">")
if(QORFINITY_PCH)
  find_package(nlohmann_json REQUIRED)
  set(qf_pch_source "${CMAKE_BINARY_DIR}/generated/qf_pch.cpp")
  file(CONFIGURE OUTPUT "${qf_pch_source}" CONTENT "// the precompiled header's owner\n")
  add_library(qf_pch STATIC "${qf_pch_source}")
  target_link_libraries(qf_pch PRIVATE qf_options nlohmann_json::nlohmann_json)
  target_precompile_headers(qf_pch PRIVATE ${QF_PCH_HEADERS})
endif()

function(qf_library name)
  cmake_parse_arguments(ARG "INTERFACE" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  # A folder whose sources are not written yet still yields its target, so
  # that the folders above it configure.
  if(ARG_INTERFACE OR NOT ARG_SOURCES)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE qf_options ${ARG_DEPS} ${ARG_PUBLIC_DEPS})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC qf_options ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
    qf_reuse_pch(${name} qf_pch)
  endif()
endfunction()

# Uses the shared precompiled header where the build has one.
function(qf_reuse_pch name owner)
  if(TARGET ${owner})
    target_precompile_headers(${name} REUSE_FROM ${owner})
  endif()
endfunction()

if(QORFINITY_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  if(QORFINITY_PCH)
    set(qf_test_pch_source "${CMAKE_BINARY_DIR}/generated/qf_test_pch.cpp")
    file(CONFIGURE OUTPUT "${qf_test_pch_source}" CONTENT "// the tests' precompiled header's owner\n")
    add_library(qf_test_pch STATIC "${qf_test_pch_source}")
    target_link_libraries(qf_test_pch PRIVATE qf_options nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
    target_precompile_headers(qf_test_pch PRIVATE ${QF_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
  endif()
endif()

# Each test program's cases are registered one by one (`ctest -R`, labels)
# unless QORFINITY_WHOLE_TEST_PROGRAMS is on: then a program is one ctest test,
# its cases run in one process (CI: a sanitizer build's process start costs
# a quarter of a second, paid once per program instead of once per case).
# SHARDS n splits a long program into n tests through GoogleTest's sharding,
# so that the last programs to finish keep every core busy.
#
# Every program links the case watchdog (tests/support/watchdog): a case that
# runs past QORFINITY_CASE_SECONDS (300 s) is named and its program ends, so a
# hung case fails in minutes. A whole program's time-out catches what hangs
# outside a case; it is six times the program's measured length in CI
# (tests/program-seconds.txt, written by scripts/test-seconds), at least
# 600 s: CI's machines differ several times over in how fast they start and
# page in a sanitizer program, which some programs do hundreds of times. The
# measured length is also its COST, so ctest starts the longest first. A
# program not measured yet counts its cases as its cost and gets 900 s.
set(QF_CASE_SECONDS 300)
# A case that tests/support/process/KilledCase starts as a child of its test,
# to be killed part way, is named Killed…Child; it does its part only as that
# child, so ctest never runs it as a test of its own (it would only skip).
set(QF_KILLED_CHILD_CASES "*.Killed*Child")
# A tree made before scripts/test-seconds rewrote the file reads it again.
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                      "${CMAKE_SOURCE_DIR}/tests/program-seconds.txt")
file(STRINGS "${CMAKE_SOURCE_DIR}/tests/program-seconds.txt" qf_program_seconds_lines REGEX "^[A-Za-z0-9_/]+ [0-9.]+$")
foreach(line IN LISTS qf_program_seconds_lines)
  string(REPLACE " " ";" fields "${line}")
  list(GET fields 0 test_name)
  list(GET fields 1 seconds)
  string(REGEX REPLACE "\\..*" "" seconds "${seconds}")
  set_property(GLOBAL PROPERTY "QF_SECONDS_${test_name}" "${seconds}")
endforeach()

# The launcher finds its script host beside itself, and nowhere else; a test
# or benchmark program finds the one this build made the same way, through
# a link in its own folder.
set(QF_SCRIPT_HOST_PATH "${CMAKE_BINARY_DIR}/app/qorfinity-script-host")
function(qf_beside_script_host)
  if(NOT CMAKE_CURRENT_BINARY_DIR STREQUAL "${CMAKE_BINARY_DIR}/app")
    file(CREATE_LINK "${QF_SCRIPT_HOST_PATH}" "${CMAKE_CURRENT_BINARY_DIR}/qorfinity-script-host" SYMBOLIC)
  endif()
endfunction()

function(qf_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  qf_beside_script_host()
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "/.*" "" label "${rel}")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qf_options ${ARG_DEPS} qf_case_watchdog GTest::gtest GTest::gmock
    GTest::gtest_main)
  qf_reuse_pch(${name} qf_test_pch)
  if(NOT QORFINITY_WHOLE_TEST_PROGRAMS)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      TEST_FILTER "-${QF_KILLED_CHILD_CASES}"
      PROPERTIES LABELS "${label}" TIMEOUT 300 ENVIRONMENT "QORFINITY_CASE_SECONDS=${QF_CASE_SECONDS}"
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    return()
  endif()
  set(cases 0)
  foreach(source IN LISTS ARG_SOURCES)
    if(source MATCHES "\\.cpp$")
      get_filename_component(path "${source}" ABSOLUTE)
      file(STRINGS "${path}" found REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
      list(LENGTH found count)
      math(EXPR cases "${cases} + ${count}")
    endif()
  endforeach()
  set(shards 1)
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  endif()
  math(EXPR cost "${cases} / ${shards} + 1")
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(test_name ${name})
    set(environment "QORFINITY_CASE_SECONDS=${QF_CASE_SECONDS}")
    if(shards GREATER 1)
      set(test_name ${name}/${index})
      list(APPEND environment "GTEST_TOTAL_SHARDS=${shards}" "GTEST_SHARD_INDEX=${index}")
    endif()
    get_property(seconds GLOBAL PROPERTY "QF_SECONDS_${test_name}")
    set(test_cost ${cost})
    set(timeout 900)
    if(seconds)
      set(test_cost ${seconds})
      math(EXPR timeout "${seconds} * 6")
      if(timeout LESS 600)
        set(timeout 600)
      endif()
    endif()
    add_test(NAME ${test_name} COMMAND ${name} "--gtest_filter=-${QF_KILLED_CHILD_CASES}"
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set_tests_properties(${test_name} PROPERTIES
      LABELS "${label}" TIMEOUT ${timeout} COST ${test_cost} ENVIRONMENT "${environment}")
  endforeach()
endfunction()

# Links each existing target whole into the consumer (scope PRIVATE, or
# INTERFACE/PUBLIC for an OBJECT library whose executables need it), so that
# the static registrars in its sources (routes, pages made by name) run
# although nothing refers to them.
function(qf_link_registrars consumer scope)
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep})
      target_link_libraries(${consumer} ${scope} ${dep})
      # One SHELL: group, since link options are de-duplicated one by one.
      target_link_options(${consumer} ${scope}
        "SHELL:-Wl,--whole-archive $<TARGET_FILE:${dep}> -Wl,--no-whole-archive")
    endif()
  endforeach()
endfunction()
