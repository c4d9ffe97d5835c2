# ctest's fixture for the compile probes: builds every probe in one build call, each compile
# writing its own log (compile_probe_launcher.sh), so that each probe's test reads what its compile
# printed. The probes fail to compile by design; the build goes on past them (-k 0).
#   cmake -DBUILD_DIR=<build folder> -DLOGS=<log folder> -P compile_probes_build.cmake
file(REMOVE_RECURSE ${LOGS})
file(MAKE_DIRECTORY ${LOGS})
set(parallel "")
if(DEFINED ENV{MINTORA_BUILD_JOBS})
  set(parallel --parallel $ENV{MINTORA_BUILD_JOBS})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target compile_probes ${parallel} -- -k 0
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB logs ${LOGS}/*.log)
list(LENGTH logs compiled)
message("compile probes: ${compiled} compiled in this run, build status ${status}")
# A build that stopped before compiling any probe (a broken configure, a layer that does not
# build) shows its output here; each probe's test then fails for want of its log.
if(compiled EQUAL 0)
  message("${out}")
  message(FATAL_ERROR "no compile probe was compiled")
endif()
