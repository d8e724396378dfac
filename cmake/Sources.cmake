# Source lists shared by the native and the Windows builds.

# Logic that needs no Win32 call: builds natively too (sanitizers, fuzzing).
set(VLM_CORE_SOURCES
  src/common/strutil.cpp
  src/common/profile_engine.cpp
  src/common/logformat.cpp
  src/common/platform_table.cpp
  src/shell/runmode.cpp
  src/install/payload_catalogue.cpp
  src/install/install_steps.cpp
  src/printer/driver_variants.cpp
  src/printer/inf_text.cpp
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
  src/install/payload.cpp
  src/install/installrun.cpp
  src/install/configdefaults.cpp
  src/printer/infedit.cpp
  src/printer/driverfiles.cpp
  src/printer/driverreg.cpp
  # Stand-ins, each replaced when its part is built.
  src/pages/modempage_pending.cpp
  src/shell/finish_pending.cpp
)

set(VLM_WARNINGS -Wall -Wextra)
