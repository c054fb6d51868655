# The event log's message table: resources/VanixEvents.mc compiled by the
# MinGW message compiler into VanixEvents.rc (with its MSG00409.bin) and
# VanixEvents.h in the generated folder. vanix.exe carries the table (the
# installers name it as the event source's message file), vanixc.exe too.
string(REPLACE "windres" "windmc" VANIX_MC_COMPILER "${CMAKE_RC_COMPILER}")
set(VANIX_EVENTS_DIR "${CMAKE_BINARY_DIR}/generated")
set(VANIX_EVENTS_RC "${VANIX_EVENTS_DIR}/VanixEvents.rc")
add_custom_command(
  OUTPUT "${VANIX_EVENTS_RC}" "${VANIX_EVENTS_DIR}/VanixEvents.h" "${VANIX_EVENTS_DIR}/MSG00409.bin"
  COMMAND "${VANIX_MC_COMPILER}" -h "${VANIX_EVENTS_DIR}" -r "${VANIX_EVENTS_DIR}"
          "${PROJECT_SOURCE_DIR}/resources/VanixEvents.mc"
  DEPENDS "${PROJECT_SOURCE_DIR}/resources/VanixEvents.mc"
  COMMENT "Compiling the event message table"
  VERBATIM)
add_custom_target(vanix_event_messages DEPENDS "${VANIX_EVENTS_RC}")
set_source_files_properties("${VANIX_EVENTS_RC}" PROPERTIES
  GENERATED TRUE OBJECT_DEPENDS "${VANIX_EVENTS_DIR}/MSG00409.bin")
