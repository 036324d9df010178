# Reads the constants that the page and the host must agree on, shared with the page build, and
# writes them into a header. Needs ORVANE_GENERATED_DIR (build_settings.cmake).
set(ORVANE_SHARED_CONSTANTS_FILE "${CMAKE_CURRENT_SOURCE_DIR}/../config/shared-constants.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ORVANE_SHARED_CONSTANTS_FILE}")
file(READ "${ORVANE_SHARED_CONSTANTS_FILE}" ORVANE_SHARED_CONSTANTS_JSON)

# Texts as C++ string literals, numbers as they stand.
foreach(key invokeEvent answerEvent hostFlag baseMinLength callPieceLength)
  string(JSON value GET "${ORVANE_SHARED_CONSTANTS_JSON}" ${key})
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(ORVANE_SHARED_${key} "${value}")
endforeach()

configure_file("${CMAKE_CURRENT_SOURCE_DIR}/cmake/shared_constants.hpp.in" "${ORVANE_GENERATED_DIR}/shared_constants.hpp"
               @ONLY)
