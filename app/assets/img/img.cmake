# The logo mark, compiled into the resources as :/assets/img/logo_mark.png: 8-bit, 56 pixels, twice
# the 28 it is drawn at, so a high-density screen gets every pixel and a start decodes little.
qt_add_resources(mintora_kit "img" PREFIX "/assets/img" BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES ${CMAKE_CURRENT_LIST_DIR}/logo_mark.png)
