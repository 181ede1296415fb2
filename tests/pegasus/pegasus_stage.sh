#!/usr/bin/env bash
# The OpenPegasus stage: the module, installed with the install target, its MOF and its
# OpenPegasus registration compiled into OpenPegasus (built from ../shared/openpegasus into
# a cache outside the checkout), sent the requests of every real-CIMOM stage
# (tests/cimom/requests.sh), and every answer compared with the CIMOM stand-in's (nrv-cim)
# for the same request. Paths, modifications and methods go through Debian's wbemcli,
# instances through OpenPegasus's cimcli: wbemcli cannot read the EmbeddedObject attributes
# OpenPegasus writes for EmbeddedInstance properties. The module runs in a provider agent
# process first, and inside cimserver after the restart.
#
# usage: tests/pegasus/pegasus_stage.sh BUILD_DIR
#   BUILD_DIR   a build of this project (its module, nrv-cim and simulated libraries are used;
#               a sanitizer build runs inside OpenPegasus with the module's runtime)
# Environment: NRV_PEGASUS_PREFIX (default ${XDG_CACHE_HOME:-$HOME/.cache}/norvane_tavo_provider/
# openpegasus-2.14.4) is where OpenPegasus is built and reused while its sources and scripts
# do not change; NRV_SHARED_DIR (default ../shared beside the checkout) holds openpegasus/.
# Exit status 0 when every check passed or ../shared/openpegasus is absent (the stage is skipped).
set -Eeuo pipefail

STAGE=pegasus
. "$(dirname "$0")/../cimom/stage_lib.sh"
stage_begin openpegasus OpenPegasus "${NRV_PEGASUS_PREFIX:-$cache/openpegasus-2.14.4}" "${1:-}"
stop_command=("$S/pegasus-stop.sh" --timeout 30 "$P")
log_files=("$P"/var/log/pegasus/{cimserver,PegasusStandard,PegasusError}.log "$work/mof.log")
# Instances through cimcli (MOF), the rest through wbemcli.
cimom_request() {  # cimom_request NAME OP PATH [ARG...]
  local name=$1 op=$2 path=$3 command
  case $op in
    ei) command=(ei "${path#*:}" -di) ;;  # every property of each subclass, as wbemcli asks
    gi) command=(gi "${path#*:}") ;;
    ai) command=(a "${path#*:}") ;;
    ri) command=(r "${path#*:}") ;;
    mi) unbraced "${@:4}"; command=(mi "${path#*:}" "${assignments[@]}") ;;  # wbemcli reads the class first, embedded properties too
    *) wbemcli_request "$url" "$@"; return ;;
  esac
  env PEGASUS_HOME="$P" LD_LIBRARY_PATH="$P/lib" timeout 60 "$P/bin/cimcli" "${command[@]}" \
      -n "${path%%:*}" -l "127.0.0.1:$port" > "$out/$name.cimom" 2> "$out/$name.cimom.err"
  echo $? > "$out/$name.cimom.rc"
  echo cimcli > "$out/$name.cimom.client"
}

# 1. OpenPegasus, built once per change of its sources or scripts; 2. the module, installed
build_cimom build-pegasus.sh
install_module

# 3. cimserver on a free port with the module's provider directory, the simulated libraries
# and site, and a system root of its own (nrv-cim gets the same environment and a system root
# of its own too); every run starts from the repository the build made.
set_simenv
start_cimserver() {  # start_cimserver [pegasus-start.sh option...]
  with_start_lock timeout 90 "$S/pegasus-start.sh" --timeout 60 --provider-dir "$(dirname "$module")" "$@" \
      "$P" 0 "${simenv[@]}" NRV_SYSROOT="$work/root-cimom$roots" > "$work/start.log" 2>&1 ||
    { cat "$work/start.log"; exit 1; }
  running=1
  port=$(cat "$P/var/run/cimserver.port")
  url=http://127.0.0.1:$port
}
restart_cimom() {  # the second run loads the module into cimserver itself
  cimom_stop
  start_cimserver --append-logs --in-process
}
start_cimserver --reset-repository
say "cimserver answers on $url"

# 4. the installed MOF and registration, compiled as the INSTALL text says: the module's
# namespace from nothing, the interop namespace over OpenPegasus's own DMTF classes
t=$SECONDS
mof=$share/mof
compile() {  # compile NAMESPACE FILE...
  timeout 300 "$S/pegasus-mof.sh" "$P" "$@" >> "$work/mof.log" 2>&1 ||
    { cat "$work/mof.log"; say "the installed MOF does not compile in OpenPegasus"; exit 1; }
}
compile root/norvane "$mof/qualifiers.mof" "$mof/dmtf.mof" "$mof/norvane_tavo_provider.mof"
compile root/PG_InterOp "$mof/dmtf.mof" "$mof/norvane_tavo_provider_pg_interop.mof"
compile root/PG_InterOp "$share/norvane_tavo_provider-pegasus.mof"
grep '^\[pegasus-mof\]' "$work/mof.log" | sed 's/^/  /'
say "MOF and registration compiled in $((SECONDS - t))s"

# 5. the requests of every real-CIMOM stage, through wbemcli or cimcli (OpenPegasus) and
# nrv-cim (the stand-in)
. "$top/tests/cimom/requests.sh"
send_requests

# 6. the comparison, and the stage's own checks
stage_verdict
