# The print sheet's style sheet is a document for the browser, kept as data beside the code.
qt_add_resources(mintora_feature_products "product_labels" PREFIX "/products" BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES ${CMAKE_CURRENT_LIST_DIR}/label_sheet.css)
