# The logo mark, compiled into the resources as :/assets/img/logo_mark.png.
qt_add_resources(mintora_kit "img" PREFIX "/assets/img" BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES ${CMAKE_CURRENT_LIST_DIR}/logo_mark.png)
