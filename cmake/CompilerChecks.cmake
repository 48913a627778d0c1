# GCC 14 (Debian 13's) miscompiles a loop that calls a function reading
# memory through a small view object, as the container readers do: its
# interprocedural mod/ref analysis takes the function for one that reads no
# memory. cmake/view_loop_check.cpp is such a loop; it is built and run at
# each optimisation level we build at. Where the compiler gets it wrong,
# every target is built without that analysis, and the check must pass so.
include(CheckCXXSourceRuns)
file(READ ${CMAKE_CURRENT_LIST_DIR}/view_loop_check.cpp scrkiv_view_loop_check)

function(scrkiv_view_loops_right flags result)
  set(CMAKE_REQUIRED_FLAGS "${flags}")
  set(CMAKE_REQUIRED_QUIET ON)
  string(MAKE_C_IDENTIFIER "SCRKIV_VIEW_LOOPS_RIGHT${flags}" variable)
  check_cxx_source_runs("${scrkiv_view_loop_check}" ${variable})
  set(${result} ${${variable}} PARENT_SCOPE)
endfunction()

set(scrkiv_needs_no_modref OFF)
foreach(level -O2 -O3)
  scrkiv_view_loops_right("${level}" right)
  if(NOT right)
    set(scrkiv_needs_no_modref ON)
  endif()
endforeach()
if(scrkiv_needs_no_modref)
  foreach(level -O2 -O3)
    scrkiv_view_loops_right("${level} -fno-ipa-modref" right)
    if(NOT right)
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} miscompiles cmake/view_loop_check.cpp at "
                          "${level}, even with -fno-ipa-modref: use another compiler")
    endif()
  endforeach()
  message(STATUS "${CMAKE_CXX_COMPILER} miscompiles loops over views: building with -fno-ipa-modref")
  add_compile_options(-fno-ipa-modref)
endif()
