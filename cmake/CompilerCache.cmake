# Compiles go through ccache when it is installed. Paths under the source folder are hashed relative to it and
# the working folder is left out of the hash, so a fresh clone in another folder (as CI makes) hits the cache
# that an earlier clone filled, whatever the user's own ccache configuration.
find_program(CCACHE_PROGRAM ccache)
find_program(ENV_PROGRAM env)
if(CCACHE_PROGRAM AND ENV_PROGRAM)
  set(launcher ${ENV_PROGRAM} CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# A unity build includes each source by its absolute path, so __FILE__ would carry the clone's folder into the
# preprocessed text and no other clone could share the object; named from the source folder, it can.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
