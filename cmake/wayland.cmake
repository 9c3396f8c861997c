# libwayland-client, for the clipboard helper's Wayland backend, and
# wayland-scanner, which turns a protocol's XML into the client's C glue at
# build time: looked up once here, used as PkgConfig::WAYLAND_CLIENT and
# tamberlo_wayland_client_protocol().
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_SCANNER_FROM_PKGCONFIG wayland-scanner wayland_scanner)
find_program(
  WAYLAND_SCANNER
  NAMES wayland-scanner
  HINTS "${WAYLAND_SCANNER_FROM_PKGCONFIG}" REQUIRED)
# The generated glue is C: only tables of the protocol's messages.
enable_language(C)

# tamberlo_wayland_client_protocol(TARGET XML): generates NAME-client-protocol.h
# and NAME-protocol.c from XML (NAME its file name without .xml) and builds
# them into TARGET, whose sources then include "NAME-client-protocol.h".
function(tamberlo_wayland_client_protocol target xml)
  get_filename_component(name "${xml}" NAME_WE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols")
  set(header "${out}/${name}-client-protocol.h")
  set(code "${out}/${name}-protocol.c")
  add_custom_command(
    OUTPUT "${header}" "${code}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${out}"
    COMMAND "${WAYLAND_SCANNER}" client-header "${xml}" "${header}"
    COMMAND "${WAYLAND_SCANNER}" private-code "${xml}" "${code}"
    DEPENDS "${xml}"
    COMMENT "wayland-scanner ${name}"
    VERBATIM)
  # Generated code: built on its own, without our C++ warning flags.
  string(REPLACE "-" "_" glue "${target}_${name}")
  add_library(${glue} OBJECT "${code}" "${header}")
  target_link_libraries(${glue} PUBLIC PkgConfig::WAYLAND_CLIENT)
  target_include_directories(${glue} SYSTEM INTERFACE "${out}")
  target_link_libraries(${target} PRIVATE ${glue})
endfunction()
