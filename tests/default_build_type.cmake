# cmake -DSOURCE_DIR=... -DWORK_DIR=... -P default_build_type.cmake
# A plain configure of the project (no preset, no CMAKE_BUILD_TYPE) must choose Release. Tests
# and benchmarks are left out to keep it quick. (The presets give their own build types, which
# the debug and sanitizer builds show are kept.)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -DBIRDSHOOT_TESTS=OFF -DBIRDSHOOT_BENCH=OFF
  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${_out}")
endif()
load_cache(${WORK_DIR} READ_WITH_PREFIX _cache_ CMAKE_BUILD_TYPE)
file(REMOVE_RECURSE ${WORK_DIR})
if(NOT _cache_CMAKE_BUILD_TYPE STREQUAL "Release")
  message(FATAL_ERROR "a plain configure chose build type '${_cache_CMAKE_BUILD_TYPE}', not Release")
endif()
