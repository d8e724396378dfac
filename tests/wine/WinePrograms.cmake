# Test programs that run under Wine: one GoogleTest program per test_*.cpp,
# and small probe programs that tests start with a chosen Windows version.
add_library(winebench STATIC ${CMAKE_SOURCE_DIR}/tests/wine/lib/windriver.cpp
                             ${CMAKE_SOURCE_DIR}/tests/wine/lib/inproc.cpp
                             ${CMAKE_SOURCE_DIR}/tests/wine/lib/bench.cpp
                             ${CMAKE_SOURCE_DIR}/tests/wine/lib/installdriver.cpp
                             ${CMAKE_SOURCE_DIR}/tests/wine/lib/installcheck.cpp
                             ${CMAKE_SOURCE_DIR}/tests/wine/lib/snapshot.cpp
                             ${CMAKE_SOURCE_DIR}/tests/wine/lib/modemctl.cpp
                             ${CMAKE_SOURCE_DIR}/tests/wine/lib/formserver.cpp
                             ${CMAKE_SOURCE_DIR}/tests/wine/lib/unixside.cpp)
target_include_directories(winebench PUBLIC ${CMAKE_SOURCE_DIR}/tests/wine/lib)
target_compile_options(winebench PRIVATE ${VLM_WARNINGS})
target_link_libraries(winebench PUBLIC gtest vlmlib winspool ole32 shell32 comdlg32 advapi32
                                       ws2_32)
target_compile_definitions(winebench PUBLIC WINVER=0x0601 _WIN32_WINNT=0x0601)
# GoogleTest and the Windows headers, parsed once for the bench and every
# test program (they share its flags).
target_precompile_headers(winebench PRIVATE <windows.h> <gtest/gtest.h> <string> <vector>)
# The payload sources, for byte-for-byte checks (Wine's drive Z: is /).
target_compile_definitions(winebench PUBLIC "VLM_TEST_PAYLOAD_DIR=\"Z:${VLM_PAYLOAD_DIR}\"")
# The shipped example answer file.
target_compile_definitions(winebench PUBLIC
  "VLM_TEST_RESOURCES_DIR=\"Z:${CMAKE_SOURCE_DIR}/resources\"")

# Probes that show the installer's own dialogs or write its payload carry its
# resources, payload included.
function(vlm_add_installer_resources name)
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/resources/vlminst.rc ${VLM_PAYLOAD_RC})
  if(VLM_PAYLOAD_TARGETS)
    add_dependencies(${name} ${VLM_PAYLOAD_TARGETS})
  endif()
endfunction()
set(VLM_RESOURCE_PROBES install_probe install_bench)
# Programs run by hand (benchmarks, page pictures), built only on demand.
add_custom_target(by_hand)
set(VLM_BY_HAND_PROBES pageshots)
file(GLOB VLM_PROBES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/probes/*.cpp)
foreach(src ${VLM_PROBES})
  get_filename_component(name ${src} NAME_WE)
  get_filename_component(dir ${src} DIRECTORY)
  # A probe that shows dialogs brings their templates in a .rc of its name.
  set(rc)
  if(EXISTS ${dir}/${name}.rc)
    set(rc ${dir}/${name}.rc)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${VLM_RC_INCLUDES}")
  endif()
  if(name IN_LIST VLM_BY_HAND_PROBES)
    add_executable(${name} EXCLUDE_FROM_ALL ${src} ${rc})
    add_dependencies(by_hand ${name})
  else()
    add_executable(${name} ${src} ${rc})
  endif()
  target_compile_options(${name} PRIVATE ${VLM_WARNINGS})
  target_link_libraries(${name} PRIVATE vlmlib)
  target_link_options(${name} PRIVATE ${VLM_STATIC_LINK})
  if(name IN_LIST VLM_RESOURCE_PROBES)
    vlm_add_installer_resources(${name})
  endif()
endforeach()

# Benchmarks: programs run by hand under Wine, not tests, built on demand
# (`cmake --build build/win_x86_64 --target by_hand`) so that a test run
# builds only what the tests use.
file(GLOB VLM_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src ${VLM_BENCHES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} EXCLUDE_FROM_ALL ${src})
  add_dependencies(by_hand ${name})
  target_compile_options(${name} PRIVATE ${VLM_WARNINGS})
  target_link_libraries(${name} PRIVATE winebench)
  target_link_options(${name} PRIVATE ${VLM_STATIC_LINK})
  if(name IN_LIST VLM_RESOURCE_PROBES)
    vlm_add_installer_resources(${name})
  endif()
endforeach()

# The floor of the launch benchmark: one window, built like the installer.
add_executable(minwindow WIN32 EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/minimal/minwindow.cpp)
add_dependencies(by_hand minwindow)
target_compile_options(minwindow PRIVATE ${VLM_WARNINGS} -Os)
target_link_libraries(minwindow PRIVATE user32 kernel32)
target_link_options(minwindow PRIVATE ${VLM_STATIC_LINK} -mwindows -s)

# Starts the shipped program so that it restarts Windows, in a throw-away
# prefix (tests/wine/restart/check.sh).
add_executable(restart_driver ${CMAKE_SOURCE_DIR}/tests/wine/restart/restart_driver.cpp)
target_compile_options(restart_driver PRIVATE ${VLM_WARNINGS})
target_link_libraries(restart_driver PRIVATE winebench)
target_precompile_headers(restart_driver REUSE_FROM winebench)
target_link_options(restart_driver PRIVATE ${VLM_STATIC_LINK})
add_dependencies(restart_driver vlminst)

# Their main, compiled once.
add_library(wine_gtest_main STATIC ${CMAKE_SOURCE_DIR}/tests/wine/lib/gtest_main.cpp)
target_compile_options(wine_gtest_main PRIVATE ${VLM_WARNINGS})
target_link_libraries(wine_gtest_main PUBLIC winebench)
target_precompile_headers(wine_gtest_main REUSE_FROM winebench)
# The test programs: all, or those of VLM_WINE_PROGRAMS (comma-separated
# names such as test_wizard), when the tests run only those.
set(VLM_WINE_PROGRAMS "" CACHE STRING "Test programs to build (comma-separated), empty for all")
string(REPLACE "," ";" wine_programs "${VLM_WINE_PROGRAMS}")
file(GLOB VLM_WINE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/test_*.cpp)
foreach(src ${VLM_WINE_TESTS})
  get_filename_component(name ${src} NAME_WE)
  if(wine_programs AND NOT name IN_LIST wine_programs)
    continue()
  endif()
  add_executable(wine_${name} ${src})
  target_compile_options(wine_${name} PRIVATE ${VLM_WARNINGS})
  target_link_libraries(wine_${name} PRIVATE wine_gtest_main winebench)
  target_precompile_headers(wine_${name} REUSE_FROM winebench)
  target_link_options(wine_${name} PRIVATE ${VLM_STATIC_LINK})
  add_dependencies(wine_${name} vlminst)
  if(TARGET vlmr)
    add_dependencies(wine_${name} vlmr)
  endif()
endforeach()

# The planting tests' marker DLLs (bin/markers), each named for the system
# DLL it stands in for, and their control program, which imports the spooler.
if(NOT TARGET wine_test_planting)
  return()
endif()
set(VLM_MARKERS winspool wsock32 psapi uxtheme)
foreach(marker ${VLM_MARKERS})
  add_library(marker_${marker} SHARED ${CMAKE_SOURCE_DIR}/tests/wine/markers/marker_main.c
                                      ${CMAKE_SOURCE_DIR}/tests/wine/markers/${marker}.c)
  set_target_properties(marker_${marker} PROPERTIES OUTPUT_NAME ${marker} PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/markers)
  target_compile_options(marker_${marker} PRIVATE -Wall -Wno-unused-parameter)
  # Exported by their plain names, as the system DLLs export them.
  target_link_options(marker_${marker} PRIVATE -static-libgcc -Wl,--kill-at -s)
endforeach()
set_target_properties(marker_winspool PROPERTIES SUFFIX .drv)
add_executable(planted_import WIN32 ${CMAKE_SOURCE_DIR}/tests/wine/markers/planted_import.c)
target_compile_options(planted_import PRIVATE ${VLM_WARNINGS})
target_link_libraries(planted_import PRIVATE winspool user32 kernel32)
target_link_options(planted_import PRIVATE ${VLM_STATIC_LINK} -mwindows)
add_dependencies(wine_test_planting planted_import)
foreach(marker ${VLM_MARKERS})
  add_dependencies(wine_test_planting marker_${marker})
endforeach()
