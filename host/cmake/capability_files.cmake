# Embeds the program's capability file in a generated header, from which the grant table is computed.
set(ORVANE_CAPABILITY_FILE "${CMAKE_CURRENT_SOURCE_DIR}/config/capabilities/orvane.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ORVANE_CAPABILITY_FILE}")
file(READ "${ORVANE_CAPABILITY_FILE}" ORVANE_CAPABILITY_JSON)
# Refuses a file that is not JSON already here, rather than at the program's start.
string(JSON ORVANE_CAPABILITY_TYPE TYPE "${ORVANE_CAPABILITY_JSON}")
if(NOT ORVANE_CAPABILITY_TYPE STREQUAL "OBJECT")
  message(FATAL_ERROR "${ORVANE_CAPABILITY_FILE} does not hold a JSON object")
endif()
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/cmake/capability_files.hpp.in" "${ORVANE_GENERATED_DIR}/capability_files.hpp" @ONLY)
