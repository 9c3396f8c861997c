# Every target of ours links tamberlo_warnings, so one switch governs them all.
add_library(tamberlo_warnings INTERFACE)
target_compile_options(
  tamberlo_warnings
  INTERFACE -Wall
            -Wextra
            -Wpedantic
            -Wshadow
            -Wconversion
            -Wsign-conversion
            -Wnon-virtual-dtor
            -Wold-style-cast
            -Woverloaded-virtual
            -Wimplicit-fallthrough)
if(TAMBERLO_WARNINGS_AS_ERRORS)
  target_compile_options(tamberlo_warnings INTERFACE -Werror)
endif()
