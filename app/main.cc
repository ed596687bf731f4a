// troka: the server side of TROKA.
//   troka serve  everything on one machine: cloud service + web host on one port
//   troka web    the web host alone
//   troka cloud  the cloud service alone (see cloud/cloud_command.h)

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/demo_cloud.h"
#include "app/flags.h"
#include "app/subsystems.h"
#include "base/log.h"
#include "cloud/cloud_command.h"
#include "cloud/cloud_service.h"
#include "cloud/club_create.h"
#include "cloud/club_import_code.h"
#include "core/sqlite_local_store.h"
#include "net/http_client.h"
#include "net/http_server.h"
#include "web/web_host.h"

namespace troka::app {
namespace {

// The usage text, printed on help requests and after argument errors.
constexpr const char* kUsage =
    "Utilisation :\n"
    "  troka serve [--host 127.0.0.1] [--port 8080] [--data DOSSIER]\n"
    "              [--demo-email demo@troka.app] [--demo-password demo-troka]\n"
    "              [--app-url http://127.0.0.1:8080/] [--tls-cert FICHIER --tls-key FICHIER]\n"
    "      TROKA complet sur cette machine (service cloud et application web).\n"
    "      Les clubs de démonstration et leur compte démo sont créés au premier démarrage ;\n"
    "      le compte se règle aussi par TROKA_DEMO_EMAIL et TROKA_DEMO_PASSWORD (préférez\n"
    "      la variable au drapeau pour le mot de passe : elle n'apparaît pas dans la liste\n"
    "      des processus). --app-url : l'adresse que les liens des e-mails d'invitation\n"
    "      ouvrent. Valeurs par défaut : celles entre crochets.\n"
    "  troka web [--host 127.0.0.1] [--port 8080] [--data DOSSIER] [--cloud https://HÔTE:PORT]\n"
    "            [--tls-cert FICHIER --tls-key FICHIER]\n"
    "      l'application web seule, synchronisée avec le service cloud de --cloud.\n"
    "  troka cloud [--port N] [--data DOSSIER | --db postgresql://…] [--tls-cert … --tls-key …]\n"
    "      le service cloud seul.\n"
    "  --tls-cert et --tls-key (fichiers PEM : la chaîne de certificats du serveur, sa clé\n"
    "      privée) servent en HTTPS au lieu de HTTP. TROKA_CA_FILE (environnement) nomme un\n"
    "      fichier PEM d'autorités de certification à croire en plus de celles du système,\n"
    "      pour un service cloud dont le club signe lui-même le certificat.\n"
    "  troka club create --id CLUB --name NOM --admin-email ADRESSE\n"
    "              [--team seniors] [--team-name Seniors] [--data DOSSIER | --db postgresql://…]\n"
    "              [--base-url http://127.0.0.1:8080/] [--set-up-done]\n"
    "      crée un club, sa première équipe et une invitation à usage unique pour son\n"
    "      administrateur ; affiche le lien d'invitation et son jeton. Écrit directement dans\n"
    "      le dossier de données de troka serve (même pendant qu'il tourne), ou dans la base\n"
    "      PostgreSQL de --db (ou de TROKA_DATABASE_URL sans --data).\n"
    "  troka club import-code --email ADRESSE [--data DOSSIER | --db postgresql://…]\n"
    "      un code à usage unique (7 jours) qui permet à cette adresse de déplacer ici un club\n"
    "      créé dans TROKA Desktop.\n";

// A setting: the flag, else the environment variable, else the default.
std::string setting(const Flags& flags, const std::string& flag, const char* env,
                    const std::string& fallback) {
  // An empty environment variable counts as unset. A flag given with an empty value still wins,
  // since has() only checks presence.
  if (flags.has(flag)) return flags.get(flag);
  if (const char* value = std::getenv(env); value && *value) return value;
  return fallback;
}

// Handles "troka club import-code": it parses the flags, fills the import-code options and returns
// the cloud command's exit code.
int runClubImportCode(const std::vector<std::string>& args) {
  std::string error;
  auto flags = Flags::parse(args, {"email", "data", "db"}, {"help"}, &error);
  if (!flags || flags->has("help")) {
    (flags ? std::cout : std::cerr) << (flags ? "" : error + "\n") << kUsage;
    return flags ? 0 : 2;
  }
  cloud::ImportCodeOptions options;
  options.email = flags->get("email");
  options.dataDir = flags->get("data", defaultDataDir());
  // With --data given, only --db names a database, so TROKA_DATABASE_URL cannot override an
  // explicit folder. Without --data, the variable is the fallback.
  options.databaseUrl =
      flags->has("data") ? flags->get("db") : setting(*flags, "db", "TROKA_DATABASE_URL", "");
  return cloud::runClubImportCode(options, std::cout, std::cerr);
}

int runClub(const std::vector<std::string>& args) {
  // "import-code" goes to its own handler with the remaining arguments. Anything but "create"
  // after that is a usage error with exit 2.
  if (!args.empty() && args[0] == "import-code") return runClubImportCode({args.begin() + 1, args.end()});
  if (args.empty() || args[0] != "create") {
    std::cerr << "Sous-commande attendue : troka club create … ou troka club import-code …\n"
              << kUsage;
    return 2;
  }
  std::string error;
  // Flags are parsed from after "create". --team, --team-name and --base-url fall back to the
  // defaults ClubCommandOptions already holds.
  auto flags =
      Flags::parse({args.begin() + 1, args.end()},
                   {"id", "name", "admin-email", "team", "team-name", "data", "db", "base-url"},
                   {"help", "set-up-done"}, &error);
  if (!flags || flags->has("help")) {
    if (flags) {
      std::cout << kUsage;
      return 0;
    }
    std::cerr << error << "\n" << kUsage;
    return 2;
  }
  cloud::ClubCommandOptions options;
  options.club.clubId = flags->get("id");
  options.club.name = flags->get("name");
  options.club.adminEmail = flags->get("admin-email");
  options.club.teamId = flags->get("team", options.club.teamId);
  options.club.teamName = flags->get("team-name", options.club.teamName);
  options.club.setUpDone = flags->has("set-up-done");
  options.dataDir = flags->get("data", defaultDataDir());
  options.databaseUrl =
      flags->has("data") ? flags->get("db") : setting(*flags, "db", "TROKA_DATABASE_URL", "");
  options.baseUrl = flags->get("base-url", options.baseUrl);
  // The ids of the built-in demonstration clubs go to club creation as reserved ids.
  for (const Json& club : demoClubRecords()) options.reservedIds.insert(club.value("clubId", ""));
  return cloud::runClubCreate(options, std::cout, std::cerr);
}

// Blocks SIGINT and SIGTERM in every thread started after this call, so that only `waitForStop`
// receives them.
sigset_t blockStopSignals() {
  // Only the calling thread's mask changes here, but threads it creates later inherit it. This is
  // why runHost calls this before the server can start any thread.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

void waitForStop(const sigset_t& set) {
  int sig = 0;
  // Blocks until SIGINT or SIGTERM is pending. Since both are blocked, neither ends the process by
  // default, and control returns to runHost for an orderly shutdown.
  sigwait(&set, &sig);
  log::info("troka", "arrêt demandé");
}

// Runs troka serve (withCloud) or troka web. It validates flags and TLS files, prepares the data
// folder and local store, and optionally opens the cloud service on the same server. It then
// registers the web host, listens and serves until a stop signal. Exit codes: 0 after a stop or
// help, 2 for argument errors, 1 for runtime failures.
int runHost(const std::vector<std::string>& args, bool withCloud) {
  std::string error;
  auto flags = Flags::parse(args,
                            {"host", "port", "data", "timer-scale", "club-creation-url",
                             "demo-email", "demo-password", "cloud", "app-url", "tls-cert",
                             "tls-key"},
                            {"test-hooks", "help"}, &error);
  if (!flags) {
    std::cerr << error << "\n" << kUsage;
    return 2;
  }
  if (flags->has("help")) {
    std::cout << kUsage;
    return 0;
  }
  const std::string tlsCert = flags->get("tls-cert"), tlsKey = flags->get("tls-key");
  // The TLS flags are checked before any folder or database is touched, and a failure counts as an
  // argument error.
  if (auto tls = cloud::checkTlsFlags(tlsCert, tlsKey); !tls) {
    std::cerr << tls.error().message << "\n" << kUsage;
    return 2;
  }
  // The addresses this host gives out: its own, and the links of invitation mails.
  const std::string scheme = tlsCert.empty() ? "http://" : "https://";
  // A club that signs its cloud service's certificate itself names its authority here.
  if (const char* caFile = std::getenv("TROKA_CA_FILE"); caFile && *caFile) {
    // The extra authorities are set before the cloud service and web host are created. An
    // unreadable file stops the host with exit 1.
    if (auto trusted = net::setExtraCaFile(caFile); !trusted) {
      std::cerr << "TROKA_CA_FILE : " << trusted.error().message << "\n";
      return 1;
    }
  }
  const std::string host = flags->get("host", "127.0.0.1");
  // atoi gives 0 for a non-numeric --port.
  const int port = std::atoi(flags->get("port", "8080").c_str());
  const std::string dataDir = flags->get("data", defaultDataDir());
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    std::cerr << "Impossible de créer le dossier de données " << dataDir << " : " << ec.message() << "\n";
    return 1;
  }

  // The web host's local store sits in the data folder itself. The cloud service gets the "cloud"
  // subfolder and device caches get "device-caches".
  auto localDb = SqliteLocalDatabase::open(dataDir + "/local-store.sqlite");
  if (!localDb) {
    std::cerr << localDb.error().message << "\n";
    return 1;
  }

  // The signals are blocked before the server and cloud service exist, so any thread they start
  // inherits the mask and only waitForStop's sigwait receives a stop.
  const sigset_t stopSignals = blockStopSignals();
  net::HttpServer server;
  if (!tlsCert.empty()) {
    if (auto used = server.useTls(tlsCert, tlsKey); !used) {
      std::cerr << used.error().message << "\n";
      return 1;
    }
  }

  std::unique_ptr<cloud::CloudService> cloudService;
  if (withCloud) {
    cloud::CloudOptions options;
    options.dataDir = dataDir + "/cloud";
    // The admin token comes only from the environment. There is no flag for it.
    if (const char* token = std::getenv("TROKA_ADMIN_TOKEN")) options.adminToken = token;
    // Invitation links open this host, unless it listens on every address or a random port:
    // then only --app-url can say how people reach it.
    const bool anyAddress = host == "0.0.0.0" || host == "::" || host.empty();
    options.appUrl =
        flags->get("app-url", anyAddress || port == 0 || host.find(':') != std::string::npos
                                  ? ""
                                  : scheme + host + ":" + std::to_string(port) + "/");
    // The demo account comes from the flag, then the environment, then the built-in default. The
    // web host options below resolve it the same way, so both sides agree.
    options.demo = demoSettings(
        setting(*flags, "demo-email", "TROKA_DEMO_EMAIL", cloud::kDefaultDemoEmail),
        setting(*flags, "demo-password", "TROKA_DEMO_PASSWORD", cloud::kDefaultDemoPassword));
    std::filesystem::create_directories(options.dataDir, ec);
    // A failure to open exits 1 before anything listens.
    auto opened = cloud::CloudService::open(options);
    if (!opened) {
      std::cerr << "Service cloud indisponible : " << opened.error().message << "\n";
      return 1;
    }
    cloudService = std::move(*opened);
    // The cloud routes go onto the same server as the web host's, before them.
    cloudService->registerRoutes(server);
  }

  web::WebHostOptions options;
  options.cloudCacheDir = dataDir + "/device-caches";
  options.core.install = installSubsystems;
  options.core.testHooks = flags->has("test-hooks");
  options.core.clubCreationUrl = flags->get("club-creation-url");
  options.core.setupPageAvailable = true;
  options.core.demoEmail = setting(*flags, "demo-email", "TROKA_DEMO_EMAIL", cloud::kDefaultDemoEmail);
  options.core.demoPassword =
      setting(*flags, "demo-password", "TROKA_DEMO_PASSWORD", cloud::kDefaultDemoPassword);
  if (flags->has("timer-scale")) options.core.timerScale = std::atof(flags->get("timer-scale").c_str());
  // The web host registers its routes on the server shared with the cloud service and works with
  // the local store opened above.
  web::WebHost webHost(server, *localDb, options);
  webHost.registerRoutes();

  // Listening starts only after every route is registered. The returned port, not the requested
  // one, is what gets used for loopback addresses and printed.
  auto bound = server.listen(host, port);
  if (!bound) {
    std::cerr << bound.error().message << "\n";
    return 1;
  }
  // Page cores reach the cloud service over loopback (troka serve), or the one given (troka web).
  // Over TLS they would have to trust the certificate and find their own address in it, which a
  // certificate for the club's public name does not give; TLS protects what crosses the network,
  // and the cores share this process with the service, so they use a plain address of the same
  // server on 127.0.0.1 whose traffic never leaves the machine.
  if (withCloud && !tlsCert.empty()) {
    auto loopback = server.listenLoopback();
    if (!loopback) {
      std::cerr << loopback.error().message << "\n";
      return 1;
    }
    webHost.setCloudUrl("http://127.0.0.1:" + std::to_string(*loopback), true);
  } else if (withCloud) {
    const bool anyAddress = host == "0.0.0.0" || host == "::" || host.empty();
    const std::string loopHost = anyAddress ? "127.0.0.1"
                                 : host.find(':') != std::string::npos ? "[" + host + "]"
                                                                       : host;
    webHost.setCloudUrl("http://" + loopHost + ":" + std::to_string(*bound), true);
  } else {
    // troka web uses --cloud as given, or an empty address when the flag is absent.
    webHost.setCloudUrl(flags->get("cloud", ""));
  }
  // With the service in this process its commits wait on these threads (see kCloudServerThreads).
  server.start(withCloud ? net::kCloudServerThreads : 2);
  const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  std::cout << "TROKA est prêt : " << scheme << shownHost << ":" << *bound << "/" << std::endl;

  waitForStop(stopSignals);
  // The cloud service shuts down before the server stops.
  if (cloudService) cloudService->shutdown();
  server.stop();
  return 0;
}

}  // namespace
}  // namespace troka::app

// Dispatches on the first argument and passes the rest to the subcommand. No argument prints the
// usage with exit 2, and an explicit help request exits 0. An unknown command prints the usage to
// stderr with exit 2.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "help") {
    std::cout << troka::app::kUsage;
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "serve") return troka::app::runHost(args, true);
  if (command == "web") return troka::app::runHost(args, false);
  if (command == "cloud") return troka::cloud::runCloudCommand(args);
  if (command == "club") return troka::app::runClub(args);
  if (command == "--version" || command == "version") {
    std::cout << "troka 0.1.0\n";
    return 0;
  }
  std::cerr << "Commande inconnue : " << command << "\n" << troka::app::kUsage;
  return 2;
}
