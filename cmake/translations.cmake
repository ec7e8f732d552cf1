# Message catalogues: po/<language>.po for every language in po/LINGUAS, compiled with msgfmt
# --check into <build>/locale/<language>/LC_MESSAGES/<project>.mo (where the test builds of the
# program look) and installed under the system's locale folder.
#
# `cmake --build <dir> --target update-translations` extracts the marked texts into
# <build>/po/<project>.pot and merges them into every catalogue; translators then fill in what is new.
find_program(MSGFMT msgfmt REQUIRED)
find_program(XGETTEXT xgettext)
find_program(MSGMERGE msgmerge)

set(QUENLO_TRANSLATION_DOMAIN ${PROJECT_NAME})
set(QUENLO_BUILD_LOCALE_DIR "${PROJECT_BINARY_DIR}/locale")
set(quenlo_po_dir "${PROJECT_SOURCE_DIR}/po")
file(STRINGS "${quenlo_po_dir}/LINGUAS" quenlo_languages REGEX "^[^#]")
string(REPLACE " " ";" quenlo_languages "${quenlo_languages}")

set(catalogues "")
foreach(language IN LISTS quenlo_languages)
  set(po "${quenlo_po_dir}/${language}.po")
  set(mo "${QUENLO_BUILD_LOCALE_DIR}/${language}/LC_MESSAGES/${QUENLO_TRANSLATION_DOMAIN}.mo")
  add_custom_command(OUTPUT "${mo}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUENLO_BUILD_LOCALE_DIR}/${language}/LC_MESSAGES"
    COMMAND "${MSGFMT}" --check --output-file=${mo} ${po}
    DEPENDS "${po}"
    COMMENT "Compiling the ${language} message catalogue"
    VERBATIM)
  install(FILES "${mo}" DESTINATION "${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES")
  list(APPEND catalogues "${mo}")
endforeach()
add_custom_target(translations ALL DEPENDS ${catalogues})

# Every source file of the program and its shell: a file that marks a text is never left out.
file(GLOB_RECURSE quenlo_translatable_sources CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
  "${PROJECT_SOURCE_DIR}/shell/*.cpp" "${PROJECT_SOURCE_DIR}/shell/*.hpp"
  "${PROJECT_SOURCE_DIR}/app/*.cpp" "${PROJECT_SOURCE_DIR}/app/*.hpp")
list(SORT quenlo_translatable_sources)
list(JOIN quenlo_translatable_sources "\n" quenlo_potfiles)
file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/po")
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/po/POTFILES" CONTENT "${quenlo_potfiles}\n")
set(QUENLO_XGETTEXT_ARGUMENTS
  --from-code=UTF-8 --language=C++ --add-comments=Translators: --sort-by-file --no-wrap
  --keyword=_ --keyword=N_ --keyword=C_:1c,2 --keyword=NC_:1c,2 --keyword=ngettext:1,2
  --package-name=${PROJECT_NAME} --package-version=${PROJECT_VERSION}
  --files-from=${PROJECT_BINARY_DIR}/po/POTFILES)

if(XGETTEXT AND MSGMERGE)
  set(pot "${PROJECT_BINARY_DIR}/po/${QUENLO_TRANSLATION_DOMAIN}.pot")
  set(merges "")
  foreach(language IN LISTS quenlo_languages)
    list(APPEND merges COMMAND "${MSGMERGE}" --quiet --update --backup=none --no-wrap --sort-by-file
                       "${quenlo_po_dir}/${language}.po" "${pot}")
  endforeach()
  add_custom_target(update-translations
    COMMAND "${XGETTEXT}" --output=${pot} ${QUENLO_XGETTEXT_ARGUMENTS}
    ${merges}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    COMMENT "Extracting the marked texts and merging them into every catalogue"
    VERBATIM)
endif()
