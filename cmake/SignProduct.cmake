# Signs the shipped program with Authenticode, SHA-256, through Debian's
# osslsigncode (only options that its version 2.5 has):
#   cmake -DPROGRAM=vlminst.exe -DPKCS12=key.p12 [-DTIMESTAMP=url] -P SignProduct.cmake
# The password of the PKCS#12 file comes from the environment variable
# VLM_SIGN_PASSWORD and reaches osslsigncode through a pipe, never on a
# command line that other users could read. osslsigncode puts the PE
# checksum right after signing.
find_program(OSSLSIGNCODE osslsigncode)
if(NOT OSSLSIGNCODE)
  message(FATAL_ERROR "osslsigncode is missing (tools/install-deps.sh installs it)")
endif()
if(NOT EXISTS "${PKCS12}")
  message(FATAL_ERROR "VLM_SIGN_PKCS12: ${PKCS12} does not exist")
endif()
set(signed "${PROGRAM}.signed")
file(REMOVE "${signed}")
set(args sign -pkcs12 "${PKCS12}" -readpass /dev/stdin -h sha256 -n "Velmora Installation"
         -in "${PROGRAM}" -out "${signed}")
if(TIMESTAMP)
  list(APPEND args -ts "${TIMESTAMP}")
endif()
execute_process(
  COMMAND sh -c "printf '%s' \"$VLM_SIGN_PASSWORD\" | \"$0\" \"$@\"" "${OSSLSIGNCODE}" ${args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT EXISTS "${signed}")
  file(REMOVE "${signed}")
  message(FATAL_ERROR "Signing ${PROGRAM} failed:\n${out}")
endif()
file(RENAME "${signed}" "${PROGRAM}")
message(STATUS "Signed ${PROGRAM}")
