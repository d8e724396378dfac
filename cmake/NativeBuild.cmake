# Native build: the Win32-free core under sanitizers, its unit tests and fuzz
# target, and the Windows builds whose tests run under Wine.
include(CTest)
include(ExternalProject)

set(VLM_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)

add_library(vlmcore STATIC ${VLM_CORE_SOURCES} ${VLM_LZMA_SOURCES})
target_include_directories(vlmcore PUBLIC src PRIVATE ${VLM_LZMA_DIR})
target_compile_options(vlmcore PRIVATE ${VLM_WARNINGS} ${VLM_SANITIZE})
target_link_options(vlmcore PUBLIC ${VLM_SANITIZE})

find_package(GTest REQUIRED)
file(GLOB VLM_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
add_executable(unit_tests ${VLM_UNIT_TESTS})
target_compile_options(unit_tests PRIVATE ${VLM_WARNINGS} ${VLM_SANITIZE})
target_link_libraries(unit_tests PRIVATE vlmcore GTest::gtest_main)
include(GoogleTest)
gtest_discover_tests(unit_tests TEST_PREFIX "unit." DISCOVERY_TIMEOUT 60)

# libFuzzer needs clang; the target runs for a bounded time as a test.
find_program(VLM_CLANGXX NAMES clang++ clang++-14)
if(VLM_CLANGXX)
  # name, its corpus folder (committed, only read), its sources beside the target.
  function(vlm_fuzz_target name corpus)
    set(exe ${CMAKE_BINARY_DIR}/fuzz_${name})
    set(sources ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_${name}.cpp)
    foreach(src ${ARGN})
      list(APPEND sources ${CMAKE_SOURCE_DIR}/${src})
    endforeach()
    add_custom_command(OUTPUT ${exe}
      COMMAND ${VLM_CLANGXX} -std=c++17 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined
              -I${CMAKE_SOURCE_DIR}/src ${sources} -o ${exe}
      DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/src/common/profile_engine.h
              ${CMAKE_SOURCE_DIR}/src/common/journal_format.h
      COMMENT "Building the ${name} fuzz target")
    add_custom_target(fuzz_${name} ALL DEPENDS ${exe})
    # New inputs go to the build tree's corpus; the committed one is only read.
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz_corpus_${name})
    add_test(NAME fuzz.${name}
      COMMAND ${exe} -max_total_time=30 -rss_limit_mb=1024
              ${CMAKE_BINARY_DIR}/fuzz_corpus_${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/${corpus})
  endfunction()
  vlm_fuzz_target(profile corpus src/common/profile_engine.cpp src/common/strutil.cpp)
  vlm_fuzz_target(journal corpus_journal src/common/journal_format.cpp src/common/strutil.cpp)
endif()

# The Windows builds. prod_i686 makes the product, vlminst.exe, with the
# toolchain that keeps it loadable on the oldest Windows; win_i686 and
# win_x86_64 make the test programs and run them against a product build of
# their architecture (the x86_64 one for machines without 32-bit Wine).
foreach(arch i686 x86_64)
  # The 64-bit programs exist for the tests: they post support logs to
  # 127.0.0.1 and log a restart request instead of restarting Windows, which
  # would end the tests.
  if(arch STREQUAL x86_64)
    set(test_build ON)
  else()
    set(test_build OFF)
  endif()
  set(common_args -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
                  -DVLM_PAYLOAD_DIR=${VLM_PAYLOAD_DIR}
                  "-DVLM_VENDOR_DEFINES=${VLM_VENDOR_DEFINES}"
                  -DVLM_LOCAL_SUPPORT_HOST=${test_build}
                  -DVLM_LOG_RESTART=${test_build})
  ExternalProject_Add(prod_${arch}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/prod_${arch}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-${arch}-win32.cmake
               -DVLM_PRODUCT_ONLY=ON ${common_args}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    TEST_COMMAND "")
  ExternalProject_Add(win_${arch}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/win_${arch}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-${arch}.cmake
               -DVLM_PRODUCT_BIN=${CMAKE_BINARY_DIR}/prod_${arch}/bin ${common_args}
    DEPENDS prod_${arch}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    TEST_COMMAND "")
endforeach()

include(${CMAKE_SOURCE_DIR}/tests/wine/WineTests.cmake)
