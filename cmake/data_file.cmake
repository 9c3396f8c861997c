# The programs look for "Misspellings.text" in the directory of their own
# executable, so every target that reads it gets a copy beside it after each build.
set(TAMBERLO_MISSPELLINGS_FILE "${PROJECT_SOURCE_DIR}/resources/Misspellings.text")
# The cities of the Places... button and of --places, found the same way.
set(TAMBERLO_CITIES_FILE "${PROJECT_SOURCE_DIR}/resources/places/cities.tsv")

function(tamberlo_copy_data_file target)
  # The copy is a post-build step, so an edited data file must relink the
  # target for the copy to be made again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${TAMBERLO_MISSPELLINGS_FILE}"
                                                          "${TAMBERLO_CITIES_FILE}")
  add_custom_command(
    TARGET ${target}
    POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${TAMBERLO_MISSPELLINGS_FILE}"
            "$<TARGET_FILE_DIR:${target}>/Misspellings.text"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${TAMBERLO_CITIES_FILE}"
            "$<TARGET_FILE_DIR:${target}>/cities.tsv"
    VERBATIM)
endfunction()
