# Run after a test program is built (cmake -P): writes CTEST_FILE, the ctest entries of the program.
# One entry runs one test suite in one process, so a start of the program (and of its Qt application)
# serves every test of the suite; a suite of more than PART_SIZE tests is cut into parts of about
# equal size, so that the parts run side by side.
#   -D EXECUTABLE=<program> -D WORKING_DIRECTORY=<folder> -D CTEST_FILE=<file> -D PART_SIZE=<n>
#   -D LABEL=<label>
# The entries take their environment from the variable velmora_test_env at ctest time.

execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

# "Suite." lines, each followed by its "  Test" lines; parameters follow a '#'. Names hold neither
# ';' nor brackets, so the listing splits into lines as a list.
string(REGEX REPLACE "[ ]*#[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set("tests_of_${suite}" "")
  elseif(line MATCHES "^  ([^ ]+)$")
    list(APPEND "tests_of_${suite}" "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()

set(script "")
macro(add_entry name filter)
  string(APPEND script
    "add_test([==[${name}]==] \"${EXECUTABLE}\" [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY \"${WORKING_DIRECTORY}\"\n"
    "  ENVIRONMENT \"\${velmora_test_env}\" LABELS ${LABEL})\n")
endmacro()

foreach(suite IN LISTS suites)
  set(tests ${tests_of_${suite}})
  list(LENGTH tests count)
  if(count EQUAL 0)
    continue()
  endif()
  if(count LESS_EQUAL PART_SIZE)
    add_entry("${suite}" "${suite}.*")
    continue()
  endif()
  # Parts of consecutive tests, their sizes differing by one at most.
  math(EXPR parts "(${count} + ${PART_SIZE} - 1) / ${PART_SIZE}")
  set(first 0)
  foreach(number RANGE 1 ${parts})
    math(EXPR end "${count} * ${number} / ${parts}")
    math(EXPR size "${end} - ${first}")
    list(SUBLIST tests ${first} ${size} chosen)
    list(JOIN chosen ":" filter)
    add_entry("${suite} (${number} of ${parts})" "${filter}")
    set(first ${end})
  endforeach()
endforeach()

file(WRITE "${CTEST_FILE}" "${script}")
