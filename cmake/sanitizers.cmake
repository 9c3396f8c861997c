# The sanitize preset turns this on for every target, third-party code included,
# so that the runtime sees all allocations.
if(TAMBERLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
