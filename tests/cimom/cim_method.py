#!/usr/bin/env python3
"""Invokes one extrinsic method over CIM-XML, as wbemcli cannot (it sends no reference arguments),
and prints the answer the way nrv-cim does, so that tests/cimom/cim_compare.py can put the two side
by side.

Usage: cim_method.py URL OBJECTPATH METHOD [NAME[:TYPE]=VALUE ...]
  URL         http://host:port of the CIMOM
  OBJECTPATH  ns:Class.Key="value",Key2=3 (nrv-cim's form)
  TYPE        string (default), boolean, uint8 ... sint64, ref (VALUE an OBJECTPATH), or TYPE[]
              with VALUE {a,b,...}
Prints "ReturnValue = v;" and one "Name = v;" line per output parameter; a CIM error goes to
stderr as "Cim: (code) description" with exit status 1. Python 3 standard library only.
"""
import re
import sys
import urllib.parse
import urllib.request
from xml.etree import ElementTree
from xml.sax.saxutils import escape, quoteattr


def split_top(text, sep=","):
    """Splits at `sep` outside double quotes and braces."""
    parts, depth, quoted, current = [], 0, False, ""
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and quoted and i + 1 < len(text):
            current += text[i:i + 2]
            i += 2
            continue
        if c == '"':
            quoted = not quoted
        elif not quoted and c == "{":
            depth += 1
        elif not quoted and c == "}":
            depth -= 1
        if c == sep and not quoted and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += c
        i += 1
    parts.append(current)
    return parts


def parse_path(text):
    ns, _, rest = text.partition(":")
    cls, _, keys = rest.partition(".")
    bindings = []
    for kv in split_top(keys) if keys else []:
        name, _, value = kv.partition("=")
        if value.startswith('"'):
            bindings.append((name, "string", value[1:-1].replace('\\"', '"').replace("\\\\", "\\")))
        elif value in ("true", "false", "TRUE", "FALSE"):
            bindings.append((name, "boolean", value.lower()))
        else:
            bindings.append((name, "numeric", value))
    return ns, cls, bindings


def namespace_xml(ns):
    return "<LOCALNAMESPACEPATH>%s</LOCALNAMESPACEPATH>" % "".join(
        "<NAMESPACE NAME=%s/>" % quoteattr(p) for p in ns.split("/"))


def instance_name_xml(cls, bindings):
    return "<INSTANCENAME CLASSNAME=%s>%s</INSTANCENAME>" % (quoteattr(cls), "".join(
        "<KEYBINDING NAME=%s><KEYVALUE VALUETYPE=%s>%s</KEYVALUE></KEYBINDING>" % (
            quoteattr(n), quoteattr(t), escape(v)) for n, t, v in bindings))


def param_xml(arg):
    name, _, value = arg.partition("=")
    name, _, ctype = name.partition(":")
    ctype = ctype or "string"
    if ctype == "ref":
        ns, cls, bindings = parse_path(value)
        return '<PARAMVALUE NAME=%s PARAMTYPE="reference"><VALUE.REFERENCE><LOCALINSTANCEPATH>%s%s' \
               "</LOCALINSTANCEPATH></VALUE.REFERENCE></PARAMVALUE>" % (
                   quoteattr(name), namespace_xml(ns), instance_name_xml(cls, bindings))
    if ctype.endswith("[]"):
        items = split_top(value.strip()[1:-1]) if value.strip() not in ("{}", "") else []
        values = "".join("<VALUE>%s</VALUE>" % escape(i.strip().strip('"')) for i in items)
        return "<PARAMVALUE NAME=%s PARAMTYPE=%s><VALUE.ARRAY>%s</VALUE.ARRAY></PARAMVALUE>" % (
            quoteattr(name), quoteattr(ctype[:-2]), values)
    if value.startswith('"') and value.endswith('"') and len(value) >= 2:
        value = value[1:-1]
    return "<PARAMVALUE NAME=%s PARAMTYPE=%s><VALUE>%s</VALUE></PARAMVALUE>" % (
        quoteattr(name), quoteattr(ctype), escape(value))


def render(element):
    """A returned value in nrv-cim's notation."""
    if element is None:
        return "NULL"
    if element.tag == "VALUE":
        text = element.text or ""
        return text if re.fullmatch(r"-?\d+(\.\d+)?|true|false|TRUE|FALSE", text) else '"%s"' % text
    if element.tag == "VALUE.ARRAY":
        return "{" + ",".join(render(v) for v in element) + "}"
    if element.tag == "VALUE.REFERENCE":
        return '"%s"' % reference_text(element).replace('"', '\\"')
    return "NULL"


def reference_text(element):
    """An object path as nrv-cim prints one: namespace:Class.Key="value",..."""
    name = element.find(".//INSTANCENAME")
    if name is None:
        return ""
    ns = "/".join(n.get("NAME") for n in element.iter("NAMESPACE"))
    keys = ",".join('%s="%s"' % (k.get("NAME"), "".join(k.itertext()).strip()) for k in name.findall("KEYBINDING"))
    return "%s%s.%s" % (ns + ":" if ns else "", name.get("CLASSNAME"), keys)


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    url, path, method, args = argv[1], argv[2], argv[3], argv[4:]
    ns, cls, bindings = parse_path(path)
    body = ('<?xml version="1.0" encoding="utf-8"?><CIM CIMVERSION="2.0" DTDVERSION="2.0">'
            '<MESSAGE ID="1" PROTOCOLVERSION="1.0"><SIMPLEREQ><METHODCALL NAME=%s>'
            "<LOCALINSTANCEPATH>%s%s</LOCALINSTANCEPATH>%s</METHODCALL></SIMPLEREQ></MESSAGE></CIM>") % (
                quoteattr(method), namespace_xml(ns), instance_name_xml(cls, bindings),
                "".join(param_xml(a) for a in args))
    request = urllib.request.Request(url.rstrip("/") + "/cimom", data=body.encode("utf-8"), headers={
        "Content-Type": 'application/xml; charset="utf-8"',
        "CIMOperation": "MethodCall",
        "CIMMethod": method,
        "CIMObject": urllib.parse.quote(path, safe=""),
    })
    with urllib.request.urlopen(request, timeout=60) as answer:
        tree = ElementTree.fromstring(answer.read())
    error = tree.find(".//ERROR")
    if error is not None:
        sys.stderr.write("Cim: (%s) %s\n" % (error.get("CODE"), error.get("DESCRIPTION", "")))
        return 1
    response = tree.find(".//METHODRESPONSE")
    returned = response.find("RETURNVALUE")
    print("ReturnValue = %s;" % render(returned[0] if returned is not None and len(returned) else None))
    for p in response.findall("PARAMVALUE"):
        print("%s = %s;" % (p.get("NAME"), render(p[0] if len(p) else None)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
