# cmake -P: the origin check's cases, accepted and refused, by the same function the build uses.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/service_origin.cmake)

set(accepted
  "http://127.0.0.1:8787"
  "http://127.0.0.1:8787/api/app"
  "http://127.1.2.3"
  "http://localhost:8844/"
  "http://LOCALHOST"
  "http://[::1]:8080/api/app"
  "https://api.example.org"
  "https://api.example.org:8443/api/app")
set(refused
  "http://127.0.0.1.example.org"
  "http://127.0.0.1.example.org:80/api/app"
  "http://localhost.example.org:80"
  "http://localhost@example.org"
  "http://127.0.0.1@example.org:8787"
  "http://user:pass@localhost:8787"
  "http://127.0.0.256"
  "http://example.org"
  "http://[::1].example.org"
  "http://localhost:99999"
  "http://localhost:80x"
  "http://localhost:8787?next=example.org"
  "http://"
  "https://"
  "ftp://localhost"
  "127.0.0.1:8787")

set(failures "")
foreach(origin IN LISTS accepted)
  mintora_service_origin_problem("${origin}" problem)
  if(NOT problem STREQUAL "")
    list(APPEND failures "refused ${origin}: ${problem}")
  endif()
endforeach()
foreach(origin IN LISTS refused)
  mintora_service_origin_problem("${origin}" problem)
  if(problem STREQUAL "")
    list(APPEND failures "accepted ${origin}")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "origin check: all cases as expected")
