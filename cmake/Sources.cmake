# Source lists shared by the native and the Windows builds.

# Logic that needs no Win32 call: builds natively too (sanitizers, fuzzing).
set(VLM_CORE_SOURCES
  src/common/strutil.cpp
  src/common/profile_engine.cpp
  src/common/logformat.cpp
  src/common/platform_table.cpp
  src/shell/runmode.cpp
  src/support/formpost.cpp
  src/shell/printer_choice.cpp
  src/shell/wizard_table.cpp
  src/pages/faxid_filter.cpp
  src/pages/helptext.cpp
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
  src/support/sendlog.cpp
  src/shell/shortcuts.cpp
  src/shell/finish.cpp
  src/printer/printers.cpp
  src/uninstall/uninstall.cpp
  src/uninstall/uninstalldlg.cpp
  src/uninstall/deletetree.cpp
  src/uninstall/faxservice.cpp
  src/install/filecopy.cpp
  src/pages/helpdlg.cpp
  src/pages/platformpage.cpp
  src/pages/workstationpage.cpp
  src/pages/serverpage.cpp
  src/pages/senderpage.cpp
  src/install/payload.cpp
  src/install/installrun.cpp
  src/install/configdefaults.cpp
  src/printer/infedit.cpp
  src/printer/driverfiles.cpp
  src/printer/driverreg.cpp
  # Stand-ins, each replaced when its part is built.
  src/pages/modempage_pending.cpp
)

set(VLM_WARNINGS -Wall -Wextra)
