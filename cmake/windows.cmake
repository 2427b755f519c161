# The Windows build, cross-compiled on Linux with cmake/mingw-w64-x86_64.cmake
# (scripts/build-windows.sh): the plug-ins QuellarV20.dll and Quellar.vst3, and
# quellar-probe.exe and quellar-vst3-probe.exe, the small hosts their tests run
# under Wine. Nothing of the Linux build's libraries is used here: no LV2, X11,
# FreeType, FFmpeg or libsndfile.
include_guard(GLOBAL)

# Build-time tools run on the build machine, so they come from a Linux build tree
# of the same sources (its host-tools.cmake: png2cpp, which turns the editor's
# pictures into C++); the tests also compare with that tree's plug-in.
set(QUELLAR_LINUX_BUILD "" CACHE PATH "A Linux build tree of these sources (scripts/build-windows.sh names it)")

if(NOT EXISTS ${QUELLAR_LINUX_BUILD}/host-tools.cmake)
  message(FATAL_ERROR "No build-time tools: set QUELLAR_LINUX_BUILD to a Linux build tree with png2cpp built "
                      "(scripts/build-windows.sh does both)")
endif()
include(${QUELLAR_LINUX_BUILD}/host-tools.cmake)  # png2cpp, as an imported program

add_subdirectory(platform/os)
add_subdirectory(platform/ui)
add_subdirectory(engine)
add_subdirectory(core)
add_subdirectory(editor)
add_subdirectory(formats/vst2)
add_subdirectory(formats/vst3)
add_subdirectory(renderer/lib)
add_subdirectory(hosts/probe-files)
add_subdirectory(hosts/vst2-probe)
add_subdirectory(formats/clap)
add_subdirectory(hosts/clap-probe)
add_subdirectory(hosts/vst3-probe)
if(QUELLAR_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
  add_subdirectory(tests/vst3/windows)
endif()
