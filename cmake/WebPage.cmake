# The page: index.html, index.js, index.wasm and index.data (the packed files). Included from
# src/ in the browser build.
set(QUORVALE_WEB_ATLAS "" CACHE PATH "Folder with the UI pictures drawn by the native build (atlas.png, atlas.txt)")
set(QUORVALE_WEB_LOCALE "" CACHE PATH "The native build's share/locale (compiled catalogues); empty for English only")
set(QUORVALE_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH "Where DejaVuSans.ttf and DejaVuSans-Bold.ttf are")
if(NOT EXISTS "${QUORVALE_WEB_ATLAS}/atlas.png")
  message(FATAL_ERROR "QUORVALE_WEB_ATLAS must name the folder quorvale-atlas wrote (scripts/web does this)")
endif()

add_executable(quorvale app/BrowserMain.cpp)
target_compile_options(quorvale PRIVATE ${QUORVALE_WARNINGS})
target_link_libraries(quorvale PRIVATE quorvale_app_lib)
set_target_properties(quorvale PROPERTIES OUTPUT_NAME index SUFFIX ".html")

set(web_dir "${CMAKE_SOURCE_DIR}/web")
set(packed
  "${CMAKE_SOURCE_DIR}/assets/Data@/share/quorvale/assets/Data"
  "${QUORVALE_WEB_ATLAS}@/share/quorvale/assets/ui"
  "${QUORVALE_WEB_FONTS}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "${QUORVALE_WEB_FONTS}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")
if(QUORVALE_WEB_LOCALE AND EXISTS "${QUORVALE_WEB_LOCALE}")
  list(APPEND packed "${QUORVALE_WEB_LOCALE}@/share/locale")
endif()
set(preload "")
foreach(entry ${packed})
  list(APPEND preload "SHELL:--preload-file ${entry}")
endforeach()
target_link_options(quorvale PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  # Growth with threads makes the page's JavaScript check the memory's views on each access (emcc
  # warns); that code runs little (requests, the clipboard, the stores' sync) next to the game's.
  -Wno-pthreads-mem-growth
  -sENVIRONMENT=web,worker
  # Workers made before main, so the game's first threads start at once.
  -sPTHREAD_POOL_SIZE=4
  -lidbfs.js -sFORCE_FILESYSTEM=1
  "SHELL:-sEXPORTED_FUNCTIONS=_main,_quorvale_state,_quorvale_fetch_done,_quorvale_pasted,_quorvale_clipboard_refused,_malloc,_free"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=UTF8ToString,FS"
  # What SDL's audio calls from its JavaScript, which the linker keeps only when asked.
  "SHELL:-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_dir}/library-functions.json"
  # emcc 3.1.6's HTML minifier crashes on its own output.
  -sMINIFY_HTML=0
  "SHELL:--shell-file ${web_dir}/shell.html"
  "SHELL:--pre-js ${web_dir}/pre.js"
  "SHELL:--pre-js ${web_dir}/fetch.js"
  ${preload})
set_property(TARGET quorvale APPEND PROPERTY LINK_DEPENDS "${web_dir}/shell.html" "${web_dir}/pre.js" "${web_dir}/fetch.js"
  "${web_dir}/library-functions.json"
  "${QUORVALE_WEB_ATLAS}/atlas.png" "${QUORVALE_WEB_ATLAS}/atlas.txt")
