# The Debian package of the installed programs: `cpack -G DEB` in a build
# folder makes pelorin_VERSION_ARCH.deb there. The dependencies come from
# dpkg-shlibdeps (the browser engine's helper process among them, through
# the engine library's own entry); what the program can do without is
# recommended.
set(CPACK_PACKAGE_NAME pelorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Pelorin)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "video search with thumbnails and favourites")
set(CPACK_PACKAGE_DESCRIPTION
  "Pelorin searches video sites and lists the results with their thumbnails,\n\
sorted by view count. Videos play inside the program, can be kept in a\n\
favourites list and downloaded; local FLV files play in its own player.\n\
The interface is Turkish, with English as the alternative. A demo server\n\
that plays the video sites on the loopback interface is included.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pelorin maintainers <maintainers@pelorin.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts in Turkish; the default browser when the desktop names none.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, yt-dlp, ffmpeg")
include(CPack)
