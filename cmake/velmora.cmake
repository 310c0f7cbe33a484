option(VELMORA_PCH "Precompile the standard library, GoogleTest and Qt headers" ON)

# Precompiled headers. GCC uses a PCH only where every macro it was built with is defined the same
# way (more macros are fine), so each family has a donor target with the fewest definitions and its
# members reuse the donor's PCH: `std` (every Qt-free library and the program), `tests` (Qt-free
# tests), `qt` (the renderer and main.cpp) and `qt_tests`. With -Werror a PCH that does not fit fails
# the build (-Winvalid-pch) instead of being skipped quietly.
set(velmora_pch_std
    <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <filesystem> <fstream> <functional>
    <iostream> <map> <memory> <mutex> <optional> <set> <span> <sstream> <string> <string_view>
    <thread> <unordered_map> <utility> <variant> <vector>)
set(velmora_pch_gtest <gmock/gmock.h> <gtest/gtest.h>)
set(velmora_pch_qt
    <QApplication> <QComboBox> <QFontDatabase> <QImage> <QLineEdit> <QPainter> <QScrollArea> <QString>
    <QSvgRenderer> <QWidget>)

# velmora_pch_donor(<family> <links>...): the target whose PCH the family shares.
function(velmora_pch_donor family)
  if(NOT VELMORA_PCH)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/pch/${family}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Builds the ${family} precompiled header.\n")
  add_library(velmora_pch_${family} OBJECT ${source})
  target_link_libraries(velmora_pch_${family} PRIVATE ${ARGN})
  set(headers ${velmora_pch_std})
  if(family MATCHES "tests$")
    list(APPEND headers ${velmora_pch_gtest})
  endif()
  if(family MATCHES "^qt")
    list(APPEND headers ${velmora_pch_qt})
  endif()
  target_precompile_headers(velmora_pch_${family} PRIVATE ${headers})
endfunction()

# velmora_use_pch(<target> <family>)
function(velmora_use_pch target family)
  if(VELMORA_PCH)
    target_precompile_headers(${target} REUSE_FROM velmora_pch_${family})
  endif()
endfunction()

# velmora_library(<target> <deps>...): a static library of every .cpp in the calling folder
# (main.cpp excepted); an interface library while the folder has headers only.
function(velmora_library target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARGN})
    if(ARGN MATCHES "Qt6::")
      velmora_use_pch(${target} qt)
    else()
      velmora_use_pch(${target} std)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# velmora_program(<target> MODULES <folder>... LINKS <deps>...): one static library built from several
# folders. Each folder is a module: its CMakeLists.txt calls velmora_module(<target>).
function(velmora_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "MODULES;LINKS")
  add_library(${target} STATIC)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${arg_LINKS})
  velmora_use_pch(${target} std)
  foreach(dir IN LISTS arg_MODULES)
    add_subdirectory(${PROJECT_SOURCE_DIR}/${dir} ${PROJECT_BINARY_DIR}/${dir})
  endforeach()
endfunction()

# velmora_module(<target> <deps>...): every .cpp in the calling folder (main.cpp excepted) joins
# <target>, which also links <deps>.
function(velmora_module target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  target_sources(${target} PRIVATE ${sources})
  if(ARGN)
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()

# velmora_child_host_beside(<target>): the child host (src/runtime/child_host), built with the target
# and linked beside its program (the folder it is built in), where spawn() looks for it.
function(velmora_child_host_beside target)
  add_dependencies(${target} velmora-child-host)
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    get_target_property(folder ${target} BINARY_DIR)
  endif()
  file(CREATE_LINK ${PROJECT_BINARY_DIR}/velmora-child-host ${folder}/velmora-child-host SYMBOLIC)
endfunction()

# How many test files compile as one.
set(VELMORA_TEST_UNITY_BATCH 6 CACHE STRING "Test files compiled together (unity build)")
# The most tests one ctest entry runs; a larger suite is cut into parts.
set(VELMORA_TEST_PART_SIZE 20 CACHE STRING "Most tests of one ctest entry")

# velmora_tests(<folder> <library>...): one GoogleTest program of every .cpp in the calling folder.
function(velmora_tests folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(exe velmora_${folder}_tests)
  add_executable(${exe} ${sources})
  # A test file compiles mostly the same templates (the message, the elements, the test library) as
  # its neighbours: a few files compiled as one take less than half the time.
  set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                          UNITY_BUILD_BATCH_SIZE ${VELMORA_TEST_UNITY_BATCH})
  # ctest starts the program once for every entry: a position-dependent program starts in about half
  # the time, having almost no relocations to apply.
  target_link_options(${exe} PRIVATE -no-pie)
  target_link_libraries(${exe} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${exe} PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_property(GLOBAL APPEND PROPERTY velmora_test_programs ${exe})
  velmora_child_host_beside(${exe})
  # The program's working folder sees the translations, as the program's run folder does: the
  # bundles are read once a process, so the first test to translate decides for all that follow.
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/resources/translations ${CMAKE_CURRENT_BINARY_DIR}/translations
       SYMBOLIC)
  # The ctest entries, one a test suite (cmake/test_suites.cmake), listed once the program is built.
  set(entries ${CMAKE_CURRENT_BINARY_DIR}/${exe}_entries.cmake)
  add_custom_command(
    TARGET ${exe} POST_BUILD
    BYPRODUCTS ${entries}
    COMMAND ${CMAKE_COMMAND} -D EXECUTABLE=$<TARGET_FILE:${exe}> -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
            -D CTEST_FILE=${entries} -D PART_SIZE=${VELMORA_TEST_PART_SIZE} -D LABEL=${folder}
            -P ${PROJECT_SOURCE_DIR}/cmake/test_suites.cmake
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake)
  file(WRITE ${include_file}
       "set(velmora_test_env [==[${VELMORA_TEST_ENV}]==])\n"
       "if(EXISTS [==[${entries}]==])\n"
       "  include([==[${entries}]==])\n"
       "else()\n"
       "  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# velmora_pick_pch(<target> <family> <qt family>): the family's precompiled header or, when the target
# links the Qt renderer or Qt itself, the Qt family's.
function(velmora_pick_pch target family qt_family)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(links MATCHES "velmora_ui_qt|Qt6::")
    velmora_use_pch(${target} ${qt_family})
  else()
    velmora_use_pch(${target} ${family})
  endif()
endfunction()

# velmora_test_pchs(): once every test folder is read, each test program takes the tests' or the Qt
# tests' precompiled header.
function(velmora_test_pchs)
  get_property(programs GLOBAL PROPERTY velmora_test_programs)
  foreach(exe IN LISTS programs)
    velmora_pick_pch(${exe} tests qt_tests)
  endforeach()
endfunction()
