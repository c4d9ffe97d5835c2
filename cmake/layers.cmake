# The layers the build enforces. Every target is compiled against an include root of its own: a
# folder in the build tree whose symbolic links name exactly the layers the target may include, so
# an include of any other layer fails with "No such file or directory". The roots replace the repo
# root and app/ as include paths; an include that climbs out of its folder ("../") is refused by
# the include check (tools/check-includes, run at configure time and by ctest).
#
# What a root may hold:
#   core api state i18n tokens kit shell    the folder of that layer of app/ (tokens: ui/tokens)
#   root                                    app/root, the composition root
#   platform                                the platform interfaces (platform/*.h), not their
#                                           implementations
#   platform_system platform_embedding      platform/system, platform/embedding (composition only)
#   feature:<area>                          all of app/features/<area>
#   feature_api:<area>                      only its public header, features/<area>/<area>.h
#   support                                 tests/support (tests only)

set(MINTORA_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include-roots")

# The links ("<path in the root>|<source>") one visible entry puts in a root.
function(_mintora_root_links entry out)
  set(app "${PROJECT_SOURCE_DIR}/app")
  set(links "")
  if(entry STREQUAL "tokens")
    set(links "ui/tokens|${app}/ui/tokens")
  elseif(entry STREQUAL "kit")
    set(links "ui|${app}/ui")
  elseif(entry MATCHES "^(core|api|state|i18n|shell|root)$")
    set(links "${entry}|${app}/${entry}")
  elseif(entry STREQUAL "platform")
    file(GLOB headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/platform/*.h")
    foreach(header IN LISTS headers)
      get_filename_component(name "${header}" NAME)
      list(APPEND links "platform/${name}|${header}")
    endforeach()
  elseif(entry STREQUAL "platform_system")
    set(links "platform/system|${PROJECT_SOURCE_DIR}/platform/system")
  elseif(entry STREQUAL "platform_embedding")
    set(links "platform/embedding|${PROJECT_SOURCE_DIR}/platform/embedding")
  elseif(entry MATCHES "^feature:(.+)$")
    set(links "features/${CMAKE_MATCH_1}|${app}/features/${CMAKE_MATCH_1}")
  elseif(entry MATCHES "^feature_api:(.+)$")
    set(area "${CMAKE_MATCH_1}")
    if(EXISTS "${app}/features/${area}/${area}.h")
      set(links "features/${area}/${area}.h|${app}/features/${area}/${area}.h")
    endif()
  elseif(entry STREQUAL "support")
    set(links "support|${PROJECT_SOURCE_DIR}/tests/support")
  else()
    message(FATAL_ERROR "include root: unknown entry '${entry}'")
  endif()
  set(${out} "${links}" PARENT_SCOPE)
endfunction()

# mintora_include_root(<target> <entry>...): builds the target's root from the entries and puts
# it on the target's (private) include path. The root's folder is the target's
# MINTORA_INCLUDE_ROOT property, for targets compiled the same way.
function(mintora_include_root target)
  set(root "${MINTORA_INCLUDE_ROOTS}/${target}")
  # Removes the links, never what they point to.
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}")
  set(links "")
  foreach(entry IN LISTS ARGN)
    _mintora_root_links("${entry}" entry_links)
    list(APPEND links ${entry_links})
  endforeach()
  list(REMOVE_DUPLICATES links)
  set(folders "")
  foreach(link IN LISTS links)
    string(REPLACE "|" ";" parts "${link}")
    list(GET parts 0 path)
    list(GET parts 1 source)
    if(IS_DIRECTORY "${source}")
      list(APPEND folders "${path}")
    endif()
  endforeach()
  foreach(link IN LISTS links)
    string(REPLACE "|" ";" parts "${link}")
    list(GET parts 0 path)
    list(GET parts 1 source)
    # ui/tokens is already there when ui is.
    set(covered FALSE)
    foreach(folder IN LISTS folders)
      string(FIND "${path}" "${folder}/" at)
      if(at EQUAL 0)
        set(covered TRUE)
      endif()
    endforeach()
    if(covered)
      continue()
    endif()
    get_filename_component(parent "${root}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${source}" "${root}/${path}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE "${root}")
  set_target_properties(${target} PROPERTIES MINTORA_INCLUDE_ROOT "${root}")
endfunction()

# Precompiled Qt headers, one set per target (MINTORA_PCH): WIDGETS adds the widget headers,
# GTEST GoogleTest's.
option(MINTORA_PCH "Precompile the Qt headers of every target" OFF)
function(mintora_precompile target)
  if(NOT MINTORA_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "WIDGETS;GTEST" "" "")
  set(headers <QObject> <QString> <QStringList> <QList> <QHash> <QJsonObject> <QJsonValue> <QJsonArray>
    <QDateTime> <QCoroTask> <functional> <memory> <optional> <vector>)
  if(arg_WIDGETS)
    list(APPEND headers <QWidget> <QPainter> <QLabel> <QHBoxLayout> <QVBoxLayout> <QPointer> <QTimer>)
  endif()
  if(arg_GTEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# mintora_layer(<target> SOURCES <file>... SEES <entry>... LINKS <target>... [WIDGETS]): one layer
# as a static library that sees its own folder (listed in SEES too) and nothing else of the code
# base.
function(mintora_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WIDGETS" "" "SOURCES;SEES;LINKS")
  add_library(${target} STATIC ${arg_SOURCES})
  mintora_include_root(${target} ${arg_SEES})
  target_link_libraries(${target} PUBLIC ${arg_LINKS})
  if(arg_WIDGETS)
    mintora_precompile(${target} WIDGETS)
  else()
    mintora_precompile(${target})
  endif()
endfunction()

# mintora_add_service_binary(<target>): support/service_binary.h's serviceBinary() for a test or
# bench: the service's path in one generated file, so no other object of the binary depends on
# where the checkout lies (the compiler cache then serves every checkout).
function(mintora_add_service_binary name)
  set(binary_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_service_binary.cpp)
  file(GENERATE OUTPUT ${binary_source} CONTENT
    "namespace testing_support {\nconst char* serviceBinary() { return \"$<TARGET_FILE:mintora_service>\"; }\n}\n")
  target_sources(${name} PRIVATE ${binary_source})
  target_compile_definitions(${name} PRIVATE MINTORA_HAS_SERVICE=1)
endfunction()

# The rank of a layer's target, lowest first; none for targets outside the layers (Qt, the
# platform). Siblings share a rank (state and the kit) and so may not link each other; the areas
# stand above features/common, which they link.
function(_mintora_layer_rank target out)
  set(rank "")
  if(target STREQUAL "mintora_core")
    set(rank 0)
  elseif(target STREQUAL "mintora_tokens")
    set(rank 1)
  elseif(target STREQUAL "mintora_i18n")
    set(rank 2)
  elseif(target STREQUAL "mintora_api")
    set(rank 3)
  elseif(target MATCHES "^mintora_(state|kit)$")
    set(rank 4)
  elseif(target STREQUAL "mintora_shell")
    set(rank 5)
  elseif(target STREQUAL "mintora_feature_common")
    set(rank 6)
  elseif(target MATCHES "^mintora_feature_")
    set(rank 7)
  elseif(target STREQUAL "mintora_app")
    set(rank 8)
  endif()
  set(${out} "${rank}" PARENT_SCOPE)
endfunction()

# mintora_check_layer_links(<target>...): stops the configure when one of these layers links
# another of them that is above it or beside it, which would let its code call upwards (a cycle of
# static libraries links).
function(mintora_check_layer_links)
  foreach(target IN LISTS ARGN)
    _mintora_layer_rank(${target} rank)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      # Only the layers checked count (an area's resource library is no layer).
      if(NOT link IN_LIST ARGN)
        continue()
      endif()
      _mintora_layer_rank("${link}" linked_rank)
      if(NOT linked_rank STREQUAL "" AND NOT linked_rank LESS rank)
        message(FATAL_ERROR "layers: ${target} links ${link}, which is not below it")
      endif()
    endforeach()
  endforeach()
endfunction()
