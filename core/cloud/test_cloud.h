#pragma once
// A real cloud service on loopback for client tests and benchmarks, reached through a relay the
// caller can cut, with helpers to make users members of a club. Failures throw.

#include <filesystem>
#include <future>
#include <random>
#include <stdexcept>

#include "cloud/cloud_service.h"
#include "core/cloud/cloud_client.h"
#include "net/http_client.h"
#include "net/http_server.h"
#include "net/tcp_proxy.h"

namespace troka::testing {

inline std::filesystem::path freshFolder(const std::string& prefix) {
  std::random_device random;
  auto folder = std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(folder);
  return folder;
}

class TestCloud {
 public:
  static constexpr const char* kAdminToken = "admin-token-for-tests";

  TestCloud() : folder_(freshFolder("troka-client")) {
    cloud::CloudOptions options;
    options.dataDir = (folder_ / "cloud").string();
    options.adminToken = kAdminToken;
    auto opened = cloud::CloudService::open(options);
    if (!opened) throw std::runtime_error("cloud service: " + opened.error().message);
    service_ = std::move(*opened);
    service_->registerRoutes(server_);
    port_ = *server_.listen("127.0.0.1", 0);
    server_.start(2);
    proxy_ = std::make_unique<net::TcpProxy>("127.0.0.1", port_);
    proxyPort_ = *proxy_->start();
  }
  ~TestCloud() {
    proxy_.reset();
    service_->shutdown();
    server_.stop();
    std::filesystem::remove_all(folder_);
  }

  const std::filesystem::path& folder() const { return folder_; }
  // The service's server functions, for a test to put a stand-in in place of one.
  cloud::FunctionRegistry& functions() { return service_->functions(); }
  net::TcpProxy& network() { return *proxy_; }
  // The address clients use: through the relay.
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(proxyPort_); }
  std::string directUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  CloudEndpoint endpoint() const { return CloudEndpoint{baseUrl()}; }

  // A raw request to the service with the operator's token (bypasses the relay).
  Json admin(const std::string& method, const std::string& path, Json body = Json()) {
    net::ClientRequest request{method, directUrl() + path,
                               {{"Authorization", std::string("Bearer ") + kAdminToken},
                                {"Content-Type", "application/json"}}};
    if (!body.is_null()) request.body = body.dump();
    std::promise<Result<net::ClientResponse>> answer;
    net::sendRequest(request, [&](Result<net::ClientResponse> r) { answer.set_value(std::move(r)); });
    auto r = answer.get_future().get();
    if (!r) throw std::runtime_error("admin request: " + r.error().message);
    return Json::parse(r->body, nullptr, false);
  }
  std::string docsPath(const std::string& path = "") const {
    return "/v1/projects/troka/databases/(default)/documents" + (path.empty() ? "" : "/" + path);
  }
  // The stored document's fields in wire form (null when missing).
  Json storedFields(const std::string& path) {
    Json doc = admin("GET", docsPath(path));
    return doc.is_object() && doc.contains("fields") ? doc["fields"] : Json();
  }
  // Makes `uid` a member of club "c1" with `role` (the club document is created once).
  void addMember(const std::string& uid, const std::string& role) {
    const std::string prefix = "projects/troka/databases/(default)/documents/";
    Json writes = Json::array(
        {{{"update", {{"name", prefix + "clubs/c1"}, {"fields", {{"name", {{"stringValue", "Club"}}}}}}}},
         {{"update",
           {{"name", prefix + "clubs/c1/users/" + uid},
            {"fields", {{"role", {{"stringValue", role}}}, {"clubId", {{"stringValue", "c1"}}}}}}}}});
    Json reply = admin("POST", docsPath() + ":commit", {{"writes", writes}});
    if (!reply.contains("commitTime")) throw std::runtime_error("addMember: " + reply.dump());
  }

 private:
  std::filesystem::path folder_;
  net::HttpServer server_;
  std::unique_ptr<cloud::CloudService> service_;
  int port_ = 0;
  std::unique_ptr<net::TcpProxy> proxy_;
  int proxyPort_ = 0;
};

}  // namespace troka::testing
