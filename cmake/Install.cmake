# cmake --install (and the Debian package, cmake/DebianPackage.cmake): the program, its manual pages
# and its documents; with the window run also its help pages, desktop entry and icons.
include(GNUInstallDirs)

# The window build is the package "zandolin", the build without Qt "zandolin-cli"; each has its own
# documents folder, as Debian asks.
if(ZANDOLIN_GUI)
  set(ZANDOLIN_PACKAGE_NAME zandolin)
else()
  set(ZANDOLIN_PACKAGE_NAME zandolin-cli)
endif()
set(ZANDOLIN_PACKAGE_MAINTAINER "The Zandolin project"
    CACHE STRING "The maintainer named by the package and its changelog")

# Compressed as Debian installs them (gzip -9n: no name, no time stamp); man reads them so anywhere.
set(compressed_files)
function(zandolin_gzip source output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9n -c ${source} > ${output} DEPENDS ${source} VERBATIM)
  set(compressed_files ${compressed_files} ${output} PARENT_SCOPE)
endfunction()

set(docs_dir ${PROJECT_BINARY_DIR}/install-docs)
zandolin_gzip(${PROJECT_SOURCE_DIR}/docs/zandolin.1 ${docs_dir}/zandolin.1.gz)
zandolin_gzip(${PROJECT_SOURCE_DIR}/docs/zandolin-session.5 ${docs_dir}/zandolin-session.5.gz)
# A package without a Debian revision carries its changelog as changelog.gz.
string(TIMESTAMP ZANDOLIN_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC) # SOURCE_DATE_EPOCH when set
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${docs_dir}/changelog @ONLY)
zandolin_gzip(${docs_dir}/changelog ${docs_dir}/changelog.gz)
add_custom_target(zandolin_install_docs ALL DEPENDS ${compressed_files})
# Built with the program, so that cmake --install finds them after any build of it.
add_dependencies(zandolin zandolin_install_docs)

install(TARGETS zandolin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${docs_dir}/zandolin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${docs_dir}/zandolin-session.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${docs_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ZANDOLIN_PACKAGE_NAME})
if(ZANDOLIN_GUI)
  install(DIRECTORY docs/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zandolin/help)
  # The pictures the help pages show, beside the pages as in the source tree (../screenshots/).
  file(GLOB_RECURSE help_pages ${PROJECT_SOURCE_DIR}/docs/help/*.html)
  set(help_pictures)
  foreach(page IN LISTS help_pages)
    file(STRINGS ${page} picture_lines REGEX "src=\"\\.\\./screenshots/")
    foreach(line IN LISTS picture_lines)
      string(REGEX MATCHALL "\\.\\./screenshots/[^\"]+" pictures "${line}")
      foreach(picture IN LISTS pictures)
        string(REPLACE "../" "${PROJECT_SOURCE_DIR}/docs/" picture "${picture}")
        list(APPEND help_pictures ${picture})
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES help_pictures)
  install(FILES ${help_pictures} DESTINATION ${CMAKE_INSTALL_DATADIR}/zandolin/screenshots)
  install(FILES data/zandolin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/icons/zandolin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES data/icons/hicolor/${size}x${size}/apps/zandolin.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
