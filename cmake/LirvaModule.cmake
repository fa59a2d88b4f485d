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

# Every target's moc runs through a wrapper that keeps it to our own headers
# (see cmake/moc-without-system-headers.in).
get_target_property(LIRVA_QT_MOC Qt6::moc IMPORTED_LOCATION)
configure_file("${CMAKE_CURRENT_LIST_DIR}/moc-without-system-headers.in" "${CMAKE_BINARY_DIR}/moc-without-system-headers"
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(LIRVA_MOC "${CMAKE_BINARY_DIR}/moc-without-system-headers")

function(_lirva_common target)
  set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE "${LIRVA_MOC}")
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
    # A short last batch (under a quarter of the size) joins the one before:
    # a unit of its own would parse every header again for a few sources
    # (tests_app_screens' last batch of one source cost 10 CPU-seconds).
    list(LENGTH batches full_batches)
    math(EXPR short_tail "${in_batch} * 4")
    if(full_batches GREATER 0 AND short_tail LESS batch)
      list(POP_BACK batches previous)
      list(APPEND batches "${previous}${content}")
    else()
      list(APPEND batches "${content}")
    endif()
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
  # Some targets get -pthread (which defines _REENTRANT) from their
  # libraries; gcc refuses a header built without it, so every user has it.
  target_compile_options(${target} PRIVATE -pthread)
  target_precompile_headers(${target} REUSE_FROM lirva_test_pch)
endfunction()

# lirva_module(<name> [SHARED] [SOURCES extra...] [DEPS targets...] [NO_PCH] [ALONE])
# Globs the folder's own *.cpp and *.h files.
#
# Most modules are a folder of two to five files. Built as a library of its
# own, each was one unit that parsed the Qt, QCoro and JSON headers again
# (about two thirds of its time), was scanned by moc and archived on its own:
# 121 such units were a third of the build. So the modules of an area (every
# folder under app/<area>/, every folder under host/, api/, ...) compile into
# one library, lirva_group_<area>, in shared batches, and lirva::<name> stays
# the name others link: an interface library that brings the area's library.
# File-local names must therefore be unique within an area, as in a test area.
# Their batches hold 32 sources: these units are lighter than the tests' (at
# most 2 GB each at 32), and each batch saved is a parse of the headers saved.
# A module that sets its own compile properties after this call, makes a
# shared library, or compiles generated sources stays a library of its own
# (ALONE, or any of SHARED, SOURCES, NO_PCH, UNITY_*); LIRVA_MODULE_GROUPS=OFF
# brings back a library per folder.
function(lirva_module name)
  cmake_parse_arguments(ARG "SHARED;NO_PCH;ALONE" "UNITY_BATCH_SIZE" "SOURCES;DEPS;UNITY_EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  _lirva_module_group(group)
  if(group AND LIRVA_MODULE_GROUPS AND LIRVA_UNITY_BUILD AND NOT LIRVA_PCH
     AND NOT ARG_SHARED AND NOT ARG_NO_PCH AND NOT ARG_ALONE AND NOT ARG_SOURCES
     AND NOT ARG_UNITY_BATCH_SIZE AND NOT ARG_UNITY_EXCLUDE)
    add_library(lirva_${name} INTERFACE)
    add_library(lirva::${name} ALIAS lirva_${name})
    target_link_libraries(lirva_${name} INTERFACE lirva_group_${group})
    set_property(GLOBAL APPEND PROPERTY LIRVA_MODULE_GROUPS_USED ${group})
    set_property(GLOBAL APPEND PROPERTY LIRVA_MODULE_GROUP_${group}_SOURCES ${sources})
    set_property(GLOBAL APPEND PROPERTY LIRVA_MODULE_GROUP_${group}_DEPS ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY LIRVA_MODULE_GROUP_${group}_MODULES lirva::${name} lirva_${name})
    return()
  endif()
  if(ARG_SHARED)
    add_library(lirva_${name} SHARED ${sources} ${ARG_SOURCES})
  else()
    add_library(lirva_${name} STATIC ${sources} ${ARG_SOURCES})
  endif()
  add_library(lirva::${name} ALIAS lirva_${name})
  _lirva_common(lirva_${name})
  if(group AND LIRVA_MODULE_GROUPS)
    _lirva_moc_without_link_order(lirva_${name})
  endif()
  target_link_libraries(lirva_${name} PUBLIC ${ARG_DEPS})
  _lirva_unity(lirva_${name} "${sources};${ARG_SOURCES}" "${ARG_UNITY_BATCH_SIZE}" ${ARG_UNITY_EXCLUDE})
  _lirva_maybe_pch(lirva_${name} "${sources};${ARG_SOURCES}" ${ARG_NO_PCH})
endfunction()

option(LIRVA_MODULE_GROUPS "One library per area of modules instead of one per folder" ON)
set(LIRVA_MODULE_GROUP_BATCH_SIZE 32 CACHE STRING "Sources per unity batch of an area's library")
set(LIRVA_MODULE_GROUP_ROOTS app host api toolkit cache utils bloc router)

# The area of the current module folder (see _lirva_area) when it is under
# one of the roots above; empty elsewhere (the tests' and benchmarks' support
# libraries stay libraries of their own), and for app/ itself.
function(_lirva_module_group out)
  _lirva_area("${CMAKE_SOURCE_DIR}" area)
  string(REGEX REPLACE "^app_.*" "app" root "${area}")
  if(NOT root IN_LIST LIRVA_MODULE_GROUP_ROOTS OR area STREQUAL "app")
    set(area "")
  endif()
  set(${out} "${area}" PARENT_SCOPE)
endfunction()

# The area of the current folder below `root`: <root>/app/<area>/... ->
# app_<area>, <root>/<area>/... -> <area>.
function(_lirva_area root out)
  file(RELATIVE_PATH relative "${root}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" ";" parts "${relative}")
  list(GET parts 0 area)
  list(LENGTH parts depth)
  if(area STREQUAL "app" AND depth GREATER 1)
    list(GET parts 1 sub)
    set(area "app_${sub}")
  endif()
  set(${out} "${area}" PARENT_SCOPE)
endfunction()

# moc of a library that may take part in a cycle of links (an area's library
# and a module of the same area built on its own link each other) runs
# without waiting for the libraries it links: CMake refuses a cycle that
# holds the utility targets that would order it. moc needs nothing they
# generate (the generated headers hold no Qt classes, and a missing include
# changes nothing it writes); the compiles still wait for them.
function(_lirva_moc_without_link_order target)
  set_property(TARGET ${target} PROPERTY AUTOGEN_ORIGIN_DEPENDS OFF)
endfunction()

# Called once every module is known (from the top CMakeLists.txt): the
# library of each area. A module's link to another of its own area is left
# out (the library would link itself); links between areas may go both ways,
# which static libraries allow.
function(lirva_module_group_libraries)
  get_property(groups GLOBAL PROPERTY LIRVA_MODULE_GROUPS_USED)
  list(REMOVE_DUPLICATES groups)
  foreach(group IN LISTS groups)
    get_property(sources GLOBAL PROPERTY LIRVA_MODULE_GROUP_${group}_SOURCES)
    get_property(deps GLOBAL PROPERTY LIRVA_MODULE_GROUP_${group}_DEPS)
    get_property(modules GLOBAL PROPERTY LIRVA_MODULE_GROUP_${group}_MODULES)
    list(REMOVE_DUPLICATES deps)
    if(deps AND modules)
      list(REMOVE_ITEM deps ${modules})
    endif()
    add_library(lirva_group_${group} STATIC ${sources})
    _lirva_common(lirva_group_${group})
    _lirva_moc_without_link_order(lirva_group_${group})
    target_link_libraries(lirva_group_${group} PUBLIC ${deps})
    _lirva_unity(lirva_group_${group} "${sources}" "${LIRVA_MODULE_GROUP_BATCH_SIZE}")
  endforeach()
endfunction()

# lirva_tests(<name> [SHARDS n] [EACH] [ALONE] [SOURCES extra...] [DEPS targets...])
# The folder's *_test.cpp files (plus any helper *.cpp/*.h in it) are tests
# run with the shared test main.
# By default they join the test program of their area (see
# _lirva_test_group): every folder under tests/app/<area>/ one program, every
# folder under tests/<area>/ elsewhere one program. A program per folder
# parsed the same test and Qt headers again in a unit of its own, was linked
# and scanned by moc on its own; a program per area compiles the folders'
# files in shared batches and is linked once. Its tests run in CTest as
# <area>_shard_<i>, through GoogleTest's sharding, so a parallel run still
# spreads them over the cores. Test names and file-local names must therefore
# be unique within an area.
# ALONE builds <name>_tests on its own and registers it as <name>, for a
# folder that sets properties of its own test or program.
# SHARDS n builds it alone and splits it into n CTest entries
# (<name>_shard_<i>).
# EACH builds it alone and runs every test in a process of its own
# (<name>.<Suite>.<Test>, listed when CTest starts): for tests that each start
# the whole app, whose work still under way at a test's end must never meet
# the next test's.
function(lirva_tests name)
  cmake_parse_arguments(ARG "NO_PCH;EACH;ALONE" "SHARDS" "SOURCES;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  set(extra)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(absolute "${source}" ABSOLUTE)
    list(APPEND extra "${absolute}")
  endforeach()
  if(NOT ARG_EACH AND NOT ARG_SHARDS AND NOT ARG_ALONE AND LIRVA_TEST_GROUPS)
    _lirva_test_group(group)
    set_property(GLOBAL APPEND PROPERTY LIRVA_TEST_GROUPS_USED ${group})
    set_property(GLOBAL APPEND PROPERTY LIRVA_TEST_GROUP_${group}_SOURCES ${sources} ${extra})
    set_property(GLOBAL APPEND PROPERTY LIRVA_TEST_GROUP_${group}_DEPS ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY LIRVA_TEST_GROUP_${group}_FOLDERS ${name})
    return()
  endif()
  add_executable(${name}_tests ${sources} ${extra})
  _lirva_common(${name}_tests)
  _lirva_test_warnings(${name}_tests)
  target_link_libraries(${name}_tests PRIVATE lirva::test_support ${ARG_DEPS})
  _lirva_unity(${name}_tests "${sources};${extra}" "")
  _lirva_maybe_pch(${name}_tests "${sources};${extra}" ${ARG_NO_PCH} <gtest/gtest.h>)
  _lirva_test_pch(${name}_tests ${ARG_NO_PCH})
  if(ARG_EACH)
    include(GoogleTest)
    gtest_discover_tests(${name}_tests
      TEST_PREFIX "${name}."
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "${LIRVA_TEST_ENVIRONMENT}" TIMEOUT 300)
  else()
    _lirva_add_test_shards(${name} ${name}_tests "${ARG_SHARDS}")
  endif()
endfunction()

set(LIRVA_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;LIRVA_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;LIRVA_SOURCE_ROOT=${CMAKE_SOURCE_DIR}")
option(LIRVA_TEST_GROUPS "One test program per area instead of one per folder" ON)

# _lirva_add_test_shards(<test name> <program> <shards or empty>)
function(_lirva_add_test_shards name program shards)
  if(shards AND shards GREATER 1)
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${name}_shard_${index} COMMAND ${program})
      set_tests_properties(${name}_shard_${index} PROPERTIES
        ENVIRONMENT "${LIRVA_TEST_ENVIRONMENT};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
        TIMEOUT 300)
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${program})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${LIRVA_TEST_ENVIRONMENT}" TIMEOUT 300)
  endif()
endfunction()

# The area of the current test folder: tests/app/<area>/... -> app_<area>,
# tests/<area>/... -> <area>.
function(_lirva_test_group out)
  _lirva_area("${CMAKE_SOURCE_DIR}/tests" area)
  set(${out} "${area}" PARENT_SCOPE)
endfunction()

# Called once every test folder is known (from the top CMakeLists.txt): one
# program per area, tests_<area>, one CTest entry per two folders it holds.
# g++ 12 optimising a test's inlined string literals and optional aggregates
# reports copies inside libstdc++'s char_traits that cannot overlap
# (-Wrestrict) and members of std::optional<QString> it cannot see
# initialised (-Wmaybe-uninitialized), both in the library's headers rather
# than in the test. Those two are off for test programs in optimised builds of
# that compiler only; the product keeps every warning.
function(_lirva_test_warnings target)
  set(gcc12_optimised "$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<NOT:$<CONFIG:Debug>>>")
  target_compile_options(${target} PRIVATE "$<${gcc12_optimised}:-Wno-restrict>"
                                           "$<${gcc12_optimised}:-Wno-maybe-uninitialized>")
endfunction()

function(lirva_test_group_programs)
  get_property(groups GLOBAL PROPERTY LIRVA_TEST_GROUPS_USED)
  list(REMOVE_DUPLICATES groups)
  foreach(group IN LISTS groups)
    get_property(sources GLOBAL PROPERTY LIRVA_TEST_GROUP_${group}_SOURCES)
    get_property(deps GLOBAL PROPERTY LIRVA_TEST_GROUP_${group}_DEPS)
    get_property(folders GLOBAL PROPERTY LIRVA_TEST_GROUP_${group}_FOLDERS)
    list(REMOVE_DUPLICATES deps)
    list(LENGTH folders folder_count)
    set(program tests_${group})
    set(test_name ${group})
    if(folder_count EQUAL 1)
      # An area of one folder keeps the folder's names.
      set(program ${folders}_tests)
      set(test_name ${folders})
    endif()
    add_executable(${program} ${sources})
    _lirva_common(${program})
    _lirva_test_warnings(${program})
    target_link_libraries(${program} PRIVATE lirva::test_support ${deps})
    _lirva_unity(${program} "${sources}" "")
    _lirva_test_pch(${program} OFF)
    math(EXPR shards "(${folder_count} + 1) / 2")
    _lirva_add_test_shards(${test_name} ${program} "${shards}")
  endforeach()
endfunction()

# lirva_benchmark(<name> [DEPS targets...])
function(lirva_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name}_bench ${sources} ${ARG_SOURCES})
  _lirva_common(${name}_bench)
  target_link_libraries(${name}_bench PRIVATE lirva::bench_support ${ARG_DEPS})
  _lirva_unity(${name}_bench "${sources};${ARG_SOURCES}" "")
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
# build the entry joins the one replay program, fuzz_replay (see
# lirva_fuzz_replay_program), and is registered as the test fuzz_<name>, which
# feeds each corpus file to it once, so a crash any fuzzing session found
# stays fixed.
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
    set_property(GLOBAL APPEND PROPERTY LIRVA_FUZZ_REPLAY_NAMES ${name})
    set_property(GLOBAL APPEND PROPERTY LIRVA_FUZZ_REPLAY_ENTRIES "${entry}")
    set_property(GLOBAL APPEND PROPERTY LIRVA_FUZZ_REPLAY_DEPS ${ARG_DEPS})
    add_test(NAME fuzz_${name} COMMAND fuzz_replay ${name} ${corpus})
    set_tests_properties(fuzz_${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT 300)
  endif()
endfunction()

# Called once every fuzz folder is known (from the top CMakeLists.txt). Fifty
# programs of one entry each cost a link, a moc scan and a parse of the same
# headers apiece; one program holds them all instead. Each entry's
# LLVMFuzzerTestOneInput is renamed where it is compiled (the fuzz preset
# builds the files unchanged), and the entries are compiled in batches like
# every other target's sources, so their file-local names must be unique
# (each entry keeps its own in a namespace named after it).
function(lirva_fuzz_replay_program)
  if(LIRVA_FUZZ)
    return()
  endif()
  get_property(names GLOBAL PROPERTY LIRVA_FUZZ_REPLAY_NAMES)
  get_property(deps GLOBAL PROPERTY LIRVA_FUZZ_REPLAY_DEPS)
  if(NOT names)
    return()
  endif()
  list(REMOVE_DUPLICATES deps)
  set(batch 1)
  if(LIRVA_UNITY_BUILD)
    set(batch ${LIRVA_UNITY_BATCH_SIZE})
  endif()
  set(folder "${CMAKE_BINARY_DIR}/fuzz_replay")
  _lirva_fuzz_entry_batches("${folder}" fuzz_replay ${batch} sources)
  set(declarations "")
  set(table "")
  foreach(name IN LISTS names)
    string(APPEND declarations
      "extern \"C\" int lirva_fuzz_entry_${name}(const std::uint8_t *data, std::size_t size);\n")
    string(APPEND table "    {\"${name}\", &lirva_fuzz_entry_${name}},\n")
  endforeach()
  file(CONFIGURE OUTPUT "${folder}/fuzz_replay_entries.cpp"
    CONTENT "// Generated: the entries fuzz_replay knows by name.\n#include \"tests/fuzz/support/replay/replay_entries.h\"\n\n${declarations}\nnamespace lirva::fuzz {\n\nstd::span<const ReplayEntry> replayEntries() {\n  static const ReplayEntry entries[] = {\n${table}  };\n  return entries;\n}\n\n} // namespace lirva::fuzz\n" @ONLY)
  add_executable(fuzz_replay ${sources} "${folder}/fuzz_replay_entries.cpp")
  _lirva_common(fuzz_replay)
  target_link_libraries(fuzz_replay PRIVATE lirva::fuzz_replay_main ${deps})
endfunction()

# _lirva_fuzz_entry_batches(<folder> <prefix> <entries a batch> <out sources>
#                           [NAMES names... ENTRIES entries...])
# Writes the entries (by default every one known), each LLVMFuzzerTestOneInput
# renamed lirva_fuzz_entry_<name>, into batch files <folder>/<prefix>_<i>.cpp.
function(_lirva_fuzz_entry_batches folder prefix batch out)
  cmake_parse_arguments(ARG "" "" "NAMES;ENTRIES" ${ARGN})
  if(ARG_NAMES)
    set(names ${ARG_NAMES})
    set(entries ${ARG_ENTRIES})
  else()
    get_property(names GLOBAL PROPERTY LIRVA_FUZZ_REPLAY_NAMES)
    get_property(entries GLOBAL PROPERTY LIRVA_FUZZ_REPLAY_ENTRIES)
  endif()
  set(content "")
  set(in_batch 0)
  set(index 0)
  set(sources)
  foreach(name entry IN ZIP_LISTS names entries)
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${entry}")
    string(APPEND content
      "#define LLVMFuzzerTestOneInput lirva_fuzz_entry_${name}\n"
      "#include \"${relative}\"\n"
      "#undef LLVMFuzzerTestOneInput\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL batch)
      file(CONFIGURE OUTPUT "${folder}/${prefix}_${index}.cpp"
        CONTENT "// Generated: a batch of fuzz entries.\n${content}" @ONLY)
      list(APPEND sources "${folder}/${prefix}_${index}.cpp")
      math(EXPR index "${index} + 1")
      set(in_batch 0)
      set(content "")
    endif()
  endforeach()
  if(in_batch GREATER 0)
    file(CONFIGURE OUTPUT "${folder}/${prefix}_${index}.cpp"
      CONTENT "// Generated: a batch of fuzz entries.\n${content}" @ONLY)
    list(APPEND sources "${folder}/${prefix}_${index}.cpp")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
