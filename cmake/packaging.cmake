# The Debian package, made by CPack from what `cmake --install` installs
# (scripts/package.sh). Its dependencies are the shared libraries the binary
# needs, as dpkg-shlibdeps finds them, and ALSA's library, which the program
# loads when it plays a tone (dpkg-shlibdeps cannot see that; 1.0.16 has every
# function it calls).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornellumbrik)
set(CPACK_PACKAGE_VENDOR "the Vornellumbrik authors")
# No real mailbox: .invalid is a name that never resolves.
set(CPACK_PACKAGE_CONTACT "the Vornellumbrik authors <authors@vornellumbrik.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for the windings of a small mains transformer")
# The long description, in lines as dpkg shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "An interactive console calculator: it asks, in Russian, for the primary"
  "voltage, the voltages and currents of one or two secondary windings, the"
  "working cross-section of the core and a turns coefficient, and prints in"
  "colour the turns and the wire size of every winding and the primary"
  "current. It warns when the core is too small for the power."
  ""
  "It reproduces a DOS calculator down to the byte: the 80x25 colour text"
  "screen, the line editor with the PC's keys, the number texts, the messages"
  "and the falling error tone (through ALSA). With its standard streams"
  "redirected it reads an answers file and writes the whole dialogue, in code"
  "page 866 or in UTF-8."
  ""
  "It also runs in a window of its own (SDL2), started from the desktop's"
  "menu: the VGA's text screen with its glyphs, colours and blinking, the"
  "whole PC keyboard, Pause and Ctrl+Break included, and the tone.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libasound2 (>= 1.0.16)")
# The printer echo hands its jobs to lp.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cups-client)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
