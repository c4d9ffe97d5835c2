# The text fonts come from the Debian packages fonts-inter and fonts-noto-core (tools/install-deps)
# and are compiled into the resources as :/fonts/<file>, so every machine renders the same.
set(mintora_font_files
  /usr/share/fonts/opentype/inter/Inter-Regular.otf
  /usr/share/fonts/opentype/inter/Inter-Medium.otf
  /usr/share/fonts/opentype/inter/Inter-SemiBold.otf
  /usr/share/fonts/opentype/inter/Inter-Bold.otf
  /usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf
  /usr/share/fonts/truetype/noto/NotoSansDevanagari-Bold.ttf)
foreach(font ${mintora_font_files})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Font ${font} is missing: run tools/install-deps (fonts-inter, fonts-noto-core)")
  endif()
  get_filename_component(font_name ${font} NAME)
  set_source_files_properties(${font} PROPERTIES QT_RESOURCE_ALIAS ${font_name})
endforeach()
qt_add_resources(mintora_tokens "fonts" PREFIX "/fonts" FILES ${mintora_font_files})
