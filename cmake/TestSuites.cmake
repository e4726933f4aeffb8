# Run by CTest before it runs the tests of one binary (see zentrix_tests in cmake/Zentrix.cmake): lists the
# binary's cases and registers them with CTest in shards, named <binary>.shard<i>of<n> (or <binary> when the
# binary is one shard). GoogleTest deals the cases out to the shards in turn, so the cases of a long suite are
# spread over shards that run in parallel, while the process and GL start-up is paid once per shard rather than
# once per suite or case. A failure names its shard in CTest's summary and its case in GoogleTest's output.
#
# Every process runs its cases in an order of its own (--gtest_shuffle; the test main prints the seed, which
# --gtest_random_seed=<seed> repeats), so that a case that leaves something behind for the next one shows. A binary
# whose cases CTest spreads over several processes (shards, or suites run case by case) is also run whole once, in
# one process and shuffled, as <binary>.whole, when ZT_WHOLE is on: cases that pass one at a time but not after
# each other fail there.
#
# Set by the include file that zentrix_tests writes: ZT_BINARY (the test program), ZT_NAME (the binary's name),
# ZT_FILTER (the gtest filter of the cases to run), ZT_SHARDS (how many shards at most), ZT_CASE_BY_CASE
# (suites, without an instantiation's prefix, whose cases each run in a process of their own, outside the
# shards), ZT_WHOLE (whether to add the whole run), ZT_ARGS (extra arguments), ZT_TIMEOUT (seconds a shard may
# take), ZT_RESOURCES and ZT_SOURCE_DIR (the environment every case needs).

if(NOT EXISTS "${ZT_BINARY}")
  # Not built (a sanitizer build builds only some binaries): one failing test says so.
  add_test("${ZT_NAME}.NOT_BUILT" "${ZT_BINARY}")
  return()
endif()

execute_process(
  COMMAND "${ZT_BINARY}" --gtest_list_tests "--gtest_filter=${ZT_FILTER}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result
  TIMEOUT 60)
if(NOT listing_result EQUAL 0)
  # A listing that fails (a sanitizer's report at start-up, say) fails the run with the binary's own output.
  add_test("${ZT_NAME}.LISTING" "${ZT_BINARY}" --gtest_list_tests "--gtest_filter=${ZT_FILTER}")
  set_tests_properties("${ZT_NAME}.LISTING" PROPERTIES
    ENVIRONMENT "ZENTRIX_RESOURCES=${ZT_RESOURCES};ZENTRIX_SOURCE_DIR=${ZT_SOURCE_DIR}" LABELS tests)
  return()
endif()

# The listing is "Suite." lines, each followed by its cases indented by two spaces; either may carry a
# "  # GetParam() = ..." comment.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(suites "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^  ([^ ]+)$")
    if(suite)
      list(APPEND cases_${suite} "${name_${suite}}.${CMAKE_MATCH_1}")
    endif()
  elseif(line MATCHES "^([^ ]+)\\.$")
    # Parameterised suites carry a prefix and slashes, which a CTest name keeps but a variable name cannot.
    string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" suite_id)
    set(suite "${suite_id}")
    set(name_${suite} "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
  endif()
endforeach()

set(environment "ZENTRIX_RESOURCES=${ZT_RESOURCES};ZENTRIX_SOURCE_DIR=${ZT_SOURCE_DIR}")
list(APPEND ZT_ARGS --gtest_shuffle)
set(sharded_cases 0)
set(excluded "")
foreach(suite IN LISTS suites)
  string(REGEX REPLACE "^.*/" "" bare_name "${name_${suite}}")
  list(FIND ZT_CASE_BY_CASE "${bare_name}" case_by_case)
  if(case_by_case EQUAL -1)
    list(LENGTH cases_${suite} count)
    math(EXPR sharded_cases "${sharded_cases} + ${count}")
    continue()
  endif()
  list(APPEND excluded "${name_${suite}}.*")
  # Each of these cases takes seconds: a cost above the others' starts them first even in a build folder whose
  # CTest has not yet measured them, so that none of them is left to run alone at the end.
  foreach(case IN LISTS cases_${suite})
    add_test("${ZT_NAME}.${case}" "${ZT_BINARY}" "--gtest_filter=${case}" ${ZT_ARGS})
    set_tests_properties("${ZT_NAME}.${case}" PROPERTIES
      ENVIRONMENT "${environment}" TIMEOUT "${ZT_TIMEOUT}" COST 100 LABELS tests)
  endforeach()
endforeach()

set(shards ${ZT_SHARDS})
if(shards GREATER sharded_cases)
  set(shards ${sharded_cases})
endif()
if(ZT_WHOLE AND (excluded OR shards GREATER 1))
  # The whole run is there for what a case leaves behind for another, not to repeat every row of a table: of
  # each parameterised test (the cases "Test/<row>") and of each suite run case by case, it takes three cases,
  # the first, the middle and the last, which run in their own processes as well. Every other case runs whole.
  # A binary may also leave out of it cases that only repeat others' code on other devices (ZT_WHOLE_EXCLUDE),
  # which still run case by case.
  set(whole_sample 3)
  set(whole_cases "")
  foreach(suite IN LISTS suites)
    string(REGEX REPLACE "^.*/" "" bare_name "${name_${suite}}")
    list(FIND ZT_CASE_BY_CASE "${bare_name}" case_by_case)
    set(groups "")
    foreach(case IN LISTS cases_${suite})
      string(REGEX REPLACE "^[^.]*[.]" "" test "${case}")
      if(NOT case_by_case EQUAL -1)
        set(group "suite")
      elseif(test MATCHES "^([^/]+)/")
        string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" group)
      else()
        string(MAKE_C_IDENTIFIER "${test}" group)
      endif()
      if(NOT DEFINED group_${group})
        list(APPEND groups "${group}")
      endif()
      list(APPEND group_${group} "${case}")
    endforeach()
    set(sampled FALSE)
    set(kept "")
    foreach(group IN LISTS groups)
      list(LENGTH group_${group} count)
      if(count GREATER whole_sample)
        set(sampled TRUE)
        math(EXPR middle "${count} / 2")
        math(EXPR last "${count} - 1")
        foreach(index 0 ${middle} ${last})
          list(GET group_${group} ${index} case)
          list(APPEND kept "${case}")
        endforeach()
      else()
        list(APPEND kept ${group_${group}})
      endif()
      unset(group_${group})
    endforeach()
    if(sampled)
      list(APPEND whole_cases ${kept})
    else()
      list(APPEND whole_cases "${name_${suite}}.*")
    endif()
  endforeach()
  list(JOIN whole_cases ":" whole_filter)
  # The listing already left out what the binary's own filter leaves out; a whole suite's pattern must too.
  set(left_out "")
  if(ZT_FILTER MATCHES "-(.*)$")
    set(left_out "${CMAKE_MATCH_1}")
  endif()
  if(ZT_WHOLE_EXCLUDE)
    list(APPEND left_out "${ZT_WHOLE_EXCLUDE}")
  endif()
  if(left_out)
    list(JOIN left_out ":" left_out)
    string(APPEND whole_filter "-${left_out}")
  endif()
  # As long as every shard and case together (the application's sweeps take minutes on a busy machine), and
  # started first, so that it is not left to run alone at the end.
  math(EXPR whole_timeout "${ZT_TIMEOUT} * 3")
  add_test("${ZT_NAME}.whole" "${ZT_BINARY}" "--gtest_filter=${whole_filter}" ${ZT_ARGS})
  set_tests_properties("${ZT_NAME}.whole" PROPERTIES
    ENVIRONMENT "${environment}" TIMEOUT "${whole_timeout}" COST 1000 LABELS "tests;whole")
endif()

if(sharded_cases EQUAL 0)
  return()
endif()
set(filter "${ZT_FILTER}")
if(excluded)
  list(JOIN excluded ":" excluded)
  if(filter MATCHES "-")
    string(APPEND filter ":${excluded}")
  else()
    string(APPEND filter "-${excluded}")
  endif()
endif()
if(shards EQUAL 1)
  add_test("${ZT_NAME}" "${ZT_BINARY}" "--gtest_filter=${filter}" ${ZT_ARGS})
  set_tests_properties("${ZT_NAME}" PROPERTIES ENVIRONMENT "${environment}" TIMEOUT "${ZT_TIMEOUT}" LABELS tests)
  return()
endif()
math(EXPR last "${shards} - 1")
foreach(index RANGE ${last})
  math(EXPR number "${index} + 1")
  set(test "${ZT_NAME}.shard${number}of${shards}")
  add_test("${test}" "${ZT_BINARY}" "--gtest_filter=${filter}" ${ZT_ARGS})
  set_tests_properties("${test}" PROPERTIES
    ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
    TIMEOUT "${ZT_TIMEOUT}" LABELS tests)
endforeach()
