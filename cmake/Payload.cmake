# The payload resource script: the files named by the payload catalogue,
# looked up in VLM_PAYLOAD_DIR, packed into one solid stream (the RCDATA
# resource PAYLOAD) whose entries are named by the catalogue's ids. The sample
# application and its companion come from the tools built here when the folder
# lacks them. Sets VLM_PAYLOAD_RC (the script) and VLM_PAYLOAD_TARGETS (the
# target that makes it).
set(VLM_CATALOGUE ${CMAKE_SOURCE_DIR}/src/install/payload_catalogue.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VLM_CATALOGUE})
file(STRINGS ${VLM_CATALOGUE} VLM_PAYLOAD_LINES REGEX "^ *{[0-9]+, \"[^\"]+\"")

# The stream is packed at build time (tools/payload/pack_payload.py); it
# records each file's size and CRC-32 and its own CRC, which the installer
# checks what it decodes against.
set(VLM_PACKED_DIR ${CMAKE_BINARY_DIR}/payload)
set(VLM_PAYLOAD_RC ${VLM_PACKED_DIR}/payload.rc)
set(VLM_PAYLOAD_TOOLS)
set(VLM_PAYLOAD_FILES)
set(VLM_PACKED_FILES ${VLM_PACKED_DIR}/payload.vlp)
set(pack_args)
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
    list(APPEND VLM_PAYLOAD_TOOLS ${tool})
  else()
    message(FATAL_ERROR "Payload ${id}: ${name} is not in ${VLM_PAYLOAD_DIR}")
  endif()
  list(APPEND pack_args "${id}=${path}")
  list(APPEND VLM_PAYLOAD_FILES "${path}")
endforeach()
list(LENGTH VLM_PAYLOAD_FILES count)
if(NOT count EQUAL 43)
  message(FATAL_ERROR "The payload catalogue names ${count} files, not 43")
endif()
# The product picture of the main window travels packed the same way, in a
# stream of its own: the window shows it before the payload is checked.
set(picture ${CMAKE_SOURCE_DIR}/resources/art/product.bmp)
list(APPEND pack_args "131:VLMPICTURE=${picture}")
list(APPEND VLM_PAYLOAD_FILES "${picture}")
list(APPEND VLM_PACKED_FILES "${VLM_PACKED_DIR}/131.vlp")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(pack_script ${CMAKE_SOURCE_DIR}/tools/payload/pack_payload.py)
add_custom_command(OUTPUT ${VLM_PAYLOAD_RC} ${VLM_PACKED_FILES}
  COMMAND ${Python3_EXECUTABLE} ${pack_script} ${VLM_PACKED_DIR} ${pack_args}
  DEPENDS ${pack_script} ${VLM_PAYLOAD_FILES} ${VLM_PAYLOAD_TOOLS}
  COMMENT "Packing the payload")
# One target runs the packing, so that programs sharing its output do not
# run it twice at once.
add_custom_target(vlm_payload DEPENDS ${VLM_PAYLOAD_RC} ${VLM_PACKED_FILES})
set(VLM_PAYLOAD_TARGETS vlm_payload)
set_source_files_properties(${VLM_PAYLOAD_RC} PROPERTIES GENERATED TRUE)
# windres does not see the embedded files: rebuild when any of them changes.
set_source_files_properties(${VLM_PAYLOAD_RC} PROPERTIES OBJECT_DEPENDS "${VLM_PACKED_FILES}")
