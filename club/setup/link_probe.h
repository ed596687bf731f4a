#pragma once
// "Tester" on a federation link: does the address answer? A HEAD request through libcurl, with
// short time-outs and no redirects followed, so a redirect counts as an answer of the site itself.
// Only 2xx and 3xx statuses make a link reachable: a 404 or a 500 page is not the federation page
// the coach meant. Callers check the address first (checkFederationLink): this module fetches
// whatever it is given.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"

namespace troka::setup {

// 200–399.
bool reachableStatus(long status);

// Sends HEAD to `address` (http or https) and answers the HTTP status; kUnavailable with
// libcurl's reason when no answer came within `timeout`. Blocking; thread-safe.
Result<long> headStatus(const std::string& address,
                        std::chrono::milliseconds timeout = std::chrono::seconds(8));

// Runs headStatus on a thread of its own and hands the answer to `deliver` on that thread.
// `deliver` must hand it back to its owner's executor, and cope with an owner that is gone.
void probeInBackground(std::string address, std::function<void(Result<long>)> deliver);

}  // namespace troka::setup
