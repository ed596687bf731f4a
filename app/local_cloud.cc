#include "app/local_cloud.h"

#include <filesystem>

#include "app/demo_cloud.h"
#include "cloud/cloud_service.h"
#include "net/http_server.h"

namespace troka::app {
namespace {

// Owns both the service and the server that serves it. port_ starts at 0 and only holds the bound
// port once listen has succeeded in start.
class RunningCloud : public LocalCloud {
 public:
  RunningCloud(std::unique_ptr<cloud::CloudService> service, int port)
      : service_(std::move(service)), port_(port) {}
  ~RunningCloud() override {
    service_->shutdown();
    server.stop();
  }

  std::string url() const override { return "http://127.0.0.1:" + std::to_string(port_); }

  net::HttpServer server;
  std::unique_ptr<cloud::CloudService> service_;
  int port_;
};

}  // namespace

Result<std::unique_ptr<LocalCloud>> LocalCloud::start(const LocalCloudOptions& options) {
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec) {
    return makeError(ErrorCode::kUnavailable,
                     "Impossible de créer le dossier " + options.dataDir + " : " + ec.message());
  }
  cloud::CloudOptions cloudOptions;
  cloudOptions.dataDir = options.dataDir;
  cloudOptions.demo = demoSettings(options.demoEmail, options.demoPassword);
  cloudOptions.localClubCreation = true;
  auto opened = cloud::CloudService::open(cloudOptions);
  if (!opened) {
    return makeError(ErrorCode::kUnavailable,
                     "Service cloud local indisponible : " + opened.error().message);
  }
  auto service = std::move(*opened);
  auto running = std::make_unique<RunningCloud>(std::move(service), 0);
  running->service_->registerRoutes(running->server);
  // Port 0 lets the system pick a free port, and listen returns the one it chose.
  auto port = running->server.listen("127.0.0.1", 0);
  if (!port) {
    return makeError(ErrorCode::kUnavailable,
                     "Service cloud local indisponible : " + port.error().message);
  }
  running->port_ = *port;
  // One thread serves the page cores of one window; a second keeps a slow commit from stalling
  // the listeners.
  running->server.start(2);
  return std::unique_ptr<LocalCloud>(std::move(running));
}

}  // namespace troka::app
