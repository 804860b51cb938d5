# Build helpers shared by every folder.
#
# corvel_folder_library(<target> DEPS <libs...>)
#   One library per folder, made of every .cpp in the folder except the *_test.cpp files.
# corvel_folder_tests(<label> DEPS <libs...>)
#   One test executable per folder from its *_test.cpp files; each test is its own CTest
#   entry (one process per test) labelled with the folder, e.g. "backend.record".
# corvel_test_executable(<name> LABELS <labels...> SOURCES <files...> DEPS <libs...>)
#   A test executable with a chosen name and labels (cross-module and concurrency tests).
# With TSAN, the executable also belongs to the ThreadSanitizer run: the target tsan_tests builds
# every such executable, and corvel_write_tsan_labels() writes the ctest label expression that
# selects their tests to <build>/tsan-labels.txt (a discovered test carries a single label).

if(CORVEL_BUILD_FUZZ)
  # Every library carries the fuzzer's coverage instrumentation; only the fuzz programs link its
  # main. -fsanitize=function (Clang's UBSan) finds no type data in the GCC-built libraries.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer
                      "SHELL:-include ${CMAKE_SOURCE_DIR}/fuzz/SourceLocationShim.h")
  add_link_options(-fsanitize=address,undefined)
elseif(CORVEL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(CORVEL_SANITIZE STREQUAL "thread")
  # -Wno-tsan: the warning about fences that TSan cannot see fires on Asio's own code.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  add_link_options(-fsanitize=thread)
endif()

# Our own code builds without warnings; system and library headers (include paths under /usr)
# are not ours and stay quiet as system headers.
option(CORVEL_WARNINGS_AS_ERRORS "Build the project's own code with warnings as errors" ON)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(CORVEL_WARNINGS_AS_ERRORS)
  # The flow-based warnings of the optimiser (GCC 12, -O2 and up) also fire on the standard
  # library's code inlined into ours, with false alarms: they stay warnings.
  add_compile_options(-Werror -Wno-error=restrict -Wno-error=array-bounds -Wno-error=stringop-overflow
                      -Wno-error=stringop-overread -Wno-error=maybe-uninitialized)
endif()

if(CORVEL_BUILD_TESTS)
  add_custom_target(tsan_tests)
endif()

function(corvel_folder_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

function(corvel_test_executable name)
  cmake_parse_arguments(ARG "TSAN" "" "LABELS;SOURCES;DEPS" ${ARGN})
  if(NOT CORVEL_BUILD_TESTS OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_TSAN)
    add_dependencies(tsan_tests ${name})
    set_property(GLOBAL APPEND PROPERTY CORVEL_TSAN_LABELS ${ARG_LABELS})
  endif()
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE CORVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                               CORVEL_ASSETS_DIR="${CORVEL_ASSETS_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 120)
endfunction()

function(corvel_folder_tests label)
  cmake_parse_arguments(ARG "TSAN" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  string(REPLACE "." "_" name "${label}_tests")
  set(tsan)
  if(ARG_TSAN)
    set(tsan TSAN)
  endif()
  corvel_test_executable(${name} ${tsan} LABELS ${label} SOURCES ${tests} DEPS ${ARG_DEPS})
endfunction()

function(corvel_write_tsan_labels)
  get_property(labels GLOBAL PROPERTY CORVEL_TSAN_LABELS)
  list(TRANSFORM labels REPLACE "\\." "\\\\.")
  list(JOIN labels "|" alternatives)
  file(WRITE "${CMAKE_BINARY_DIR}/tsan-labels.txt" "^(${alternatives})$\n")
endfunction()

# corvel_fuzz_target(<name> DEPS <libs...>)
#   The fuzz target fuzz/<name>_fuzz.cpp (with the shared FuzzGuard). With CORVEL_BUILD_FUZZ it
#   is the libFuzzer program fuzz_<name>; in a test build it is the replay program
#   fuzz_<name>_replay, and the test fuzz.<name> (label "fuzz") feeds it the seeds that
#   fuzz/make_seeds.py writes into the build folder and the inputs kept in fuzz/regressions/<name>/.
function(corvel_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(sources "${CMAKE_SOURCE_DIR}/fuzz/${name}_fuzz.cpp" "${CMAKE_SOURCE_DIR}/fuzz/FuzzGuard.cpp")
  if(CORVEL_BUILD_FUZZ)
    add_executable(fuzz_${name} ${sources})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(fuzz_${name} PRIVATE CORVEL_FUZZ_TIME_LIMIT=1)
    set(program fuzz_${name})
  elseif(CORVEL_BUILD_TESTS)
    add_executable(fuzz_${name}_replay ${sources} "${CMAKE_SOURCE_DIR}/fuzz/FuzzReplayMain.cpp")
    add_dependencies(fuzz_${name}_replay fuzz_seeds)
    add_test(NAME fuzz.${name}
             COMMAND fuzz_${name}_replay "--required=${CORVEL_FUZZ_SEEDS_DIR}/${name}"
                     "${CMAKE_SOURCE_DIR}/fuzz/regressions/${name}")
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
    set(program fuzz_${name}_replay)
  else()
    return()
  endif()
  target_include_directories(${program} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${program} PRIVATE ${ARG_DEPS} Threads::Threads)
  target_compile_definitions(${program} PRIVATE CORVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                CORVEL_ASSETS_DIR="${CORVEL_ASSETS_DIR}")
endfunction()
