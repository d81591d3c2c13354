# Configures the project as a packager does, without tests and benchmarks,
# with GoogleTest and Google Benchmark out of reach: nothing may ask for them.
# Run with cmake -DSOURCE_DIR=... -P.
string(RANDOM LENGTH 10 tag)
set(work /tmp/korvalden-product-${tag})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${work} -DBUILD_TESTING=OFF -DKORVALDEN_BENCH=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${work})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the product does not configure without its tests:\n${out}\n${err}")
endif()
