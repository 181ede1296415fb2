"""What a CIMOM is told about the module, written from the resolved schema.

- the SFCB provider registration: one entry per class the module serves (the
  classes of the generated provider lists), typed "instance method" plus
  "association" for association classes, in the namespaces its instances
  live in; the association classes all name the module's association router,
  and so do, for associations only, the association superclasses the MOF
  declares without a provider;
- the OpenPegasus provider registration, from the same classes and provider
  names: the provider module, one provider per provider name and one
  capability per class with the same types and namespaces, as MOF instances
  for the interop namespace;
- the module's MOF for each namespace: every module class for the module's
  namespace; for the interop namespace the classes registered there and the
  module classes they derive from or refer to (DMTF classes come from the
  DMTF declarations, dmtf.mof, or the CIMOM's schema). Every file declares a
  class after the classes it names (superclass, reference, parameter and
  embedded-instance classes): OpenPegasus's compiler refuses a name it has not
  seen yet;
- repository.json, the class repository the CIMOM stand-in (host/) reads:
  every class with its superclass, whether it is an association, its keys
  with their types and the namespaces it is declared in, so that the stand-in
  checks object paths and fans a request on a superclass out to the module's
  subclasses as a CIMOM does.

Where instances live: registered profiles (CIM_RegisteredProfile and its
subclasses) in the interop namespace, everything else in the module's
namespace; an association lives in the namespaces of the objects it links, so
that associator and reference requests from either end reach it.

Python 3 standard library only.
"""

import json
import os

import mof

from meta_model import SchemaError

__all__ = ["NAMESPACE", "INTEROP_NAMESPACE", "namespaces_of", "dependency_order", "write_share"]

NAMESPACE = "root/norvane"
INTEROP_NAMESPACE = "root/pg_interop"
INTEROP_ROOT = "CIM_RegisteredProfile"
DMTF_PREFIX = "CIM_"
VENDOR = "Norvane"
# OpenPegasus's PG_ProviderCapabilities.ProviderType values.
PEGASUS_INSTANCE, PEGASUS_ASSOCIATION, PEGASUS_METHOD = 2, 3, 5
EMBEDDED_FLAGS = {"FLAG_EMBEDDED_INSTANCE", "FLAG_EMBEDDED_OBJECT"}


def is_reference(slot):
    return slot.kind == "reference" and not (slot.flags & EMBEDDED_FLAGS)


def slots(rc):
    return [f for f in rc.features if f.kind != "method"]


def home_of(class_name, schema):
    interop = schema.classes.get(INTEROP_ROOT.lower())
    target = schema.lookup(class_name)
    if interop is not None and schema.is_subclass(interop, target):
        return INTEROP_NAMESPACE
    return NAMESPACE


def namespaces_of(rc, schema):
    """The namespaces the instances of a class live in, the module's first."""
    if rc.is_association():
        homes = {home_of(s.ref_class, schema) for s in slots(rc) if is_reference(s) and s.ref_class}
    else:
        homes = {home_of(rc.name, schema)}
    return [ns for ns in (NAMESPACE, INTEROP_NAMESPACE) if ns in homes] or [NAMESPACE]


def classes_used_by(rc):
    """Classes a declaration needs: superclass, reference, embedded-instance and
    parameter classes."""
    used = [rc.superclass.name] if rc.superclass else []
    for f in rc.features:
        for s in (f.params if f.kind == "method" else [f]):
            if s.kind == "reference" and s.ref_class:
                used.append(s.ref_class)
    return used


def declared_in(schema, provided, with_platform=False):
    """Namespace -> lower-case names of the classes declared there: everything in the
    module's namespace, the closure of what is registered elsewhere.  `with_platform`
    adds the classes whose instances live elsewhere though the module does not serve
    them (the platform's own registered profiles, which the module asks for in the
    interop namespace): the CIMOM's schema declares those, never the module's MOF."""
    out = {NAMESPACE: set(schema.classes)}
    for ns in (INTEROP_NAMESPACE,):
        todo = [rc.name for rc in provided if ns in namespaces_of(rc, schema)]
        if with_platform:
            todo += [rc.name for rc in schema.order if not rc.is_association() and home_of(rc.name, schema) == ns]
        seen = set()
        while todo:
            rc = schema.lookup(todo.pop())
            if rc.name.lower() not in seen:
                seen.add(rc.name.lower())
                todo.extend(classes_used_by(rc))
        out[ns] = seen
    return out


# The provider name every association class is registered under: the module's
# association router hands each request to the classes' own providers, so SFCB,
# which calls a provider name once per associators or references request, makes
# one provider call where it would make one per association class.
ASSOCIATION_ROUTER = "NRVTAVO_Association_Router"


def provider_name(rc):
    return ASSOCIATION_ROUTER if rc.is_association() else rc.name + "_Provider"


def unserved_associations(provided, schema):
    """The association classes declared in the module's namespace that no
    provider serves (the DMTF superclasses of its associations), in schema
    order.  SFCB asks every association class of a namespace when a request
    names none, and its internal provider for each that has no provider of its
    own: registered for associations under the router, which finds for them
    what their subclasses' providers find, they cost no provider call.  Only
    the module's namespace: in the interop namespace a platform may serve
    them."""
    served = {rc.name.lower() for rc in provided}
    return [rc for rc in schema.order if rc.is_association() and rc.name.lower() not in served]


def registration_entry(name, provider, location, kinds, namespaces):
    return ["[%s]" % name,
            "   provider: %s" % provider,
            "   location: %s" % location,
            "   type: %s" % kinds,
            "   namespace: %s" % " ".join(namespaces),
            ""]


def registration_text(provided, schema, location):
    out = ["# SFCB provider registration of %s: one entry per class." % location,
           "# Generated from the module's class schema; do not edit.", ""]
    for rc in provided:
        kinds = "instance association method" if rc.is_association() else "instance method"
        out += registration_entry(rc.name, provider_name(rc), location, kinds, namespaces_of(rc, schema))
    out += ["# Association superclasses no provider serves: associations only, under the router.", ""]
    for rc in unserved_associations(provided, schema):
        out += registration_entry(rc.name, ASSOCIATION_ROUTER, location, "association", [NAMESPACE])
    return "\n".join(out)


def pegasus_instance(class_name, props):
    body = ["    %s = %s;" % (name, mof.format_value(value)) for name, value in props]
    return "\n".join(["instance of %s" % class_name, "{"] + body + ["};", ""])


def pegasus_registration_text(provided, schema, location, version):
    """PG_ProviderModule, PG_Provider and PG_ProviderCapabilities instances, compiled
    into OpenPegasus's interop namespace; the library is lib<location>.so."""
    out = ["// OpenPegasus provider registration of %s: the provider module, one" % location,
           "// provider per provider name and one capability per class. Compile it into",
           "// root/PG_InterOp after the classes.",
           "// Generated from the module's class schema; do not edit.", "",
           pegasus_instance("PG_ProviderModule", [
               ("Name", location), ("Location", location), ("Vendor", VENDOR), ("Version", version),
               ("InterfaceType", "CMPI"), ("InterfaceVersion", "2.0.0")])]
    providers = set()
    for rc in provided:
        provider = provider_name(rc)
        types = [PEGASUS_INSTANCE] + ([PEGASUS_ASSOCIATION] if rc.is_association() else []) + [PEGASUS_METHOD]
        if provider not in providers:
            providers.add(provider)
            out.append(pegasus_instance("PG_Provider", [("ProviderModuleName", location), ("Name", provider)]))
        out.append(pegasus_instance("PG_ProviderCapabilities", [
            ("ProviderModuleName", location), ("ProviderName", provider), ("CapabilityID", rc.name),
            ("ClassName", rc.name), ("Namespaces", namespaces_of(rc, schema)), ("ProviderType", types),
            ("SupportedProperties", None), ("SupportedMethods", None)]))
    return "\n".join(out)


def dependency_order(classes, schema):
    """`classes` so that each comes after those of them its declaration names; among
    classes that do not depend on each other the given order stays.  A cycle can be
    declared in no order and stops the build."""
    wanted = {rc.name.lower() for rc in classes}
    out, done, open_ = [], set(), []  # open_: the classes being visited, outermost first

    def visit(rc):
        low = rc.name.lower()
        if low in done:
            return
        if rc in open_:
            raise SchemaError("classes name each other, no MOF order declares them: %s"
                              % " -> ".join(c.name for c in open_[open_.index(rc):] + [rc]))
        open_.append(rc)
        for name in classes_used_by(rc):
            if name.lower() in wanted and name.lower() != low:
                visit(schema.lookup(name))
        open_.pop()
        done.add(low)
        out.append(rc)

    for rc in classes:
        visit(rc)
    return out


def mof_text(schema, classes, header):
    text = header + ["// Generated from the module's class schema; do not edit.", ""]
    text += [mof.format_class(rc.decl) for rc in dependency_order(classes, schema)]
    return "\n".join(text)


def module_mof(schema, names, location, ns):
    """The module's own classes declared in `ns`."""
    classes = [rc for rc in schema.order if rc.name.lower() in names and not rc.name.startswith(DMTF_PREFIX)]
    return mof_text(schema, classes, ["// %s: the module's classes in %s." % (location, ns)])


def dmtf_mof(schema):
    """The DMTF classes of the schema: what the module's classes build on."""
    classes = [rc for rc in schema.order if rc.name.startswith(DMTF_PREFIX)]
    return mof_text(schema, classes, ["// The DMTF CIM Schema classes the module's classes derive from or name",
                                      "// (declarations only)."])


def key_record(slot):
    if is_reference(slot):
        return {"name": slot.name, "type": "ref", "class": slot.ref_class}
    return {"name": slot.name, "type": slot.type + ("[]" if slot.is_array else "")}


def repository_json(schema, declared):
    classes = []
    for rc in schema.order:
        low = rc.name.lower()
        classes.append({
            "name": rc.name,
            "superclass": rc.superclass.name if rc.superclass else None,
            "association": rc.is_association(),
            "keys": [key_record(s) for s in slots(rc) if "FLAG_KEY" in s.flags],
            "namespaces": [ns for ns, names in declared.items() if low in names],
        })
    return json.dumps({"classes": classes}, indent=1) + "\n"


def mof_file_name(location, ns):
    return location + ".mof" if ns == NAMESPACE else "%s_%s.mof" % (location, ns.split("/")[-1])


def share_files(schema, provided, location, version):
    """File name (relative to the share folder) -> text."""
    declared = declared_in(schema, provided)
    files = {location + ".reg": registration_text(provided, schema, location),
             location + "-pegasus.mof": pegasus_registration_text(provided, schema, location, version),
             os.path.join("mof", "dmtf.mof"): dmtf_mof(schema),
             "repository.json": repository_json(schema, declared_in(schema, provided, with_platform=True))}
    for ns, names in declared.items():
        files[os.path.join("mof", mof_file_name(location, ns))] = module_mof(schema, names, location, ns)
    return files


def write_share(share_dir, schema, provided, location, version, write):
    for name, text in share_files(schema, provided, location, version).items():
        path = os.path.join(share_dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write(path, text)
