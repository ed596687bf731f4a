#pragma once
// The browser host: serves the page's files from inside the program and runs one application core
// per page load behind the page socket "/ws".
//
// A device is a browser, known by the "troka_device" cookie set with the entry page; its local
// store is its own namespace of the shared local database. A page load is known by the id its
// client makes up at load time: a reconnect of the same page finds its core again, a reload makes
// a new one. A core whose page went away is kept for a grace period, then destroyed.

#include <memory>
#include <string>

#include "core/core.h"
#include "core/sqlite_local_store.h"
#include "net/http_server.h"

namespace troka::web {

struct WebHostOptions {
  CoreSettings core;
  std::chrono::seconds grace{60};
  std::size_t storeQuotaBytes = SqliteLocalDatabase::kDefaultQuota;
  // Folder of the devices' cloud caches, one file per device ("" keeps them in memory).
  std::string cloudCacheDir;
  // The cloud service answers on the same server as the pages (troka serve): the addresses of
  // stored files a page's core hands out name the server as that page's browser reached it, not
  // the private address the core itself uses.
  bool cloudOnPageOrigin = false;
};

class WebHost {
 public:
  WebHost(net::HttpServer& server, std::shared_ptr<SqliteLocalDatabase> localDb,
          WebHostOptions options);
  ~WebHost();

  // Adds "/" (files, entry page) and "/ws" to the server.
  void registerRoutes();
  // The cloud service the page cores sync with; set before pages connect (the address may only
  // be known once the server listens).
  void setCloudUrl(std::string url, bool onPageOrigin = false);
  // Number of page cores alive (connected or in their grace period).
  std::size_t liveCores() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// The entry page as served: index.html with the boot overlay rendered into it.
std::string renderEntryPage(const CoreSettings& settings);

}  // namespace troka::web
