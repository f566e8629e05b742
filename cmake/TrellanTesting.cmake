# trellan_add_test(<name> LABEL <area> SOURCES ... [LIBS ...] [QT] [PLAIN] [VENDOR_FILES])
# One test executable in the program folder, registered with CTest under its
# area label, with a HOME and XDG_CONFIG_HOME of its own. QT and PLAIN tests
# bring their own main; the others run under GoogleTest. Every test finds the
# vendors' GSD files through TRELLAN_GSD_REAL_DIR. A VENDOR_FILES test runs only
# over them: when they are absent its cases skip with TRELLAN_NO_VENDOR_FILES
# in the message, and CTest reports the test as skipped rather than passed.
# The simulated router answers without its selection dialog in every test
# (TRELLAN_SIMULATOR_NO_DIALOG), so that no test waits for a user; a test of the
# dialog itself unsets it.
set(TRELLAN_NO_VENDOR_FILES "no vendors' GSD files at")

# The demo GSD files as the tests read them (TRELLAN_TEST_GSD_DIR): a copy of
# their own, written when a file of data/GSD changes. The program folder's
# catalog is copied anew by every build, and a build running beside the tests
# would rewrite a file under a test that reads it.
set(TRELLAN_TEST_GSD_DIR "${CMAKE_BINARY_DIR}/testdata/GSD")
function(trellan_copy_test_gsd)
  file(GLOB demoFiles CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/GSD/*")
  set(copies)
  foreach(file ${demoFiles})
    get_filename_component(name "${file}" NAME)
    list(APPEND copies "${TRELLAN_TEST_GSD_DIR}/${name}")
  endforeach()
  add_custom_command(OUTPUT ${copies}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${TRELLAN_TEST_GSD_DIR}"
    COMMAND ${CMAKE_COMMAND} -E copy ${demoFiles} "${TRELLAN_TEST_GSD_DIR}"
    DEPENDS ${demoFiles}
    COMMENT "Copying the demo GSD files for the tests into ${TRELLAN_TEST_GSD_DIR}")
  add_custom_target(trellan_test_gsd DEPENDS ${copies})
endfunction()

# A test program's own code is compiled without optimisation, whatever the
# build's level: it runs for moments while the code it calls (the engine, the
# windows, Qt) does the work, and optimising it, sanitized, cost a third or
# more of each test source's compile time. The precompiled headers a test shares are
# built the same way, as a compiler takes them only at the level they were
# made with.
function(trellan_compile_as_test_code name)
  target_compile_options(${name} PRIVATE -O0)
endfunction()

# Qt's widget headers are a quarter of a million lines in each test source and
# most of a test's build time (more so under the sanitizers): the Qt test
# programs share one precompiled copy. Qt Test's own headers stay out of it,
# as they read a macro that differs from test to test.
function(trellan_share_qt_test_headers name)
  if(NOT TARGET trellan_qt_test_headers)
    add_library(trellan_qt_test_headers STATIC "${PROJECT_SOURCE_DIR}/cmake/QtTestHeaders.cpp")
    target_link_libraries(trellan_qt_test_headers PRIVATE Qt6::Widgets)
    target_precompile_headers(trellan_qt_test_headers PRIVATE <QtWidgets>)
    trellan_compile_as_test_code(trellan_qt_test_headers)
  endif()
  target_precompile_headers(${name} REUSE_FROM trellan_qt_test_headers)
endfunction()

# GoogleTest's header, and the standard headers it and most tests read, are a
# few seconds of every GoogleTest source: the GoogleTest programs share one
# precompiled copy too.
function(trellan_share_gtest_headers name)
  if(NOT TARGET trellan_gtest_headers)
    add_library(trellan_gtest_headers STATIC "${PROJECT_SOURCE_DIR}/cmake/GTestHeaders.cpp")
    target_link_libraries(trellan_gtest_headers PRIVATE GTest::gtest)
    # Made as the programs' own code is, position independent for an
    # executable, or the compiler passes it by.
    set_target_properties(trellan_gtest_headers PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(trellan_gtest_headers PRIVATE -fPIE)
    target_precompile_headers(trellan_gtest_headers PRIVATE
      <gtest/gtest.h> <algorithm> <filesystem> <fstream> <functional> <string> <vector>)
    trellan_compile_as_test_code(trellan_gtest_headers)
  endif()
  target_precompile_headers(${name} REUSE_FROM trellan_gtest_headers)
endfunction()

# Every Qt test program waits at its end for the threads Qt started for it
# (QtTestProgramEnd.cpp says why); compiled once for all of them.
function(trellan_end_with_qt_threads name)
  if(NOT TARGET trellan_qt_test_end)
    add_library(trellan_qt_test_end OBJECT "${PROJECT_SOURCE_DIR}/cmake/QtTestProgramEnd.cpp")
  endif()
  target_link_libraries(${name} PRIVATE trellan_qt_test_end)
endfunction()

# The test programs are linked with lld where the machine has it: it links
# the sanitized test programs in half the time of the default linker. The
# program and the libraries that ship keep the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" TRELLAN_TESTS_LINK_WITH_LLD)

# A test's time-out guards against a hang, not against a slow machine: the
# times the tests name are what they take at most on a quiet one, and a busy
# machine (the sanitizers, other builds beside the run, two cores) may take
# several times that. A test may finish as late as this factor allows.
set(TRELLAN_TEST_TIMEOUT_FACTOR 5 CACHE STRING "How many times its own time-out a test may take on a busy machine")

function(trellan_add_test name)
  cmake_parse_arguments(T "QT;PLAIN;VENDOR_FILES" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  trellan_compile_as_test_code(${name})
  if(TRELLAN_TESTS_LINK_WITH_LLD)
    target_link_options(${name} PRIVATE -fuse-ld=lld)
  endif()
  # A test of Qt Core alone has no widget headers to share.
  if(T_QT AND NOT "Qt6::Core" IN_LIST T_LIBS)
    trellan_share_qt_test_headers(${name})
  endif()
  if(T_QT)
    trellan_end_with_qt_threads(${name})
  endif()
  # Every test of the program finds the helpers all of them share (Patience.h).
  if(T_QT AND name MATCHES "^app_")
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/app/services/tests")
  endif()
  # The file that gathers a program's moc output is empty where a test includes
  # its own (as they do), yet reading the shared headers into it costs seconds
  # of every Qt test program's build.
  get_target_property(automoc ${name} AUTOMOC)
  if(automoc OR T_QT)
    set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  if(NOT T_QT AND NOT T_PLAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
    trellan_share_gtest_headers(${name})
  endif()
  if(NOT TARGET trellan_test_gsd)
    trellan_copy_test_gsd()
  endif()
  add_dependencies(${name} trellan_test_gsd)
  set(home "${CMAKE_BINARY_DIR}/testhome/${name}")
  file(MAKE_DIRECTORY "${home}/config" "${home}/runtime")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${TRELLAN_BIN_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${TRELLAN_TEST_TIMEOUT_FACTOR}")
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/runtime;QT_QPA_PLATFORM=offscreen;TRELLAN_BIN_DIR=${TRELLAN_BIN_DIR};TRELLAN_SOURCE_DIR=${CMAKE_SOURCE_DIR};TRELLAN_TEST_GSD_DIR=${TRELLAN_TEST_GSD_DIR};TRELLAN_GSD_REAL_DIR=${TRELLAN_GSD_REAL_DIR};TRELLAN_SIMULATOR_NO_DIALOG=1")
  if(T_VENDOR_FILES)
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "${TRELLAN_NO_VENDOR_FILES}")
  endif()
  trellan_test_takes_processor(${name})
endfunction()

# Most tests keep a processor busy while they run; some spend minutes waiting
# on the simulated bus or on timers and use it for seconds. Where CTest is
# given a resource file naming how many processors there are (test.sh writes
# one, with a slot per job), a busy test takes a processor slot and a waiting
# test none, so that the waits run beside the work instead of holding the
# slots of a small machine idle. Without such a file CTest counts every test
# as one job, as usual.
function(trellan_test_takes_processor)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_GROUPS "processors:1")
endfunction()

function(trellan_test_mostly_waits)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_GROUPS "")
endfunction()
