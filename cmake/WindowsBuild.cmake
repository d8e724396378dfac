# Windows build (mingw-w64). A product build (VLM_PRODUCT_ONLY, win32-thread
# toolchain) makes the shipped programs: vlminst.exe and the sample vlmr.exe
# and CTIAPI.exe. A test build (VLM_TEST_BUILD) makes the programs that run
# under Wine and takes the shipped programs from a product build
# (VLM_PRODUCT_BIN), so that the tests run exactly what users get; without
# one it builds its own (the 64-bit test build of the product).
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${CMAKE_SOURCE_DIR}")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
option(VLM_PRODUCT_ONLY "Build only the shipped programs" OFF)
option(VLM_TEST_BUILD "Build the test programs and probes" OFF)
set(VLM_PRODUCT_BIN "" CACHE PATH "bin folder of the product build whose programs are tested")
if(VLM_TEST_BUILD)
  # The test programs: optimised less and with line tables only, which keeps
  # backtraces readable and builds in about half the time.
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  endforeach()
endif()

# Windows' own DLLs only: the C++ runtime and libgcc go in. Imported are
# only KnownDLLs (tests/pe/known_dlls.tsv), and of those only the ones that
# bring no others along: the shell, the print dialog, the spooler, OLE,
# sockets and the process-status library are loaded from the system folder
# at run time, after the DLL search has been restricted.
set(VLM_STATIC_LINK -static -static-libgcc -static-libstdc++)
set(VLM_SYSTEM_LIBS uuid advapi32 gdi32 user32 kernel32)

# The shipped program carries no C++ exception or type machinery and no
# unused code: the runtime's share of it would be most of the program. No
# -fdata-sections: mingw's compiler then puts zero-filled buffers into .data,
# where they take their size in the file.
set(VLM_LEAN_FLAGS -fno-exceptions -fno-asynchronous-unwind-tables
                   $<$<COMPILE_LANGUAGE:CXX>:-fno-threadsafe-statics>
                   -ffunction-sections)
# The product is also optimised as a whole at link time (8 KB less code),
# and the link step must be told the same flags: it generates the code. In
# one piece, so that a text that several files use is stored once.
set(VLM_LEAN_LINK_FLAGS)
if(VLM_PRODUCT_ONLY)
  # The oldest processor that Windows 95 and NT 3.51 run on with the
  # program's atomic operations: the 486 (the toolchain's default, the
  # Pentium Pro, adds conditional moves, which a Pentium MMX lacks).
  # No frame pointer: 3.7 KB less code. No jump tables: their addresses
  # cost more in data and relocations than the comparisons in code.
  list(APPEND VLM_LEAN_FLAGS -Oz $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti> -march=i486
                             -fomit-frame-pointer -fno-jump-tables)
  set(VLM_LEAN_LINK_FLAGS -Oz -march=i486 -fomit-frame-pointer -fno-jump-tables -fno-exceptions
                          -fno-asynchronous-unwind-tables -flto-partition=one)
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
endif()

add_library(vlmlib STATIC ${VLM_CORE_SOURCES} ${VLM_WIN32_SOURCES}
                          src/common/packed_tables_res.cpp ${VLM_TABLE_STREAMS})
# The packed tables, which the library reads from its program's resources.
target_sources(vlmlib INTERFACE ${VLM_TABLES_RC})
target_include_directories(vlmlib PUBLIC src)
target_compile_options(vlmlib PRIVATE ${VLM_WARNINGS} ${VLM_LEAN_FLAGS})
# The oldest Windows the program runs on: newer calls are looked up at run time.
set(VLM_TARGET_WINVER WINVER=0x0400 _WIN32_WINNT=0x0400)
target_compile_definitions(vlmlib PRIVATE ${VLM_TARGET_WINVER} PUBLIC ${VLM_VENDOR_DEFINES})
target_link_libraries(vlmlib PUBLIC ${VLM_SYSTEM_LIBS})
option(VLM_LOCAL_SUPPORT_HOST "Post support logs to 127.0.0.1 (test builds)" OFF)
if(VLM_LOCAL_SUPPORT_HOST)
  target_compile_definitions(vlmlib PUBLIC VLM_SUPPORT_HOST_IS_LOCAL)
endif()
option(VLM_LOG_RESTART "Log a restart request instead of restarting Windows (test builds)" OFF)
if(VLM_LOG_RESTART)
  target_compile_definitions(vlmlib PRIVATE VLM_LOG_RESTART)
endif()
option(VLM_NOT_ADMIN_SWITCH
       "VLM_TEST_NOT_ADMIN=1 in the environment makes the program no administrator (test builds)" OFF)
if(VLM_NOT_ADMIN_SWITCH)
  target_compile_definitions(vlmlib PUBLIC VLM_NOT_ADMIN_SWITCH)
endif()

if(VLM_PRODUCT_BIN)
  # The shipped programs, copied from the product build under their targets'
  # names so that the test programs depend on them as on their own.
  foreach(tool vlminst vlmr ctiapi)
    set(file ${tool}.exe)
    if(tool STREQUAL ctiapi)
      set(file CTIAPI.exe)
    endif()
    add_custom_command(OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy ${VLM_PRODUCT_BIN}/${file} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${file}
      DEPENDS ${VLM_PRODUCT_BIN}/${file})
    add_custom_target(${tool} ALL DEPENDS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${file})
  endforeach()
else()
  foreach(tool vlmr ctiapi)
    add_executable(${tool} WIN32 tools/${tool}/${tool}.cpp)
    target_compile_options(${tool} PRIVATE ${VLM_WARNINGS} -Os)
    target_link_libraries(${tool} PRIVATE user32 gdi32 kernel32)
    target_link_options(${tool} PRIVATE ${VLM_STATIC_LINK} -mwindows -s)
  endforeach()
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

if(NOT VLM_PRODUCT_BIN)
  add_executable(vlminst WIN32 src/shell/main.cpp resources/vlminst.rc ${VLM_PAYLOAD_RC})
  # The shipped program's own pieces of the C++ runtime; the test build's
  # product keeps its toolchain's (whose thread layer the test programs need).
  if(NOT VLM_TEST_BUILD)
    target_sources(vlminst PRIVATE src/shell/runtime.cpp)
    # Its own entry point (runtime.cpp), without the package's start-up
    # objects. In their place at the end of the link comes an empty object:
    # this linker (binutils 2.40) loses the library members it takes after
    # the link-time code generation (malloc, exit, ...) when no object
    # follows the libraries, and then crashes.
    set(tail ${CMAKE_BINARY_DIR}/link_tail.o)
    file(WRITE ${CMAKE_BINARY_DIR}/link_tail.s "")
    execute_process(COMMAND ${CMAKE_C_COMPILER} -c ${CMAKE_BINARY_DIR}/link_tail.s -o ${tail}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot assemble ${tail}")
    endif()
    file(WRITE ${CMAKE_BINARY_DIR}/own_startup.specs "*startfile:\n\n\n*endfile:\n${tail}\n\n")
    target_link_options(vlminst PRIVATE -Wl,-e,_VlmStartup
                        -specs=${CMAKE_BINARY_DIR}/own_startup.specs)
  endif()
  if(VLM_PAYLOAD_TARGETS)
    add_dependencies(vlminst ${VLM_PAYLOAD_TARGETS})
  endif()
  target_compile_options(vlminst PRIVATE ${VLM_WARNINGS} ${VLM_LEAN_FLAGS})
  target_compile_definitions(vlminst PRIVATE ${VLM_TARGET_WINVER})
  target_link_libraries(vlminst PRIVATE vlmlib)
  # Subsystem 3.10: Windows NT 3.51 refuses images marked for a newer
  # Windows; the dialogs ask for the three-dimensional look themselves.
  # Terminal-server aware: no per-user folder and registry redirection.
  target_link_options(vlminst PRIVATE ${VLM_STATIC_LINK} ${VLM_LEAN_LINK_FLAGS} -mwindows
    -Wl,--gc-sections
    -Wl,--major-subsystem-version,3,--minor-subsystem-version,10
    -Wl,--major-os-version,3,--minor-os-version,10 -Wl,--tsaware
    # No data imported without a declaration, which would need the start-up
    # code's fix-ups.
    -Wl,--disable-runtime-pseudo-reloc
    # The relocation table stays (6 KB): without it Windows could not load
    # the installer, which often runs elevated, at a random address.
    # What each object costs: bin/vlminst.map.
    -Wl,-Map,${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/vlminst.map)
  # Shipped stripped; the debug information stays beside it in the build tree.
  add_custom_command(TARGET vlminst POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:vlminst> $<TARGET_FILE:vlminst>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE:vlminst>)
  # Signed last, when a certificate is given: nothing may change the file
  # after that. A new certificate signs it anew.
  if(VLM_SIGN_PKCS12)
    add_custom_command(TARGET vlminst POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:vlminst> -DPKCS12=${VLM_SIGN_PKCS12}
              -DTIMESTAMP=${VLM_SIGN_TIMESTAMP_URL} -P ${CMAKE_SOURCE_DIR}/cmake/SignProduct.cmake)
    set_property(TARGET vlminst APPEND PROPERTY LINK_DEPENDS ${VLM_SIGN_PKCS12})
  endif()
endif()

if(NOT VLM_TEST_BUILD)
  return()
endif()

# Test programs for Wine: GoogleTest built with the same toolchain.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(${CMAKE_SOURCE_DIR}/tests/wine/WinePrograms.cmake)
