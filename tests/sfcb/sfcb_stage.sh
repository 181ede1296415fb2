#!/usr/bin/env bash
# The SFCB stage: the module, installed with the install target, registered with SFCB
# (built from ../shared/sfcb into a cache outside the checkout), sent the requests of every
# real-CIMOM stage (tests/cimom/requests.sh) through Debian's wbemcli, and every answer
# compared with the CIMOM stand-in's (nrv-cim) for the same request; then an idle unload.
#
# usage: tests/sfcb/sfcb_stage.sh BUILD_DIR
#   BUILD_DIR   a build of this project (its module, nrv-cim and simulated libraries are used;
#               a sanitizer build runs inside sfcbd with the module's runtime)
# Environment: NRV_SFCB_PREFIX (default ${XDG_CACHE_HOME:-$HOME/.cache}/norvane_tavo_provider/
# sfcb-1.4.10) is where SFCB is built and reused while its sources do not change;
# NRV_SHARED_DIR (default ../shared beside the checkout) holds sfcb/ and cim-schema/.
# Exit status 0 when every check passed or ../shared/sfcb is absent (the stage is skipped).
set -Eeuo pipefail

STAGE=sfcb
. "$(dirname "$0")/../cimom/stage_lib.sh"
stage_begin sfcb SFCB "${NRV_SFCB_PREFIX:-$cache/sfcb-1.4.10}" "${1:-}"
SCHEMA=$(cd "$shared/cim-schema" && pwd)
stop_command=("$S/sfcb-stop.sh" --timeout 30 "$P")
log_files=("$P/var/log/sfcb/sfcbd.log" "$P/var/log/sfcb/syslog.log")
cimom_request() { wbemcli_request "$url" "$@"; }

# 1. SFCB, built once per change of its sources or scripts; 2. the module, installed
build_cimom build-sfcb.sh
install_module
reg=$share/norvane_tavo_provider.reg

# The installed MOF compiles alone, one namespace's file after qualifiers and DMTF classes.
for ns_file in norvane_tavo_provider norvane_tavo_provider_pg_interop; do
  rm -rf "$work/mofc"
  (cd "$share/mof" && timeout 120 "$P/bin/sfcbmof" -d "$work/mofc" -n root/x -o classSchemas \
      qualifiers.mof dmtf.mof "$ns_file.mof") > "$work/mofc.log" 2>&1 ||
    { cat "$work/mofc.log"; say "$ns_file.mof does not compile alone"; exit 1; }
  n=$("$P/bin/sfcbdump" "$work/mofc/root/x/classSchemas" | grep -c 'Class name' || true)
  say "installed MOF compiles alone: qualifiers.mof dmtf.mof $ns_file.mof -> $n classes"
done

# 3. registered in both namespaces, as the INSTALL text says
t=$SECONDS
for ns in root/norvane:norvane_tavo_provider root/pg_interop:norvane_tavo_provider_pg_interop; do
  timeout 300 "$S/sfcb-register.sh" "$P" "$SCHEMA" "${ns%%:*}" "$reg" "$module" \
      "$share/mof/${ns#*:}.mof" > "$work/register.log" 2>&1 ||
    { cat "$work/register.log"; exit 1; }
  grep -E 'namespace root/(norvane|pg_interop):|registered ' "$work/register.log" | sed 's/^/  /'
done
say "registered in $((SECONDS - t))s"

# 4. sfcbd on a free port with the simulated libraries and site, and a system root of its own
# (nrv-cim gets the same environment and a system root of its own too)
set_simenv
start_sfcbd() {  # start_sfcbd [--append-logs]: the first start empties the logs, a restart keeps them
  with_start_lock timeout 90 "$S/sfcb-start.sh" --timeout 60 "$@" "$P" 0 "${simenv[@]}" \
      NRV_SYSROOT="$work/root-cimom$roots" > "$work/start.log" 2>&1 || { cat "$work/start.log"; exit 1; }
  running=1
  url=http://localhost:$(cat "$P/var/run/sfcb/sfcbd.port")
}
restart_cimom() {
  cimom_stop
  start_sfcbd --append-logs
}
start_sfcbd
say "sfcbd answers on $url"

# 5. the requests of every real-CIMOM stage, through wbemcli (SFCB) and nrv-cim (the stand-in)
. "$top/tests/cimom/requests.sh"
send_requests

# 6. an idle unload: with a provider timeout of 10 s SFCB cleans the module up, unloads it and
# ends its process; the next request loads it again in a new one.
module_processes() {
  local p
  for p in $(pgrep -f "^$P/sbin/sfcbd" || true); do
    grep -qs libnorvane_tavo_provider "/proc/$p/maps" && echo "$p"
  done
}
# With a small maxMsgLen too: the host system's associators (124 far ends, some 600 KB inside
# SFCB) are refused. With one provider for every association class of the namespace the client
# gets CIM_ERR_FAILED; were another provider asked after the refused answer, SFCB's request
# handler would read that answer's bytes as its reply and abort, and the client get nothing.
cimom_stop
start_sfcbd --append-logs --cfg providerTimeoutInterval=10 --cfg providerSampleInterval=2 --cfg maxMsgLen=200000
ask ei-cards-before-idle ei root/norvane:NRVTAVO_Card
set +e
wbemcli_request "$url" ai-host-refused ai "$(first_path CIM_ComputerSystem)"
set -e
if ! grep -q CIM_ERR_FAILED "$out/ai-host-refused.cimom.err"; then
  say "associators over maxMsgLen: no CIM_ERR_FAILED but: $(head -c 300 "$out/ai-host-refused.cimom.err")"
  exit 1
fi
[ -n "$(module_processes)" ] || { say "no process holds the module after a request"; exit 1; }
t=$SECONDS
for _ in $(seq 60); do [ -z "$(module_processes)" ] && break; sleep 0.5; done
if [ -n "$(module_processes)" ]; then
  say "the module's process did not end after 30 s without requests (idle unload)"
  exit 1
fi
say "idle unload: the module's process ended $((SECONDS - t))s after its last request"
ask ei-cards-after-idle ei root/norvane:NRVTAVO_Card

# 7. the comparison, and the stage's own checks
stage_verdict
