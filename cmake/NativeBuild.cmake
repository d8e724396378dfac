# Native build: the Win32-free core under sanitizers, its unit tests and fuzz
# target, and the Windows builds whose tests run under Wine.
include(CTest)
include(ExternalProject)

# ctest starts the longest tests first, by the times it measured last; a new
# build tree starts from the times of a whole run kept in
# tests/ctest_costs.txt (tools/record-costs.sh copies a build's own there),
# so that a fresh clone does not leave its longest tests to the end.
set(VLM_COST_DATA ${CMAKE_BINARY_DIR}/Testing/Temporary/CTestCostData.txt)
if(NOT EXISTS ${VLM_COST_DATA} AND EXISTS ${CMAKE_SOURCE_DIR}/tests/ctest_costs.txt)
  configure_file(${CMAKE_SOURCE_DIR}/tests/ctest_costs.txt ${VLM_COST_DATA} COPYONLY)
endif()

set(VLM_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)

add_library(vlmcore STATIC ${VLM_CORE_SOURCES} ${VLM_TABLE_ARRAYS})
target_include_directories(vlmcore PUBLIC src)
target_compile_options(vlmcore PRIVATE ${VLM_WARNINGS} ${VLM_SANITIZE})
target_link_options(vlmcore PUBLIC ${VLM_SANITIZE})

# The payload decoder's cases and fuzz seeds, made with the build's own
# packer and Python's lzma as the reference.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VLM_PAYLOAD_CASES ${CMAKE_BINARY_DIR}/payload_cases)
set(cases_script ${CMAKE_SOURCE_DIR}/tests/unit/make_payload_cases.py)
add_custom_command(OUTPUT ${VLM_PAYLOAD_CASES}/stream_mixed.vlp
  COMMAND ${Python3_EXECUTABLE} ${cases_script} ${VLM_PAYLOAD_CASES}
  DEPENDS ${cases_script} ${CMAKE_SOURCE_DIR}/tools/payload/pack_payload.py
  COMMENT "Making the payload decoder's cases")
add_custom_target(payload_cases DEPENDS ${VLM_PAYLOAD_CASES}/stream_mixed.vlp)

find_package(GTest REQUIRED)
file(GLOB VLM_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
# The LZMA SDK's encoder and decoder, the reference for the program's own
# decoder (single-threaded: _7ZIP_ST).
add_library(lzma_sdk STATIC ${VLM_LZMA_SOURCES} ${VLM_LZMA_DIR}/LzmaEnc.c ${VLM_LZMA_DIR}/LzFind.c)
target_include_directories(lzma_sdk PUBLIC ${VLM_LZMA_DIR})
target_compile_definitions(lzma_sdk PUBLIC _7ZIP_ST)
add_executable(unit_tests ${VLM_UNIT_TESTS})
target_compile_options(unit_tests PRIVATE ${VLM_WARNINGS} ${VLM_SANITIZE})
target_compile_definitions(unit_tests PRIVATE "VLM_PAYLOAD_CASES=\"${VLM_PAYLOAD_CASES}\"")
target_link_libraries(unit_tests PRIVATE vlmcore lzma_sdk GTest::gtest_main)
target_precompile_headers(unit_tests PRIVATE <gtest/gtest.h> <string> <vector>)
add_dependencies(unit_tests payload_cases)
# Tests that hold the program to README's tables read it from the sources.
target_compile_definitions(unit_tests PRIVATE "VLM_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\"")
include(GoogleTest)
gtest_discover_tests(unit_tests TEST_PREFIX "unit." DISCOVERY_TIMEOUT 60)

# libFuzzer needs clang; each target runs for a bounded time as a test. One
# target per parser of outside input: the configuration file's line rules
# (profile), the batched writer against single writes (profile_batch), the
# command line and the answer file (answers), modem and web server replies
# (replies), the printer INF line tests (inf), the installation's change
# journal as the next start reads it (journal). Each has the string helpers
# and the sources listed here; its seeds are in tests/fuzz/corpus_<name>
# (the profile target's in tests/fuzz/corpus).
find_program(VLM_CLANGXX NAMES clang++ clang++-14)
if(VLM_CLANGXX)
  set(texts src/common/texts.cpp ${VLM_TABLE_ARRAYS})
  set(VLM_FUZZ_profile src/common/profile_engine.cpp)
  set(VLM_FUZZ_profile_batch src/common/profile_engine.cpp)
  set(VLM_FUZZ_answers src/shell/answer_rules.cpp src/shell/runmode.cpp
                       src/common/profile_engine.cpp src/pages/modem_catalogue.cpp
                       src/install/payload_codec.cpp src/install/lzma_decoder.cpp ${texts})
  set(VLM_FUZZ_replies src/modem/modem_text.cpp src/support/formpost.cpp ${texts}
                       src/install/payload_codec.cpp src/install/lzma_decoder.cpp)
  set(VLM_FUZZ_inf src/printer/inf_text.cpp)
  set(VLM_FUZZ_journal src/common/journal_format.cpp)
  foreach(name profile profile_batch answers replies inf journal)
    set(exe ${CMAKE_BINARY_DIR}/fuzz_${name})
    set(sources ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_${name}.cpp ${CMAKE_SOURCE_DIR}/src/common/strutil.cpp)
    foreach(src ${VLM_FUZZ_${name}})
      if(IS_ABSOLUTE ${src})
        list(APPEND sources ${src})
      else()
        list(APPEND sources ${CMAKE_SOURCE_DIR}/${src})
      endif()
    endforeach()
    file(GLOB headers ${CMAKE_SOURCE_DIR}/src/*/*.h ${CMAKE_SOURCE_DIR}/tests/fuzz/*.h)
    add_custom_command(OUTPUT ${exe}
      COMMAND ${VLM_CLANGXX} -std=c++17 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined
              -I${CMAKE_SOURCE_DIR}/src -I${CMAKE_BINARY_DIR}/tables ${sources}
              -o ${exe}
      DEPENDS ${sources} ${headers}
      COMMENT "Building the ${name} fuzz target")
    add_custom_target(fuzz_${name} ALL DEPENDS ${exe})
    # New inputs go to the build tree's corpus; the committed one is only read.
    if(name STREQUAL profile)
      set(seeds ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus)
      set(seconds 30)
    else()
      set(seeds ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus_${name})
      set(seconds 20)
    endif()
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz_corpus_${name})
    add_test(NAME fuzz.${name}
      COMMAND ${exe} -max_total_time=${seconds} -rss_limit_mb=1024
              ${CMAKE_BINARY_DIR}/fuzz_corpus_${name} ${seeds})
  endforeach()

  # The payload decoder on damaged streams; its first inputs are the packer's
  # own streams (payload_cases).
  set(VLM_FUZZ_PAYLOAD_EXE ${CMAKE_BINARY_DIR}/fuzz_payload)
  set(VLM_FUZZ_PAYLOAD_SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_payload.cpp
      ${CMAKE_SOURCE_DIR}/src/install/payload_codec.cpp
      ${CMAKE_SOURCE_DIR}/src/install/lzma_decoder.cpp)
  add_custom_command(OUTPUT ${VLM_FUZZ_PAYLOAD_EXE}
    COMMAND ${VLM_CLANGXX} -std=c++17 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined
            -I${CMAKE_SOURCE_DIR}/src ${VLM_FUZZ_PAYLOAD_SOURCES}
            -o ${VLM_FUZZ_PAYLOAD_EXE}
    DEPENDS ${VLM_FUZZ_PAYLOAD_SOURCES} ${CMAKE_SOURCE_DIR}/src/install/payload_codec.h
    COMMENT "Building the payload fuzz target")
  add_custom_target(fuzz_payload ALL DEPENDS ${VLM_FUZZ_PAYLOAD_EXE} payload_cases)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz_payload_corpus)
  add_test(NAME fuzz.payload
    COMMAND ${VLM_FUZZ_PAYLOAD_EXE} -max_total_time=30 -rss_limit_mb=1024
            ${CMAKE_BINARY_DIR}/fuzz_payload_corpus ${VLM_PAYLOAD_CASES}/fuzz_seeds)
endif()

include(${CMAKE_SOURCE_DIR}/cmake/WineKinds.cmake)

# The Windows builds. prod_i686 makes the product, vlminst.exe, with the
# toolchain that keeps it loadable on the oldest Windows; win_i686 makes the
# 32-bit test programs and runs them against it. win_x86_64 makes the 64-bit
# test programs together with a 64-bit test build of the product (for
# machines without 32-bit Wine): that one is never shipped, so it is built
# once, with the test programs' toolchain and flags.
# The 64-bit programs exist for the tests: they post support logs to
# 127.0.0.1, log a restart request instead of restarting Windows, which would
# end the tests, and can be told that they run without administrator rights,
# which Wine always grants.
set(common_args -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
                -DVLM_PAYLOAD_DIR=${VLM_PAYLOAD_DIR}
                "-DVLM_VENDOR_DEFINES=${VLM_VENDOR_DEFINES}")
# The 64-bit build makes only the test programs that run (comma-separated:
# a list would not pass through).
string(JOIN "," wine64_programs ${VLM_WINE64_BUILT})
set(test_build_args -DVLM_LOCAL_SUPPORT_HOST=ON -DVLM_LOG_RESTART=ON -DVLM_NOT_ADMIN_SWITCH=ON)
# The shipped program is signed when a certificate is given.
ExternalProject_Add(prod_i686
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/prod_i686
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686-win32.cmake
             -DVLM_PRODUCT_ONLY=ON ${common_args}
             -DVLM_SIGN_PKCS12=${VLM_SIGN_PKCS12}
             -DVLM_SIGN_TIMESTAMP_URL=${VLM_SIGN_TIMESTAMP_URL}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  TEST_COMMAND "")
ExternalProject_Add(win_i686
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/win_i686
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
             -DVLM_TEST_BUILD=ON -DVLM_PRODUCT_BIN=${CMAKE_BINARY_DIR}/prod_i686/bin ${common_args}
  DEPENDS prod_i686
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  TEST_COMMAND "")
ExternalProject_Add(win_x86_64
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/win_x86_64
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-x86_64.cmake
             -DVLM_TEST_BUILD=ON ${common_args} ${test_build_args}
             "-DVLM_WINE_PROGRAMS=${wine64_programs}"
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  TEST_COMMAND "")

include(${CMAKE_SOURCE_DIR}/tests/wine/WineTests.cmake)
