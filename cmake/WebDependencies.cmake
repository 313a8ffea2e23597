# The libraries of the browser build, as the targets the desktop build finds: the C libraries are
# the ones scripts/web builds for Emscripten into QUORVALE_WEB_SYSROOT, the header-only ones are
# copies of Debian's. Nothing here looks at the host's /usr.
set(QUORVALE_WEB_SYSROOT "$ENV{HOME}/.cache/quorvale-web/sysroot-2" CACHE PATH "Libraries built for Emscripten by scripts/web")
set(web_include "${QUORVALE_WEB_SYSROOT}/include")
set(web_lib "${QUORVALE_WEB_SYSROOT}/lib")
foreach(library SDL2 SDL2_ttf SDL2_mixer freetype png z sqlite3)
  if(NOT EXISTS "${web_lib}/lib${library}.a")
    message(FATAL_ERROR "${web_lib}/lib${library}.a is missing: scripts/web builds it")
  endif()
endforeach()

# web_target(NAME [LIBS lib...] [DEFINES def...]): an imported target of these archives with the
# sysroot's headers (as system headers).
function(web_target name)
  cmake_parse_arguments(W "" "" "LIBS;DEFINES;INCLUDES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libraries "")
  foreach(library ${W_LIBS})
    list(APPEND libraries "${web_lib}/lib${library}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${web_include};${W_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${libraries}"
    INTERFACE_COMPILE_DEFINITIONS "${W_DEFINES}")
endfunction()

# The page runs the game's workers on the browser's threads (web workers on shared memory).
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
add_compile_options(-pthread)
add_link_options(-pthread)
web_target(spdlog::spdlog DEFINES SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
web_target(nlohmann_json::nlohmann_json)
web_target(CLI11::CLI11)
web_target(SQLite::SQLite3 LIBS sqlite3)
web_target(PNG::PNG LIBS png z)
# The HTTP library's headers only; in the page no library is found to load, so requests fail as
# they do on a desktop without it.
web_target(CURL::libcurl)
web_target(PkgConfig::DESKTOP LIBS SDL2_ttf SDL2_mixer freetype SDL2 INCLUDES "${web_include}/SDL2;${web_include}/freetype2")
web_target(PkgConfig::SVG)

# What this toolchain's C++ library lacks (web/compat): <coroutine>, and floating-point charconv.
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/web/compat")
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/web/compat/charconv_float.h")
# clang 14 finds the coroutine names through that shim and warns, at every coroutine, that it will
# stop doing so in clang 15; this toolchain is clang 14.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Exceptions are caught where outside input is parsed (JSON, the command line's parser).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
