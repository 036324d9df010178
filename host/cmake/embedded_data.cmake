# The embedding step: packs folders of page files into a Brotli blob and assembles it, with the
# window icon's pixels, into an object library that an executable links.
set(ORVANE_ICON_FILE "${CMAKE_CURRENT_SOURCE_DIR}/config/icons/favicon.ico")
set(ORVANE_ICON_RGBA "${CMAKE_CURRENT_BINARY_DIR}/embedded/icon.rgba")
add_custom_command(OUTPUT "${ORVANE_ICON_RGBA}"
  COMMAND pack_assets icon "${ORVANE_ICON_RGBA}" "${ORVANE_ICON_FILE}"
  DEPENDS pack_assets "${ORVANE_ICON_FILE}"
  COMMENT "Extracting the default window icon")
# Custom command outputs are visible only in their own directory; other directories wait for this.
add_custom_target(orvane_icon_rgba DEPENDS "${ORVANE_ICON_RGBA}")

# orvane_embedded_data(NAME DIR[=PREFIX]...): object library NAME with the files of every DIR.
function(orvane_embedded_data name)
  set(blob "${CMAKE_CURRENT_BINARY_DIR}/embedded/${name}.bin")
  set(inputs)
  foreach(root IN LISTS ARGN)
    string(REGEX REPLACE "=.*$" "" dir "${root}")
    if(NOT IS_DIRECTORY "${dir}")
      message(FATAL_ERROR "${dir} does not exist: build the page first (make page)")
    endif()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dir}/*")
    list(APPEND inputs ${files})
  endforeach()
  add_custom_command(OUTPUT "${blob}"
    COMMAND pack_assets blob "${blob}" ${ARGN}
    DEPENDS pack_assets ${inputs}
    COMMENT "Packing the assets of ${name}")
  set(ORVANE_EMBED_BLOB "${blob}")
  set(ORVANE_EMBED_ICON "${ORVANE_ICON_RGBA}")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/embedded/${name}.S")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/embedded_data.S.in" "${source}" @ONLY)
  set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${blob};${ORVANE_ICON_RGBA}")
  add_library(${name} OBJECT "${source}" "${blob}")
  add_dependencies(${name} orvane_icon_rgba)
endfunction()
