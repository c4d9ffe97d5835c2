# The Material icon fonts (Regular and Outlined) and their codepoint table, made at configure time
# into the build folder and embedded as resources. Debian ships only the filled font, so the two
# styles come from the npm package; both use the codepoints of Debian's table. Each takes a family
# name of its own (own_font_family.py, beside the fonts), so the system's Material Icons (a WOFF2
# face, decompressed each time it is opened) is never picked in its place.
set(MINTORA_MATERIAL_ICONS_VERSION "1.13.14")
# The SHA-256 of that version's tarball (the registry's sha512 integrity of it was checked once):
# a tarball that differs stops the configure.
set(MINTORA_MATERIAL_ICONS_SHA256 "31196d01fc9f0615eb35bd0c51a40a2248351268432c5939fe8a2ebee21aa599")
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/sha256.cmake)
set(MINTORA_ICON_CODEPOINTS
  "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"
  CACHE FILEPATH "Codepoint table of the Material icon font (scss map)")

set(icon_dir "${CMAKE_BINARY_DIR}/icon-fonts")
set(icon_own_dir "${icon_dir}/own")
set(icon_regular "${icon_own_dir}/material-icons.ttf")
set(icon_outlined "${icon_own_dir}/material-icons-outlined.ttf")

if(NOT EXISTS "${icon_regular}" OR NOT EXISTS "${icon_outlined}")
  find_program(NPM npm REQUIRED)
  find_program(WOFF2_DECOMPRESS woff2_decompress REQUIRED)
  file(MAKE_DIRECTORY "${icon_dir}")
  set(tarball "${icon_dir}/material-icons-${MINTORA_MATERIAL_ICONS_VERSION}.tgz")
  if(NOT EXISTS "${tarball}")
    execute_process(
      COMMAND "${NPM}" pack "material-icons@${MINTORA_MATERIAL_ICONS_VERSION}" --silent
      WORKING_DIRECTORY "${icon_dir}" RESULT_VARIABLE rc OUTPUT_QUIET)
    if(NOT rc EQUAL 0 OR NOT EXISTS "${tarball}")
      message(FATAL_ERROR "npm pack material-icons@${MINTORA_MATERIAL_ICONS_VERSION} failed (${rc})")
    endif()
  endif()
  mintora_require_sha256("${tarball}" "${MINTORA_MATERIAL_ICONS_SHA256}")
  file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${icon_dir}"
    PATTERNS package/iconfont/material-icons.woff2 package/iconfont/material-icons-outlined.woff2)
  foreach(name material-icons material-icons-outlined)
    file(COPY_FILE "${icon_dir}/package/iconfont/${name}.woff2" "${icon_dir}/${name}.woff2")
    execute_process(COMMAND "${WOFF2_DECOMPRESS}" "${icon_dir}/${name}.woff2"
      RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT rc EQUAL 0 OR NOT EXISTS "${icon_dir}/${name}.ttf")
      message(FATAL_ERROR "woff2_decompress ${name}.woff2 failed (${rc})")
    endif()
  endforeach()
  file(MAKE_DIRECTORY "${icon_own_dir}")
  foreach(pair "material-icons|Mintora Icons" "material-icons-outlined|Mintora Icons Outlined")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 name)
    list(GET pair 1 family)
    execute_process(COMMAND "${MINTORA_FONT_PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/../../assets/fonts/own_font_family.py"
        "${icon_dir}/${name}.ttf" "${icon_own_dir}/${name}.ttf" "${family}"
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT EXISTS "${icon_own_dir}/${name}.ttf")
      message(FATAL_ERROR "own_font_family.py ${name}.ttf failed (${rc})")
    endif()
  endforeach()
endif()

# The codepoint table as a sorted constexpr array with the styles whose font has each glyph, so an
# unknown name, or a style without that glyph, fails to compile.
find_program(FC_QUERY fc-query REQUIRED)
function(mintora_font_charset font out)
  execute_process(COMMAND "${FC_QUERY}" --format "%{charset}" "${font}"
    OUTPUT_VARIABLE ranges RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fc-query ${font} failed (${rc})")
  endif()
  string(REPLACE " " ";" ranges "${ranges}")
  set(points ";")
  foreach(range IN LISTS ranges)
    if(range MATCHES "^([0-9a-f]+)-([0-9a-f]+)$")
      math(EXPR lo "0x${CMAKE_MATCH_1}")
      math(EXPR hi "0x${CMAKE_MATCH_2}")
    elseif(range MATCHES "^([0-9a-f]+)$")
      math(EXPR lo "0x${CMAKE_MATCH_1}")
      set(hi ${lo})
    else()
      continue()
    endif()
    foreach(cp RANGE ${lo} ${hi})
      string(APPEND points "${cp};")
    endforeach()
  endforeach()
  set(${out} "${points}" PARENT_SCOPE)
endfunction()

set(codepoints_header "${icon_dir}/material_icon_table.h")
if(NOT EXISTS "${MINTORA_ICON_CODEPOINTS}")
  message(FATAL_ERROR "Material icon codepoints not found at ${MINTORA_ICON_CODEPOINTS}")
endif()
if("${MINTORA_ICON_CODEPOINTS}" IS_NEWER_THAN "${codepoints_header}"
   OR "${icon_regular}" IS_NEWER_THAN "${codepoints_header}")
  mintora_font_charset("${icon_regular}" regular_points)
  mintora_font_charset("${icon_outlined}" outlined_points)
  file(STRINGS "${MINTORA_ICON_CODEPOINTS}" lines REGEX "^[ \t]*\"[a-z0-9_]+\": [0-9a-f]+,?$")
  set(entries "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*\"([a-z0-9_]+)\": ([0-9a-f]+),?$" "\\1;\\2" pair "${line}")
    list(GET pair 0 name)
    list(GET pair 1 hex)
    math(EXPR cp "0x${hex}")
    string(FIND "${regular_points}" ";${cp};" in_regular)
    string(FIND "${outlined_points}" ";${cp};" in_outlined)
    set(regular false)
    set(outlined false)
    if(in_regular GREATER -1)
      set(regular true)
    endif()
    if(in_outlined GREATER -1)
      set(outlined true)
    endif()
    list(APPEND entries "{\"${name}\", 0x${hex}, ${regular}, ${outlined}},")
  endforeach()
  list(SORT entries)
  list(LENGTH entries count)
  if(count LESS 1000)
    message(FATAL_ERROR "Material icon codepoint table looks wrong (${count} names)")
  endif()
  list(JOIN entries "\n    " body)
  file(WRITE "${codepoints_header}.tmp"
    "// Generated from ${MINTORA_ICON_CODEPOINTS} and the fonts' character sets at configure time.\n"
    "#pragma once\n#include \"ui/icons/icon_entry.h\"\n"
    "inline constexpr MaterialIconEntry kMaterialIconTable[] = {\n    ${body}\n};\n")
  file(RENAME "${codepoints_header}.tmp" "${codepoints_header}")
endif()

target_include_directories(mintora_kit PUBLIC "${icon_dir}")
qt_add_resources(mintora_kit "material_icon_fonts"
  PREFIX "/fonts"
  BASE "${icon_own_dir}"
  FILES "${icon_regular}" "${icon_outlined}")
