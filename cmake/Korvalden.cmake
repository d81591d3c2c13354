# Helpers shared by the subsystem folders. Sources are picked up by glob so
# that a folder's owner adds files without touching the build of others.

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

# korvalden_subsystem(name [LIBS ...] [EXCLUDE ...]): a static library of the
# .cpp files of the current folder and its subfolders, without the files
# EXCLUDE names (relative to the folder), which another archive of the folder
# lists. The exported functions (*Exports.cpp) reach the library object: they
# belong to the composition root (korvalden_root), never to a subsystem.
function(korvalden_subsystem name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "Exports\\.cpp$")
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  # A subfolder with a CMakeLists.txt of its own builds its own target.
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(own_list ${own_lists})
    get_filename_component(own_dir ${own_list} DIRECTORY)
    string(LENGTH "${own_dir}/" own_dir_length)
    foreach(src ${srcs})
      string(SUBSTRING "${src}" 0 ${own_dir_length} src_head)
      if(src_head STREQUAL "${own_dir}/")
        list(REMOVE_ITEM srcs ${src})
      endif()
    endforeach()
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC Threads::Threads ${ARG_LIBS})
endfunction()

# korvalden_test(name SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...] [COST N]):
# one GoogleTest executable. No test sees the desktop's display: the library
# would open its windows there. The window tests start a server of their own.
find_package(GTest REQUIRED)
include(GoogleTest)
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

# Adds every subfolder that has a CMakeLists.txt.
function(korvalden_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
