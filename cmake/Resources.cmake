# The build's resources folder, the bundle the application, the tests and the benchmarks read: a copy of the
# checked-in resources (target `resources`) and the pictures tools/picturegen draws (target `pictures`). Each build
# folder has its own, so that several presets can build at once.
set(ZENTRIX_BUNDLE_DIR ${CMAKE_BINARY_DIR}/resources)

file(GLOB_RECURSE checked_in_resources CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/resources
     ${CMAKE_SOURCE_DIR}/resources/*)
# Pictures are drawn into the bundle, never copied from the source tree (older checkouts drew them there).
list(FILTER checked_in_resources EXCLUDE REGEX "\\.(png|jpg)$")
set(copied_resources)
foreach(file IN LISTS checked_in_resources)
  add_custom_command(OUTPUT ${ZENTRIX_BUNDLE_DIR}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/${file} ${ZENTRIX_BUNDLE_DIR}/${file}
                     DEPENDS ${CMAKE_SOURCE_DIR}/resources/${file})
  list(APPEND copied_resources ${ZENTRIX_BUNDLE_DIR}/${file})
endforeach()
add_custom_target(resources ALL DEPENDS ${copied_resources})
