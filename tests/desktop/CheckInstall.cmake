# cmake --install into PREFIX, then: both programs, the manual page, the
# desktop entry, the 64 x 64 icon, the AppStream metadata and the copyright
# file are in place, and the entry starts
# kelvane with the file it is given and offers it the Game Boy ROM types.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(entry ${PREFIX}/share/applications/kelvane.desktop)
set(icon ${PREFIX}/share/icons/hicolor/64x64/apps/kelvane.png)
set(metainfo ${PREFIX}/share/metainfo/example.marrowick.Kelvane.metainfo.xml)
foreach(file ${PREFIX}/bin/kelvane ${PREFIX}/bin/kelvane-trades ${PREFIX}/share/man/man1/kelvane-trades.1.gz
             ${PREFIX}/share/doc/kelvane/copyright ${entry} ${icon} ${metainfo})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# A PNG's width and height are the two big-endian words at byte 16.
file(READ ${icon} size OFFSET 16 LIMIT 8 HEX)
if(NOT size STREQUAL "0000004000000040")
  message(FATAL_ERROR "the icon is not 64 x 64 (${size})")
endif()

# Whole lines, compared as text: a CMake list would split them at each ";".
file(READ ${entry} text)
foreach(wanted "Name=Kelvane" "Exec=kelvane %f" "Icon=kelvane" "Categories=Utility;"
               "MimeType=application/x-gameboy-rom;application/x-gameboy-color-rom;")
  string(FIND "\n${text}" "\n${wanted}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry has no line ${wanted}")
  endif()
endforeach()

# The metadata names the entry it describes.
file(READ ${metainfo} metadata)
if(NOT metadata MATCHES "<launchable type=\"desktop-id\">kelvane.desktop</launchable>")
  message(FATAL_ERROR "the metadata does not launch kelvane.desktop")
endif()
