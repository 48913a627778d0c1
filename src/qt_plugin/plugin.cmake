# The Qt image plugin, one source built for each Qt whose development files
# are there: Qt 5 for KDE Plasma 5 and LXQt 1, Qt 6 for what comes after.
# Each build goes into that Qt's plugins/imageformats folder under our own
# prefix, placed as Qt's own plugins are relative to Qt's prefix.
function(scrkiv_qt_plugin major)
  set(target scrkiv-qt${major}-scr)
  set(sources plugin.cpp handlers.cpp devices.cpp other_formats.cpp scr.h qt_plugin_limits.h)
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/../)
  add_library(${target} MODULE ${sources})
  set_target_properties(${target} PROPERTIES
    AUTOMOC ON OUTPUT_NAME scrkiv_scr PREFIX lib
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qt${major}/imageformats
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
  # Its metadata, its keys and their types, written from the formats' rows
  # where moc finds it.
  set(metadata ${CMAKE_CURRENT_BINARY_DIR}/metadata/scr.json)
  scrkiv_format_list(qt ${metadata} qt${major}_plugin_metadata)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/metadata)
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${metadata})
  target_link_libraries(${target} PRIVATE scrkiv_readers Qt${major}::Gui)
  scrkiv_warnings(${target})
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  scrkiv_hardened(${target})
  file(RELATIVE_PATH folder ${SCRKIV_QT_PREFIX} ${SCRKIV_QT_PLUGINS})
  install(TARGETS ${target} LIBRARY DESTINATION ${folder}/imageformats
          COMPONENT qt${major})
endfunction()
