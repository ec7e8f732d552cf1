# Installs the desktop integration files into an empty staging prefix, checks the layout that the desktop
# looks things up by, and validates the tree as a whole (metainfo against desktop entry).
# cmake -DBUILD_DIR=<build> -DSTAGE_DIR=<scratch folder> -DAPPSTREAMCLI=<program> -P check_install_tree.cmake
file(REMOVE_RECURSE "${STAGE_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component desktop_integration --prefix "${STAGE_DIR}"
  RESULT_VARIABLE install_result)
if(NOT install_result EQUAL 0)
  message(FATAL_ERROR "installing the desktop_integration component failed: ${install_result}")
endif()

set(expected
  share/applications/com.Tolvane.app.desktop.desktop
  share/metainfo/com.tolvane.app.desktop.metainfo.xml
  share/icons/hicolor/16x16/apps/com.Tolvane.app.desktop.png
  share/icons/hicolor/24x24/apps/com.Tolvane.app.desktop.png
  share/icons/hicolor/32x32/apps/com.Tolvane.app.desktop.png
  share/icons/hicolor/48x48/apps/com.Tolvane.app.desktop.png
  share/icons/hicolor/64x64/apps/com.Tolvane.app.desktop.png
  share/icons/hicolor/128x128/apps/com.Tolvane.app.desktop.png
  share/icons/hicolor/256x256/apps/com.Tolvane.app.desktop.png
  share/icons/hicolor/scalable/apps/com.Tolvane.app.desktop.svg)
file(GLOB_RECURSE installed RELATIVE "${STAGE_DIR}" "${STAGE_DIR}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  list(JOIN installed "\n  " installed_text)
  list(JOIN expected "\n  " expected_text)
  message(FATAL_ERROR "installed files:\n  ${installed_text}\nexpected:\n  ${expected_text}")
endif()

execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net --strict "${STAGE_DIR}" RESULT_VARIABLE tree_result)
if(NOT tree_result EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate-tree rejected the installed tree")
endif()
