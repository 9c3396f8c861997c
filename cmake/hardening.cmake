# The hardening Debian builds its own packages with, for the release build
# that the package is made from.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT TAMBERLO_SANITIZE AND NOT TAMBERLO_FUZZ)
  add_compile_options(-D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  add_link_options(-Wl,-z,relro,-z,now)
endif()
