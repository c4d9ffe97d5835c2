# The link that ends the invite message of "Refer to Friends": the application's listing in a
# mobile app store, which the deployment sets (only that file sees it).
set(MINTORA_STORE_LINK "https://play.google.com/store/apps/details?id=app.mintora" CACHE STRING
  "Link to the application's store listing, sent in the invite message")
if(NOT MINTORA_STORE_LINK MATCHES "^https://[^ \"\\\\]+$")
  message(FATAL_ERROR "MINTORA_STORE_LINK must be an https link without blanks or quotes")
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/shop_texts.cpp PROPERTIES COMPILE_DEFINITIONS
  "MINTORA_STORE_LINK=\"${MINTORA_STORE_LINK}\"")
