# mintora_require_sha256(<file> <sha256>): stops the configure unless <file> has that SHA-256,
# removing it first, so that the next configure fetches it again instead of using it.
function(mintora_require_sha256 file expected)
  file(SHA256 "${file}" actual)
  if(NOT actual STREQUAL expected)
    file(REMOVE "${file}")
    message(FATAL_ERROR "${file}: SHA-256 ${actual}, expected ${expected}; removed")
  endif()
endfunction()
