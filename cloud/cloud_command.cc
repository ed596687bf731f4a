/*
 * Turns the words after `troka cloud` into service options, host, port, thread count and TLS
 * files, with the administrator token and database URL optionally read from the environment. It
 * then opens the CloudService, registers its routes on an HTTP server and serves. SIGINT and
 * SIGTERM are blocked before any thread starts and collected with sigwait on the main thread. A
 * detached watchdog then gives the shutdown 15 seconds before forcing the process out.
 */
#include "cloud/cloud_command.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "base/log.h"
#include "base/strings.h"
#include "cloud/cloud_service.h"
#include "net/http_server.h"

namespace troka::cloud {
namespace {

constexpr char kUsage[] =
    "usage: troka cloud [--port N] [--host H] [--data DIR | --db postgresql://...] [--project ID]\n"
    "                   [--admin-token-file F] [--api-key K] [--threads N]\n"
    "                   [--smtp smtp://host:port] [--mail-from ADDRESS] [--app-url URL]\n"
    "                   [--no-sync-commits] [--tls-cert FILE --tls-key FILE]\n"
    "       --no-sync-commits: commits return before they are on disk (faster; a power loss\n"
    "       may take the last ones)\n"
    "       --app-url: the application's address, which the links of invitation mails open\n"
    "       --tls-cert, --tls-key: serve HTTPS with this certificate chain and private key (PEM)\n"
    "       the administrator token may also come from TROKA_ADMIN_TOKEN, and the database URL\n"
    "       from TROKA_DATABASE_URL (keeps its password out of the process list)\n";

constexpr int kShutdownDeadlineSeconds = 15;

struct Args {
  CloudOptions options;
  std::string host = "127.0.0.1";
  int port = 8085;
  int threads = net::kCloudServerThreads;
  std::string tlsCert;
  std::string tlsKey;
};

// Flags are read left to right, so a repeated flag keeps its last value. `next` consumes the
// following word. `number` accepts only whole non-negative integers: for "80x", stoi stops after 2
// of 3 characters and the flag is refused. After the loop, a token file wins over
// TROKA_ADMIN_TOKEN. The environment database URL is used only without --db, and any URL must
// start with "postgres". The default data folder applies only when neither storage option is
// given.
Result<Args> parseArgs(const std::vector<std::string>& args) {
  Args out;
  std::string tokenFile;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    auto next = [&]() -> Result<std::string> {
      if (i + 1 >= args.size())
        return makeError(ErrorCode::kInvalidArgument, flag + " needs a value");
      return args[++i];
    };
    auto number = [&]() -> Result<int> {
      auto value = next();
      if (!value) return value.error();
      try {
        std::size_t used = 0;
        int n = std::stoi(*value, &used);
        if (used != value->size() || n < 0) throw std::invalid_argument("");
        return n;
      } catch (const std::exception&) {
        return makeError(ErrorCode::kInvalidArgument, flag + " needs a number");
      }
    };
    // Declared outside the branches so each one can assign `next()` to it and test it in one
    // expression.
    Result<std::string> value = std::string();
    if (flag == "--port") {
      auto n = number();
      if (!n) return n.error();
      out.port = *n;
    } else if (flag == "--threads") {
      auto n = number();
      if (!n) return n.error();
      // A thread count of 0 becomes 1.
      out.threads = std::max(1, *n);
    } else if (flag == "--host") {
      if (!(value = next())) return value.error();
      out.host = *value;
    } else if (flag == "--data") {
      if (!(value = next())) return value.error();
      out.options.dataDir = *value;
    } else if (flag == "--db") {
      if (!(value = next())) return value.error();
      out.options.databaseUrl = *value;
    } else if (flag == "--project") {
      if (!(value = next())) return value.error();
      out.options.projectId = *value;
    } else if (flag == "--smtp") {
      if (!(value = next())) return value.error();
      out.options.smtpUrl = *value;
    } else if (flag == "--mail-from") {
      if (!(value = next())) return value.error();
      out.options.mailFrom = *value;
    } else if (flag == "--app-url") {
      if (!(value = next())) return value.error();
      out.options.appUrl = *value;
    } else if (flag == "--api-key") {
      if (!(value = next())) return value.error();
      out.options.apiKey = *value;
    } else if (flag == "--admin-token-file") {
      if (!(value = next())) return value.error();
      tokenFile = *value;
    } else if (flag == "--tls-cert") {
      if (!(value = next())) return value.error();
      out.tlsCert = *value;
    } else if (flag == "--tls-key") {
      if (!(value = next())) return value.error();
      out.tlsKey = *value;
    } else if (flag == "--no-sync-commits") {
      out.options.synchronousCommits = false;
    } else if (flag == "--help" || flag == "-h") {
      // An empty message makes runCloudCommand print only the usage.
      return makeError(ErrorCode::kInvalidArgument, "");
    } else {
      return makeError(ErrorCode::kInvalidArgument, "unknown argument " + flag);
    }
  }
  // The file's contents are trimmed, so a trailing newline is not part of the token.
  if (!tokenFile.empty()) {
    std::ifstream in(tokenFile);
    if (!in) return makeError(ErrorCode::kInvalidArgument, "cannot read " + tokenFile);
    std::stringstream text;
    text << in.rdbuf();
    out.options.adminToken = trim(text.str());
  } else if (const char* env = std::getenv("TROKA_ADMIN_TOKEN")) {
    out.options.adminToken = trim(env);
  }
  if (out.options.databaseUrl.empty()) {
    if (const char* env = std::getenv("TROKA_DATABASE_URL")) out.options.databaseUrl = trim(env);
  }
  if (!out.options.databaseUrl.empty() && out.options.databaseUrl.rfind("postgres", 0) != 0) {
    return makeError(ErrorCode::kInvalidArgument, "--db needs a postgresql:// URL");
  }
  if (out.options.dataDir.empty() && out.options.databaseUrl.empty()) {
    out.options.dataDir = "troka-cloud-data";
  }
  if (auto tls = checkTlsFlags(out.tlsCert, out.tlsKey); !tls) return tls.error();
  return out;
}

}  // namespace

// An error only when exactly one of the two files is named.
Status checkTlsFlags(const std::string& certFile, const std::string& keyFile) {
  if (certFile.empty() != keyFile.empty())
    return makeError(ErrorCode::kInvalidArgument,
                     "--tls-cert et --tls-key vont ensemble : donnez le certificat et sa clé "
                     "privée, ou aucun des deux.");
  return {};
}

// Exit code 2 for bad arguments or --help, 1 when the service, TLS or the listening socket fails,
// and 0 after a signal-driven shutdown.
int runCloudCommand(const std::vector<std::string>& args) {
  auto parsed = parseArgs(args);
  if (!parsed) {
    if (!parsed.error().message.empty()) std::cerr << parsed.error().message << "\n";
    std::cerr << kUsage;
    return 2;
  }

  // Block the stop signals before any thread starts, so that only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Threads started later (the service's hub and publisher, the server's workers) inherit this
  // mask, so no other thread takes the signal.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  auto service = CloudService::open(parsed->options);
  if (!service) {
    log::error("cloud", "cannot start: " + service.error().message);
    return 1;
  }
  net::HttpServer server;
  const bool tls = !parsed->tlsCert.empty();
  if (tls) {
    if (auto used = server.useTls(parsed->tlsCert, parsed->tlsKey); !used) {
      log::error("cloud", used.error().message);
      return 1;
    }
  }
  (*service)->registerRoutes(server);
  // Returns the port actually bound, which differs from the request when port 0 was asked for.
  auto port = server.listen(parsed->host, parsed->port);
  if (!port) {
    log::error("cloud", port.error().message);
    return 1;
  }
  server.start(parsed->threads);
  // Tests read this line to find the port when they asked for port 0.
  log::info("cloud", std::string("listening on ") + (tls ? "https://" : "http://") + parsed->host +
                         ":" + std::to_string(*port));

  int received = 0;
  sigwait(&stopSignals, &received);
  log::info("cloud", std::string("stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
  // A graceful stop has a deadline: a request stuck in a handler must not keep the process alive.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(kShutdownDeadlineSeconds));
    log::error("cloud", "shutdown did not finish in time; exiting");
    std::_Exit(1);
  }).detach();
  (*service)->shutdown();
  server.stop();
  return 0;
}

}  // namespace troka::cloud
