# Each part of the source tree exports only itself. For a part P the build
# tree holds include/P/ with a single entry, the symlink P -> the source
# folder, and that directory is the part's include root: "engine/list_builder.h"
# still resolves, while "framework/dialog.h" does not exist for a target that
# does not link the framework. What a part may include is then whatever it
# links, and tests/layering checks the rest against the table in the README.
function(tamberlo_include_root target scope part)
  string(REPLACE "/" "_" root_name "${part}")
  set(root "${PROJECT_BINARY_DIR}/include/${root_name}")
  get_filename_component(link_parent "${root}/${part}" DIRECTORY)
  file(MAKE_DIRECTORY "${link_parent}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${part}" "${root}/${part}" SYMBOLIC)
  target_include_directories(${target} ${scope} "${root}")
endfunction()
