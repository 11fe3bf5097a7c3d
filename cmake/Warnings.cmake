# Warnings for the project's own targets; system libraries are left alone.
# The libraries and programs of src/ are also held to -Wconversion: a narrowing there is
# written out as a cast, so each one is visible and meant.
function(birdshoot_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
                         -Wcast-align -Wunused -Woverloaded-virtual)
  get_target_property(_dir ${target} SOURCE_DIR)
  if(_dir MATCHES "^${PROJECT_SOURCE_DIR}/src(/|$)")
    target_compile_options(${target} PRIVATE -Wconversion)
  endif()
  if(BIRDSHOOT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
