# Install layout on Linux: the program, its desktop entry, hicolor icons and AppStream metadata.
# The desktop files form their own component so that they install, and are tested, without the program built.
set(quenlo_app_id com.Tolvane.app.desktop)
# AppStream wants the first two parts of its component ID in lower case; its file takes the ID's name.
set(quenlo_appstream_id com.tolvane.app.desktop)
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH quenlo_source_dir)

if(TARGET quenlo)
  install(TARGETS quenlo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS pelto_page_process LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/${PROJECT_NAME}/page-process)
endif()

install(FILES ${quenlo_source_dir}/packaging/linux/${quenlo_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT desktop_integration)
install(FILES ${quenlo_source_dir}/packaging/linux/${quenlo_appstream_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT desktop_integration)

# The icon theme finds the icon by the desktop entry's Icon= name, so every file takes the identifier's name.
# Every size desktops ask for is drawn from the scalable icon (packaging/make-icons.sh): none is scaled blurred.
foreach(size IN ITEMS 16 24 32 48 64 128 256)
  install(FILES ${quenlo_source_dir}/app/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${quenlo_app_id}.png
          COMPONENT desktop_integration)
endforeach()
install(FILES ${quenlo_source_dir}/app/icons/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${quenlo_app_id}.svg
        COMPONENT desktop_integration)

# quenlo_install_gzipped(<file> <destination> <component>): installs <file> compressed, as Debian wants
# manual pages and changelogs; gzip -n leaves out name and time, so two builds give the same bytes.
find_program(GZIP gzip REQUIRED)
function(quenlo_install_gzipped file destination component)
  get_filename_component(name "${file}" NAME)
  set(compressed_dir "${PROJECT_BINARY_DIR}/gzipped")
  set(compressed "${compressed_dir}/${name}.gz")
  add_custom_command(OUTPUT "${compressed}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${compressed_dir}"
    COMMAND "${GZIP}" -9n -c "${file}" > "${compressed}"
    DEPENDS "${file}"
    COMMENT "Compressing ${name}"
    VERBATIM)
  add_custom_target(gzipped_${name} ALL DEPENDS "${compressed}")
  install(FILES "${compressed}" DESTINATION "${destination}" COMPONENT ${component})
endfunction()

configure_file(${quenlo_source_dir}/packaging/linux/quenlo.1.in ${PROJECT_BINARY_DIR}/quenlo.1 @ONLY)
quenlo_install_gzipped(${PROJECT_BINARY_DIR}/quenlo.1 ${CMAKE_INSTALL_MANDIR}/man1 documentation)
