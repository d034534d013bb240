# The asset build: the asset tool, then sprites, sounds, fonts and the manifest under
# ${CMAKE_BINARY_DIR}/assets/. Sources are globbed, so a new drawing or recipe needs no edit.

include(${CMAKE_CURRENT_LIST_DIR}/AssetRules.cmake)
hv_find_asset_programs()

# The game's text face. Debian ships it as OpenType; a TrueType copy is taken if present.
foreach(style Regular Bold)
  find_file(HV_FONT_${style} NAMES ComicNeue-${style}.ttf ComicNeue-${style}.otf
            PATHS /usr/share/fonts
            PATH_SUFFIXES truetype/comic-neue opentype/comic-neue
            NO_DEFAULT_PATH)
  if(NOT HV_FONT_${style})
    message(FATAL_ERROR "The font ComicNeue-${style} was not found under /usr/share/fonts. "
                        "Install the Debian package fonts-comic-neue (scripts/setup.sh does).")
  endif()
endforeach()

# The tool's workings are a library of their own so that the unit tests can link them.
file(GLOB HV_ASSETTOOL_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/assettool/*.cpp)
list(FILTER HV_ASSETTOOL_SRC EXCLUDE REGEX "/main\\.cpp$")
add_library(hv_assetlib STATIC ${HV_ASSETTOOL_SRC})
target_include_directories(hv_assetlib PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(hv_assetlib PUBLIC nlohmann_json::nlohmann_json)

add_executable(hv_assettool ${CMAKE_SOURCE_DIR}/tools/assettool/main.cpp)
target_link_libraries(hv_assettool PRIVATE hv_assetlib)

hv_add_asset_rules(TARGET hv_assets
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/assets
  OUTPUT_DIR ${CMAKE_BINARY_DIR}/assets
  TOOL $<TARGET_FILE:hv_assettool>
  TOOL_DEPENDS hv_assettool
  FONTS ${HV_FONT_Regular} ${HV_FONT_Bold})

# The engine looks for the built assets in this build tree.
target_compile_definitions(hv_engine PRIVATE HV_BUILD_DIR="${CMAKE_BINARY_DIR}")
