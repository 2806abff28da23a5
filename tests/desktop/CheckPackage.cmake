# cpack -G DEB into OUT, then, with dpkg-deb: the package is named
# kelvane_<version>_<arch>.deb; it holds both programs, the manual page of
# kelvane-trades, the desktop entry, the icon, the metadata and the copyright
# file in Debian's machine-readable form; it depends on the libraries
# dpkg-shlibdeps found and on the packages the program needs but does not
# link; and the programs it carries start.
cmake_minimum_required(VERSION 3.25)

# What cpack's DEB generator and this check run, each with its Debian package.
foreach(tool_package dpkg:dpkg dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev file:file)
  string(REPLACE ":" ";" tool_package ${tool_package})
  list(GET tool_package 0 tool)
  list(GET tool_package 1 package)
  find_program(found_${tool} ${tool} NO_CACHE)
  if(NOT found_${tool})
    message("Skipped: ${tool} is not installed (Debian package ${package})")
    return()
  endif()
endforeach()

file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUT}
  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack -G DEB failed: ${status}\n${said}")
endif()

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(deb ${OUT}/kelvane_${VERSION}_${arch}.deb)
if(NOT EXISTS ${deb})
  file(GLOB made ${OUT}/*.deb)
  message(FATAL_ERROR "no ${deb}; cpack made: ${made}")
endif()

execute_process(COMMAND dpkg-deb --contents ${deb} OUTPUT_VARIABLE contents COMMAND_ERROR_IS_FATAL ANY)
foreach(file usr/bin/kelvane usr/bin/kelvane-trades usr/share/man/man1/kelvane-trades.1.gz
             usr/share/doc/kelvane/copyright usr/share/applications/kelvane.desktop
             usr/share/icons/hicolor/64x64/apps/kelvane.png
             usr/share/metainfo/example.marrowick.Kelvane.metainfo.xml)
  string(FIND "${contents}" " ./${file}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package does not hold /${file}:\n${contents}")
  endif()
endforeach()

function(field name wanted)
  execute_process(COMMAND dpkg-deb --field ${deb} ${name} OUTPUT_VARIABLE value
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT value MATCHES "${wanted}")
    message(FATAL_ERROR "${name}: '${value}' does not match '${wanted}'")
  endif()
endfunction()
field(Package "^kelvane$")
field(Version "^${VERSION}$")
field(Architecture "^${arch}$")
# Found by dpkg-shlibdeps, with the versions it reads from the libraries...
field(Depends "(^|, )libqt6widgets6 \\(>= [^)]+\\)")
field(Depends "(^|, )libc6 \\(>= [^)]+\\)")
# ... and named by us.
field(Depends "(^|, )fonts-crosextra-carlito(,|$)")
field(Depends "(^|, )fonts-vlgothic(,|$)")
field(Depends "(^|, )qt6-qpa-plugins(,|$)")

# The program as installed from the package, not the build tree's.
set(unpacked ${OUT}/unpacked)
execute_process(COMMAND dpkg-deb --extract ${deb} ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${unpacked}/usr/bin/kelvane --version
  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE complaint)
if(NOT status EQUAL 0 OR NOT said STREQUAL "Kelvane ${VERSION}\n")
  message(FATAL_ERROR "the packaged kelvane --version: ${status}\n${said}${complaint}")
endif()
execute_process(COMMAND ${unpacked}/usr/bin/kelvane-trades --version
  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE complaint)
if(NOT status EQUAL 0 OR NOT said STREQUAL "kelvane-trades ${VERSION}\n")
  message(FATAL_ERROR "the packaged kelvane-trades --version: ${status}\n${said}${complaint}")
endif()

# The manual page is kelvane-trades' own, and the copyright file is in the
# machine-readable format, the licence named and given.
execute_process(COMMAND gzip -dc ${unpacked}/usr/share/man/man1/kelvane-trades.1.gz
  OUTPUT_VARIABLE page COMMAND_ERROR_IS_FATAL ANY)
if(NOT page MATCHES "\n\\.SH NAME\nkelvane-trades \\\\- ")
  message(FATAL_ERROR "the packaged manual page has no NAME section for kelvane-trades")
endif()
file(READ ${unpacked}/usr/share/doc/kelvane/copyright copyright)
foreach(wanted "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
               "\nFiles: \\*\nCopyright: 2026 the Kelvane developers\nLicense: MIT\n"
               "\n\nLicense: MIT\n Permission is hereby granted")
  if(NOT copyright MATCHES "${wanted}")
    message(FATAL_ERROR "the packaged copyright file does not match ${wanted}")
  endif()
endforeach()
