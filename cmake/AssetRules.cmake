# Rules that turn art/**/*.svg and sounds/**/*.recipe of an asset folder into PNG and WAV
# files in the build tree and write a manifest of them. Included by Assets.cmake; the asset
# build check in tests/tools/ includes it too, so both run the same logic.

# Stops the configure naming a program the asset build cannot do without.
function(_hv_require_program var program package purpose)
  find_program(${var} ${program})
  if(NOT ${var} OR NOT EXISTS "${${var}}")
    message(FATAL_ERROR
      "${program} was not found: the asset build needs it to ${purpose}. Install the Debian "
      "package ${package} (scripts/setup.sh does), or set ${var} to the program's path.")
  endif()
endfunction()

# Finds rsvg-convert, sox and espeak-ng into HV_RSVG_CONVERT, HV_SOX and HV_ESPEAK_NG.
function(hv_find_asset_programs)
  _hv_require_program(HV_RSVG_CONVERT rsvg-convert librsvg2-bin "draw the SVG art")
  _hv_require_program(HV_SOX sox sox "make the sounds")
  _hv_require_program(HV_ESPEAK_NG espeak-ng espeak-ng "speak the numbers and letters")
endfunction()

# Asset names become file names and manifest keys: keep them to plain characters.
function(_hv_check_asset_name name file)
  if(NOT name MATCHES "^[A-Za-z0-9_][A-Za-z0-9_/.-]*$")
    # The indented line is printed as it is, so the file name is never wrapped apart.
    message(FATAL_ERROR "An asset name may hold only letters, digits, _ - . and /. Rename:\n"
                        "  ${file}")
  endif()
endfunction()

# hv_add_asset_rules(TARGET name SOURCE_DIR dir OUTPUT_DIR dir TOOL command
#                    [TOOL_DEPENDS target-or-file...] [FONTS file...])
# Adds target `name` (built by default) that makes OUTPUT_DIR/art/X.png for every
# SOURCE_DIR/art/X.svg, OUTPUT_DIR/sounds/X.wav for every SOURCE_DIR/sounds/X.recipe, copies
# the FONTS to OUTPUT_DIR/fonts/ and writes OUTPUT_DIR/manifest.json. TOOL is the asset tool
# (a path or a generator expression); needs hv_find_asset_programs() first.
function(hv_add_asset_rules)
  cmake_parse_arguments(PARSE_ARGV 0 A "" "TARGET;SOURCE_DIR;OUTPUT_DIR;TOOL"
                        "TOOL_DEPENDS;FONTS")
  foreach(required TARGET SOURCE_DIR OUTPUT_DIR TOOL)
    if(NOT A_${required})
      message(FATAL_ERROR "hv_add_asset_rules: ${required} is required")
    endif()
  endforeach()
  set(outputs)
  set(listing "")

  file(GLOB_RECURSE drawings CONFIGURE_DEPENDS RELATIVE ${A_SOURCE_DIR}/art
       ${A_SOURCE_DIR}/art/*.svg)
  list(SORT drawings)
  foreach(rel IN LISTS drawings)
    string(REGEX REPLACE "\\.svg$" "" name "${rel}")
    _hv_check_asset_name("${name}" "${A_SOURCE_DIR}/art/${rel}")
    set(png ${A_OUTPUT_DIR}/art/${name}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${A_TOOL} svg ${A_SOURCE_DIR}/art/${rel} ${png} --rsvg ${HV_RSVG_CONVERT}
      DEPENDS ${A_SOURCE_DIR}/art/${rel} ${A_TOOL_DEPENDS}
      COMMENT "Drawing sprite ${name}"
      VERBATIM)
    list(APPEND outputs ${png})
    string(APPEND listing "sprite\t${name}\t${png}\n")
  endforeach()

  file(GLOB_RECURSE recipes CONFIGURE_DEPENDS RELATIVE ${A_SOURCE_DIR}/sounds
       ${A_SOURCE_DIR}/sounds/*.recipe)
  list(SORT recipes)
  foreach(rel IN LISTS recipes)
    string(REGEX REPLACE "\\.recipe$" "" name "${rel}")
    _hv_check_asset_name("${name}" "${A_SOURCE_DIR}/sounds/${rel}")
    set(wav ${A_OUTPUT_DIR}/sounds/${name}.wav)
    add_custom_command(OUTPUT ${wav}
      COMMAND ${A_TOOL} sound ${A_SOURCE_DIR}/sounds/${rel} ${wav}
              --sox ${HV_SOX} --espeak ${HV_ESPEAK_NG}
      DEPENDS ${A_SOURCE_DIR}/sounds/${rel} ${A_TOOL_DEPENDS}
      COMMENT "Making sound ${name}"
      VERBATIM)
    list(APPEND outputs ${wav})
    string(APPEND listing "sound\t${name}\t${wav}\n")
  endforeach()

  foreach(font IN LISTS A_FONTS)
    get_filename_component(file_name ${font} NAME)
    get_filename_component(stem ${font} NAME_WE)
    set(copy ${A_OUTPUT_DIR}/fonts/${file_name})
    add_custom_command(OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E copy ${font} ${copy}
      DEPENDS ${font}
      COMMENT "Copying font ${file_name}"
      VERBATIM)
    list(APPEND outputs ${copy})
    string(APPEND listing "font\t${stem}\t${copy}\n")
  endforeach()

  # Written only when it changes, so a re-configure alone does not rebuild the manifest.
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${A_TARGET}.list)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${listing}" @ONLY)
  set(manifest ${A_OUTPUT_DIR}/manifest.json)
  add_custom_command(OUTPUT ${manifest}
    COMMAND ${A_TOOL} manifest ${list_file} ${manifest}
    DEPENDS ${outputs} ${list_file} ${A_TOOL_DEPENDS}
    COMMENT "Writing the asset manifest"
    VERBATIM)
  add_custom_target(${A_TARGET} ALL DEPENDS ${manifest})
endfunction()
