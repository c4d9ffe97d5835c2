# The host of WhatsApp's click-to-chat web link the share dialog opens (only that file sees it).
set(MINTORA_WHATSAPP_HOST "wa.me" CACHE STRING "Host of WhatsApp's click-to-chat web link")
if(NOT MINTORA_WHATSAPP_HOST MATCHES "^[A-Za-z0-9.-]+$")
  message(FATAL_ERROR "MINTORA_WHATSAPP_HOST must be a bare host name, such as wa.me")
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/share_links.cpp PROPERTIES COMPILE_DEFINITIONS
  "MINTORA_WHATSAPP_HOST=\"${MINTORA_WHATSAPP_HOST}\"")
