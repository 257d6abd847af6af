# Shared compile options and the two helpers every folder uses:
#   qf_library(<target> [INTERFACE] SOURCES ... DEPS ... [PUBLIC_DEPS ...])
#   qf_test(<target> SOURCES ... DEPS ...)   -- label comes from tests/<label>/...

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

add_library(qf_options INTERFACE)
target_compile_options(qf_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(QORFINITY_WERROR)
  target_compile_options(qf_options INTERFACE -Werror)
  # GCC 12's optimiser reports impossible overlaps inside std::string's own
  # copies (`"literal" + string`): still shown, no longer fatal.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(qf_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict>)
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
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(QORFINITY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(QORFINITY_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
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
  endif()
endfunction()

if(QORFINITY_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(qf_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "/.*" "" label "${rel}")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qf_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${label}" TIMEOUT 300
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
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
