# Every translation table under tables/ is compiled into the resources as :/i18n/tables/<name>.
file(GLOB i18n_tables CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tables/*.tsv)
qt_add_resources(mintora_i18n "i18n_tables" PREFIX "/i18n" BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES ${i18n_tables})
