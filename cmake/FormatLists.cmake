# A list of our types and formats that a desktop file holds, written at
# build time by tools/format_lists (made with the first list) from the
# formats' rows: KIND is the
# list's, OUTPUT the file, TARGET a target that builds it (ALL), which the
# targets that read it depend on.
# Further arguments go to the tool before OUTPUT (a viewer entry's: which
# types, and its template).
function(scrkiv_format_list kind output target)
  if(NOT TARGET format_lists)
    add_executable(format_lists ${PROJECT_SOURCE_DIR}/tools/format_lists.cpp)
    target_link_libraries(format_lists PRIVATE scrkiv_containers scrkiv_art_pictures)
    scrkiv_warnings(format_lists)
  endif()
  get_filename_component(folder ${output} DIRECTORY)
  set(files)
  foreach(argument ${ARGN})
    if(IS_ABSOLUTE ${argument})
      list(APPEND files ${argument})
    endif()
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND format_lists ${kind} ${ARGN} ${output}
    DEPENDS format_lists ${files}
    COMMENT "Writing the ${kind} list of types and formats")
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
