# The browser build's toolchain (the `web` preset): emscripten's own
# toolchain file, found where the emscripten on this machine keeps it, so
# that no installation's folder is written into the presets.
#   - EMSCRIPTEN_ROOT, when set (the environment or -D), names the folder;
#   - else the folder emcc really lives in (Debian's emcc on PATH is a link
#     into it, emsdk's lies in it);
#   - else what `em-config EMSCRIPTEN_ROOT` says.
# CMake reads a toolchain file again for every compiler check; the folder
# found first is kept in the environment of this CMake run for those.
if(NOT DEFINED ENV{KELVANE_EMSCRIPTEN_ROOT})
  set(kelvane_em_root "")
  if(DEFINED EMSCRIPTEN_ROOT)
    set(kelvane_em_root "${EMSCRIPTEN_ROOT}")
  elseif(DEFINED ENV{EMSCRIPTEN_ROOT})
    set(kelvane_em_root "$ENV{EMSCRIPTEN_ROOT}")
  else()
    find_program(kelvane_emcc emcc NO_CACHE)
    if(kelvane_emcc)
      file(REAL_PATH "${kelvane_emcc}" kelvane_emcc_file)
      get_filename_component(kelvane_em_root "${kelvane_emcc_file}" DIRECTORY)
    endif()
    if(NOT EXISTS "${kelvane_em_root}/cmake/Modules/Platform/Emscripten.cmake")
      find_program(kelvane_em_config em-config NO_CACHE)
      if(kelvane_em_config)
        execute_process(COMMAND "${kelvane_em_config}" EMSCRIPTEN_ROOT
                        OUTPUT_VARIABLE kelvane_em_root OUTPUT_STRIP_TRAILING_WHITESPACE)
      endif()
    endif()
  endif()
  if(NOT EXISTS "${kelvane_em_root}/cmake/Modules/Platform/Emscripten.cmake")
    message(FATAL_ERROR "No emscripten found (no emcc or em-config on PATH): install it "
                        "(scripts/install-deps.sh web) or set EMSCRIPTEN_ROOT to its folder.")
  endif()
  set(ENV{KELVANE_EMSCRIPTEN_ROOT} "${kelvane_em_root}")
endif()
include("$ENV{KELVANE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
