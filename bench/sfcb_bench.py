#!/usr/bin/env python3
"""Reads through a real CIMOM: the module inside SFCB over generated sites.

  bench/sfcb_bench.py BUILD_DIR [--scales 1 100] [--runs 5] [--registration router per-class]

BUILD_DIR is a build of this project (its module, nrv-cim and simulated
libraries; a Release build gives the numbers worth quoting).  SFCB comes from
../shared/sfcb, built into NRV_SFCB_PREFIX as the real-CIMOM stage builds it
(and locked as the stage locks it).  The sites are tools/gen_site.py's, sized
as the host read benchmark's: one card, one port, 2 x scale targets of 41
logical units.

For each registration (`router`: the installed one, every association class
under the association router; `per-class`: each association class under its
own provider, as the module was registered before the router) and each scale
it reports:
- server time of raw CIM-XML requests over HTTP (curl, chunked: TE trailers;
  the median and range of --runs runs after a warm-up): AssociatorNames,
  Associators, ReferenceNames and References from one FC port, Ethernet port,
  LUN extent and card, without and with an association class;
- provider requests per AssociatorNames with and without an association
  class: the threads SFCB's provider processes (the module's and SFCB's own
  providers') start for it, one per request they get, counted with strace;
- EnumerateInstances of the largest class of the site (the most instances
  among the SAN classes): time per instance, and the bytes the provider
  process sends SFCB per instance (strace), which SFCB holds whole for a
  client that does not ask for chunks, up to maxMsgLen; and whether a
  non-chunked client reads it;
- the provider process's resident size after the reads;
- the largest site of this shape whose largest class a non-chunked client can
  still read under SFCB's default maxMsgLen.

Python 3 standard library; needs curl and strace.
"""

import argparse
import fcntl
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODULE = "libnorvane_tavo_provider.so"
NAMESPACE = "root/norvane"
MAX_MSG_LEN = 10000000  # SFCB's default maxMsgLen
ROUTER = "NRVTAVO_Association_Router"
# Sources of the association requests, each with an association class it has.
SOURCES = [("FC port", "NRVTAVO_FCPort", "NRVTAVO_FCControlledBy"),
           ("Ethernet port", "NRVTAVO_EthernetPort", "NRVTAVO_ControlledBy"),
           ("LUN extent", "NRVTAVO_StorageExtent", "NRVTAVO_StorageExtentSystemDevice"),
           ("card", "NRVTAVO_Card", "NRVTAVO_CardContainsChip")]
OPERATIONS = ["AssociatorNames", "Associators", "ReferenceNames", "References"]
# The classes that grow with the site; the largest of them is enumerated.
SAN_CLASSES = ["NRVTAVO_StorageExtent", "NRVTAVO_LogicalDisk", "NRVTAVO_StorageVolume",
               "NRVTAVO_TapeDrive", "NRVTAVO_SCSIArbitraryLogicalUnit", "NRVTAVO_SCSIProtocolEndpoint"]
SITE_BASE = {"cards": 1, "ports": 1, "targets": 2, "luns": 41}
# The element each object of an answer comes in.
TOP_ELEMENT = {"AssociatorNames": "OBJECTPATH", "ReferenceNames": "OBJECTPATH",
               "Associators": "VALUE.OBJECTWITHPATH", "References": "VALUE.OBJECTWITHPATH",
               "EnumerateInstances": "VALUE.NAMEDINSTANCE", "EnumerateInstanceNames": "INSTANCENAME"}


def say(text):
    print("[sfcb bench] " + text, flush=True)


# --- CIM-XML ----------------------------------------------------------------------

def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def parse_path(text):
    """'ns:Class.k="v",n=1' -> (ns, class, [(key, value, quoted)])."""
    ns, _, rest = text.partition(":")
    cls, _, keys = rest.partition(".")
    bindings = []
    for m in re.finditer(r'(\w+)=("((?:[^"\\]|\\.)*)"|[^,]*)', keys):
        quoted = m.group(2).startswith('"')
        value = re.sub(r'\\(.)', r'\1', m.group(3)) if quoted else m.group(2)
        bindings.append((m.group(1), value, quoted))
    return ns, cls, bindings


def instance_name(cls, bindings):
    keys = "".join('<KEYBINDING NAME="%s"><KEYVALUE VALUETYPE="%s">%s</KEYVALUE></KEYBINDING>'
                   % (k, "string" if quoted else "numeric", xml_escape(v)) for k, v, quoted in bindings)
    return '<INSTANCENAME CLASSNAME="%s">%s</INSTANCENAME>' % (cls, keys)


def request(ns, method, params):
    space = "".join('<NAMESPACE NAME="%s"/>' % part for part in ns.split("/"))
    values = "".join('<IPARAMVALUE NAME="%s">%s</IPARAMVALUE>' % p for p in params)
    return ('<?xml version="1.0" encoding="utf-8"?><CIM CIMVERSION="2.0" DTDVERSION="2.0">'
            '<MESSAGE ID="1" PROTOCOLVERSION="1.0"><SIMPLEREQ><IMETHODCALL NAME="%s">'
            '<LOCALNAMESPACEPATH>%s</LOCALNAMESPACEPATH>%s</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>'
            % (method, space, values))


def association_request(path, operation, association_class):
    ns, cls, bindings = parse_path(path)
    params = [("ObjectName", instance_name(cls, bindings))]
    if association_class:
        name = "ResultClass" if operation.startswith("Reference") else "AssocClass"
        params.append((name, '<CLASSNAME NAME="%s"/>' % association_class))
    return ns, operation, request(ns, operation, params)


def enumeration_request(cls, names_only=False, properties=None):
    method = "EnumerateInstanceNames" if names_only else "EnumerateInstances"
    params = [("ClassName", '<CLASSNAME NAME="%s"/>' % cls)]
    if properties is not None:
        values = "".join("<VALUE>%s</VALUE>" % p for p in properties)
        params.append(("PropertyList", "<VALUE.ARRAY>%s</VALUE.ARRAY>" % values))
    return NAMESPACE, method, request(NAMESPACE, method, params)


def valued_properties(answer):
    """The properties with a value in the first instance of a CIM-XML answer."""
    first = answer.split("</INSTANCE>", 1)[0]
    return sorted(set(re.findall(r'<PROPERTY(?:\.ARRAY)? NAME="(\w+)"[^>]*>\s*<VALUE', first)))


class Cimom:
    """One running sfcbd, asked with curl."""

    def __init__(self, port, work):
        self.url = "http://127.0.0.1:%d/cimom" % port
        self.work = work

    def post(self, req, chunked=True):
        """(seconds, answer text, objects answered, error or None)."""
        ns, method, body = req
        body_file = os.path.join(self.work, "request.xml")
        answer_file = os.path.join(self.work, "answer.xml")
        with open(body_file, "w", encoding="utf-8") as f:
            f.write(body)
        cmd = ["curl", "-s", "-o", answer_file, "-w", "%{time_total}", "--max-time", "300",
               "-H", 'Content-Type: application/xml; charset="utf-8"', "-H", "CIMOperation: MethodCall",
               "-H", "CIMMethod: " + method, "-H", "CIMObject: " + ns.replace("/", "%2F"),
               "--data-binary", "@" + body_file, self.url]
        if chunked:
            cmd[1:1] = ["-H", "TE: trailers", "--raw"]
        done = subprocess.run(cmd, capture_output=True, text=True, check=False)
        seconds = float(done.stdout or "nan")
        try:
            with open(answer_file, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            text = ""
        count = len(re.findall(r"<%s\b" % TOP_ELEMENT[method].replace(".", "\\."), text))
        error = None
        m = re.search(r'<ERROR CODE="(\d+)"', text)
        if done.returncode != 0:
            error = "curl exit %d" % done.returncode
        elif m:
            error = "CIM error %s" % m.group(1)
        elif "</CIM>" not in text:
            error = "no complete answer"
        return seconds, text, count, error

    def timed(self, req, runs):
        """Median and range in ms over `runs` after one warm-up, and the objects answered."""
        _, _, count, error = self.post(req)
        times = []
        for _ in range(runs):
            seconds, _, count, error = self.post(req)
            times.append(seconds * 1000)
        return statistics.median(times), min(times), max(times), count, error


# --- the provider process -----------------------------------------------------------

def sfcbd_processes(prefix):
    """(pid, memory map text) of each process of the prefix's sfcbd."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            exe = os.readlink("/proc/%s/exe" % pid)
            with open("/proc/%s/maps" % pid, encoding="utf-8", errors="replace") as f:
                maps = f.read()
        except OSError:
            continue
        if exe == os.path.join(prefix, "sbin", "sfcbd"):
            yield int(pid), maps


def provider_pid(prefix):
    """The provider process that holds the module."""
    return next((pid for pid, maps in sfcbd_processes(prefix) if MODULE in maps), None)


def provider_pids(prefix):
    """SFCB's provider processes: the module's and those of SFCB's own providers (its
    internal provider answers association classes that have no provider), not its class
    provider, which serves SFCB itself."""
    return [pid for pid, maps in sfcbd_processes(prefix)
            if MODULE in maps or re.search(r"libsfc(?!ClassProvider)\w*Provider\w*\.so", maps)]


def rss_kb(pid):
    with open("/proc/%d/status" % pid, encoding="utf-8") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def traced(pids, work, action, calls):
    """Runs action() while strace follows the given processes; the strace output."""
    out = os.path.join(work, "strace.txt")
    tracer = subprocess.Popen(["strace", "-f", "-qq", "-e", "trace=" + calls, "-o", out] +
                              [arg for pid in pids for arg in ("-p", str(pid))], stderr=subprocess.DEVNULL)
    time.sleep(1.0)  # attached to every thread
    try:
        action()
        time.sleep(0.5)
    finally:
        tracer.send_signal(signal.SIGINT)
        tracer.wait(timeout=30)
    with open(out, encoding="utf-8", errors="replace") as f:
        return f.read()


def provider_requests(prefix, work, cimom, req):
    """Threads SFCB's provider processes start for one request: one per provider request."""
    text = traced(provider_pids(prefix), work, lambda: cimom.post(req), "clone,clone3")
    return len(re.findall(r"\bclone3?\(.*CLONE_THREAD", text))


def bytes_sent(pid, work, cimom, req, chunked):
    """Bytes the provider process sends for one request, and the request's answer."""
    answer = []
    text = traced([pid], work, lambda: answer.append(cimom.post(req, chunked)), "sendmsg,sendto,write,writev")
    sent = sum(int(n) for n in re.findall(r"\)\s+=\s+(\d+)", text))
    return sent, answer[0]


# --- set-up ---------------------------------------------------------------------------

class Stage:
    def __init__(self, build, work):
        self.build = build
        self.work = work
        shared = os.environ.get("NRV_SHARED_DIR", os.path.join(TOP, "..", "shared"))
        self.scripts = os.path.join(shared, "sfcb")
        self.schema = os.path.join(shared, "cim-schema")
        cache = os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache"))
        self.prefix = os.environ.get("NRV_SFCB_PREFIX",
                                     os.path.join(cache, "norvane_tavo_provider", "sfcb-1.4.10"))
        self.sim = os.path.join(build, "lib", "sim")
        self.running = False

    def run(self, *cmd, timeout=900):
        log = os.path.join(self.work, "stage.log")
        with open(log, "a", encoding="utf-8") as f:
            done = subprocess.run(list(cmd), stdout=f, stderr=subprocess.STDOUT, timeout=timeout, check=False)
        if done.returncode != 0:
            with open(log, encoding="utf-8") as f:
                sys.stderr.write(f.read()[-4000:])
            raise SystemExit("failed: " + " ".join(cmd))

    def install(self):
        os.makedirs(self.prefix.rsplit("/", 1)[0], exist_ok=True)
        self.run(os.path.join(self.scripts, "build-sfcb.sh"), "-j", str(os.cpu_count() or 2), self.prefix)
        inst = os.path.join(self.work, "install")
        self.run("cmake", "--install", self.build, "--prefix", inst)
        self.share = os.path.join(inst, "share", "norvane_tavo_provider")
        self.module = next(os.path.join(d, MODULE) for d, _, files in os.walk(inst) if MODULE in files)
        with open(os.path.join(self.share, "norvane_tavo_provider.reg"), encoding="utf-8") as f:
            self.registration = f.read()

    def register(self, kind):
        text = self.registration
        if kind == "per-class":
            # Association superclasses without a provider had no entry (SFCB's internal provider answered).
            text = "\n\n".join(b for b in text.split("\n\n") if not re.search(r"type: association$", b, re.M))
            text = re.sub(r"\[(\w+)\]\n(\s+)provider: " + ROUTER, r"[\1]\n\2provider: \1_Provider", text)
        reg = os.path.join(self.work, "norvane_tavo_provider.reg")
        with open(reg, "w", encoding="utf-8") as f:
            f.write(text)
        for ns, mof in (("root/norvane", "norvane_tavo_provider.mof"),
                        ("root/pg_interop", "norvane_tavo_provider_pg_interop.mof")):
            self.run(os.path.join(self.scripts, "sfcb-register.sh"), self.prefix, self.schema, ns, reg,
                     self.module, os.path.join(self.share, "mof", mof), timeout=300)

    def environment(self, site, root):
        env = ["LD_LIBRARY_PATH=" + self.sim, "NRV_SITE=" + site, "NRV_SYSROOT=" + root]
        needed = subprocess.run(["readelf", "-d", self.module], capture_output=True, text=True).stdout
        if "libasan" in needed:
            env.append("ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0")
        return env

    def start(self, site):
        root = tempfile.mkdtemp(prefix="root-", dir=self.work)
        os.makedirs(os.path.join(root, "etc"))
        self.run(os.path.join(self.scripts, "sfcb-start.sh"), "--timeout", "60", self.prefix, "0",
                 *self.environment(site, root), timeout=120)
        self.running = True
        with open(os.path.join(self.prefix, "var", "run", "sfcb", "sfcbd.port"), encoding="utf-8") as f:
            return int(f.read().strip())

    def stop(self):
        if self.running:
            self.run(os.path.join(self.scripts, "sfcb-stop.sh"), "--timeout", "30", self.prefix, timeout=90)
            self.running = False

    def first_path(self, site, cls):
        root = tempfile.mkdtemp(prefix="root-host-", dir=self.work)
        os.makedirs(os.path.join(root, "etc"))
        env = dict(os.environ, LD_LIBRARY_PATH=self.sim, NRV_SITE=site, NRV_SYSROOT=root,
                   NRV_MODULE=os.path.join(self.build, "lib", MODULE))
        done = subprocess.run([os.path.join(self.build, "bin", "nrv-cim"), "ein", NAMESPACE + ":" + cls],
                              capture_output=True, text=True, env=env, timeout=600, check=False)
        lines = done.stdout.splitlines()
        return lines[0] if lines else None


def write_site(work, scale):
    site = os.path.join(work, "site_x%d.json" % scale)
    args = ["--cards", SITE_BASE["cards"], "--ports", SITE_BASE["ports"],
            "--targets", SITE_BASE["targets"] * scale, "--luns", SITE_BASE["luns"]]
    subprocess.run([sys.executable, os.path.join(TOP, "tools", "gen_site.py")] + [str(a) for a in args] +
                   ["-o", site], check=True)
    return site


# --- one run ------------------------------------------------------------------------------

def measure(stage, cimom, site, scale, runs, work):
    rows = []
    counts = {}
    for label, cls, association in SOURCES:
        path = stage.first_path(site, cls)
        if not path:
            say("no %s in the %dx site" % (cls, scale))
            continue
        for op in OPERATIONS:
            row = {"source": label, "operation": op}
            for key, assoc in (("all", None), ("one", association)):
                median, low, high, count, error = cimom.timed(association_request(path, op, assoc), runs)
                row[key] = (median, low, high, count, error)
            rows.append(row)
        counts[label] = tuple(provider_requests(stage.prefix, work, cimom, association_request(path, "AssociatorNames", a))
                              for a in (None, association))
    sizes = {}
    for cls in SAN_CLASSES:
        _, _, count, error = cimom.post(enumeration_request(cls, names_only=True))
        sizes[cls] = 0 if error else count
    largest = max(sizes, key=sizes.get)
    median, low, high, count, error = cimom.timed(enumeration_request(largest), max(1, runs // 2))
    enum = {"class": largest, "instances": count, "ms": median, "error": error}
    pid = provider_pid(stage.prefix)
    if pid:
        # Without chunks: the one message maxMsgLen limits.
        sent, answer = bytes_sent(pid, work, cimom, enumeration_request(largest), False)
        enum["plain"] = answer[3] or "%d instances" % answer[2]
        if answer[3]:  # refused whole: the chunks a chunked client gets hold the same instances
            sent, _ = bytes_sent(pid, work, cimom, enumeration_request(largest), True)
        enum["bytes"] = sent
        # The same instances holding only the properties the module gave a value: what is
        # the module's, the rest is the class's null properties the CIMOM fills in.
        _, chunked, _, _ = cimom.post(enumeration_request(largest))
        own = valued_properties(chunked)
        enum["own bytes"], _ = bytes_sent(pid, work, cimom, enumeration_request(largest, properties=own), True)
        enum["own properties"] = len(own)
        enum["rss"] = rss_kb(pid)
    return rows, counts, enum


def report(registration, scale, rows, counts, enum):
    say("registration %s, site %dx (%d targets of %d LUNs)" % (
        registration, scale, SITE_BASE["targets"] * scale, SITE_BASE["luns"]))
    print("| source | request | no AssocClass ms (range) | objects | with AssocClass ms (range) | objects | ratio |")
    print("|---|---|---|---|---|---|---|")
    for row in rows:
        cells = []
        for key in ("all", "one"):
            median, low, high, count, error = row[key]
            cells.append("%.1f (%.1f-%.1f)" % (median, low, high) if not error else error)
            cells.append(str(count))
        ratio = row["all"][0] / row["one"][0] if row["one"][0] > 0 else float("nan")
        print("| %s | %s | %s | %s | %s | %s | %.1fx |" % (row["source"], row["operation"], *cells, ratio))
    for label, (without, with_class) in counts.items():
        print("provider requests (all provider processes) per AssociatorNames from the %s: %d without AssocClass, %d with" % (
            label, without, with_class))
    if enum.get("instances"):
        n = enum["instances"]
        line = "EnumerateInstances %s: %d instances, %.1f ms (%.1f us per instance)" % (
            enum["class"], n, enum["ms"], 1000 * enum["ms"] / n)
        if "bytes" in enum:
            per = enum["bytes"] / n
            line += "; %d bytes from the provider process, %.0f bytes per instance" % (enum["bytes"], per)
            line += (" (%.0f with only the %d properties the module gives a value, as a client's "
                     "property list of them)" % (enum["own bytes"] / n, enum["own properties"]))
            per_target = n / (SITE_BASE["targets"] * scale)
            targets = int(MAX_MSG_LEN / (per * per_target))
            line += ("; a non-chunked client reads it: %s; the largest site whose %s a non-chunked client "
                     "reads under maxMsgLen %d: %d targets of %d LUNs (%d instances)" % (
                         enum["plain"], enum["class"], MAX_MSG_LEN, targets, SITE_BASE["luns"],
                         int(targets * per_target)))
        print(line)
    elif enum.get("error"):
        print("EnumerateInstances %s: %s" % (enum["class"], enum["error"]))
    if "rss" in enum:
        print("provider process RSS: %d KiB" % enum["rss"])
    print(flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("build", help="a build of this project")
    ap.add_argument("--scales", type=int, nargs="+", default=[1, 100])
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--registration", nargs="+", choices=["router", "per-class"], default=["router", "per-class"])
    args = ap.parse_args()
    for tool in ("curl", "strace"):
        if shutil.which(tool) is None:
            raise SystemExit("%s is missing" % tool)
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="nrv-sfcb-bench.")
    stage = Stage(build, work)
    if not os.path.isdir(stage.scripts):
        raise SystemExit("%s is not present (SFCB's sources and scripts)" % stage.scripts)
    os.makedirs(os.path.dirname(stage.prefix), exist_ok=True)
    lock = open(stage.prefix + ".lock", "w")  # one user of the prefix at a time, as the stage
    deadline = time.monotonic() + 900
    while True:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            break
        except BlockingIOError:
            if time.monotonic() > deadline:
                raise SystemExit("another user holds %s.lock for more than 15 minutes" % stage.prefix)
            time.sleep(1)
    try:
        stage.install()
        sites = {scale: write_site(work, scale) for scale in args.scales}
        for registration in args.registration:
            stage.register(registration)
            for scale in args.scales:
                port = stage.start(sites[scale])
                try:
                    rows, counts, enum = measure(stage, Cimom(port, work), sites[scale], scale, args.runs, work)
                finally:
                    stage.stop()
                report(registration, scale, rows, counts, enum)
    finally:
        stage.stop()
        # The next stage registers the installed registration again.
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
