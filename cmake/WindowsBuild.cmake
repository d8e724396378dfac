# Windows build (mingw-w64): vlminst.exe, the sample programs and the test
# programs that run under Wine.
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${CMAKE_SOURCE_DIR}")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Windows' own DLLs only: the C++ runtime, libgcc and winpthreads go in.
set(VLM_STATIC_LINK -static -static-libgcc -static-libstdc++)
set(VLM_SYSTEM_LIBS comdlg32 winspool shell32 ole32 uuid advapi32 wsock32 gdi32 user32 kernel32)

add_library(vlmlib STATIC ${VLM_CORE_SOURCES} ${VLM_WIN32_SOURCES})
target_include_directories(vlmlib PUBLIC src)
target_compile_options(vlmlib PRIVATE ${VLM_WARNINGS})
# The oldest Windows the program runs on: newer calls are looked up at run time.
set(VLM_TARGET_WINVER WINVER=0x0400 _WIN32_WINNT=0x0400)
target_compile_definitions(vlmlib PRIVATE ${VLM_TARGET_WINVER} PUBLIC ${VLM_VENDOR_DEFINES})
target_link_libraries(vlmlib PUBLIC ${VLM_SYSTEM_LIBS})
option(VLM_LOCAL_SUPPORT_HOST "Post support logs to 127.0.0.1 (test builds)" OFF)
if(VLM_LOCAL_SUPPORT_HOST)
  target_compile_definitions(vlmlib PUBLIC VLM_SUPPORT_HOST_IS_LOCAL)
endif()

foreach(tool vlmr ctiapi)
  if(EXISTS ${CMAKE_SOURCE_DIR}/tools/${tool}/${tool}.cpp)
    add_executable(${tool} WIN32 tools/${tool}/${tool}.cpp)
    target_compile_options(${tool} PRIVATE ${VLM_WARNINGS} -Os)
    target_link_libraries(${tool} PRIVATE user32 gdi32 kernel32)
    target_link_options(${tool} PRIVATE ${VLM_STATIC_LINK} -mwindows -s)
  endif()
endforeach()
if(TARGET ctiapi)
  set_target_properties(ctiapi PROPERTIES OUTPUT_NAME CTIAPI)
endif()

include(${CMAKE_SOURCE_DIR}/cmake/Payload.cmake)
# windres dependencies are not scanned: the dialog scripts and headers that
# vlminst.rc includes.
file(GLOB VLM_RC_PARTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.rc
                                         ${CMAKE_SOURCE_DIR}/resources/*.h)
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/vlminst.rc PROPERTIES
  OBJECT_DEPENDS "${VLM_RC_PARTS}")
set(VLM_RC_INCLUDES ${VLM_RC_PARTS})

add_executable(vlminst WIN32 src/shell/main.cpp resources/vlminst.rc ${VLM_PAYLOAD_RC})
if(VLM_PAYLOAD_TARGETS)
  add_dependencies(vlminst ${VLM_PAYLOAD_TARGETS})
endif()
target_compile_options(vlminst PRIVATE ${VLM_WARNINGS})
target_compile_definitions(vlminst PRIVATE ${VLM_TARGET_WINVER})
target_link_libraries(vlminst PRIVATE vlmlib)
# Subsystem 4.0: the oldest that Windows 95 and NT 4 load as a new-style program.
target_link_options(vlminst PRIVATE ${VLM_STATIC_LINK} -mwindows
  -Wl,--major-subsystem-version,4,--minor-subsystem-version,0
  -Wl,--major-os-version,4,--minor-os-version,0)

# Test programs for Wine: GoogleTest built with the same toolchain.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(${CMAKE_SOURCE_DIR}/tests/wine/WinePrograms.cmake)
