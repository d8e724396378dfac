# Source lists shared by the native and the Windows builds.

# Logic that needs no Win32 call: builds natively too (sanitizers, fuzzing).
set(VLM_CORE_SOURCES
  src/common/strutil.cpp
  src/common/profile_engine.cpp
  src/common/journal_format.cpp
  src/common/logformat.cpp
  src/common/platform_table.cpp
  src/common/folder_rights.cpp
  src/shell/runmode.cpp
  src/shell/answer_rules.cpp
  src/support/formpost.cpp
  src/shell/printer_choice.cpp
  src/shell/wizard_table.cpp
  src/pages/faxid_filter.cpp
  src/pages/helptext.cpp
  src/common/texts.cpp
  src/install/payload_catalogue.cpp
  src/install/payload_codec.cpp
  src/install/lzma_decoder.cpp
  src/install/install_steps.cpp
  src/printer/driver_variants.cpp
  src/printer/inf_text.cpp
  src/modem/modem_text.cpp
  src/pages/found_modem.cpp
  src/pages/modem_catalogue.cpp
)

# The thin Win32 layer and the windows.
set(VLM_WIN32_SOURCES
  src/common/sysdll.cpp
  src/common/shellopen.cpp
  src/common/profile.cpp
  src/common/sessionlog.cpp
  src/common/platform.cpp
  src/common/files.cpp
  src/common/access_rights.cpp
  src/common/makepath.cpp
  src/common/journal.cpp
  src/common/journal_change.cpp
  src/common/journal_undo.cpp
  src/shell/settings.cpp
  src/shell/waits.cpp
  src/shell/msgbox.cpp
  src/shell/process.cpp
  src/shell/onerun.cpp
  src/shell/userstart.cpp
  src/shell/startchecks.cpp
  src/shell/dialog.cpp
  src/shell/mainwnd.cpp
  src/support/winsock_api.cpp
  src/support/sendlog.cpp
  src/shell/shortcuts.cpp
  src/shell/finish.cpp
  src/shell/unattended.cpp
  src/printer/spooler_api.cpp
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
  src/install/payload_stage.cpp
  src/install/payload_stream.cpp
  src/install/installrun.cpp
  src/install/configdefaults.cpp
  src/printer/infedit.cpp
  src/printer/driverfiles.cpp
  src/printer/driverreg.cpp
  src/modem/search.cpp
  src/modem/serialport.cpp
  src/modem/probe.cpp
  src/modem/tester.cpp
  src/pages/modempage.cpp
)

set(VLM_WARNINGS -Wall -Wextra)

# The modem catalogue, the help text and the longer messages, packed from
# their sources when the program is built: as arrays for the native builds
# (VLM_TABLE_ARRAYS), as streams that the Windows programs carry as resources
# (VLM_TABLE_STREAMS in VLM_TABLES_RC, which every program built on vlmlib
# compiles in). The packed texts also give their numbers (text_ids.h).
set(tables_dir ${CMAKE_BINARY_DIR}/tables)
set(VLM_TABLE_ARRAYS src/common/packed_tables_builtin.cpp)
set(VLM_TABLE_STREAMS)
set(VLM_TABLES_RC ${tables_dir}/tables.rc)
set(tables_rc "")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Kind, source without .txt, array, resource (the names of
# src/common/packed_tables_res.cpp).
foreach(table modems:src/pages/modem_catalogue:PACKED_MODEM_CATALOGUE:VLMMODEMS
              text:src/pages/helptext:PACKED_HELP_TEXT:VLMHELP
              texts:src/common/texts:PACKED_TEXTS:VLMTEXTS)
  string(REPLACE ":" ";" parts ${table})
  list(GET parts 0 kind)
  list(GET parts 1 source)
  list(GET parts 2 symbol)
  list(GET parts 3 resource)
  get_filename_component(name ${source} NAME)
  set(out ${tables_dir}/${name}_packed.cpp)
  set(stream ${tables_dir}/${name}_packed.vlp)
  set(outputs ${out} ${stream})
  if(kind STREQUAL texts)
    list(APPEND outputs ${tables_dir}/text_ids.h)
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/payload/pack_tables.py ${kind}
            ${CMAKE_SOURCE_DIR}/${source}.txt ${out} ${symbol}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}.txt
            ${CMAKE_SOURCE_DIR}/tools/payload/pack_tables.py
            ${CMAKE_SOURCE_DIR}/tools/payload/pack_payload.py
    COMMENT "Packing ${name}.txt")
  list(APPEND VLM_TABLE_ARRAYS ${out})
  list(APPEND VLM_TABLE_STREAMS ${stream})
  string(APPEND tables_rc "${resource} RCDATA \"${stream}\"\n")
endforeach()
list(APPEND VLM_CORE_SOURCES ${tables_dir}/text_ids.h)
include_directories(${tables_dir})
file(CONFIGURE OUTPUT ${VLM_TABLES_RC} CONTENT "${tables_rc}")
# windres does not see the streams the script names.
set_source_files_properties(${VLM_TABLES_RC} PROPERTIES OBJECT_DEPENDS "${VLM_TABLE_STREAMS}")

# The LZMA SDK's decoder (public domain), from Debian's lzma-dev: the unit
# tests check the program's own decoder against it.
set(VLM_LZMA_DIR /usr/include/lzma CACHE PATH "Folder of the LZMA SDK's LzmaDec.c")
set(VLM_LZMA_SOURCES ${VLM_LZMA_DIR}/LzmaDec.c)
