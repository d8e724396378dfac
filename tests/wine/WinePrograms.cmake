# Test programs that run under Wine: one GoogleTest program per test_*.cpp,
# and small probe programs that tests start with a chosen Windows version.
add_library(winebench STATIC ${CMAKE_SOURCE_DIR}/tests/wine/lib/windriver.cpp
                             ${CMAKE_SOURCE_DIR}/tests/wine/lib/inproc.cpp
                             ${CMAKE_SOURCE_DIR}/tests/wine/lib/bench.cpp
                             ${CMAKE_SOURCE_DIR}/tests/wine/lib/modemctl.cpp)
target_include_directories(winebench PUBLIC ${CMAKE_SOURCE_DIR}/tests/wine/lib)
target_compile_options(winebench PRIVATE ${VLM_WARNINGS})
target_link_libraries(winebench PUBLIC gtest vlmlib)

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
  add_executable(${name} ${src} ${rc})
  target_compile_options(${name} PRIVATE ${VLM_WARNINGS})
  target_link_libraries(${name} PRIVATE vlmlib)
  target_link_options(${name} PRIVATE ${VLM_STATIC_LINK})
endforeach()

# Benchmarks of the modem search: programs, not tests.
file(GLOB VLM_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src ${VLM_BENCHES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_compile_options(${name} PRIVATE ${VLM_WARNINGS})
  target_link_libraries(${name} PRIVATE winebench)
  target_link_options(${name} PRIVATE ${VLM_STATIC_LINK})
endforeach()

file(GLOB VLM_WINE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/test_*.cpp)
foreach(src ${VLM_WINE_TESTS})
  get_filename_component(name ${src} NAME_WE)
  add_executable(wine_${name} ${src})
  target_compile_options(wine_${name} PRIVATE ${VLM_WARNINGS})
  target_link_libraries(wine_${name} PRIVATE winebench gtest_main)
  target_link_options(wine_${name} PRIVATE ${VLM_STATIC_LINK})
  add_dependencies(wine_${name} vlminst)
  if(TARGET vlmr)
    add_dependencies(wine_${name} vlmr)
  endif()
endforeach()
