# Reads the failure texts that the page matches literally, shared with the page build, and writes
# them into a header. Needs ORVANE_GENERATED_DIR (build_settings.cmake).
set(ORVANE_FAILURE_TEXTS_FILE "${CMAKE_CURRENT_SOURCE_DIR}/../config/failure-texts.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ORVANE_FAILURE_TEXTS_FILE}")
file(READ "${ORVANE_FAILURE_TEXTS_FILE}" ORVANE_FAILURE_TEXTS_JSON)

foreach(key notDispatchedPrefix invalidMarketQuery requestAborted responseTooLarge invalidResponseEncoding storageConflict)
  string(JSON value GET "${ORVANE_FAILURE_TEXTS_JSON}" ${key})
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(ORVANE_FAILURE_TEXT_${key} "${value}")
endforeach()

configure_file("${CMAKE_CURRENT_SOURCE_DIR}/cmake/failure_texts.hpp.in" "${ORVANE_GENERATED_DIR}/failure_texts.hpp" @ONLY)
