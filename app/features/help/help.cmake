# The support contacts the help page shows, the same settings as the blocked-account screen's
# (features/account/account.cmake defines them); only help_view.cpp sees them here.
if(NOT DEFINED MINTORA_SUPPORT_EMAIL OR NOT DEFINED MINTORA_SUPPORT_PHONE)
  message(FATAL_ERROR "MINTORA_SUPPORT_EMAIL and MINTORA_SUPPORT_PHONE must be set before the help area")
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/help_view.cpp PROPERTIES COMPILE_DEFINITIONS
  "MINTORA_SUPPORT_EMAIL=\"${MINTORA_SUPPORT_EMAIL}\";MINTORA_SUPPORT_PHONE=\"${MINTORA_SUPPORT_PHONE}\"")
