# Helpers shared by the folders.

find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ALSA REQUIRED)

# lld links the test programs, each of which carries most of the library (and
# in two builds its sanitizer's run time), in about half the time of the
# default linker. Without it the default one links.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KORVALDEN_HAVE_LLD)
if(KORVALDEN_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# korvalden_archive(name SOURCES ... [LIBS ...]): the static library of one
# folder, from the sources it lists.
function(korvalden_archive name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC Threads::Threads ${ARG_LIBS})
endfunction()

# korvalden_test(name SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...] [COST N]):
# one GoogleTest executable. No test sees the desktop's display: the library
# would open its windows there. The window tests start a server of their own.
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
function(korvalden_test name)
  cmake_parse_arguments(ARG "" "COST" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_definitions(${name} PRIVATE
    KORVALDEN_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    KORVALDEN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(properties TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  # A window test runs an X server and the toolkit beside itself: counted as
  # two processors, fewer run at once and none starves past its waits.
  if("gui" IN_LIST ARG_LABELS)
    list(APPEND properties PROCESSORS 2)
  endif()
  # Tests that take many seconds start first, so that a parallel run does not
  # end on them alone.
  if(ARG_COST)
    list(APPEND properties COST ${ARG_COST})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  # The environment goes on through a file of our own, run by ctest after the
  # discovered tests are known: discovery splits values that hold a ';'.
  set(environment_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  set(environment "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
  file(WRITE ${environment_file}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    ENVIRONMENT_MODIFICATION \"${environment}\"\n"
    "    ENVIRONMENT \"${ARG_ENVIRONMENT}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})
endfunction()

# korvalden_bench(name SOURCES ... [LIBS ...]): one Google Benchmark program,
# named after its folder: <folder>_bench.
function(korvalden_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
