# The browser build: WebAssembly libraries from HV_WEB_PREFIX (scripts/web-deps.sh builds
# them), the assets preloaded into the page's file system, the game's data folder on
# IndexedDB-backed storage.

set(HV_WEB_PREFIX "" CACHE PATH "Folder of the WebAssembly libraries (scripts/web-deps.sh)")
set(HV_WEB_ASSETS "" CACHE PATH "Built assets of a desktop build (its assets/ folder)")
if(NOT HV_WEB_PREFIX OR NOT EXISTS ${HV_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "HV_WEB_PREFIX must name the folder scripts/web-deps.sh printed")
endif()
if(NOT HV_WEB_ASSETS OR NOT EXISTS ${HV_WEB_ASSETS}/manifest.json)
  message(FATAL_ERROR "HV_WEB_ASSETS must name a desktop build's built assets folder")
endif()

list(APPEND CMAKE_PREFIX_PATH ${HV_WEB_PREFIX})
list(APPEND CMAKE_FIND_ROOT_PATH ${HV_WEB_PREFIX})

# Everything runs with threads: the engine's worker threads are the browser's workers.
add_compile_options(-pthread)
# Its standard library has coroutines only under their experimental names (engine/core/Coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Growing memory with threads only slows JavaScript-side access to it; the game needs both.
add_link_options(-pthread -Wno-pthreads-mem-growth)

find_package(nlohmann_json 3 REQUIRED)
find_package(box2d REQUIRED)
find_package(Threads REQUIRED)
set(TWEENY_INCLUDE_DIR ${HV_WEB_PREFIX}/include)

add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_include_directories(SQLite::SQLite3 INTERFACE ${HV_WEB_PREFIX}/include)
target_link_libraries(SQLite::SQLite3 INTERFACE ${HV_WEB_PREFIX}/lib/libsqlite3.a)

# The same target name as the desktop's pkg-config import, so nothing else changes.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${HV_WEB_PREFIX}/include/SDL2
                                                     ${HV_WEB_PREFIX}/include)
target_link_libraries(PkgConfig::SDL2 INTERFACE
  ${HV_WEB_PREFIX}/lib/libSDL2_ttf.a ${HV_WEB_PREFIX}/lib/libSDL2_image.a
  ${HV_WEB_PREFIX}/lib/libSDL2_mixer.a ${HV_WEB_PREFIX}/lib/libfreetype.a
  ${HV_WEB_PREFIX}/lib/libSDL2.a)

# The page's file system: source assets at /hv/assets, built ones at /hv/build/assets.
set(HV_RUNTIME_SOURCE_DIR /hv)
set(HV_RUNTIME_BUILD_DIR /hv/build)

function(hv_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  target_link_libraries(${target} PRIVATE idbfs.js)
  target_link_options(${target} PRIVATE
    -sUSE_SDL=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sPTHREAD_POOL_SIZE=8
    -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -sFETCH=1 -sASYNCIFY=0
    # This emscripten release breaks while minifying the page; the page is small anyway.
    -sMINIFY_HTML=0
    "-sEXPORTED_RUNTIME_METHODS=['FS','ccall']"
    # SDL's audio code calls these runtime helpers by name.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/runtime-funcs.json"
    "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/hv/assets"
    "SHELL:--preload-file ${HV_WEB_ASSETS}@/hv/build/assets")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.html)
endfunction()
