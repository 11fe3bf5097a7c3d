# Warnings for the project's own targets; system libraries are left alone.
function(birdshoot_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
                         -Wcast-align -Wunused -Woverloaded-virtual)
  if(BIRDSHOOT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
