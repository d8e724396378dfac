# Source lists shared by the native and the Windows builds.

# Logic that needs no Win32 call: builds natively too (sanitizers, fuzzing).
set(VLM_CORE_SOURCES
  src/common/strutil.cpp
  src/common/profile_engine.cpp
  src/common/logformat.cpp
  src/common/platform_table.cpp
  src/shell/runmode.cpp
  src/modem/modem_text.cpp
  src/pages/found_modem.cpp
)
if(EXISTS "${CMAKE_SOURCE_DIR}/src/pages/modem_catalogue.cpp")
  list(APPEND VLM_CORE_SOURCES src/pages/modem_catalogue.cpp)
endif()

# The thin Win32 layer and the windows.
set(VLM_WIN32_SOURCES
  src/common/profile.cpp
  src/common/sessionlog.cpp
  src/common/platform.cpp
  src/common/makepath.cpp
  src/shell/settings.cpp
  src/shell/waits.cpp
  src/shell/msgbox.cpp
  src/shell/process.cpp
  src/shell/dialog.cpp
  src/shell/mainwnd.cpp
  src/modem/search.cpp
  src/modem/serialport.cpp
  src/modem/probe.cpp
  src/modem/tester.cpp
  src/pages/modempage.cpp
  # Stand-ins, each replaced when its part is built.
  src/install/install_pending.cpp
  src/support/sendlog_pending.cpp
  src/shell/finish_pending.cpp
)

set(VLM_WARNINGS -Wall -Wextra)
