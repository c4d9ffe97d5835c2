# The text fonts come from the Debian packages fonts-inter and fonts-noto-core (tools/install-deps)
# and are compiled into the resources as :/fonts/text/<file>, so every machine renders the same (the
# icon fonts have their own files under :/fonts, which the kit registers itself). The
# Devanagari face is derived at build time from Noto Sans Devanagari (derive_devanagari.py: the
# Devanagari letters only, on Inter's line metrics), which needs python3-fonttools.
set(mintora_latin_fonts
  /usr/share/fonts/opentype/inter/Inter-Regular.otf
  /usr/share/fonts/opentype/inter/Inter-Medium.otf
  /usr/share/fonts/opentype/inter/Inter-SemiBold.otf
  /usr/share/fonts/opentype/inter/Inter-Bold.otf)
# Each Devanagari weight with the Inter weight whose metrics it takes.
set(mintora_devanagari_fonts
  "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf|/usr/share/fonts/opentype/inter/Inter-Regular.otf|MintoraSansDevanagari-Regular.ttf"
  "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Bold.ttf|/usr/share/fonts/opentype/inter/Inter-Bold.otf|MintoraSansDevanagari-Bold.ttf")

foreach(font ${mintora_latin_fonts})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Font ${font} is missing: run tools/install-deps (fonts-inter, fonts-noto-core)")
  endif()
  get_filename_component(font_name ${font} NAME)
  set_source_files_properties(${font} PROPERTIES QT_RESOURCE_ALIAS ${font_name})
endforeach()

# An interpreter that has fontTools: the one CMake finds first, else the system's.
if(NOT MINTORA_FONT_PYTHON)
  find_package(Python3 COMPONENTS Interpreter)
  foreach(candidate ${Python3_EXECUTABLE} /usr/bin/python3)
    execute_process(COMMAND ${candidate} -c "import fontTools.subset, fontTools.ttLib.scaleUpem"
      RESULT_VARIABLE no_fonttools OUTPUT_QUIET ERROR_QUIET)
    if(no_fonttools EQUAL 0)
      set(MINTORA_FONT_PYTHON ${candidate} CACHE FILEPATH "Python with fontTools, for the derived fonts")
      break()
    endif()
  endforeach()
  if(NOT MINTORA_FONT_PYTHON)
    message(FATAL_ERROR "No python3 with fontTools: run tools/install-deps (python3-fonttools)")
  endif()
endif()

set(derived_dir ${CMAKE_CURRENT_BINARY_DIR}/fonts)
set(derived_fonts "")
foreach(entry ${mintora_devanagari_fonts})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 source)
  list(GET parts 1 latin)
  list(GET parts 2 name)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "Font ${source} is missing: run tools/install-deps (fonts-noto-core)")
  endif()
  add_custom_command(OUTPUT ${derived_dir}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${derived_dir}
    COMMAND ${MINTORA_FONT_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/derive_devanagari.py ${source} ${latin} ${derived_dir}/${name}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/derive_devanagari.py ${CMAKE_CURRENT_LIST_DIR}/own_font_family.py ${source} ${latin}
    COMMENT "Deriving ${name}" VERBATIM)
  set_source_files_properties(${derived_dir}/${name} PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS ${name})
  list(APPEND derived_fonts ${derived_dir}/${name})
endforeach()

qt_add_resources(mintora_tokens "fonts" PREFIX "/fonts/text" FILES ${mintora_latin_fonts} ${derived_fonts})
