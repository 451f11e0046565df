# Orlenz as an installed desktop program: the two programs, the desktop entry, the icons in the
# hicolor theme, the cavity-file type for shared-mime-info, and the Debian package built from the
# same install rules by CPack (`cmake --build <dir> --target package`).
include(GNUInstallDirs)

# Directories made by the install rules, whatever the umask of whoever installs or packages.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(ORLENZ_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(ORLENZ_ICON_THEME_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

install(TARGETS orlenz orlenz-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ORLENZ_PACKAGING_DIR}/orlenz.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORLENZ_PACKAGING_DIR}/orlenz-mime.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME orlenz.xml)

# Fixed-size icons, rendered by scripts/render-desktop-icons.sh, and the drawings as scalable icons.
install(DIRECTORY ${ORLENZ_PACKAGING_DIR}/icons/hicolor/ DESTINATION ${ORLENZ_ICON_THEME_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/Icons/svg/orlenz.svg
    DESTINATION ${ORLENZ_ICON_THEME_DIR}/scalable/apps)
install(FILES ${ORLENZ_PACKAGING_DIR}/icons/application-x-orlenz-cavity.svg
    DESTINATION ${ORLENZ_ICON_THEME_DIR}/scalable/mimetypes)

# The Debian package. dpkg's triggers of shared-mime-info, desktop-file-utils and the icon theme
# refresh their caches when the package is installed or removed, so it needs no scripts of its own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orlenz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orlenz maintainers <maintainers@users.noreply.c-seed-757545f4.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Laser cavity designer")
# The long description, kept in lines short enough for a terminal: CPack indents each one.
set(CPACK_PACKAGE_DESCRIPTION [[
Orlenz designs optical resonators. A cavity is a chain of optical elements
from one end mirror to the other; Orlenz computes the round-trip ABCD matrices
in the tangential and sagittal planes, the stability, the Gaussian eigenmode
and the beam radius along the cavity, runs parameter sweeps, shows the beam
cross-section and searches element values for designs that meet given
conditions. orlenz-cli runs the same calculations from the command line.]])
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Depends: worked out by dpkg-shlibdeps (dpkg-dev) from the libraries the programs link. The tools
# that register the file type, the desktop entry and the icons are recommended: the programs run
# without them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

add_subdirectory(tests/install)
