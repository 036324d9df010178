# Reads the constants that the page and the host must agree on, shared with the page build, and
# writes them into a header. Needs ORVANE_GENERATED_DIR (build_settings.cmake).
set(ORVANE_SHARED_CONSTANTS_FILE "${CMAKE_CURRENT_SOURCE_DIR}/../config/shared-constants.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ORVANE_SHARED_CONSTANTS_FILE}")
file(READ "${ORVANE_SHARED_CONSTANTS_FILE}" ORVANE_SHARED_CONSTANTS_JSON)

# Texts as C++ string literals, numbers as they stand, the one list as a list of literals.
foreach(key invokeEvent answerEvent hostFlag baseMinLength callPieceLength keptCallBase keptAnswerBase)
  string(JSON value GET "${ORVANE_SHARED_CONSTANTS_JSON}" ${key})
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(ORVANE_SHARED_${key} "${value}")
endforeach()
string(JSON count LENGTH "${ORVANE_SHARED_CONSTANTS_JSON}" credentialKeyFragments)
set(fragments)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON fragment GET "${ORVANE_SHARED_CONSTANTS_JSON}" credentialKeyFragments ${index})
  list(APPEND fragments "\"${fragment}\"")
endforeach()
list(JOIN fragments ", " ORVANE_SHARED_credentialKeyFragments)
set(ORVANE_SHARED_credentialKeyFragmentCount ${count})
# The colour as the page writes it, #rrggbb, and as the number 0xRRGGBB.
string(JSON ORVANE_SHARED_pageBackground GET "${ORVANE_SHARED_CONSTANTS_JSON}" pageBackground)
set(hex "[0-9a-fA-F]")
if(NOT ORVANE_SHARED_pageBackground MATCHES "^#(${hex}${hex}${hex}${hex}${hex}${hex})$")
  message(FATAL_ERROR "pageBackground in ${ORVANE_SHARED_CONSTANTS_FILE} is not a colour #rrggbb: ${ORVANE_SHARED_pageBackground}")
endif()
set(ORVANE_SHARED_pageBackgroundRgb "0x${CMAKE_MATCH_1}")

configure_file("${CMAKE_CURRENT_SOURCE_DIR}/cmake/shared_constants.hpp.in" "${ORVANE_GENERATED_DIR}/shared_constants.hpp"
               @ONLY)
