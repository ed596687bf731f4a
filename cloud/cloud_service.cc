#include "cloud/cloud_service.h"

namespace troka::cloud {
namespace {

class StubService : public CloudService {
 public:
  void registerRoutes(net::HttpServer& server) override {
    server.route("GET", "/healthz", [](const net::HttpRequest&, net::Respond respond) {
      respond(net::HttpResponse::json(200, {{"status", "ok"}}));
    });
  }
  FunctionRegistry& functions() override { return functions_; }
  void shutdown() override {}

 private:
  FunctionRegistry functions_;
};

}  // namespace

Result<std::unique_ptr<CloudService>> CloudService::open(const CloudOptions& options) {
  return std::unique_ptr<CloudService>(std::make_unique<StubService>());
}

}  // namespace troka::cloud
