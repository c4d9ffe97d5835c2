#!/bin/sh
# The compiler launcher of a compile probe: runs the compile (through the build's own launcher, as
# ccache, when there is one) and keeps what it printed in the probe's log, which that probe's test
# reads. A compile that succeeds leaves a line saying so, which no expected error matches.
log=$1
shift
"$@" >"$log.part" 2>&1
status=$?
cat "$log.part" >&2
if [ "$status" -eq 0 ]; then
  echo "compile probe: the source compiled" >>"$log.part"
fi
mv "$log.part" "$log"
exit "$status"
