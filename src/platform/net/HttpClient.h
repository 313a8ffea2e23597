#pragma once
// HTTP GET and POST over libcurl on worker threads. A routine awaits the result and resumes on the
// main thread of the engine that asked. Every request is bounded: a connect and a total timeout,
// a cap on the body (a larger one is an error, and no more of it is read), at most three
// redirects, and only http and https, for the first address and every redirect. Destroying the
// client abandons what is in flight: a transfer notices within a few tens of milliseconds.
#include "platform/net/PngDecoder.h"
#include "platform/runtime/WorkerThread.h"
#include "platform/timing/Routine.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

namespace quorvale {

class MainThreadLink;

struct HttpLimits {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
    long maxRedirects = 3;
};

struct HttpResponse {
    // No answer at all: refused, unresolved, timed out, too large, too many redirects, bad scheme.
    bool networkError = false;
    long status = 0;
    std::string body;
    std::string error;

    bool HttpError() const { return !networkError && status >= 400; }
};

struct HttpRequest {
    // A GET.
    HttpRequest(std::string address) : url(std::move(address)) {}  // NOLINT: a plain address is a GET
    // A POST of this body.
    HttpRequest(std::string address, std::string body, std::string type)
        : url(std::move(address)), postBody(std::move(body)), contentType(std::move(type)) {}

    std::string url;
    // Empty for a GET.
    std::optional<std::string> postBody;
    std::string contentType = "application/json";
};

// A fetched and decoded picture: `image` is set when both went well, else `error` says why.
struct PictureResponse {
    HttpResponse http;
    std::optional<DecodedImage> image;
    std::string error;
};

class HttpClient {
public:
    explicit HttpClient(HttpLimits limits = {}, int workers = 2);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread, with a current engine: the result completes on its main thread.
    AsyncResult<HttpResponse> Get(const std::string& url);
    AsyncResult<HttpResponse> Send(HttpRequest request);
    // A GET of a PNG picture, decoded on the worker too, so the main thread only takes its pixels.
    AsyncResult<PictureResponse> GetPicture(const std::string& url, PngLimits limits);

    // Loads and sets up the HTTP library for the process; call it on the main thread before any
    // worker runs a request (each client does so when it is made). A run that fetches nothing
    // never calls it, and never maps the library.
    static void Startup();
    // Runs one request on the calling thread (workers, and other clients' own threads). `cancel`
    // abandons it when set: the transfer is looked at every kCancelCheckMs.
    static constexpr long kCancelCheckMs = 20;
    static HttpResponse Perform(const HttpRequest& request, const HttpLimits& limits,
                                const std::atomic<bool>* cancel = nullptr);
    // Only http:// and https:// addresses are fetched.
    static bool IsFetchable(const std::string& url);

private:
    HttpLimits _limits;
    WorkerThread _workers;
};

}  // namespace quorvale
