# What the build cannot do without, checked before any target is defined. Each
# missing piece stops the configure with one line that names the Debian package
# to install (scripts/deps.sh installs them all).
include_guard(GLOBAL)

# quellar_require(<find_package name> <Debian package> [find_package arguments...])
macro(quellar_require _name _debian)
  find_package(${_name} QUIET ${ARGN})
  if(NOT ${_name}_FOUND)
    message(FATAL_ERROR "${_name} not found: apt-get install ${_debian}")
  endif()
endmacro()

quellar_require(Threads libc6-dev)
quellar_require(X11 libx11-dev)
# FreeType is optional: only generators/glyph-atlas, which regenerates the committed glyph
# atlas, links it.
find_package(Freetype QUIET)
quellar_require(PNG libpng-dev)
quellar_require(PkgConfig pkg-config)
pkg_check_modules(SNDFILE QUIET IMPORTED_TARGET sndfile)
if(NOT SNDFILE_FOUND)
  message(FATAL_ERROR "libsndfile not found: apt-get install libsndfile1-dev")
endif()
# FFmpeg's libraries: quellar-render reads MP3, M4A/AAC, Opus and the rest through them
# (the plug-in links none of them).
pkg_check_modules(FFMPEG QUIET IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
if(NOT FFMPEG_FOUND)
  message(FATAL_ERROR "FFmpeg libraries not found: apt-get install libavformat-dev libavcodec-dev libswresample-dev libavutil-dev")
endif()
pkg_check_modules(LV2 QUIET IMPORTED_TARGET lv2)
if(NOT LV2_FOUND)
  message(FATAL_ERROR "LV2 headers not found: apt-get install lv2-dev")
endif()

if(QUELLAR_TESTS)
  quellar_require(GTest "googletest libgtest-dev")
  if(NOT X11_XTest_FOUND)
    message(FATAL_ERROR "XTest not found: apt-get install libxtst-dev")
  endif()
  find_program(QUELLAR_XVFB Xvfb)
  if(NOT QUELLAR_XVFB)
    message(FATAL_ERROR "Xvfb not found (the editor tests need it): apt-get install xvfb")
  endif()
endif()
if(QUELLAR_BENCH)
  quellar_require(benchmark libbenchmark-dev)
endif()
