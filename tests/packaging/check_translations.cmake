# Every text the sources mark for translation is translated, and not fuzzy, in every catalogue, and
# every catalogue compiles with msgfmt --check (formats and marks agree with the original).
# cmake -DSOURCE_DIR=<dir> -DWORK_DIR=<dir> -DXGETTEXT=<p> -DMSGCMP=<p> -DMSGFMT=<p>
#       "-DXGETTEXT_ARGUMENTS=<a|b|...>" "-DLANGUAGES=<de|fr|...>" -P check_translations.cmake
string(REPLACE "|" ";" XGETTEXT_ARGUMENTS "${XGETTEXT_ARGUMENTS}")
string(REPLACE "|" ";" LANGUAGES "${LANGUAGES}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(pot "${WORK_DIR}/current.pot")
execute_process(COMMAND "${XGETTEXT}" --output=${pot} ${XGETTEXT_ARGUMENTS}
                WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "xgettext could not read the sources")
endif()

set(problems "")
foreach(language IN LISTS LANGUAGES)
  set(po "${SOURCE_DIR}/po/${language}.po")
  execute_process(COMMAND "${MSGCMP}" "${po}" "${pot}" RESULT_VARIABLE missing ERROR_VARIABLE why)
  if(missing)
    string(APPEND problems "po/${language}.po lacks translations of marked texts "
                           "(build the update-translations target and translate what is new):\n${why}\n")
  endif()
  execute_process(COMMAND "${MSGFMT}" --check --output-file=/dev/null "${po}" RESULT_VARIABLE broken ERROR_VARIABLE why)
  if(broken)
    string(APPEND problems "po/${language}.po does not compile:\n${why}\n")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
