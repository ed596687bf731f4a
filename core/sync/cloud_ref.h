#pragma once
// A reference to a cloud document or collection through which modules read, write and listen.
// A reference made while no club is configured is inert: reads give a missing document or an
// empty list, writes and deletes succeed without effect, listening gives a stop that does
// nothing, and every reference derived from it is inert too. So modules may run before a club is
// chosen.

#include <functional>
#include <string>

#include "core/cloud/cloud.h"

namespace troka {

class CloudRef {
 public:
  CloudRef() = default;  // inert
  CloudRef(Cloud* cloud, std::string path) : cloud_(cloud), path_(std::move(path)) {}

  bool inert() const { return cloud_ == nullptr || path_.empty(); }
  const std::string& path() const { return path_; }
  CloudRef child(const std::string& name) const {
    return inert() ? CloudRef() : CloudRef(cloud_, path_ + "/" + name);
  }

  void get(std::function<void(Result<DocSnapshot>)> done, Source source = Source::kDefault) const;
  void getAll(std::function<void(Result<QuerySnapshot>)> done, QuerySpec query = {},
              Source source = Source::kDefault) const;
  void set(Json data, Done done = nullptr, bool merge = false) const;
  void update(Json fields, Done done = nullptr) const;
  void remove(Done done = nullptr) const;
  // Listening: the returned function stops it.
  std::function<void()> listen(ListenOptions options, std::function<void(const DocSnapshot&)> onSnap,
                               std::function<void(const Error&)> onError = nullptr) const;
  std::function<void()> listenAll(QuerySpec query, ListenOptions options,
                                  std::function<void(const QuerySnapshot&)> onSnap,
                                  std::function<void(const Error&)> onError = nullptr) const;

 private:
  Cloud* cloud_ = nullptr;
  std::string path_;
};

}  // namespace troka
