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
# GCC 12 reports a false -Wrestrict inside libstdc++ for "literal" + std::string
# at -O2 (GCC bug 105651); it says nothing about our code.
target_compile_options(tamberlo_warnings INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(TAMBERLO_WARNINGS_AS_ERRORS)
  target_compile_options(tamberlo_warnings INTERFACE -Werror)
endif()
