/*
 * Performs one blocking POST per call and turns libcurl's outcome into a reply. HttpPost sets up a
 * fresh handle, curl hands the body piece by piece to Receive, which appends it to the reply being
 * built, and FailureOf sorts the CURLcode into the coarse kinds a caller can branch on. Calls
 * share nothing but libcurl's one-time global start.
 */
#include "Platform/Net/HttpPost.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <strings.h>

namespace {

struct Receiving {
    std::string* body;
    std::size_t limit;
    bool tooLarge = false;
};

// The limit is inclusive: with room for 100 bytes and 90 held, a piece of 10 is kept and a piece
// of 11 is refused whole. The bytes kept before the refusal stay in the body.
size_t Receive(char* data, size_t size, size_t count, void* user) {
    auto* receiving = static_cast<Receiving*>(user);
    const size_t bytes = size * count;
    if (receiving->body->size() + bytes > receiving->limit) {
        receiving->tooLarge = true;
        return 0; // ends the transfer
    }
    receiving->body->append(data, bytes);
    return bytes;
}

HttpPostReply::Failure FailureOf(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return HttpPostReply::Failure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return HttpPostReply::Failure::Connect;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
        return HttpPostReply::Failure::Tls;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpPostReply::Failure::TimedOut;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return HttpPostReply::Failure::Broken;
    default:
        return HttpPostReply::Failure::Other;
    }
}

} // namespace

HttpPostReply HttpPost(const HttpPostRequest& request) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpPostReply reply;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy) {
        reply.failure = HttpPostReply::Failure::Other;
        reply.error = "libcurl could not start a transfer";
        return reply;
    }
    CURL* c = easy.get();
    bool contentTypeGiven = false;
    curl_slist* headers = nullptr;
    for (const std::string& header : request.headers) {
        // 13 is the length of "Content-Type:", and header names compare without regard to case.
        if (header.size() >= 13 && strncasecmp(header.c_str(), "Content-Type:", 13) == 0)
            contentTypeGiven = true;
        headers = curl_slist_append(headers, header.c_str());
    }
    // A header name with nothing after the colon tells curl to leave that header out, here its
    // form-encoded default for a POST.
    if (!contentTypeGiven)
        headers = curl_slist_append(headers, "Content-Type:");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);

    Receiving receiving{&reply.body, request.replyLimitBytes};
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // curl keeps this pointer and copies nothing, so the request's body must stay unchanged until
    // the transfer ends. The explicit size below lets the body hold zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, request.agent.c_str());
    if (request.http10)
        curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.connectLimitMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.totalLimitMs);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) {
        // Beside the system's trust, not instead of it.
        curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.c_str());
        curl_easy_setopt(c, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &receiving);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.code = static_cast<int>(code);
    // The flag goes first because curl reports the refusal in Receive as a mere write error, which
    // FailureOf would turn into Other.
    reply.failure = receiving.tooLarge ? HttpPostReply::Failure::TooLarge : FailureOf(code);
    // curl may leave its buffer empty, and then the general text for the code serves.
    if (!reply.Succeeded())
        reply.error = errorText[0] ? errorText : curl_easy_strerror(code);
    return reply;
}
