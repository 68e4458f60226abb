# Helpers shared by every folder: one static library per source folder, one test program per
# test folder, one Google Benchmark program per hot path, one fuzz target per parser.

# Headers that nearly every file of a Qt layer parses, parsed once per library. (The test programs
# gain nothing from it: their batches of files parse them once per batch already.)
set(SONVARD_QT_HEADERS <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QHeaderView>
    <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QMessageBox> <QMouseEvent> <QPainter> <QPointer> <QPushButton>
    <QString> <QTableWidget> <QTimer> <QWidget>
    <algorithm> <functional> <map> <memory> <optional> <string> <vector>)

function(sonvard_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(SONVARD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Adds every direct subfolder of `dir` that has a CMakeLists.txt, so new folders need no edit here.
function(sonvard_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# sonvard_add_library(<name> [QT] DEPS <targets...>)
# Builds every .cpp/.h of the current folder into the static library sv_<name>; QT libraries are
# left out when the Qt layers are not built (SONVARD_GUI off, as in the fuzz build).
function(sonvard_add_library name)
  # ENVIRONMENT: variables the tests run with (e.g. QT_QPA_PLATFORM=xcb for OpenGL views).
  # LOCK: a resource the tests share with other programs' tests; ctest runs them one at a time.
  cmake_parse_arguments(ARG "QT" "LOCK" "DEPS;ENVIRONMENT" ${ARGN})
  if(ARG_QT AND NOT SONVARD_GUI)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  # A subfolder with a CMakeLists.txt of its own is a library of its own (a higher layer).
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  foreach(child ${children})
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      list(FILTER sources EXCLUDE REGEX "^${child}/")
    endif()
  endforeach()
  add_library(sv_${name} STATIC ${sources})
  target_include_directories(sv_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(sv_${name} PUBLIC ${ARG_DEPS})
  if(ARG_QT)
    set_target_properties(sv_${name} PROPERTIES AUTOMOC ON)
    target_precompile_headers(sv_${name} PRIVATE ${SONVARD_QT_HEADERS})
  endif()
  sonvard_warnings(sv_${name})
endfunction()

# sonvard_add_tests(<name> [QT] DEPS <targets...>)
# One test program tests_<name> from every .cpp of the current folder; each test is a ctest case.
# QT programs get a main that creates a QApplication (offscreen when no display is set).
function(sonvard_add_tests name)
  # ENVIRONMENT: variables the tests run with (e.g. QT_QPA_PLATFORM=xcb for OpenGL views).
  # LOCK: a resource the tests share with other programs' tests; ctest runs them one at a time.
  cmake_parse_arguments(ARG "QT" "LOCK" "DEPS;ENVIRONMENT" ${ARGN})
  if(ARG_QT AND NOT SONVARD_GUI)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_executable(tests_${name} ${sources})
  target_include_directories(tests_${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  if(ARG_QT)
    set_target_properties(tests_${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(tests_${name} PRIVATE ${ARG_DEPS} sv_qt_test_main)
  else()
    target_link_libraries(tests_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(tests_${name} PRIVATE
      SONVARD_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SONVARD_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Test bodies gain nothing from optimisation while template-heavy tests cost most of the build;
  # the code under test keeps the build's level in its libraries.
  target_compile_options(tests_${name} PRIVATE -O0)
  # Test files share heavy headers (gtest, Qt, the kind templates): compiled in batches, each
  # header is parsed once per batch instead of once per file.
  if(SONVARD_UNITY_TESTS)
    set_target_properties(tests_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
    # A fixture in an unnamed namespace counts as a header's type inside a batch.
    target_compile_options(tests_${name} PRIVATE -Wno-subobject-linkage)
  endif()
  sonvard_warnings(tests_${name})
  set(properties)
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_LOCK)
    list(APPEND properties RESOURCE_LOCK "${ARG_LOCK}")
  endif()
  if(properties)
    list(PREPEND properties PROPERTIES)
  endif()
  gtest_discover_tests(tests_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY "${PROJECT_BINARY_DIR}" ${properties})
endfunction()

# sonvard_add_benchmark(<name> SOURCES <files...> DEPS <targets...>): bench_<name>, run by hand.
function(sonvard_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} bench_reporter benchmark::benchmark)
  target_compile_definitions(bench_${name} PRIVATE SONVARD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  sonvard_warnings(bench_${name})
endfunction()

# sonvard_add_fuzzer(<name> SOURCES <files...> DEPS <targets...> [CORPUS <dir>])
# With SONVARD_FUZZ a libFuzzer program; otherwise the same entry point driven by a small
# deterministic random driver, run as a ctest case so that every build exercises it.
function(sonvard_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  sonvard_warnings(fuzz_${name})
  if(SONVARD_FUZZ)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY SONVARD_FUZZERS fuzz_${name})
  else()
    target_sources(fuzz_${name} PRIVATE "${PROJECT_SOURCE_DIR}/fuzz/support/StandaloneFuzzMain.cpp")
    set(corpus_arg "")
    if(ARG_CORPUS)
      set(corpus_arg "${ARG_CORPUS}")
    endif()
    add_test(NAME fuzz_${name} COMMAND fuzz_${name} --runs=20000 ${corpus_arg})
  endif()
endfunction()
