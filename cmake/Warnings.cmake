# Every target of ours compiles warning-free; a warning fails the build.
function(scrkiv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                           -Wconversion -Wsign-conversion -Werror)
endfunction()
