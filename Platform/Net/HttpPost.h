#pragma once
// One HTTP(S) POST on libcurl for the marketplace web services: the request goes out as given and
// the reply's body comes back whatever its status, so that a service's error document is read by
// its caller. TLS peers are verified against the system's CAs and, when named, one more CA file.
#include <cstddef>
#include <string>
#include <vector>

struct HttpPostRequest {
    std::string url;
    // Whole header lines ("Name: value"). curl's default content type is left out unless given.
    std::vector<std::string> headers;
    std::string body;
    std::string agent;
    bool http10 = false;
    long connectLimitMs = 30000;
    // The whole exchange, connection included.
    long totalLimitMs = 300000;
    std::size_t replyLimitBytes = 64u << 20;
    std::string caFile;
};

struct HttpPostReply {
    enum class Failure { None, Connect, Tls, TimedOut, TooLarge, Broken, Other };
    Failure failure = Failure::None;
    long status = 0;
    // libcurl's number for the failure (CURLcode), 0 when none.
    int code = 0;
    // The bytes received, also those of a post that failed part-way.
    std::string body;
    // libcurl's words for a failure, for the caller's log.
    std::string error;

    bool Succeeded() const { return failure == Failure::None; }
};

// The proxy comes from the environment (https_proxy, no_proxy), as the system's settings give it.
HttpPostReply HttpPost(const HttpPostRequest& request);
