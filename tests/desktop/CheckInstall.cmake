# cmake --install into PREFIX, then: the program, the desktop entry and the
# 64 x 64 icon are in place, the entry starts kelvane without a file argument,
# and desktop-file-validate has nothing to say about it.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(entry ${PREFIX}/share/applications/kelvane.desktop)
set(icon ${PREFIX}/share/icons/hicolor/64x64/apps/kelvane.png)
foreach(file ${PREFIX}/bin/kelvane ${entry} ${icon})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# A PNG's width and height are the two big-endian words at byte 16.
file(READ ${icon} size OFFSET 16 LIMIT 8 HEX)
if(NOT size STREQUAL "0000004000000040")
  message(FATAL_ERROR "the icon is not 64 x 64 (${size})")
endif()

file(STRINGS ${entry} lines)
foreach(wanted "Name=Kelvane" "Exec=kelvane" "Icon=kelvane" "Categories=Utility;")
  if(NOT wanted IN_LIST lines)
    message(FATAL_ERROR "the desktop entry has no line ${wanted}")
  endif()
endforeach()

execute_process(COMMAND ${VALIDATE} ${entry} RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${status}\n${said}")
endif()
