# The sanitize preset turns this on for every target, third-party code included,
# so that the runtime sees all allocations.
if(TAMBERLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer cannot be combined with AddressSanitizer, so it has an option
# (and a preset) of its own.
if(TAMBERLO_TSAN)
  if(TAMBERLO_SANITIZE)
    message(FATAL_ERROR "TAMBERLO_TSAN and TAMBERLO_SANITIZE cannot be on together")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
