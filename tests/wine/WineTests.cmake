# Registers the Wine test programs of both Windows builds with ctest.
#
# Each kind of prefix (tests/wine/winebench.sh) is one fixture whose setup
# makes VLM_WINE_LANES prefixes ("lanes"); ctest gives every test of the kind
# a free lane (resource allocation with the resource spec file written below,
# which the build's CTestTestfile names), so that the tests of a kind run side
# by side. A test program of many cases is split into shards (GoogleTest's
# own sharding: case i of n goes to shard i mod shards), one ctest test each,
# so that no single long program sets the time of the whole run. New test
# programs and new cases fit in without anything to tune here.
set(WINEBENCH ${CMAKE_SOURCE_DIR}/tests/wine/winebench.sh)
set(VLM_WINE_LANES 3 CACHE STRING "Prefixes per kind of Wine test prefix (tests of a kind run side by side)")
set(VLM_WINE_CASES_PER_SHARD 4 CACHE STRING "Cases of a Wine test program per ctest test, at most")

# Where this machine cannot run 32-bit x86 code (or VLM_WINE32_EMULATE=1 is
# set), the 32-bit Wine tests run through a patched qemu-i386, which the
# configuration builds (cmake/WineKinds.cmake) unless told which kinds run;
# then it is built with the rest (wine32.setup builds it when it is still
# missing). A failed build is no build error: those tests then skip and say
# why.
add_custom_target(qemu_i386 ALL
  COMMAND ${CMAKE_COMMAND} -E env VLM_QEMU_DIR=${VLM_QEMU_DIR}
          ${CMAKE_SOURCE_DIR}/tests/wine/qemu/emu32.sh prebuild
  COMMENT "qemu-i386 for the 32-bit Wine tests, where needed"
  VERBATIM)
# Which programs run on which kind: cmake/WineKinds.cmake.
# The maker's support host of the builds: the 32-bit tests map it to
# 127.0.0.2 (the 64-bit test build posts to 127.0.0.1 by itself).
if(VLM_VENDOR_DEFINES MATCHES "VLM_SUPPORT_HOST=\\\"?([^\";]+)")
  set(VLM_SUPPORT_HOST_NAME ${CMAKE_MATCH_1})
else()
  file(STRINGS ${CMAKE_SOURCE_DIR}/src/common/vendor.h host_line
       REGEX "define VLM_SUPPORT_HOST \".*web server")
  string(REGEX MATCH "\"([^\"]+)\"" unused "${host_line}")
  set(VLM_SUPPORT_HOST_NAME ${CMAKE_MATCH_1})
endif()

# The lanes as resources: wine64, wine32 and wine32on32, ids 1 to N.
set(lane_ids)
foreach(n RANGE 1 ${VLM_WINE_LANES})
  list(APPEND lane_ids "{\"id\":\"${n}\"}")
endforeach()
string(JOIN "," lane_ids ${lane_ids})
file(WRITE ${CMAKE_BINARY_DIR}/wine_lanes.json
  "{\"version\":{\"major\":1,\"minor\":0},\"local\":[{\"wine64\":[${lane_ids}],"
  "\"wine32\":[${lane_ids}],\"wine32on32\":[${lane_ids}]}]}\n")
file(WRITE ${CMAKE_BINARY_DIR}/wine_lanes.cmake
  "set(CTEST_RESOURCE_SPEC_FILE \"${CMAKE_BINARY_DIR}/wine_lanes.json\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/wine_lanes.cmake)

foreach(kind 64 32 x86)
  if(kind STREQUAL 64)
    set(arch x86_64)
    set(group wine64)
    set(bits 64)
    set(build test)
    set(loopback 127.0.0.1)
    set(product_bin ${CMAKE_BINARY_DIR}/win_x86_64/bin)
  else()
    set(arch i686)
    set(bits 32)
    set(build shipped)
    set(loopback 127.0.0.2)
    set(product_bin ${CMAKE_BINARY_DIR}/prod_i686/bin)
    if(kind STREQUAL 32)
      set(group wine32)
    else()
      set(group wine32on32)
    endif()
  endif()
  set(bin ${CMAKE_BINARY_DIR}/win_${arch}/bin)
  set(env VLM_BENCH_ROOT=${CMAKE_BINARY_DIR}/wine VLM_QEMU_DIR=${VLM_QEMU_DIR}
          VLM_SUPPORT_HOST_NAME=${VLM_SUPPORT_HOST_NAME} VLM_WINE_LANES=${VLM_WINE_LANES}
          # The product build this kind tests (Platform.ProgramUnderTestIsTheBuildsOwn).
          VLM_PRODUCT=Z:${product_bin}/vlminst.exe
          VLM_PRODUCT_BITS=${bits} VLM_PRODUCT_BUILD=${build})
  # Setup may have to build the emulator: about 2.5 minutes on 2 cores.
  if(kind STREQUAL 64)
    set(setup_timeout 300)
  else()
    set(setup_timeout 1800)
  endif()
  add_test(NAME ${group}.setup COMMAND ${WINEBENCH} setup ${kind})
  add_test(NAME ${group}.teardown COMMAND ${WINEBENCH} teardown ${kind})
  set_tests_properties(${group}.setup PROPERTIES FIXTURES_SETUP ${group}
    ENVIRONMENT "${env}" SKIP_RETURN_CODE 77 TIMEOUT ${setup_timeout} RESOURCE_LOCK ${group})
  set_tests_properties(${group}.teardown PROPERTIES FIXTURES_CLEANUP ${group}
    ENVIRONMENT "${env}" RESOURCE_LOCK ${group})
  foreach(src ${VLM_WINE_TESTS})
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "^test_" "" short ${name})
    set(filter)
    if(kind STREQUAL 32 AND DEFINED VLM_32_FILTER_${short})
      set(filter "--gtest_filter=${VLM_32_FILTER_${short}}")
    endif()
    if(kind STREQUAL 64 AND DEFINED VLM_64_FILTER_${short})
      set(filter "--gtest_filter=${VLM_64_FILTER_${short}}")
    endif()
    if(kind STREQUAL 64 AND NOT name IN_LIST VLM_WINE64_PROGRAMS)
      continue()
    endif()
    if(kind STREQUAL x86)
      if(NOT short IN_LIST VLM_ON32_TESTS)
        continue()
      endif()
      if(DEFINED VLM_ON32_FILTER_${short})
        set(filter "--gtest_filter=${VLM_ON32_FILTER_${short}}")
      endif()
    endif()
    # Shards by the number of cases; a filter that picks cases keeps one.
    file(STRINGS ${src} cases REGEX "^TEST(_F|_P)?\\(")
    list(LENGTH cases ncases)
    math(EXPR shards "(${ncases} + ${VLM_WINE_CASES_PER_SHARD} - 1) / ${VLM_WINE_CASES_PER_SHARD}")
    if(shards LESS 1 OR (filter AND NOT filter MATCHES "=-"))
      set(shards 1)
    endif()
    # The modem tests get the modem emulator beside them.
    set(timeout 900)
    if(short MATCHES "^modem")
      set(runner ${CMAKE_SOURCE_DIR}/tests/wine/with_modems.sh ${WINEBENCH} ${kind})
      set(timeout 1200)
    elseif(short STREQUAL "transaction")
      # Every point of the installation, failed and killed, each compared
      # with the whole drive and registry: the longest program.
      set(runner ${WINEBENCH} run ${kind})
      set(timeout 900)
    elseif(short STREQUAL "uninstall_link")
      set(runner ${CMAKE_SOURCE_DIR}/tests/wine/with_linked_install.sh ${WINEBENCH} ${kind})
    elseif(short STREQUAL "lookup")
      set(runner ${CMAKE_SOURCE_DIR}/tests/wine/with_silent_resolver.sh ${WINEBENCH} ${kind})
    elseif(short STREQUAL "signed")
      # Builds the product once more, signed: minutes on a busy machine.
      set(runner ${CMAKE_SOURCE_DIR}/tests/wine/with_signed_product.sh ${WINEBENCH} ${kind})
      set(timeout 1800)
    elseif(short STREQUAL "rights")
      set(runner ${CMAKE_SOURCE_DIR}/tests/wine/with_foreign_folder.sh ${WINEBENCH} ${kind})
    else()
      set(runner ${WINEBENCH} run ${kind})
    endif()
    # Programs that serve the support form, or make the program under test
    # post to it, share the kind's loopback address (port 80) one at a time.
    file(STRINGS ${src} posts REGEX "FormServer|StallingServer|send this log")
    set(locks)
    if(posts)
      set(locks "form_${loopback}")
    endif()
    foreach(i RANGE 1 ${shards})
      if(shards EQUAL 1)
        set(test ${group}.${short})
        set(shard_env VLM_SHARD=none)
      else()
        math(EXPR index "${i} - 1")
        set(test ${group}.${short}/${i}of${shards})
        set(shard_env GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
      endif()
      add_test(NAME ${test} COMMAND ${runner} ${bin}/wine_${name}.exe ${filter})
      set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED ${group}
        RESOURCE_GROUPS "${group}:1" ENVIRONMENT "${env};${shard_env}" SKIP_RETURN_CODE 77
        TIMEOUT ${timeout})
      if(locks)
        set_tests_properties(${test} PROPERTIES RESOURCE_LOCK ${locks})
      endif()
    endforeach()
  endforeach()

  # A program whose filter matches no case fails: a renamed case cannot
  # quietly empty a kind.
  if(kind STREQUAL 64)
    add_test(NAME ${group}.no_case_fails
      COMMAND ${WINEBENCH} run ${kind} ${bin}/wine_test_process.exe --gtest_filter=NoSuchCase.*)
    set_tests_properties(${group}.no_case_fails PROPERTIES FIXTURES_REQUIRED ${group}
      RESOURCE_GROUPS "${group}:1" ENVIRONMENT "${env}"
      PASS_REGULAR_EXPRESSION "no case matches the filter \"NoSuchCase[.][*]\": nothing was tested")
  endif()

  # The shipped program restarts Windows: in a throw-away copy of the prefix,
  # checked from outside it (the 64-bit test build only logs the request).
  if(kind STREQUAL 32)
    foreach(case always yes)
      add_test(NAME ${group}.restart_${case}
        COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/restart/check.sh ${WINEBENCH} ${kind} ${case}
                ${bin}/restart_driver.exe)
      set_tests_properties(${group}.restart_${case} PROPERTIES FIXTURES_REQUIRED ${group}
        ENVIRONMENT "${env}" SKIP_RETURN_CODE 77 TIMEOUT 900)
    endforeach()
  endif()
endforeach()

# The shipped image, import by import; and the check itself, which must
# refuse a test program built with the posix-thread runtime.
set(VLM_PE_CHECK ${CMAKE_SOURCE_DIR}/tests/pe/check_image.py i686-w64-mingw32-objdump)
set(VLM_PE_TABLES ${CMAKE_SOURCE_DIR}/tests/pe/product_imports.tsv
                  ${CMAKE_SOURCE_DIR}/tests/pe/known_dlls.tsv)
add_test(NAME product.pe_image
  COMMAND python3 ${VLM_PE_CHECK} ${CMAKE_BINARY_DIR}/win_i686/bin/vlminst.exe ${VLM_PE_TABLES})
add_test(NAME product.pe_check_refuses
  COMMAND python3 ${VLM_PE_CHECK} ${CMAKE_BINARY_DIR}/win_i686/bin/wine_test_platform.exe
          ${VLM_PE_TABLES})
set_tests_properties(product.pe_check_refuses PROPERTIES
  PASS_REGULAR_EXPRESSION "FAIL: kernel32.dll [A-Za-z0-9]+: not in")
# A program built for the toolchain's default processor, the Pentium Pro.
add_test(NAME product.pe_check_refuses_newer_processor
  COMMAND python3 ${VLM_PE_CHECK} ${CMAKE_BINARY_DIR}/win_i686/bin/wine_test_platform.exe
          ${VLM_PE_TABLES})
set_tests_properties(product.pe_check_refuses_newer_processor PROPERTIES
  PASS_REGULAR_EXPRESSION "FAIL: [0-9]+ instructions the 486 lacks, the first: [0-9a-f]+:\tcmov")
# A program that imports the spooler, as the product once did: refused.
add_test(NAME product.pe_check_refuses_unknown_dll
  COMMAND python3 ${VLM_PE_CHECK} ${CMAKE_BINARY_DIR}/win_i686/bin/planted_import.exe
          ${VLM_PE_TABLES})
set_tests_properties(product.pe_check_refuses_unknown_dll PROPERTIES
  PASS_REGULAR_EXPRESSION "FAIL: winspool.drv: imported, but no KnownDLL on NT 4.0, 2000")
