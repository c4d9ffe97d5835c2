# One compile probe's test: prints the output of that probe's own compile from the probes' build
# (compile_probes_build.cmake); the test's expected error is matched against it.
#   cmake -DLOG=<the probe's log> -P compile_probe_case.cmake
if(NOT EXISTS ${LOG})
  message(FATAL_ERROR "compile probe: not compiled in this run (${LOG} is missing): it compiled in an earlier one, or the probes' build stopped before it")
endif()
file(READ ${LOG} out)
message("${out}")
