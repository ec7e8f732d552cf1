# Stands in for a packaging test whose tool was not found at configure time, so the test fails with the reason.
# cmake -DTOOL=<program> -DPACKAGE=<Debian package> -P report_missing_tool.cmake
message(FATAL_ERROR "${TOOL} not found: install the Debian package ${PACKAGE} "
                    "(scripts/setup-debian.sh --with-tests), then configure again")
