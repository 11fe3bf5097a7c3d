# cmake -DCXX=... -DWORK_DIR=... -DCASES_FILE=... -P layer_includes.cmake
# Compiles one include with the include folders that a library's own sources get, and checks
# that it builds or fails as the layering says. Each line of CASES_FILE is
# NAME|HEADER|ok-or-refused|-Idir|-Idir...
file(MAKE_DIRECTORY ${WORK_DIR})
file(STRINGS ${CASES_FILE} _cases)
set(_bad "")
foreach(_case IN LISTS _cases)
  string(REPLACE "|" ";" _fields "${_case}")
  list(POP_FRONT _fields _name _header _expect)
  set(_source ${WORK_DIR}/${_name}.cpp)
  file(WRITE ${_source} "#include \"${_header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${_fields} ${_source}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_rc EQUAL 0)
    set(_got ok)
  elseif(_out MATCHES "${_header}: No such file or directory|'${_header}' file not found")
    set(_got refused)
  else()
    set(_got "an error:\n${_out}")
  endif()
  if(NOT _got STREQUAL _expect)
    string(APPEND _bad "${_name}: including ${_header} was ${_got}, expected ${_expect}\n")
  endif()
endforeach()
if(_bad)
  message(FATAL_ERROR "${_bad}")
endif()
