# The hardening Debian builds its own packages with, for the release build
# that the package is made from. Every target that goes into a shipped
# program links it, as they link tamberlo_warnings.
add_library(tamberlo_hardening INTERFACE)
if(NOT TAMBERLO_SANITIZE AND NOT TAMBERLO_FUZZ)
  target_compile_options(tamberlo_hardening
                         INTERFACE "$<$<CONFIG:Release>:-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
  target_link_options(tamberlo_hardening INTERFACE $<$<CONFIG:Release>:-Wl,-z,relro,-z,now>)
endif()
