# Fuzz targets: one call per decoder of untrusted input.
#
#   add_fuzz_target(NAME SOURCES file... CORPUS dir [DICT file] [MAX_LEN n])
#
# NAME_replay: the committed corpus, each input once, built with the native
# compiler and its sanitizers (ASan, UBSan); a ctest of the same name, so CI
# replays every corpus and spends no time fuzzing. NAME: libFuzzer with ASan
# and UBSan, 32-bit, built with clang when clang and its i386 runtimes are
# there (libclang-rt-14-dev); not part of "all": tools/fuzz.sh builds the
# target "fuzzers" and runs each for as long as it is asked. The sources are
# compiled again by clang, so list every source the target needs.
if(WIN32)
  function(add_fuzz_target)
  endfunction()
  return()
endif()

add_custom_target(fuzzers)
set(FUZZ_REPLAY_MAIN ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
set(FUZZ_LIST ${CMAKE_BINARY_DIR}/fuzz_targets.txt)
file(WRITE ${FUZZ_LIST} "")

find_program(FUZZ_CLANG NAMES clang++-14 clang++)
set(FUZZ_FLAGS -m32 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
  -fno-sanitize-recover=undefined -I${PROJECT_SOURCE_DIR} -I${CMAKE_BINARY_DIR}/generated)
set(FUZZ_CLANG_WORKS OFF)
if(FUZZ_CLANG)
  set(probe ${CMAKE_BINARY_DIR}/fuzz_probe.cpp)
  file(WRITE ${probe} "#include <cstdint>\n#include <cstddef>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  execute_process(COMMAND ${FUZZ_CLANG} ${FUZZ_FLAGS} ${probe} -o ${CMAKE_BINARY_DIR}/fuzz_probe
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(FUZZ_CLANG_WORKS ON)
  else()
    message(STATUS "fuzzers left out: ${FUZZ_CLANG} has no i386 libFuzzer/ASan runtime (libclang-rt-14-dev)")
  endif()
else()
  message(STATUS "fuzzers left out: no clang++")
endif()

function(add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS;DICT;MAX_LEN" "SOURCES" ${ARGN})
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 4096)
  endif()
  add_executable(${name}_replay ${FUZZ_REPLAY_MAIN} ${F_SOURCES})
  target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HOST_OUTPUT_DIR})
  add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
  # What tools/fuzz.sh reads: name, corpus, dictionary, longest input.
  file(APPEND ${FUZZ_LIST} "${name}|${F_CORPUS}|${F_DICT}|${F_MAX_LEN}\n")
  if(NOT FUZZ_CLANG_WORKS)
    return()
  endif()
  set(fuzzer ${HOST_OUTPUT_DIR}/${name})
  set(depends ${F_SOURCES})
  add_custom_command(OUTPUT ${fuzzer}
    COMMAND ${FUZZ_CLANG} ${FUZZ_FLAGS} ${F_SOURCES} -o ${fuzzer}
    DEPENDS ${depends}
    IMPLICIT_DEPENDS CXX ${F_SOURCES}
    COMMENT "Building ${name} with clang and libFuzzer"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${fuzzer})
  add_dependencies(fuzzers ${name})
endfunction()
