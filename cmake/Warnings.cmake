# Every target of ours compiles warning-free; a warning fails the build.
function(scrkiv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                           -Wconversion -Wsign-conversion -Werror)
  # AddressSanitizer's instrumentation confuses GCC's flow analysis: with
  # optimisation it reports values "maybe uninitialized" inside libstdc++'s
  # own std::regex and std::function (GCC bugs 105562 and 107138). The
  # builds without sanitizers keep the warning as an error.
  if(SCRKIV_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()
