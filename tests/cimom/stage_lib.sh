# What every real-CIMOM stage shares: its scratch folder and exit trap, the module installed
# as an administrator installs it, the simulated libraries and site both sides run with, the
# stand-in's side of each request, and the comparison with the stage's own checks.
#
# Sourced by a stage after it set STAGE (its name in messages); sets top (the checkout),
# shared (NRV_SHARED_DIR, default ../shared beside the checkout: the CIMOMs' sources and
# scripts) and cache (where CIMOMs are built, outside the checkout). The stage provides
#   cimom_request NAME OP PATH [ARG...]   one request to its CIMOM: leaves $out/NAME.cimom,
#                                         .err, .rc and .client (see cim_compare.py)
#   stop_command=(...)                    stops the CIMOM (run by cimom_stop while running=1)
#   log_files=(...)                       the CIMOM's logs, printed when the stage fails
# and calls stage_begin first of all.

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
shared=${NRV_SHARED_DIR:-$top/../shared}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/norvane_tavo_provider
running=0
stop_command=(false)
log_files=()

say() { printf '[%s stage] %s\n' "$STAGE" "$*"; }

# Skips the stage (exit 0, with a message) when $shared/FOLDER is missing; otherwise sets
# S (that folder), P (the CIMOM's prefix, locked for this stage), build, work and out, and
# installs the exit trap that stops the CIMOM and, on failure, prints the logs.
stage_begin() {  # stage_begin FOLDER CIMOM_LABEL PREFIX BUILD_DIR
  S=$shared/$1
  if [ ! -d "$S" ]; then
    say "SKIP: $S is not present ($2's sources and scripts); the stage did not run"
    exit 0
  fi
  S=$(cd "$S" && pwd)
  cimom_label=$2
  P=$3
  build=$(cd "${4:?usage: $0 BUILD_DIR}" && pwd)
  T0=$SECONDS
  work=$(mktemp -d "${TMPDIR:-/tmp}/nrv-$STAGE-stage.XXXXXX")
  out=$work/answers
  mkdir -p "$out" "$cache" "$(dirname "$P")"
  asked=()
  failed=1
  trap stage_finish EXIT
  lock_prefix "$P"
}

cimom_stop() {
  [ "$running" = 1 ] || return 0
  timeout 60 "${stop_command[@]}" > /dev/null
  running=0
}

stage_finish() {
  local status=$?
  cimom_stop > /dev/null 2>&1 || true
  if [ "$failed" = 1 ] || [ "$status" != 0 ]; then
    say "FAILED after $((SECONDS - T0))s; logs of $cimom_label and the module follow (answers in $work)"
    local f
    for f in "${log_files[@]}" "$work"/root-*/opt/kelvar/platform/log/*.log "$work"/asan.*; do
      [ -s "$f" ] || continue
      printf '\n---- %s (last 60 lines)\n' "$f"
      tail -n 60 "$f"
    done
    exit 1
  fi
  rm -rf "$work"
}

# One stage at a time per CIMOM prefix (one server per prefix; registering rewrites its
# repository): the lock is held on fd 9 until the stage ends. Never hand fd 9 to the CIMOM:
# a process it leaves behind would hold the lock and keep every later stage waiting.
lock_prefix() {  # lock_prefix PREFIX
  exec 9> "$1.lock"
  flock -w 900 9 || { say "another stage holds $1.lock for more than 15 minutes"; exit 1; }
}

# Both CIMOMs pick a free port in one range at start: stages of the two CIMOMs start one at
# a time, so that two never take the same port.
with_start_lock() {  # with_start_lock COMMAND...
  local rc=0
  exec 8> "$cache/cimom-start.lock"
  flock -w 300 8 || { say "another stage holds $cache/cimom-start.lock for more than 5 minutes"; exit 1; }
  "$@" 8>&- 9>&- || rc=$?
  exec 8>&-
  return "$rc"
}

# The CIMOM built into its prefix by its own script, which exits at once when the prefix
# holds a build of the same sources and script (a stamp); and the client both stages use.
build_cimom() {  # build_cimom SCRIPT (in $S)
  local t=$SECONDS
  timeout 1200 "$S/$1" -j "$(nproc 2>/dev/null || echo 2)" "$P" > "$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log"; exit 1; }
  say "$cimom_label in $P ready after $((SECONDS - t))s"
  command -v wbemcli > /dev/null || { say "wbemcli is missing (Debian package sblim-wbemcli)"; exit 1; }
}

# The module, installed with the install target as an administrator installs it (and once
# more under DESTDIR, which must hold all of it); sets module and share.
install_module() {
  local inst=$work/install f
  cmake --install "$build" --prefix "$inst" > "$work/install.log"
  DESTDIR=$work/destdir cmake --install "$build" --prefix /usr > /dev/null
  [ -f "$work/destdir/usr/lib/cmpi/libnorvane_tavo_provider.so" ] ||
    { say "DESTDIR install did not put the module under DESTDIR"; exit 1; }
  share=$inst/share/norvane_tavo_provider
  module=$(find "$inst" -name libnorvane_tavo_provider.so -print -quit)
  for f in "$module" "$share/INSTALL" "$share"/norvane_tavo_provider{.reg,-pegasus.mof} \
           "$share"/mof/{qualifiers,dmtf,norvane_tavo_provider,norvane_tavo_provider_pg_interop}.mof; do
    [ -s "$f" ] || { say "the install lacks $f"; exit 1; }
  done
}

# The environment of both sides: the simulated libraries and site, each side with a system
# root of its own that starts as a fresh system (an /etc for the configuration files).
# A sanitizer build's runtime comes in with the module when the CIMOM opens it (stack, global
# and UB checks; the heap stays the CIMOM's): a preloaded runtime's allocator lock was copied
# held into SFCB's forked request handlers, which then hung in their first malloc. Its reports
# go to files the stage checks; leaks and heap errors are the unit tests' business.
# `site` is the site both sides run over and `roots` the suffix of their system roots (a site
# of its own starts from fresh roots: the simulated adapters keep their state there).
site=sample roots=
set_simenv() {
  simenv=(LD_LIBRARY_PATH="$build/lib/sim" NRV_SITE="$top/sim/sites/$site.json")
  if readelf -d "$module" | grep -q 'NEEDED.*libasan'; then
    simenv+=(ASAN_OPTIONS="detect_leaks=0:verify_asan_link_order=0:log_path=$work/asan"
             UBSAN_OPTIONS="print_stacktrace=1:log_path=$work/asan")
  fi
  mkdir -p "$work/root-cimom$roots/etc" "$work/root-host$roots/etc"
  export no_proxy=127.0.0.1,localhost
}

nrv_cim() {
  env "${simenv[@]}" NRV_SYSROOT="$work/root-host$roots" NRV_MODULE="$build/lib/libnorvane_tavo_provider.so" \
      timeout 60 "$build/bin/nrv-cim" "$@"
}
first_path() { nrv_cim ein "root/norvane:$1" 2>/dev/null | head -n 1 || true; }

ask() {  # ask NAME OP PATH [ARG...]: the request to the CIMOM and to nrv-cim, answers kept
  local name=$1 op=$2 path=$3
  shift 3
  set +e
  cimom_request "$name" "$op" "$path" "$@"
  nrv_cim "$op" "$path" "$@" > "$out/$name.host" 2> "$out/$name.host.err"
  echo $? > "$out/$name.host.rc"
  set -e
  asked+=("$name=$op")
}

# A method call, to the CIMOM over CIM-XML (tests/cimom/cim_method.py: wbemcli sends no reference
# arguments) and to nrv-cim; arguments NAME[:TYPE]=VALUE as nrv-cim takes them.
ask_method() {  # ask_method NAME PATH METHOD [ARG...]
  local name=$1 path=$2
  shift 2
  set +e
  timeout 90 python3 "$top/tests/cimom/cim_method.py" "$url" "$path" "$@" > "$out/$name.cimom" \
      2> "$out/$name.cimom.err"
  echo $? > "$out/$name.cimom.rc"
  echo wbemcli > "$out/$name.cimom.client"
  nrv_cim cm "$path" "$@" > "$out/$name.host" 2> "$out/$name.host.err"
  echo $? > "$out/$name.host.rc"
  set -e
  asked+=("$name=cm")
}

# ask for each line "NAME<TAB>OP<TAB>PATH" of FILE; nrv-cim answers them all in one process.
ask_batch() {  # ask_batch FILE
  local name op path
  while IFS=$'\t' read -r name op path; do
    set +e
    cimom_request "$name" "$op" "$path"
    set -e
    asked+=("$name=$op")
  done < "$1"
  nrv_cim batch "$out" < "$1" 2> "$work/batch.err" || true
}

# wbemcli -nl OP URL/PATH [ARG...] into $out/NAME.cimom*, asked once more after a timeout,
# so that a request the CIMOM lost is told from one the module hangs on, which times out again.
# The assignments ARG... of a modify, an array value written {v1,v2} as nrv-cim takes it, with
# the array written v1,v2 as wbemcli and cimcli take it: into the array `assignments`.
unbraced() {  # unbraced [ARG...]
  local arg
  assignments=()
  for arg in "$@"; do
    [[ $arg =~ ^([^=]*)=\{(.*)\}$ ]] && arg="${BASH_REMATCH[1]}=${BASH_REMATCH[2]}"
    assignments+=("$arg")
  done
}

wbemcli_request() {  # wbemcli_request URL NAME OP PATH [ARG...]
  local url=$1 name=$2 op=$3 path=$4 try rc
  shift 4
  # wbemcli takes the assignments of a modify as one argument, P=v1,v2,Q=w.
  if [ "$op" = mi ] && [ $# -gt 0 ]; then
    unbraced "$@"
    set -- "$(IFS=,; echo "${assignments[*]}")"
  fi
  for try in 1 2; do
    timeout 60 wbemcli -nl "$op" "$url/$path" "$@" > "$out/$name.cimom" 2> "$out/$name.cimom.err"
    rc=$?
    [ "$rc" = 124 ] && [ "$try" = 1 ] && { say "$name: no answer within 60 s, asking once more"; continue; }
    break
  done
  echo "$rc" > "$out/$name.cimom.rc"
  echo wbemcli > "$out/$name.cimom.client"
}

# The comparison, the setting changed before the restart, and the sanitizer's reports;
# marks the stage passed when all hold. XFAIL=NAME... marks requests expected to differ.
stage_verdict() {
  local status=0 current xfail=() name
  for name in ${XFAIL:-}; do xfail+=(--xfail "$name"); done
  python3 "$top/tests/cimom/cim_compare.py" --cimom "$cimom_label" "${xfail[@]}" \
      "$out" "${asked[@]}" | tee "$work/compare.txt" || status=1
  # "-current=20" (wbemcli) or "current = 20;" (MOF)
  current=$(sed -n 's/^[- ]*current *= *\([0-9]*\);*$/\1/p' "$out/gi-after-restart.cimom")
  if [ "$current" = 20 ]; then
    say "persistence: current=20 after the restart"
  else
    say "persistence: current=${current:-?} after the restart, expected 20"
    status=1
  fi
  if compgen -G "$work/asan.*" > /dev/null; then
    say "the sanitizer reported errors"
    status=1
  fi
  [ "$status" = 0 ] || exit 1
  failed=0
  say "passed in $((SECONDS - T0))s"
}
