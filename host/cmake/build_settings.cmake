# Reads the build-time settings shared with the page build and writes them into a header.
if(DEFINED ENV{ORVANE_SETTINGS})
  set(ORVANE_SETTINGS_FILE "$ENV{ORVANE_SETTINGS}")
else()
  set(ORVANE_SETTINGS_FILE "${CMAKE_CURRENT_SOURCE_DIR}/../config/build-settings.json")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ORVANE_SETTINGS_FILE}")
file(READ "${ORVANE_SETTINGS_FILE}" ORVANE_SETTINGS_JSON)

foreach(key productName mainBinaryName version identifier contentSecurityPolicy devUrl siteDomain apiHost companionHost)
  string(JSON value GET "${ORVANE_SETTINGS_JSON}" ${key})
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(ORVANE_SETTING_${key} "${value}")
endforeach()

set(ORVANE_GENERATED_DIR "${CMAKE_CURRENT_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/cmake/build_settings.hpp.in" "${ORVANE_GENERATED_DIR}/build_settings.hpp" @ONLY)
