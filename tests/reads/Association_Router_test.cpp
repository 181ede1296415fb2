// The association router answers what the association classes' own providers answer, in
// content and in order: from one instance of every class that has instances, associators and
// references without an association class, with a DMTF superclass of several associations and
// with one association, asked through the real module in the CIMOM stand-in twice — routed by
// the registration the build writes (every association class under the router), then by the
// same registration with each association class under its own provider, as it was before the
// router. Routed, a request reaches one association provider only, as SFCB calls a provider
// name once per request.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/CimClient.h"
#include "host/Host.h"
#include "host/PathText.h"

namespace {

using namespace nrv::host;

constexpr const char* kRouter = "NRVTAVO_Association_Router";

struct Ask {
  std::string name;
  std::function<Result(Host&)> run;
};

// The answer as text; the time statistics were sampled at is the one value that differs
// between two reads of the same catalogue.
std::string text_of(const Result& r) {
  static const std::regex sampled("\n    StatisticTime = [^\n]*");
  std::string out = r.ok() ? "ok\n" : r.errorText() + "\n";
  for (const auto& p : r.paths) out += formatPath(p) + "\n";
  for (const auto& i : r.instances) out += formatPath(i.path) + "\n" + formatInstance(i);
  return std::regex_replace(out, sampled, "");
}

bool has(const RegisteredClass& c, const char* type) {
  for (const std::string& t : c.types)
    if (t == type) return true;
  return false;
}

AssocFilter association(const char* name) {
  AssocFilter f;
  f.assocClass = name;
  return f;
}
AssocFilter result_class(const char* name) {
  AssocFilter f;
  f.resultClass = name;
  return f;
}

// The requests, from one instance of every class the registration has that is not an
// association and has instances.
std::vector<Ask> requests(Host& host) {
  std::vector<Ask> asks;
  for (const RegisteredClass& c : host.registration()->entries()) {
    if (has(c, "association") || c.namespaces.empty()) continue;
    Result all = host.enumerateInstanceNames(c.namespaces.front(), c.className);
    if (!all.ok() || all.paths.empty()) continue;
    const PathData source = all.paths.front();
    const std::string from = " from " + formatPath(source);
    asks.push_back({"ain" + from, [=](Host& h) { return h.associatorNames(source); }});
    asks.push_back({"ai" + from, [=](Host& h) { return h.associators(source); }});
    asks.push_back({"rin" + from, [=](Host& h) { return h.referenceNames(source); }});
    asks.push_back({"ri" + from, [=](Host& h) { return h.references(source); }});
    asks.push_back({"ain CIM_Dependency" + from,
                    [=](Host& h) { return h.associatorNames(source, association("CIM_Dependency")); }});
    asks.push_back({"rin CIM_Component" + from,
                    [=](Host& h) { return h.referenceNames(source, result_class("CIM_Component")); }});
    asks.push_back({"ain NRVTAVO_FCControlledBy" + from,
                    [=](Host& h) { return h.associatorNames(source, association("NRVTAVO_FCControlledBy")); }});
  }
  return asks;
}

std::vector<std::string> answers(Host& host, const std::vector<Ask>& asks) {
  std::vector<std::string> out;
  for (const Ask& ask : asks) out.push_back(text_of(ask.run(host)));
  return out;
}

size_t association_mis(const Host& host) {
  size_t n = 0;
  for (const LoadedMi& mi : host.loadedMis()) n += mi.kind == MiKind::Association;
  return n;
}

// The build's registration with every association class under its own provider, and no entry
// for the association superclasses that no provider serves.
std::string per_class_registration(const std::string& routed_file) {
  std::ifstream in(routed_file);
  std::stringstream text;
  text << in.rdbuf();
  static const std::regex association_only(
      R"(\[\w+\]\n(?:[ \t]+(?!type:)\w+: [^\n]*\n)*[ \t]+type: association\n(?:[ \t]+\w+: [^\n]*\n)*)");
  static const std::regex routed(std::string(R"(\[(\w+)\](\s+)provider: )") + kRouter);
  std::string out = std::regex_replace(std::regex_replace(text.str(), association_only, ""), routed,
                                       "[$1]$2provider: $1_Provider");
  const std::string file = std::string(getenv("NRV_SYSROOT")) + "/per_class.reg";
  std::ofstream(file) << out;
  return file;
}

TEST(AssociationRouter, AnswersAsTheClassProvidersInContentAndOrder) {
  const std::string module = Host::defaultModulePath();
  const auto share = Host::shareDirFor(module);
  ASSERT_TRUE(share.has_value());
  std::vector<Ask> asks;
  std::vector<std::string> routed;
  {
    Host host(module);
    ASSERT_TRUE(host.moduleLoaded()) << host.loadError();
    ASSERT_TRUE(host.catalogError().empty()) << host.catalogError();
    asks = requests(host);
    routed = answers(host, asks);
    EXPECT_EQ(association_mis(host), 1u);
    for (const LoadedMi& mi : host.loadedMis()) {
      if (mi.kind == MiKind::Association) {
        EXPECT_EQ(mi.provider, kRouter);
      }
    }
  }
  ASSERT_GT(asks.size(), 7u * 40);
  Host::Options options;
  options.registrationFile = per_class_registration(*share + "/norvane_tavo_provider.reg");
  Host host(module, options);
  ASSERT_TRUE(host.catalogError().empty()) << host.catalogError();
  const std::vector<std::string> by_class = answers(host, asks);
  EXPECT_GT(association_mis(host), 100u);
  size_t nonempty = 0;
  for (size_t i = 0; i < asks.size(); ++i) {
    EXPECT_EQ(routed[i], by_class[i]) << asks[i].name;
    nonempty += routed[i] != "ok\n";
  }
  EXPECT_GT(nonempty, asks.size() / 3);
}

}  // namespace
