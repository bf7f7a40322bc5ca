# The Debian package, made by CPack from this build tree: `cmake --build <build> --target
# package`. It reuses what the build already compiled, so making it takes seconds (a debhelper
# build would compile everything again). Configure with -DCMAKE_INSTALL_PREFIX=/usr: the
# programs carry their installed paths.
set(TAVLIN_MAINTAINER "Tavlin developers <developers@tavlin.app>")
set(debian_dir ${CMAKE_CURRENT_BINARY_DIR}/debian)
foreach(script preinst prerm postrm postinst)
    configure_file(debian/${script}.in ${debian_dir}/${script} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

configure_file(debian/changelog.in ${debian_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${debian_dir}/changelog.gz
                   COMMAND gzip -9nc ${debian_dir}/changelog > ${debian_dir}/changelog.gz
                   DEPENDS ${debian_dir}/changelog)
add_custom_target(tavlin_changelog ALL DEPENDS ${debian_dir}/changelog.gz)
install(FILES ${debian_dir}/changelog.gz debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavlin)

add_custom_command(OUTPUT ${debian_dir}/tavlin.1.gz
                   COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/tavlin.1 > ${debian_dir}/tavlin.1.gz
                   DEPENDS tavlin.1)
add_custom_target(tavlin_manual ALL DEPENDS ${debian_dir}/tavlin.1.gz)
install(FILES ${debian_dir}/tavlin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavlin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TAVLIN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps the computer awake, also with the lid closed")
set(CPACK_PACKAGE_DESCRIPTION "Tavlin keeps a laptop awake for as long as you choose and, if you want,
keeps it working with the lid closed, also on battery. Safety rules end a
session (battery threshold, going onto battery, critical temperature, lid
opened), and normal sleep always comes back, also after a crash or a restart.
A small root service, started on demand by systemd, switches system sleep
off and on.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tavlin.app)
# The libraries from dpkg-shlibdeps; then what is run or loaded by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "systemd, dbus, pkexec, polkitd, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-templates, qml6-module-qtqml-workerscript")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${debian_dir}/preinst ${debian_dir}/prerm ${debian_dir}/postrm ${debian_dir}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
