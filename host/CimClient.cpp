// CimClient: argument parsing, the operations and their printing.
#include "host/CimClient.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "host/CimTree.h"
#include "host/Host.h"
#include "host/PathText.h"

namespace nrv::host {

namespace {

// The file name the default module path ends in, used both beside the binary and in the
// build-relative fallback.
constexpr const char* kModuleFile = "libnorvane_tavo_provider.so";

// A malformed command, whose message usage() prints as one line with exit status 2.
struct UsageError {
  std::string message;
};

// The parsed command line: op and pathText are the first two positional words and extra keeps the
// rest in order, while module, properties and filter come from options and stay unset or empty
// when not given.
struct Command {
  std::string op;
  std::string pathText;
  std::vector<std::string> extra;  // assignments, or the method name then its arguments
  std::optional<std::string> module;
  PropertyList properties;
  AssocFilter filter;
};

// Option spellings and the field each one fills.
struct OptionSpec {
  const char* shortName;
  const char* longName;
  // A pointer to member, so the single loop in parseCommand can fill whichever AssocFilter field
  // the matched option names.
  std::optional<std::string> AssocFilter::*field;
};

// Each dash word that is neither -m nor -p is matched against both spellings of these entries.
constexpr OptionSpec kFilterOptions[] = {
    {"-ac", "--assoc-class", &AssocFilter::assocClass},
    {"-rc", "--result-class", &AssocFilter::resultClass},
    {"-r", "--role", &AssocFilter::role},
    {"-rr", "--result-role", &AssocFilter::resultRole},
};

// Empty parts are dropped, so "a,,b," gives {"a","b"} and "" gives nothing; the loop runs while
// start <= size so the part after the last comma is still read, and the npos break ends it.
std::vector<std::string> splitCommas(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    const size_t comma = s.find(',', start);
    const std::string part = s.substr(start, comma == std::string::npos ? std::string::npos
                                                                         : comma - start);
    if (!part.empty()) out.push_back(part);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// Options may stand anywhere among the positional words, and a repeated option overwrites the
// earlier value; "-" on its own is taken as a positional word.
std::variant<Command, UsageError> parseCommand(const std::vector<std::string>& args) {
  Command c;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The option's value is the next argument, consumed by advancing i, so "-p ei" takes "ei" as
    // the property list; it is nullopt when the option is the last argument.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (a == "-m" || a == "--module") {
      c.module = value();
      if (!c.module) return UsageError{a + " needs a module path"};
    } else if (a == "-p" || a == "--properties") {
      auto v = value();
      if (!v) return UsageError{a + " needs a property list"};
      c.properties = splitCommas(*v);
    } else if (!a.empty() && a[0] == '-' && a.size() > 1) {
      bool known = false;
      for (const auto& spec : kFilterOptions) {
        if (a == spec.shortName || a == spec.longName) {
          auto v = value();
          if (!v) return UsageError{a + " needs a value"};
          c.filter.*(spec.field) = *v;
          known = true;
        }
      }
      if (!known) return UsageError{"unknown option " + a};
    } else {
      positional.push_back(a);
    }
  }
  if (positional.empty()) return UsageError{"missing operation (ei ein gi ai ain ri rin ci mi di cm tree)"};
  c.op = positional[0];
  if (positional.size() < 2) return UsageError{"missing object path"};
  c.pathText = positional[1];
  // Everything after the path is kept unparsed here: assignments for ci and mi, the method name
  // and its arguments for cm, depth and association words for tree.
  c.extra.assign(positional.begin() + 2, positional.end());
  return c;
}

std::string moduleNextToBinary() {
  char exe[4096];
  // readlink does not NUL-terminate, so the string is built from the returned length n; a failure
  // falls back to the path relative to the working directory.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return std::string("build/lib/") + kModuleFile;
  std::string dir(exe, static_cast<size_t>(n));
  // /opt/x/bin/nrv-cim becomes /opt/x/bin, and the result is
  // /opt/x/bin/../lib/libnorvane_tavo_provider.so.
  dir = dir.substr(0, dir.rfind('/'));
  return dir + "/../lib/" + kModuleFile;
}

// Precedence is -m, then a non-empty NRV_MODULE, then the library beside the binary; an empty
// NRV_MODULE counts as unset.
std::string modulePath(const Command& c) {
  if (c.module) return *c.module;
  if (const char* env = std::getenv("NRV_MODULE"); env != nullptr && *env != '\0') return env;
  return moduleNextToBinary();
}

void printInstances(const Result& r, std::ostream& out) {
  for (const auto& inst : r.instances) out << formatInstance(inst);
}

void printPaths(const Result& r, std::ostream& out) {
  for (const auto& p : r.paths) out << formatPath(p) << "\n";
}

// Assignments to named values; `typeHint` gives the type a name should be read as when the
// assignment does not say, `numbersAsText` sends untyped scalars as their text.
std::variant<NamedData, UsageError> readAssignments(
    const std::vector<std::string>& texts, const std::function<std::optional<CMPIType>(
                                               const std::string&)>& typeHint,
    bool numbersAsText) {
  NamedData values;
  for (const auto& text : texts) {
    auto parsed = parseAssignment(text);
    if (auto* e = std::get_if<TextError>(&parsed)) return UsageError{e->message};
    const Assignment& a = std::get<Assignment>(parsed);
    // A type written in the assignment ("Name:uint16=5") wins over the hint.
    std::optional<CMPIType> type = a.type ? a.type : typeHint(a.name);
    // With numbersAsText, Count=5 is sent as the string "5", while a quoted value or a {..} array
    // still goes to parseValue untyped; an empty value gets no type.
    if (!type && numbersAsText && !a.valueText.empty() && a.valueText.front() != '"' &&
        a.valueText.front() != '{') {
      type = CMPI_string;
    }
    auto value = parseValue(a.valueText, type);
    if (auto* e = std::get_if<TextError>(&value)) return UsageError{a.name + ": " + e->message};
    // setNamed replaces an earlier entry of the same name, so "P=1 P=2" sends only P=2.
    setNamed(values, a.name, std::get<Datum>(std::move(value)));
  }
  return values;
}

// The hint used by ci and cm, where no type is known ahead of the assignments.
std::optional<CMPIType> noHint(const std::string&) { return std::nullopt; }

// Exit status 1: the CIM call itself failed, and the Result supplies the line printed.
int failed(const Result& r, std::ostream& err) {
  err << r.errorText() << "\n";
  return 1;
}

// Exit status 2: the command, path or an argument was malformed.
int usage(const std::string& message, std::ostream& err) {
  err << "nrv-cim: " << message << " (nrv-cim --help for the usage)\n";
  return 2;
}

constexpr const char* kHelp = R"(usage: nrv-cim [options] <operation> <object path> [arguments]

Runs one CIM operation against a provider module loaded into the CIMOM stand-in in this process.

operations:
  ei <class path>                     enumerate instances
  ein <class path>                    enumerate instance names
  gi <instance path>                  get an instance
  ai | ain <instance path>            associators | associator names
  ri | rin <instance path>            references | reference names
  ci <class path> Name=value ...      create an instance
  mi <instance path> Name=value ...   modify an instance (types from the current instance)
  di <instance path>                  delete an instance
  cm <path> <Method> [Arg=value ...]  call a method (also <path> <Method>.Arg=value,Arg=value)
  tree <path> [depth=N] [Assoc[:Role],...]
                                      the objects reachable by association, as an indented tree
  batch <dir>                         one command a line of standard input,
                                      "NAME<TAB>operation<TAB>path[<TAB>argument...]", each answered
                                      into <dir>/NAME.host, NAME.host.err and NAME.host.rc

paths: [namespace:]Class[.Key=value,...]; the namespace defaults to root/norvane.
values: "text", true/false, numbers, {a,b} arrays; Name:type=value gives the CIM type
        (uint16, string[], datetime, ref ...); untyped method arguments are sent as strings.

options:
  -m, --module <file>          the provider module (default: $NRV_MODULE, else
                               ../lib/libnorvane_tavo_provider.so beside nrv-cim)
  -p, --properties <P,P,...>   the properties wanted (ei, gi, ai)
  -ac, --assoc-class <class>   association class (ai, ain, ri, rin)
  -rc, --result-class <class>  result class (ai, ain)
  -r, --role <role>            role (ai, ain, ri, rin)
  -rr, --result-role <role>    result role (ai, ain)
  -h, --help                   this text

environment:
  NRV_MODULE              the provider module when -m is not given
  NRV_SITE                the JSON site the simulated management libraries serve
  NRV_SYSROOT             where the module's fixed system paths (/etc, /var/log, ...) are relocated
  LD_LIBRARY_PATH         where the module finds the management libraries (build/lib/sim: the simulator)
  NRV_GENERIC_READS       when set (not 0), catalogue reads take the generic fallbacks
  NRV_HOST_PLATFORM       a JSON file of platform instances the host serves (the platform's computer system)
  NRV_HOST_PRINCIPAL      the user name the broker's context reports
  NRV_HOST_LOG            when set, provider log and trace lines go to standard error
  NRV_HOST_UNLOAD_MODULE  when set, the module is really unmapped when the host unloads it

exit status: 0 success, 1 the CIM operation failed, 2 a malformed command, path or argument.

examples (from the checkout, over the sample site):
  export NRV_SITE=sim/sites/sample.json LD_LIBRARY_PATH=build/lib/sim NRV_SYSROOT=/tmp/nrv-root
  build/bin/nrv-cim ei root/norvane:NRVTAVO_Card
  build/bin/nrv-cim tree 'root/norvane:CIM_Chassis.CreationClassName="CIM_Chassis",Tag="NRV TAVO:Chassis"' depth=3
)";

// Help wins over everything else, so -h anywhere, even after a malformed command, prints the usage
// with status 0; no arguments at all does the same.
bool asks_for_help(const std::vector<std::string>& args) {
  if (args.empty()) return true;
  for (const std::string& a : args)
    if (a == "-h" || a == "--help") return true;
  return false;
}

using Operation = std::function<int(Host&, const Command&, const PathData&, std::ostream&,
                                    std::ostream&)>;

// Each operation has the Operation signature so operations() can hold it; it prints to out on
// success and returns 0, or reports through failed or usage.
int opEnumerate(Host& h, const Command& c, const PathData& p, std::ostream& out,
                std::ostream& err) {
  Result r = h.enumerateInstances(p.nameSpace, p.className, c.properties);
  if (!r.ok()) return failed(r, err);
  printInstances(r, out);
  return 0;
}

int opEnumerateNames(Host& h, const Command&, const PathData& p, std::ostream& out,
                     std::ostream& err) {
  Result r = h.enumerateInstanceNames(p.nameSpace, p.className);
  if (!r.ok()) return failed(r, err);
  printPaths(r, out);
  return 0;
}

int opGet(Host& h, const Command& c, const PathData& p, std::ostream& out, std::ostream& err) {
  Result r = h.getInstance(p, c.properties);
  if (!r.ok()) return failed(r, err);
  printInstances(r, out);
  return 0;
}

int opAssociators(Host& h, const Command& c, const PathData& p, std::ostream& out,
                  std::ostream& err) {
  Result r = h.associators(p, c.filter, c.properties);
  if (!r.ok()) return failed(r, err);
  printInstances(r, out);
  return 0;
}

int opAssociatorNames(Host& h, const Command& c, const PathData& p, std::ostream& out,
                      std::ostream& err) {
  Result r = h.associatorNames(p, c.filter);
  if (!r.ok()) return failed(r, err);
  printPaths(r, out);
  return 0;
}

int opReferences(Host& h, const Command& c, const PathData& p, std::ostream& out,
                 std::ostream& err) {
  Result r = h.references(p, c.filter, c.properties);
  if (!r.ok()) return failed(r, err);
  printInstances(r, out);
  return 0;
}

int opReferenceNames(Host& h, const Command& c, const PathData& p, std::ostream& out,
                     std::ostream& err) {
  Result r = h.referenceNames(p, c.filter);
  if (!r.ok()) return failed(r, err);
  printPaths(r, out);
  return 0;
}

// The instance a create or modify sends: the path's keys plus the assignments.
std::variant<InstanceData, UsageError> instanceFrom(
    const PathData& p, const std::vector<std::string>& assignments,
    const std::function<std::optional<CMPIType>(const std::string&)>& hint) {
  // Assignments are parsed with numbersAsText off, so untyped numbers stay numbers unless the hint
  // says otherwise.
  auto values = readAssignments(assignments, hint, false);
  if (auto* e = std::get_if<UsageError>(&values)) return *e;
  InstanceData inst;
  inst.path = p;
  // Properties start as the path's keys and the assignments override or extend them: path Cls.Id=1
  // with Name="a" sends Id=1 and Name="a", while Id=2 would change the property but leave
  // inst.path at Id=1.
  inst.properties = p.keys;
  for (auto& [name, value] : std::get<NamedData>(values)) {
    setNamed(inst.properties, name, std::move(value));
  }
  return inst;
}

int opCreate(Host& h, const Command& c, const PathData& p, std::ostream& out,
             std::ostream& err) {
  auto inst = instanceFrom(p, c.extra, noHint);
  if (auto* e = std::get_if<UsageError>(&inst)) return usage(e->message, err);
  Result r = h.createInstance(std::get<InstanceData>(inst));
  if (!r.ok()) return failed(r, err);
  printPaths(r, out);
  return 0;
}

int opModify(Host& h, const Command& c, const PathData& p, std::ostream&, std::ostream& err) {
  if (c.extra.empty()) return usage("mi needs Prop=value assignments", err);
  // The current instance tells the types of the properties being set.
  Result current = h.getInstance(p);
  auto hint = [&](const std::string& name) -> std::optional<CMPIType> {
    for (const auto& inst : current.instances) {
      // A property whose current type is CMPI_null gives no hint, so the next instance, if any, is
      // tried.
      if (const Datum* d = findNamed(inst.properties, name); d != nullptr && d->type != CMPI_null) {
        return d->type;
      }
    }
    return std::nullopt;
  };
  auto inst = instanceFrom(p, c.extra, hint);
  if (auto* e = std::get_if<UsageError>(&inst)) return usage(e->message, err);
  std::vector<std::string> changed;
  // instanceFrom has already parsed every text successfully, so std::get finds an Assignment here.
  for (const auto& text : c.extra) {
    changed.push_back(std::get<Assignment>(parseAssignment(text)).name);
  }
  // An explicit -p list wins; otherwise the property list is exactly the assigned names, so the
  // provider is asked to change only those.
  Result r = h.modifyInstance(std::get<InstanceData>(inst),
                              c.properties ? c.properties : PropertyList(changed));
  return r.ok() ? 0 : failed(r, err);
}

int opDelete(Host& h, const Command&, const PathData& p, std::ostream&, std::ostream& err) {
  Result r = h.deleteInstance(p);
  return r.ok() ? 0 : failed(r, err);
}

int opCallMethod(Host& h, const Command& c, const PathData& p, std::ostream& out,
                 std::ostream& err) {
  if (c.extra.empty()) return usage("cm needs a method name", err);
  std::string method = c.extra.front();
  std::vector<std::string> assignments(c.extra.begin() + 1, c.extra.end());
  // wbemcli's compact form: Method.Arg=value,Arg2=value
  if (const size_t dot = method.find('.'); dot != std::string::npos) {
    auto inline_ = splitTopLevel(std::string_view(method).substr(dot + 1));
    if (!inline_) return usage("unterminated string in method arguments", err);
    assignments.insert(assignments.begin(), inline_->begin(), inline_->end());
    method.resize(dot);
  }
  // Refuses an empty method name and an argument given where the method name belongs, such as "cm
  // Cls.K=1 Arg=1".
  if (method.empty() || method.find('=') != std::string::npos) {
    return usage("cm needs a method name before its arguments", err);
  }
  // Untyped arguments travel as text, as a schema-less client sends them; the provider reads
  // them as its parameter types. "Name:type=value" sends an exact type.
  auto args = readAssignments(assignments, noHint, true);
  if (auto* e = std::get_if<UsageError>(&args)) return usage(e->message, err);
  Result r = h.invokeMethod(p, method, std::get<NamedData>(std::move(args)));
  if (!r.ok()) return failed(r, err);
  // The return value comes first, then each output argument in the order the Result holds them,
  // each as "Name = value;".
  out << "ReturnValue = " << formatValue(r.returnValue) << ";\n";
  for (const auto& [name, value] : r.outArgs) out << name << " = " << formatValue(value) << ";\n";
  return 0;
}

// tree <path> [depth=N] [AssocClass[:Role][,AssocClass[:Role]...] ...]
int opTree(Host& h, const Command& c, const PathData& p, std::ostream& out, std::ostream& err) {
  TreeOptions options;
  for (const std::string& word : c.extra) {
    // rfind at position 0 is a prefix test; the digits start after the six characters of "depth=".
    if (word.rfind("depth=", 0) == 0) {
      char* end = nullptr;
      const long depth = std::strtol(word.c_str() + 6, &end, 10);
      // "depth=", "depth=3x", "depth=-1" and "depth=65" are all refused; end == start means no
      // digits were read.
      if (end == word.c_str() + 6 || *end != '\0' || depth < 0 || depth > 64)
        return usage("tree: depth must be 0 to 64", err);
      options.depth = static_cast<int>(depth);
    } else {
      // Any other word is a comma list of association classes, appended in order, so several words
      // add up.
      for (std::string& assoc : splitCommas(word)) options.follow.push_back(std::move(assoc));
    }
  }
  return printTree(h, p, options, out, err);
}

// Built once on first call; "batch" is not in it because runCimClient handles it before reaching
// this table.
const std::map<std::string, Operation>& operations() {
  static const std::map<std::string, Operation> table = {
      {"ei", opEnumerate},      {"ein", opEnumerateNames},  {"gi", opGet},
      {"ai", opAssociators},    {"ain", opAssociatorNames}, {"ri", opReferences},
      {"rin", opReferenceNames}, {"ci", opCreate},          {"mi", opModify},
      {"di", opDelete},         {"cm", opCallMethod},       {"tree", opTree},
  };
  return table;
}

}  // namespace

std::string formatInstance(const InstanceData& instance) {
  std::string out = "instance of " + instance.path.className + " {\n";
  // Properties are printed in the order they are stored, with the path's keys not printed
  // separately.
  for (const auto& [name, value] : instance.properties) {
    out += "    " + name + " = " + formatValue(value) + ";\n";
  }
  return out + "};\n";
}

namespace {

// One command on a loaded host.
int runOn(Host& host, const Command& c, std::ostream& out, std::ostream& err) {
  // The operation is checked before the path is parsed, so an unknown operation is reported even
  // when the path is also bad; "batch" inside a batch line ends here.
  auto op = operations().find(c.op);
  if (op == operations().end()) return usage("unknown operation " + c.op, err);
  // Keys are read against the module's classes, as a CIMOM reads them.
  auto path = parsePath(c.pathText, kDefaultNameSpace, host.keySchema());
  if (auto* e = std::get_if<TextError>(&path)) return usage(e->message, err);
  return op->second(host, c, std::get<PathData>(path), out, err);
}

void writeFile(const std::string& path, const std::string& text) {
  // The file is truncated and rewritten; a failure to open it goes unreported.
  std::ofstream(path, std::ios::trunc) << text;
}

// batch <dir>: one command per input line, "NAME<TAB>op<TAB>path[<TAB>argument...]", each
// answered into <dir>/NAME.host, NAME.host.err and NAME.host.rc (its exit status). One module
// load serves them all. A NAME that is not a plain file name is refused.
int runBatch(Host& host, const std::string& dir, std::istream& in, std::ostream& err) {
  // The largest status of any line, so a usage error (2) outranks a failed call (1) and both
  // outrank success.
  int worst = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank lines produce no files and no message.
    if (line.empty()) continue;
    std::vector<std::string> fields;
    // Splitting keeps empty fields, so "a\t\tb" gives three fields, the middle one empty.
    for (size_t start = 0;;) {
      const size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    const std::string& name = fields.front();
    // The name must stay a plain file name inside dir: not empty, no leading dot (which also
    // refuses "." and ".."), no '/'; a line without at least name, operation and path writes no
    // files, only a line on err.
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos || fields.size() < 3) {
      worst = std::max(worst, usage("batch: bad line: " + line, err));
      continue;
    }
    // Fresh streams for each line keep one command's output and errors out of the next one's
    // files.
    std::ostringstream answer, problems;
    // The fields after the name are parsed exactly like command-line arguments, so a field may be
    // an option such as -p.
    auto parsed = parseCommand({fields.begin() + 1, fields.end()});
    const int status = std::holds_alternative<UsageError>(parsed)
                           ? usage(std::get<UsageError>(parsed).message, problems)
                           : runOn(host, std::get<Command>(parsed), answer, problems);
    // For name "x" this writes x.host, x.host.err and x.host.rc, the last holding the status and a
    // newline.
    const std::string base = dir + "/" + name + ".host";
    writeFile(base, answer.str());
    writeFile(base + ".err", problems.str());
    writeFile(base + ".rc", std::to_string(status) + "\n");
    worst = std::max(worst, status);
  }
  return worst;
}

}  // namespace

int runCimClient(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (asks_for_help(args)) {
    out << kHelp;
    return 0;
  }
  auto parsed = parseCommand(args);
  if (auto* e = std::get_if<UsageError>(&parsed)) return usage(e->message, err);
  const Command& c = std::get<Command>(parsed);
  // Checked before the module is loaded, so a misspelled operation never loads it; for batch,
  // pathText is the output directory.
  if (c.op != "batch" && operations().find(c.op) == operations().end())
    return usage("unknown operation " + c.op, err);
  auto host = std::make_unique<Host>(modulePath(c));
  // A catalogue error is only a warning; the command still runs against the loaded module.
  if (!host->catalogError().empty()) err << "nrv-cim: warning: " << host->catalogError() << "\n";
  // Batch reads std::cin rather than a passed-in stream, writes answers to files and sends only
  // malformed lines to err, leaving out untouched.
  const int status = c.op == "batch" ? runBatch(*host, c.pathText, std::cin, err) : runOn(*host, c, out, err);
  // What was printed stays printed whatever the module does while it unloads.
  out.flush();
  err.flush();
  // The host is destroyed explicitly after both flushes, so whatever the module does while
  // unloading comes after the command's output.
  host.reset();
  return status;
}

}  // namespace nrv::host
