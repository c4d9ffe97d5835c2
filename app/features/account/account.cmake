# Deployment values shown on the blocked-account screen (only that file sees them).
set(MINTORA_SUPPORT_EMAIL "support@mintora.app" CACHE STRING "Support e-mail address shown to blocked accounts")
set(MINTORA_SUPPORT_PHONE "1800 200 4455" CACHE STRING "Support phone number shown to blocked accounts")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/auth_steps.cpp PROPERTIES COMPILE_DEFINITIONS
  "MINTORA_SUPPORT_EMAIL=\"${MINTORA_SUPPORT_EMAIL}\";MINTORA_SUPPORT_PHONE=\"${MINTORA_SUPPORT_PHONE}\"")
