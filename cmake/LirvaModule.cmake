# Helpers shared by every module's CMakeLists.txt.
#
# Conventions:
#   * one folder = one module = one library named lirva_<name> (alias lirva::<name>);
#   * sources are the *.cpp/*.h files of the folder itself (not of sub-folders,
#     which are modules of their own);
#   * includes are written from the repository root: #include "utils/clock.h".

set(LIRVA_WARNINGS -Wall -Wextra -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports the frame it synthesises for a coroutine template
  # instantiated with a lambda (CacheDatabase::run, ServiceContainer's async
  # factories, runTask) as a header type holding a file-local type. Each such
  # frame exists in one translation unit only, so there is nothing for the
  # one-definition rule to catch; every report of this kind is that frame.
  list(APPEND LIRVA_WARNINGS -Wno-subobject-linkage)
endif()
# The check preset (scripts/test, CI) turns every warning into an error, so a
# new one fails the build instead of joining a list nobody reads.
option(LIRVA_WERROR "Treat compiler warnings as errors" OFF)
if(LIRVA_WERROR)
  list(APPEND LIRVA_WARNINGS -Werror)
endif()
set(LIRVA_PCH_HEADERS
  <QtCore/QObject>
  <QtCore/QString>
  <QtCore/QByteArray>
  <QtCore/QList>
  <QtCore/QHash>
  <QtCore/QPointer>
  <QtCore/QTimer>
  <nlohmann/json.hpp>
  <qcoro/qcorotask.h>
  <functional>
  <memory>
  <optional>
  <string>
  <vector>)

function(lirva_add_module_folders root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt")
  list(SORT lists)
  # Support folders first: other folders' targets may refer to theirs while
  # being configured (the shared test precompiled header).
  set(support ${lists})
  list(FILTER support INCLUDE REGEX "/support/CMakeLists.txt$")
  list(FILTER lists EXCLUDE REGEX "/support/CMakeLists.txt$")
  list(PREPEND lists ${support})
  foreach(list_file IN LISTS lists)
    get_filename_component(dir "${list_file}" DIRECTORY)
    add_subdirectory("${dir}")
  endforeach()
endfunction()

function(_lirva_common target)
  target_compile_options(${target} PRIVATE ${LIRVA_WARNINGS})
  # Qt Test names each target's own folders in these; nothing reads them (no
  # QFINDTESTDATA), and left defined they would differ between the test
  # targets and make gcc refuse their shared precompiled header.
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>
    $<BUILD_INTERFACE:${CMAKE_BINARY_DIR}/generated>)
  if(LIRVA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# Every target is a unity build: its sources are compiled a batch at a time,
# so the heavy headers (Qt, QCoro, nlohmann, gtest) are parsed once per batch
# instead of once per file. File-local names must therefore be unique within
# a target (name test helpers after their suite). Developers who want one
# object per file (to find such a clash, or for a quick rebuild of one file)
# configure with -DLIRVA_UNITY_BUILD=OFF.
#
# The batch files are our own rather than CMake's UNITY_BUILD: CMake's include
# each source by its absolute path, which makes every batch a compiler-cache
# miss in a clone in another folder. Ours include them from the repository
# root, which is on the include path.
option(LIRVA_UNITY_BUILD "Compile each target's sources in batches" ON)
set(LIRVA_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")

# _lirva_unity(<target> <sources> [batch size] [excluded sources...])
function(_lirva_unity target sources)
  if(NOT LIRVA_UNITY_BUILD)
    return()
  endif()
  set(batch ${LIRVA_UNITY_BATCH_SIZE})
  if(ARGC GREATER 2 AND ARGV2)
    set(batch ${ARGV2})
  endif()
  # The excluded sources follow the batch size, which may be an empty
  # argument: ${ARGN} would drop that, so they are read by position.
  set(excluded)
  if(ARGC GREATER 3)
    math(EXPR last_arg "${ARGC} - 1")
    foreach(arg_index RANGE 3 ${last_arg})
      list(APPEND excluded "${ARGV${arg_index}}")
    endforeach()
  endif()
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(units)
  foreach(source IN LISTS sources)
    get_filename_component(absolute "${source}" ABSOLUTE)
    get_filename_component(file_name "${source}" NAME)
    # Generated sources compile on their own: a batch includes sources from
    # the repository root, and they may not exist before their generator runs.
    string(FIND "${absolute}" "${CMAKE_BINARY_DIR}/" in_build)
    if(NOT file_name IN_LIST excluded AND NOT in_build EQUAL 0)
      list(APPEND units "${absolute}")
    endif()
  endforeach()
  list(SORT units)
  list(LENGTH units count)
  if(count LESS 2)
    return()
  endif()
  set(index 0)
  set(in_batch 0)
  set(content "")
  set(batched)
  set(batches)
  foreach(unit IN LISTS units)
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${unit}")
    string(APPEND content "#include \"${relative}\"\n")
    list(APPEND batched "${unit}")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL batch)
      list(APPEND batches "${content}")
      set(in_batch 0)
      set(content "")
    endif()
  endforeach()
  if(in_batch GREATER 0)
    list(APPEND batches "${content}")
  endif()
  list(LENGTH batches batch_count)
  math(EXPR last "${batch_count} - 1")
  get_target_property(automoc ${target} AUTOMOC)
  foreach(index RANGE ${last})
    list(GET batches ${index} content)
    if(automoc AND index EQUAL last)
      # The target's moc output joins its last batch instead of being a
      # translation unit of its own that parses the Qt headers once more. It
      # is reached relative to the batch file, so the compile stays the same
      # in a clone in another folder.
      string(APPEND content "#include \"../${target}_autogen/mocs_compilation.cpp\"\n")
      set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
        PROPERTIES HEADER_FILE_ONLY ON)
    endif()
    _lirva_unity_write(${target} ${index} "${content}")
  endforeach()
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

function(_lirva_unity_write target index content)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cpp")
  # Rewritten only when the batch changes, so nothing rebuilds needlessly.
  file(CONFIGURE OUTPUT "${file}"
    CONTENT "// Generated: one batch of ${target}'s sources.\n${content}" @ONLY)
  target_sources(${target} PRIVATE "${file}")
endfunction()

# Precompiled headers are off by default: with unity batches they cost more
# to build than they save, and a compile that reads one is harder to share
# through the compiler cache. LIRVA_PCH=ON brings back one per target with
# enough sources.
option(LIRVA_PCH "Precompiled headers for targets with many sources" OFF)
set(LIRVA_PCH_MIN_SOURCES 6)
function(_lirva_maybe_pch target sources no_pch)
  if(no_pch OR NOT LIRVA_PCH)
    return()
  endif()
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count GREATER_EQUAL LIRVA_PCH_MIN_SOURCES)
    target_precompile_headers(${target} PRIVATE ${LIRVA_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# Every test target parses the same heavy headers (gtest, gmock, Qt, QCoro,
# nlohmann); LIRVA_TEST_PCH=ON builds one precompiled header for them all.
# Off by default: measured with unity batches, loading it cost more system
# time than parsing saved (cold build 1,993 against 1,710 CPU-seconds). Its
# headers must not read macros that differ per target (Qt Test's
# QT_TESTCASE_* do), or a target silently falls back to parsing them.
option(LIRVA_TEST_PCH "One precompiled header shared by every test target" OFF)
set(LIRVA_TEST_PCH_HEADERS
  <gtest/gtest.h>
  <gmock/gmock.h>
  <QtWidgets/QWidget>
  ${LIRVA_PCH_HEADERS})
function(_lirva_test_pch target no_pch)
  if(no_pch OR NOT LIRVA_TEST_PCH OR LIRVA_PCH)
    return()
  endif()
  # Resolved when CMake generates, so the order of the test folders is free.
  target_precompile_headers(${target} REUSE_FROM lirva_test_pch)
endfunction()

# lirva_module(<name> [SHARED] [SOURCES extra...] [DEPS targets...] [NO_PCH])
# Globs the folder's own *.cpp and *.h files.
function(lirva_module name)
  cmake_parse_arguments(ARG "SHARED;NO_PCH" "UNITY_BATCH_SIZE" "SOURCES;DEPS;UNITY_EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  if(ARG_SHARED)
    add_library(lirva_${name} SHARED ${sources} ${ARG_SOURCES})
  else()
    add_library(lirva_${name} STATIC ${sources} ${ARG_SOURCES})
  endif()
  add_library(lirva::${name} ALIAS lirva_${name})
  _lirva_common(lirva_${name})
  target_link_libraries(lirva_${name} PUBLIC ${ARG_DEPS})
  _lirva_unity(lirva_${name} "${sources};${ARG_SOURCES}" "${ARG_UNITY_BATCH_SIZE}" ${ARG_UNITY_EXCLUDE})
  _lirva_maybe_pch(lirva_${name} "${sources};${ARG_SOURCES}" ${ARG_NO_PCH})
endfunction()

# lirva_tests(<name> [SHARDS n] [SOURCES extra...] [DEPS targets...])
# Builds <name>_tests from the folder's *_test.cpp files (plus any helper
# *.cpp/*.h in it) with the shared test main, and registers it with CTest.
# SHARDS splits a long binary into n CTest entries (<name>_shard_<i>), each
# running every n-th test through GoogleTest's sharding, so a parallel run
# spreads it over several cores instead of waiting on one.
# EACH runs every test in a process of its own (<name>.<Suite>.<Test>, listed
# when CTest starts): for tests that each start the whole app, whose work
# still under way at a test's end must never meet the next test's.
function(lirva_tests name)
  cmake_parse_arguments(ARG "NO_PCH;EACH" "SHARDS" "SOURCES;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  add_executable(${name}_tests ${sources} ${ARG_SOURCES})
  _lirva_common(${name}_tests)
  target_link_libraries(${name}_tests PRIVATE lirva::test_support ${ARG_DEPS})
  _lirva_unity(${name}_tests "${sources};${ARG_SOURCES}" "")
  _lirva_maybe_pch(${name}_tests "${sources};${ARG_SOURCES}" ${ARG_NO_PCH} <gtest/gtest.h>)
  _lirva_test_pch(${name}_tests ${ARG_NO_PCH})
  set(environment "QT_QPA_PLATFORM=offscreen;LIRVA_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;LIRVA_SOURCE_ROOT=${CMAKE_SOURCE_DIR}")
  if(ARG_EACH)
    include(GoogleTest)
    gtest_discover_tests(${name}_tests
      TEST_PREFIX "${name}."
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
  elseif(ARG_SHARDS)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${name}_shard_${index} COMMAND ${name}_tests)
      set_tests_properties(${name}_shard_${index} PROPERTIES
        ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}"
        TIMEOUT 300)
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name}_tests)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
  endif()
endfunction()

# lirva_benchmark(<name> [DEPS targets...])
function(lirva_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name}_bench ${sources} ${ARG_SOURCES})
  _lirva_common(${name}_bench)
  target_link_libraries(${name}_bench PRIVATE lirva::bench_support ${ARG_DEPS})
endfunction()

# lirva_app_module(<name> ...): a module of the application library. Same
# arguments as lirva_module; the module is linked into the App shared
# library. Features register through explicit calls (no static
# initialisers), so plain static linking keeps everything that is used.
function(lirva_app_module name)
  lirva_module(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY LIRVA_APP_MODULES lirva_${name})
endfunction()

# Called once every module is known (deferred from app/CMakeLists.txt).
function(lirva_link_app_modules)
  get_property(modules GLOBAL PROPERTY LIRVA_APP_MODULES)
  foreach(module IN LISTS modules)
    target_link_libraries(App PRIVATE ${module})
  endforeach()
endfunction()

# lirva_fuzz_target(<name> [DEPS targets...])
# The folder holds <name>_fuzz.cpp, which defines LLVMFuzzerTestOneInput, and
# corpus/, a few inputs kept in the repository. In the fuzz preset
# (LIRVA_FUZZ) this builds <name>_fuzz, a libFuzzer program. In every other
# build it builds <name>_fuzz_replay, which feeds each corpus file to the same
# entry point once, and registers it as the test fuzz_<name>, so a crash any
# fuzzing session found stays fixed.
function(lirva_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(entry "${CMAKE_CURRENT_SOURCE_DIR}/${name}_fuzz.cpp")
  set(corpus "${CMAKE_CURRENT_SOURCE_DIR}/corpus")
  if(LIRVA_FUZZ)
    add_executable(${name}_fuzz ${entry})
    _lirva_common(${name}_fuzz)
    target_link_libraries(${name}_fuzz PRIVATE lirva::fuzz_support ${ARG_DEPS})
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name}_fuzz)
  else()
    add_executable(${name}_fuzz_replay ${entry})
    _lirva_common(${name}_fuzz_replay)
    target_link_libraries(${name}_fuzz_replay PRIVATE lirva::fuzz_replay_main ${ARG_DEPS})
    add_test(NAME fuzz_${name} COMMAND ${name}_fuzz_replay ${corpus})
    set_tests_properties(fuzz_${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT 300)
  endif()
endfunction()
