# Every script under scripts/ is a CTest test labelled `script` (`script.<name>`), acted out by the application
# from an empty home and photo library in a folder of its own (cmake/run-script.sh), so `ctest` runs them side by
# side with the other tests. The scripts are found when CMake configures; CONFIGURE_DEPENDS has the build look
# again, so a script added later is picked up by the next build without configuring by hand.
file(GLOB ZENTRIX_SCRIPTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/scripts/*.zts")
foreach(script IN LISTS ZENTRIX_SCRIPTS)
  get_filename_component(name "${script}" NAME_WE)
  add_test(NAME "script.${name}"
    COMMAND "${CMAKE_SOURCE_DIR}/cmake/run-script.sh" "$<TARGET_FILE:zentrix>" "${script}"
            "${CMAKE_BINARY_DIR}/scripts/${name}")
  # A run of photos or a burst takes tens of seconds on a busy machine: started first, they are not left to run
  # alone at the end.
  set_tests_properties("script.${name}" PROPERTIES LABELS script TIMEOUT 900 COST 100)
endforeach()
