# The payload resource script: RCDATA 132..174 from the file names of the
# payload catalogue, looked up in VLM_PAYLOAD_DIR. The sample application and
# its companion come from the tools built here when the folder lacks them.
# Sets VLM_PAYLOAD_RC (the script) and VLM_PAYLOAD_TARGETS (tools it needs).
set(VLM_CATALOGUE ${CMAKE_SOURCE_DIR}/src/install/payload_catalogue.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VLM_CATALOGUE})
file(STRINGS ${VLM_CATALOGUE} VLM_PAYLOAD_LINES REGEX "^ *{[0-9]+, \"[^\"]+\"")

set(VLM_PAYLOAD_RC ${CMAKE_BINARY_DIR}/payload.rc)
set(VLM_PAYLOAD_TARGETS)
set(VLM_PAYLOAD_FILES)
set(script "// Generated from src/install/payload_catalogue.cpp: do not edit.\n")
string(APPEND script "#include <windows.h>\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n")
foreach(line IN LISTS VLM_PAYLOAD_LINES)
  string(REGEX MATCH "{([0-9]+), \"([^\"]+)\"" unused "${line}")
  set(id ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  set(tool "")
  if(name STREQUAL "vlmr.exe")
    set(tool vlmr)
  elseif(name STREQUAL "CTIAPI.exe")
    set(tool ctiapi)
  endif()
  if(EXISTS "${VLM_PAYLOAD_DIR}/${name}")
    set(path "${VLM_PAYLOAD_DIR}/${name}")
  elseif(tool AND TARGET ${tool})
    # The tools' output names are the payload names (vlmr.exe, CTIAPI.exe).
    set(path "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}")
    list(APPEND VLM_PAYLOAD_TARGETS ${tool})
  else()
    message(FATAL_ERROR "Payload ${id}: ${name} is not in ${VLM_PAYLOAD_DIR}")
  endif()
  string(APPEND script "${id} RCDATA \"${path}\"\n")
  list(APPEND VLM_PAYLOAD_FILES "${path}")
endforeach()
list(LENGTH VLM_PAYLOAD_FILES count)
if(NOT count EQUAL 43)
  message(FATAL_ERROR "The payload catalogue names ${count} files, not 43")
endif()
file(GENERATE OUTPUT ${VLM_PAYLOAD_RC} CONTENT "${script}")
# windres does not see the embedded files: rebuild when any of them changes.
set_source_files_properties(${VLM_PAYLOAD_RC} PROPERTIES GENERATED TRUE
  OBJECT_DEPENDS "${VLM_PAYLOAD_FILES}")
