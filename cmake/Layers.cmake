# Each library of src/ sees only its own folder and the folders of the libraries it links.
#
# birdshoot_layer(TARGET FOLDER) gives TARGET an include folder of its own in the build tree,
# holding one link, FOLDER (for example runtime/image), to src/FOLDER. Headers are still
# included by their path under src/ ("runtime/image/bitmap.h"), but only a library that links
# TARGET, directly or through a library above it, finds them: an include that reaches up a
# layer, or sideways to a library not linked, fails to build.
function(birdshoot_layer target folder)
  set(_root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(_parent ${_root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${_root}/${folder} SYMBOLIC)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${_root})
  else()
    target_include_directories(${target} PUBLIC ${_root})
  endif()
endfunction()
