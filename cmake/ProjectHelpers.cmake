# One place that decides how every target of the project is compiled.

set(PROJECT_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

set(PROJECT_SANITIZE_FLAGS "")
if(SANITIZE)
  set(PROJECT_SANITIZE_FLAGS -fsanitize=${SANITIZE} -fno-omit-frame-pointer)
  if(SANITIZE MATCHES "undefined")
    list(APPEND PROJECT_SANITIZE_FLAGS -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${PROJECT_SANITIZE_FLAGS})
  add_link_options(${PROJECT_SANITIZE_FLAGS})
endif()

# GCC collects its own garbage each time its heap grows past a size it picks from the machine's
# memory (at most 128 MB). A unity batch allocates up to a gigabyte, so a compile spent 10-25 % of
# its time collecting. Collecting only past a gigabyte costs each compiler process at most that
# much more memory and leaves the objects unchanged.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=1048576)
endif()

# In the fuzzer build every library carries libFuzzer's coverage instrumentation, not only the
# harnesses: without it the fuzzer sees the edges of its harness and nothing of the reader it
# drives. The fuzzer binaries add the libFuzzer driver at link time (add_fuzz_target).
if(BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(project_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE ${PROJECT_WARNINGS})
endfunction()

# add_project_library(name SOURCES a.cpp b.cpp DEPS lib1 lib2 [PRIVATE_DEPS lib3])
# A library whose includes start at the repository root: static, or shared with
# -DBUILD_SHARED_LIBS=ON. The sanitized and fuzzing builds link shared: each of their hundred
# test and fuzzer executables would otherwise carry its own copy of every instrumented library,
# tens of gigabytes in all.
function(add_project_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} ${ARG_SOURCES})
  project_target_defaults(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Executables export their symbols (-rdynamic): the crash report's backtrace
# (backtrace_symbols_fd) can only name functions found in the dynamic symbol table.
function(project_executable_defaults target)
  project_target_defaults(${target})
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# add_project_executable(name SOURCES ... DEPS ...)
function(add_project_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  project_executable_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# add_project_test(name SOURCES ... DEPS ... [TIMEOUT seconds] [PER_TEST])
# One GoogleTest executable per library. Each test process runs in a sandbox folder of its own
# (tests/support/test_main.cpp), emptied before every test; fixtures are found through
# TEST_DATA_DIR (tests/data) and PROJECT_DATA_DIR (data/).
# CTest runs an executable's tests in shards, GoogleTest's own partition of the tests by
# GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX: about PROJECT_TESTS_PER_SHARD tests to a process
# (<name>.shard<i>), not a process per test. Starting a sanitized test process costs a third of a
# second (loading and relocating the project's libraries, the leak check at exit), more than most
# tests take, so one process per test spent most of the suite's time starting processes. One test
# of a shard is run with `<name> --gtest_filter=<Suite>.<Test>`.
# PER_TEST keeps one CTest test per TEST (gtest_discover_tests), for the executables whose tests
# each run for seconds (the whole-game runs): there the start is small and the finer parallelism
# and the per-test timeout count. Listing them starts the sanitized program, which on a loaded
# machine can take a minute: the listing's bound is a hang's.
# TIMEOUT (seconds) replaces ctest's default for every test (or shard) of the executable:
# whole-game runs take minutes under ThreadSanitizer on a loaded machine.
set(PROJECT_TESTS_PER_SHARD 30)

# The definitions every test executable compiles with; test_main, whose precompiled header they
# reuse, compiles with the same ones, so that header stays valid for them.
function(project_test_definitions target)
  target_compile_definitions(${target} PRIVATE
    TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    PROJECT_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
endfunction()

# ccache caches a compile that uses a precompiled header only when told that the header's
# macros and time stamps may be taken as they are (its "sloppiness"); without it every such
# compile runs the compiler again, on every machine that shares the cache.
# clang also stamps a precompiled header with the times of the headers it read and refuses it
# once they differ, so a header ccache brings back from another checkout would fail the build.
function(project_pch_launcher target)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$" AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CMAKE_CXX_COMPILER_LAUNCHER}")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
  endif()
endfunction()

function(add_project_test name)
  cmake_parse_arguments(ARG "PER_TEST" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  set(properties LABELS ${name})
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  project_executable_defaults(${name})
  # GCC 12's optimiser warns of out-of-bounds copies and reads inside std::string's own code
  # (char_traits' memcpy and memcmp, inlined into a test's `std::string(...) + "..."` or its
  # comparison with a string literal): a false alarm of that compiler, met in tests only. The
  # sanitized builds check the tests' memory at run time.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE
      "$<$<NOT:$<CONFIG:Debug>>:-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread>")
  endif()
  # In an optimised build the test executables' own files compile at -O1: the libraries, the
  # product, keep the build's optimisation, which is what the optimised run is there to check;
  # -O2 on test bodies costs a third more compile time and checks nothing more.
  target_compile_options(${name} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-O1>")
  # UNITY_BUILD_TESTS batches the test executables while the libraries compile file by file.
  if(UNITY_BUILD_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  endif()
  # In a unity build a test executable's files compile in batches like a library's: their
  # file-local names (fixtures, constants, helpers) differ between the files of one executable.
  # GCC takes every file of a batch but the first for a header, and warns of each test class
  # (outside the anonymous namespace) built on a fixture inside it, as it would of a header's
  # class that differs between the files including it; a batch is compiled once, so no class
  # can differ: the warning is off in unity builds.
  get_target_property(batched ${name} UNITY_BUILD)
  if(batched AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_main GTest::gtest GTest::gmock)
  project_test_definitions(${name})
  # GoogleTest and the common standard headers, compiled once on test_main
  # (tests/support/test_pch.h); -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON compiles without it.
  target_precompile_headers(${name} REUSE_FROM test_main)
  project_pch_launcher(${name})
  if(ARG_PER_TEST)
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 300
      PROPERTIES ${properties})
  else()
    # The folder's CMakeLists.txt may add sources after this call: count the tests once it has
    # been read.
    cmake_language(EVAL CODE
      "cmake_language(DEFER CALL project_add_test_shards [[${name}]] [[${properties}]])")
  endif()
endfunction()

# The shards of one test executable, as many as its sources hold tests by PROJECT_TESTS_PER_SHARD.
# A count gone stale (tests added since CMake last ran) only changes how the tests are spread:
# every shard count runs every test once.
function(project_add_test_shards name properties)
  get_target_property(sources ${name} SOURCES)
  set(count 0)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
    endif()
    if(source MATCHES "\\.cpp$" AND EXISTS "${source}")
      file(STRINGS "${source}" tests REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
      list(LENGTH tests found)
      math(EXPR count "${count} + ${found}")
    endif()
  endforeach()
  math(EXPR shards "(${count} + ${PROJECT_TESTS_PER_SHARD} - 1) / ${PROJECT_TESTS_PER_SHARD}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${name}.shard${index} COMMAND ${name}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}.shard${index} PROPERTIES ${properties}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# add_fuzz_target(name SOURCES harness.cpp DEPS ... CORPUS dir)
# The harness defines LLVMFuzzerTestOneInput. It is always linked with a small driver that
# replays every file of the corpus as a CTest test; with BUILD_FUZZERS and clang it is also
# built as a libFuzzer binary.
function(add_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  project_target_defaults(${name}_replay)
  target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS})
  add_test(NAME fuzz_replay.${name}
           COMMAND ${name}_replay ${ARG_CORPUS}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name}_fuzzer ${ARG_SOURCES})
    project_target_defaults(${name}_fuzzer)
    target_include_directories(${name}_fuzzer PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${ARG_DEPS})
    # Listed for scripts/fuzz.sh in <build>/fuzz_targets.txt (fuzz/CMakeLists.txt writes it).
    set_property(GLOBAL APPEND PROPERTY PROJECT_FUZZ_TARGETS "${name} ${ARG_CORPUS}")
  endif()
endfunction()
