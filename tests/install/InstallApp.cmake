# Installs the build into a fresh prefix outside the source and build trees,
# then builds and runs tests/install/app.c against the installed files only:
# once through pkg-config, once through the CMake package. Run with
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DVERSION=... [-DC_FLAGS=...] -P.

function(run)
  cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
  execute_process(COMMAND ${ARG_COMMAND} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARG_COMMAND}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_not_in file)
  file(READ ${file} text)
  foreach(tree ${SOURCE_DIR} ${BUILD_DIR})
    string(FIND "${text}" "${tree}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${file} reaches into ${tree}:\n${text}")
    endif()
  endforeach()
endfunction()

string(RANDOM LENGTH 10 tag)
set(work /tmp/korvalden-install-${tag})
set(prefix ${work}/prefix)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The library with its version and SONAME, the plugin beside it, both headers
# under one folder, the pkg-config file and the CMake package.
file(GLOB library_files ${prefix}/lib*/libKorvaldenApi.so.*.*)
list(LENGTH library_files library_count)
if(NOT library_count EQUAL 1)
  message(FATAL_ERROR "expected one versioned libKorvaldenApi.so in ${prefix}, found: ${library_files}")
endif()
get_filename_component(libdir ${library_files} DIRECTORY)
string(REGEX MATCH "^[0-9]+" major ${VERSION})
foreach(expected
    ${libdir}/libKorvaldenApi.so.${VERSION}
    ${libdir}/libKorvaldenApi.so.${major}
    ${libdir}/libKorvaldenApi.so
    ${libdir}/libKorvaldenGui.so
    ${prefix}/include/korvalden/KorvaldenApi.h
    ${prefix}/include/korvalden/DialDigitsRecord.h
    ${libdir}/pkgconfig/korvalden.pc
    ${libdir}/cmake/Korvalden/KorvaldenConfig.cmake)
  if(NOT EXISTS ${expected})
    message(FATAL_ERROR "not installed: ${expected}")
  endif()
endforeach()
run(COMMAND readelf -d ${libdir}/libKorvaldenApi.so.${VERSION})
if(NOT run_output MATCHES "Library soname: \\[libKorvaldenApi\\.so\\.${major}\\]")
  message(FATAL_ERROR "SONAME is not libKorvaldenApi.so.${major}:\n${run_output}")
endif()

# Each application is built in its own folder outside both trees, from a
# copy of its sources, with nothing on its paths but the prefix.
foreach(way pkgconfig package)
  set(app_source ${work}/${way}-source)
  set(app_build ${work}/${way}-build)
  file(MAKE_DIRECTORY ${app_source})
  file(COPY ${SOURCE_DIR}/tests/install/app.c ${SOURCE_DIR}/tests/install/${way}/CMakeLists.txt
    DESTINATION ${app_source})
  run(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH --unset=CPATH --unset=C_INCLUDE_PATH
    --unset=LIBRARY_PATH --unset=CMAKE_PREFIX_PATH
    PKG_CONFIG_LIBDIR=${libdir}/pkgconfig PKG_CONFIG_PATH=
    ${CMAKE_COMMAND} -S ${app_source} -B ${app_build}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix} -DKORVALDEN_VERSION=${VERSION}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${C_FLAGS}")
  run(COMMAND ${CMAKE_COMMAND} --build ${app_build})
  expect_not_in(${app_build}/compile_commands.json)
  expect_not_in(${app_build}/CMakeFiles/app.dir/link.txt)
  run(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${app_build}/app)
  if(NOT run_output MATCHES "^version ${VERSION} [0-9-]+ [0-9]+\nlibrary ([^\n]+)\n$")
    message(FATAL_ERROR "${way}: unexpected output:\n${run_output}")
  endif()
  file(REAL_PATH ${CMAKE_MATCH_1} loaded)
  file(REAL_PATH ${libdir}/libKorvaldenApi.so.${VERSION} installed)
  if(NOT loaded STREQUAL installed)
    message(FATAL_ERROR "${way}: the application loaded ${loaded}, not ${installed}")
  endif()
  message(STATUS "${way}: ${run_output}")
endforeach()

file(REMOVE_RECURSE ${work})
