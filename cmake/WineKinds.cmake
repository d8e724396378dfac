# Which Wine tests run on which kind of prefix, decided before the Windows
# builds so that they build only the test programs that run.
#
# Kinds of prefix: wine32.* run the shipped 32-bit programs on 64-bit
# Windows, wine32on32.* the same on 32-bit Windows, for the rows that only
# there are what users have (Windows 98, NT 4, the 32-bit driver rows), and
# wine64.* the x86_64 programs with the 64-bit test build of the product.
# The product is a 32-bit program: wherever 32-bit x86 code runs here
# (natively or through the emulator, tests/wine/qemu), wine64 runs only the
# cases that need what only the test build does; where it cannot, wine64
# runs every case in their place, and the 32-bit kinds skip and say why.
set(VLM_QEMU_DIR ${CMAKE_BINARY_DIR}/qemu)
set(VLM_WINE64_ALL AUTO CACHE STRING
    "Every Wine test also on the 64-bit test build: ON, OFF, or AUTO (where 32-bit x86 programs cannot run)")
if(VLM_WINE64_ALL STREQUAL AUTO)
  # Where this machine cannot run 32-bit x86 code (or VLM_WINE32_EMULATE=1
  # is set), this builds the emulator, once per build tree (about two
  # minutes), and tells whether 32-bit programs run.
  message(STATUS "32-bit x86 programs for the Wine tests (the first time here may build qemu-i386)")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env VLM_QEMU_DIR=${VLM_QEMU_DIR}
                          ${CMAKE_SOURCE_DIR}/tests/wine/qemu/emu32.sh prepare
                  OUTPUT_VARIABLE VLM_WINE32_STATE OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE rc)
  message(STATUS "32-bit x86 programs: ${VLM_WINE32_STATE}")
  if(rc EQUAL 0)
    set(VLM_WINE64_EVERY_CASE OFF)
  else()
    set(VLM_WINE64_EVERY_CASE ON)
  endif()
else()
  set(VLM_WINE64_EVERY_CASE ${VLM_WINE64_ALL})
endif()

set(VLM_ON32_TESTS platform printerdriver wizard)
set(VLM_ON32_FILTER_printerdriver
    "*Win98*:*Nt40*:*Nt351*:*InfReplacement*:*WinXp32Bit*:*OneVariantPerProcessor*:*SilentSpooler*-*On64Bit*")
set(VLM_ON32_FILTER_wizard "*Windows9x*")
set(VLM_ON32_FILTER_platform "-*Itanium*")
# The signed product is the shipped 32-bit program.
set(VLM_ONLY32_TESTS signed)
# Cases that only the 64-bit test build can run in a shared prefix: it logs
# the restart request instead of restarting Windows. The shipped program's
# restart is tested in a throw-away prefix (restart_* in WineTests.cmake).
set(VLM_32_FILTER_wizard "-*YesToTheRestart*")
set(VLM_32_FILTER_unattended "-*PoliciesThatRestart")
# Only the test build can be told that it runs without administrator rights.
set(VLM_32_FILTER_rights "-*WithoutAdministratorRights*")
# The check that the program under test is its kind's own product build,
# which on the 64-bit kind shows that it tells the test build from the
# shipped program.
set(VLM_64_ALSO_platform "*ProgramUnderTestIsTheBuildsOwn*")
# Cases that only the shipped 32-bit program can run: it names its host.
set(VLM_64_FILTER_lookup "-*ShippedTester*")

# The test programs of the 64-bit kind: all, or those whose cases the 32-bit
# kinds leave out, with just those cases. The 64-bit build makes them and the
# one that shows that a filter matching no case fails.
file(GLOB VLM_WINE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/test_*.cpp)
set(VLM_WINE64_PROGRAMS)
foreach(src ${VLM_WINE_TESTS})
  get_filename_component(name ${src} NAME_WE)
  string(REGEX REPLACE "^test_" "" short ${name})
  if(short IN_LIST VLM_ONLY32_TESTS)
    continue()
  endif()
  if(NOT VLM_WINE64_EVERY_CASE)
    if(DEFINED VLM_32_FILTER_${short})
      string(REGEX REPLACE "^-" "" VLM_64_FILTER_${short} "${VLM_32_FILTER_${short}}")
    elseif(DEFINED VLM_64_ALSO_${short})
      set(VLM_64_FILTER_${short} "${VLM_64_ALSO_${short}}")
    else()
      continue()
    endif()
  endif()
  list(APPEND VLM_WINE64_PROGRAMS ${name})
endforeach()
set(VLM_WINE64_BUILT ${VLM_WINE64_PROGRAMS} test_process)
list(REMOVE_DUPLICATES VLM_WINE64_BUILT)
