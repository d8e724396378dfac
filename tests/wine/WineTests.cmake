# Registers the Wine test programs of both Windows builds with ctest. Each
# prefix kind is one fixture; its tests share the prefix one at a time.
set(WINEBENCH ${CMAKE_SOURCE_DIR}/tests/wine/winebench.sh)
set(VLM_QEMU_DIR ${CMAKE_BINARY_DIR}/qemu)

# Where this machine cannot run 32-bit x86 code (or VLM_WINE32_EMULATE=1 is
# set), the 32-bit Wine tests run through a patched qemu-i386: build it with
# the rest rather than inside the tests (wine32.setup builds it when it is
# still missing). A failed build is no build error: those tests then skip
# and say why.
add_custom_target(qemu_i386 ALL
  COMMAND ${CMAKE_COMMAND} -E env VLM_QEMU_DIR=${VLM_QEMU_DIR}
          ${CMAKE_SOURCE_DIR}/tests/wine/qemu/emu32.sh prebuild
  COMMENT "qemu-i386 for the 32-bit Wine tests, where needed"
  VERBATIM)
add_dependencies(qemu_i386 win_i686 win_x86_64)
file(GLOB VLM_WINE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/test_*.cpp)

# Kinds of prefix (tests/wine/winebench.sh): wine64.* run the x86_64
# programs, wine32.* the shipped 32-bit programs on 64-bit Windows, and
# wine32on32.* the 32-bit programs on 32-bit Windows, for the rows that only
# there are what users have (Windows 98, NT 4).
set(VLM_ON32_TESTS platform printerdriver wizard)
set(VLM_ON32_FILTER_printerdriver "*Win98*:*Nt40*:*Nt351*:*InfReplacement*-*On64Bit*")
set(VLM_ON32_FILTER_wizard "*Windows9x*")
set(VLM_ON32_FILTER_platform "-*Itanium*")
# Cases that only the 64-bit test build can run: it stops before restarting.
set(VLM_32_FILTER_wizard "-*YesToTheRestart*")
set(VLM_32_FILTER_unattended "-*PoliciesThatRestart")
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

foreach(kind 64 32 x86)
  if(kind STREQUAL 64)
    set(bin ${CMAKE_BINARY_DIR}/win_x86_64/bin)
    set(group wine64)
  elseif(kind STREQUAL 32)
    set(bin ${CMAKE_BINARY_DIR}/win_i686/bin)
    set(group wine32)
  else()
    set(bin ${CMAKE_BINARY_DIR}/win_i686/bin)
    set(group wine32on32)
  endif()
  set(env VLM_BENCH_ROOT=${CMAKE_BINARY_DIR}/wine VLM_QEMU_DIR=${VLM_QEMU_DIR}
          VLM_SUPPORT_HOST_NAME=${VLM_SUPPORT_HOST_NAME})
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
    set(args)
    if(kind STREQUAL 32 AND DEFINED VLM_32_FILTER_${short})
      set(args "--gtest_filter=${VLM_32_FILTER_${short}}")
    endif()
    if(kind STREQUAL x86)
      if(NOT short IN_LIST VLM_ON32_TESTS)
        continue()
      endif()
      if(DEFINED VLM_ON32_FILTER_${short})
        set(args "--gtest_filter=${VLM_ON32_FILTER_${short}}")
      endif()
    endif()
    # The modem tests get the modem emulator beside them.
    if(short MATCHES "^modem")
      set(runner ${CMAKE_SOURCE_DIR}/tests/wine/with_modems.sh ${WINEBENCH} ${kind})
      set(timeout 1200)
    elseif(short STREQUAL "transaction")
      # Every point of the installation, failed and killed, each compared
      # with the whole drive and registry: the longest program.
      set(runner ${WINEBENCH} run ${kind})
      set(timeout 3600)
    elseif(short STREQUAL "fulldisk")
      set(runner ${CMAKE_SOURCE_DIR}/tests/wine/with_small_install.sh ${WINEBENCH} ${kind})
      set(timeout 900)
    elseif(short STREQUAL "uninstall_link")
      set(runner ${CMAKE_SOURCE_DIR}/tests/wine/with_linked_install.sh ${WINEBENCH} ${kind})
      set(timeout 600)
    else()
      set(runner ${WINEBENCH} run ${kind})
      set(timeout 600)
    endif()
    add_test(NAME ${group}.${short} COMMAND ${runner} ${bin}/wine_${name}.exe ${args})
    set_tests_properties(${group}.${short} PROPERTIES FIXTURES_REQUIRED ${group}
      RESOURCE_LOCK ${group} ENVIRONMENT "${env}" SKIP_RETURN_CODE 77 TIMEOUT ${timeout})
  endforeach()
endforeach()

# The shipped image, import by import; and the check itself, which must
# refuse a test program built with the posix-thread runtime.
set(VLM_PE_CHECK ${CMAKE_SOURCE_DIR}/tests/pe/check_image.py i686-w64-mingw32-objdump)
add_test(NAME product.pe_image
  COMMAND python3 ${VLM_PE_CHECK} ${CMAKE_BINARY_DIR}/win_i686/bin/vlminst.exe
          ${CMAKE_SOURCE_DIR}/tests/pe/product_imports.tsv)
add_test(NAME product.pe_check_refuses
  COMMAND python3 ${VLM_PE_CHECK} ${CMAKE_BINARY_DIR}/win_i686/bin/wine_test_platform.exe
          ${CMAKE_SOURCE_DIR}/tests/pe/product_imports.tsv)
set_tests_properties(product.pe_check_refuses PROPERTIES
  PASS_REGULAR_EXPRESSION "FAIL: kernel32.dll [A-Za-z0-9]+: not in")
