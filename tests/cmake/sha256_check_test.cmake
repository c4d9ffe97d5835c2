# The checksum check of a fetched file (cmake/sha256.cmake) refuses a file that differs, and
# removes it.   cmake -DWORK=<scratch folder> -P sha256_check_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/sha256.cmake)
file(MAKE_DIRECTORY "${WORK}")
set(file "${WORK}/fetched.tgz")
file(WRITE "${file}" "mintora\n")
# The SHA-256 of "mintora\n": taken.
mintora_require_sha256("${file}" "61e1fab265c7fb844eb91934e511740c3172c70add81f4033b80f9f25dfa1e14")
file(APPEND "${file}" "changed\n")
mintora_require_sha256("${file}" "61e1fab265c7fb844eb91934e511740c3172c70add81f4033b80f9f25dfa1e14")
