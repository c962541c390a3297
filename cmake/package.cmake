# A Debian package of what the install puts in place (scripts/package).
# The autostart entry lies outside the prefix, so the package is staged
# through DESTDIR.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zintaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Morvane <zintaro@morvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "resident handwriting launcher")
set(CPACK_PACKAGE_DESCRIPTION "Zintaro starts without a window and stays resident. A shake, the activation
key or running zintaro again opens a full-screen layer over a picture of the
screen; a traced letter lists the applications and contacts whose
names begin with it, and a tap starts the application or calls the contact.")
set(CPACK_SET_DESTDIR ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# On Wayland Qt needs its platform plugin, and the layer-shell plugin puts
# the windows above full-screen applications where the compositor allows.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tesseract-ocr-eng, qtwayland5, layer-shell-qt")
# Calls to contacts go through the dbus-send tool.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS dbus-bin)
# Contacts kept by the desktop's store (Phosh, GNOME) are read over the
# session bus, so the store is no dependency: only where it is installed.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS evolution-data-server)
if(ZINTARO_AUTOSTART_DIR MATCHES "^/etc/")
    file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles "${ZINTARO_AUTOSTART_DIR}/zintaro.desktop\n")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
endif()
include(CPack)
