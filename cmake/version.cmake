# The version every program reports comes from project(VERSION) alone: a
# header made in the build tree, included as "tamberlo_version.h".
set(tamberlo_version_dir "${PROJECT_BINARY_DIR}/include/version")
configure_file("${CMAKE_CURRENT_LIST_DIR}/version.h.in" "${tamberlo_version_dir}/tamberlo_version.h"
               @ONLY)
add_library(tamberlo_version INTERFACE)
target_include_directories(tamberlo_version INTERFACE "${tamberlo_version_dir}")
