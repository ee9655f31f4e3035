# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package (make deb, which builds it with Debian's hardened flags; or cpack -G DEB in
# any build folder): both programs, the launcher, the pictures, desktop entry, icons, metainfo,
# manual pages, copyright and changelog below /usr. The library dependencies come from
# dpkg-shlibdeps (dpkg-dev); what the programs need but do not link is declared here: the
# fonts they draw with: Liberation Sans, Arial's metric twin, for the windows' layouts, and
# DejaVu Sans for vetrel-lab's report, whose italic and bold italic only fonts-dejavu-extra has
# (without them Qt slants the upright letters, which are wider, and lines wrap elsewhere).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vetrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vetrel developers")
set(CPACK_PACKAGE_CONTACT "Vetrel developers <vetrel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "laboratory bench of automatic audio level regulators")
set(CPACK_PACKAGE_DESCRIPTION
    "Vetrel is a simulated laboratory bench on which a student studies the\n"
    "automatic level regulators of a broadcast audio chain: a generator, a level\n"
    "limiter, compressor, expander, peak clipper or compander, a noise generator,\n"
    "level and voltage readouts and an oscilloscope. The interface is in Russian.\n"
    "vetrel-lab, its command-line companion, writes the bench's characteristics,\n"
    "oscillograms and measurements for the lab report.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# The install scripts run with the package's own prefix, /usr, which the desktop entry names;
# the files go to the staging folder through DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VETREL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The bench uses one function of Qt's private interface (its font database's aliases), which
# holds only for the Qt it was built with: the package asks for exactly that Qt's ABI, as
# Debian's packages of private-interface users do, so that a new Qt rebuilds it first.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-liberation, fonts-dejavu-core, fonts-dejavu-extra, qt6-base-abi (= ${Qt6_VERSION})")
# Qt's own texts in the user's language; without them they stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)
