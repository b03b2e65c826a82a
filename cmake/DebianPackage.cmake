# The Debian package that cpack makes of what cmake/Install.cmake installs (scripts/package.sh):
# "zandolin" from the window build, "zandolin-cli" (no Qt, for servers) from a build with
# ZANDOLIN_GUI=OFF. Both install /usr/bin/zandolin, so one replaces the other.

if(ZANDOLIN_GUI)
  set(other_package zandolin-cli)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy SQL Server data into SQLite files")
  set(CPACK_PACKAGE_DESCRIPTION [=[
Zandolin copies SQL Server tables and query results into SQLite files,
plain or encrypted, from its windows or from the command line. Destination
tables are created with translated types, defaults, identity columns and
indexes, or existing tables are appended to, replaced, updated or upserted.
Every conversion is a session file that runs again from the command line,
a generated shell script or cron.

This package holds the program with its windows (Qt). For servers without
a display, zandolin-cli holds the same command line without Qt.]=])
  # The window needs a platform plugin, which libqt6gui6 only recommends. Help pages open in the
  # desktop's browser; scheduled tasks live in the user's crontab.
  set(gui_depends ", qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cron, xdg-utils")
else()
  set(other_package zandolin)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy SQL Server data into SQLite files (command line)")
  set(CPACK_PACKAGE_DESCRIPTION [=[
Zandolin copies SQL Server tables and query results into SQLite files,
plain or encrypted. Every conversion is a session file that runs again
from the command line, a generated shell script or cron.

This package holds the command line alone, without Qt, for servers without
a display. The package zandolin holds the same program with its windows.]=])
  set(gui_depends "")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cron) # the scripts of write_script= run from cron
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZANDOLIN_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Zandolin developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # <name>_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SOURCE zandolin)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZANDOLIN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries it links come from dpkg-shlibdeps. SQLCipher is loaded only for an encrypted file and
# the FreeTDS ODBC driver through the driver manager, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tdsodbc, libsqlcipher0${gui_depends}")
set(CPACK_DEBIAN_PACKAGE_CONFLICTS ${other_package})
set(CPACK_DEBIAN_PACKAGE_REPLACES ${other_package})
include(CPack)
