# zentrix_library(NAME DIR <folder> [RECURSE] [DEPS <targets...>] [PKG <pkg-config modules...>] [EXCLUDE <subfolders...>])
# A static library of every .cpp/.c file in its folder; headers are included by their path from the project root.
function(zentrix_library name)
  cmake_parse_arguments(ARG "RECURSE" "DIR" "DEPS;PKG;EXCLUDE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  endif()
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${ARG_DIR}/${excluded}/")
  endforeach()
  # A library whose sources have not landed yet is an interface library, so that its dependants still link.
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} ${scope} Threads::Threads ${ARG_DEPS})
  if(ARG_PKG)
    pkg_check_modules(${name}_pkg REQUIRED IMPORTED_TARGET ${ARG_PKG})
    target_link_libraries(${name} ${scope} PkgConfig::${name}_pkg)
  endif()
endfunction()

# zentrix_tests(NAME [DIR <folder>] DEPS <targets...> [PICTURES] [THREADED <gtest filter>] [SHARDS <count>]
#               [CASE_BY_CASE <suites...>])
# One test binary for a library: every .cpp in its folder, GoogleTest, its cases registered with CTest in shards
# that run in parallel (cmake/TestSuites.cmake). PICTURES: its tests read the drawn pictures of the build's
# bundle. THREADED: the cases (a gtest filter, "*" for all) that run in the thread-sanitizer build, which builds
# and registers only such binaries. SHARDS: how many processes share the binary's cases (1 when not given): a
# binary whose cases take more than a few seconds in all takes about one shard per five seconds of them, so that
# no shard holds up the run while each still pays its start-up once for many cases. CASE_BY_CASE: suites whose
# cases each take seconds; each of their cases is a CTest test of its own (named <binary>.<Suite>.<case>).
# Every process runs its cases shuffled, and outside the sanitizer builds a binary spread over several processes is
# also run whole once, shuffled (<binary>.whole), so that a case that leaves something behind for another fails.
# Its sources compile in batches like a library's. Each test source therefore keeps its cases, helpers and
# using-directives in a namespace named after the file, so that sources batched together neither clash nor
# silently call each other's helpers; sources that define what a header of tests/ declares stay in the global
# namespace and keep their helpers' names unique in the binary.
function(zentrix_tests name)
  cmake_parse_arguments(ARG "PICTURES" "DIR;THREADED;SHARDS;WHOLE_EXCLUDE" "DEPS;CASE_BY_CASE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  set(filter "*")
  # The whole, shuffled run of a sharded binary is the optimised build's: the sanitizer builds run each case once.
  set(whole ON)
  if(ZENTRIX_SANITIZE OR ZENTRIX_THREAD_SANITIZE)
    set(whole OFF)
  endif()
  if(ZENTRIX_THREAD_SANITIZE)
    if(NOT ARG_THREADED)
      return()
    endif()
    set(filter ${ARG_THREADED})
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ztestsupport ${ARG_DEPS})
  add_dependencies(${name} resources)
  add_dependencies(test_binaries ${name})
  if(ARG_PICTURES)
    add_dependencies(${name} pictures)
  endif()
  # Cases are listed when CTest runs (cmake/TestSuites.cmake), not at build time: a listing under a sanitizer
  # then fails the run with the sanitizer's report instead of failing the build, and the environment is CTest's.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT "set(ZT_BINARY [==[$<TARGET_FILE:${name}>]==])
set(ZT_NAME [==[${name}]==])
set(ZT_FILTER [==[${filter}]==])
set(ZT_SHARDS ${ARG_SHARDS})
set(ZT_CASE_BY_CASE [==[${ARG_CASE_BY_CASE}]==])
set(ZT_WHOLE ${whole})
set(ZT_WHOLE_EXCLUDE [==[${ARG_WHOLE_EXCLUDE}]==])
set(ZT_ARGS --gtest_brief=1)
set(ZT_TIMEOUT 1200)
set(ZT_RESOURCES [==[${ZENTRIX_BUNDLE_DIR}]==])
set(ZT_SOURCE_DIR [==[${CMAKE_SOURCE_DIR}]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# zentrix_benchmark(NAME [OWN_MAIN] SOURCES <files...> DEPS <targets...> [SMOKE_ARGS <arguments...>]): a Google
# Benchmark program (or a timed tool when it brings its own main) under bench/. Each is also registered with
# CTest (label "bench") to run once on a tiny input, $ZENTRIX_BENCH_SMOKE set, so that a broken benchmark shows
# in the tests of the optimised build.
function(zentrix_benchmark name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;DEPS;SMOKE_ARGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_DEPS})
  else()
    target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main ${ARG_DEPS})
    list(APPEND ARG_SMOKE_ARGS --benchmark_min_time=0)
  endif()
  add_dependencies(${name} pictures)
  add_test(NAME bench.${name} COMMAND ${name} ${ARG_SMOKE_ARGS})
  set_tests_properties(bench.${name} PROPERTIES
    ENVIRONMENT "ZENTRIX_BENCH_SMOKE=1;ZENTRIX_RESOURCES=${ZENTRIX_BUNDLE_DIR}" TIMEOUT 300 LABELS bench)
endfunction()
