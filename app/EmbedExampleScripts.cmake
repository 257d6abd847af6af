# Run as `cmake -DOUTPUT=FILE -DEXAMPLES=DIR -P EmbedExampleScripts.cmake`:
# writes FILE, a C++ fragment holding every DIR/*.script as bytes, so that
# the launcher plays the examples themselves and not a copy of them. Bytes,
# not a string literal: any character of a script comes through unchanged.
cmake_minimum_required(VERSION 3.20)

file(GLOB scripts RELATIVE "${EXAMPLES}" "${EXAMPLES}/*.script")
list(SORT scripts)
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 row)
set(arrays "")
set(table "")
set(index 0)
foreach(name IN LISTS scripts)
  file(READ "${EXAMPLES}/${name}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(${row})" "\\1\n    " bytes "${bytes}")
  # A closing zero keeps an empty file's array valid; it is not counted.
  string(APPEND arrays "constexpr unsigned char kExampleBytes${index}[] = {\n    ${bytes}0x00};\n")
  string(APPEND table "    {\"${name}\", kExampleBytes${index}, sizeof kExampleBytes${index} - 1},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(text "// Generated at build time from examples/*.script by app/EmbedExampleScripts.cmake.
// The examples are the source: edit them, not this file.

struct ExampleScript {
  std::string_view name;
  const unsigned char* bytes;
  std::size_t size;
};

${arrays}
constexpr ExampleScript kExampleScripts[] = {
${table}};
")
# Written only when it changed, so that nothing rebuilds for nothing.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
