// The page's requests: the browser's fetch carries them, started on the page's main thread (the
// only one whose event loop runs: the game's workers block while they wait). A request is handed
// over there by number; the caller waits on its own thread, looking at `cancel` every
// kCancelCheckMs, and on cancel asks the page to abort the request and returns at once. The body
// is read in pieces and the request aborted as soon as it passes the cap; the page aborts it at
// the total timeout. The browser follows redirects itself (up to its own limit): a request that
// allows none is made to fail on the first one.
#include "platform/net/HttpClient.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The page's JavaScript inside EM_ASM names its arguments $0, $1, …
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

namespace quorvale {

namespace {

// How a request ended, as web/fetch.js reports it.
enum Outcome : int { kDone = 0, kNoAnswer = 1, kTimedOut = 2, kTooLarge = 3, kCancelled = 4 };

struct Pending {
    explicit Pending(HttpRequest asked) : request(std::move(asked)) {}
    // Read by the page's main thread when it starts the request: kept until the request ends.
    HttpRequest request;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int outcome = kNoAnswer;
    long status = 0;
    std::string body;
};

std::mutex g_mutex;
std::map<int, std::shared_ptr<Pending>> g_pending;
int g_next = 1;

std::string OutcomeText(int outcome, const HttpLimits& limits) {
    switch (outcome) {
        case kTimedOut: return "no answer within " + std::to_string(limits.totalTimeoutMs) + " ms";
        case kTooLarge: return "the answer is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        case kCancelled: return "cancelled";
        default:
            // The browser says no more: refused, unreachable, a redirect not allowed, or a server
            // of another origin that sent no Access-Control-Allow-Origin.
            return "no answer (refused, unreachable, or no CORS header from the server)";
    }
}

}  // namespace

void HttpClient::Startup() {}

HttpResponse HttpClient::Perform(const HttpRequest& request, const HttpLimits& limits, const std::atomic<bool>* cancel) {
    HttpResponse response;
    response.networkError = true;
    if (!IsFetchable(request.url)) {
        response.error = "only http and https addresses are fetched";
        return response;
    }
    if (cancel && cancel->load()) {
        response.error = "cancelled";
        return response;
    }
    // The page's main thread answers only between its frames: waiting there would never end.
    if (emscripten_is_main_browser_thread()) {
        response.error = "a request cannot wait on the page's main thread";
        return response;
    }
    auto pending = std::make_shared<Pending>(request);
    int id = 0;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        id = g_next++;
        g_pending[id] = pending;
    }
    const HttpRequest& held = pending->request;
    const bool post = held.postBody.has_value();
    MAIN_THREAD_ASYNC_EM_ASM({ Module.quorvaleFetch($0, $1, $2, $3, $4, $5, $6, $7, $8); }, id, held.url.c_str(), post,
                             post ? held.postBody->data() : nullptr, post ? held.postBody->size() : 0,
                             held.contentType.c_str(), limits.totalTimeoutMs, limits.maxBodyBytes,
                             limits.maxRedirects > 0);
    // The page's own timer ends the request; this one only guards against a page that never answers.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.totalTimeoutMs + 2000);
    std::unique_lock<std::mutex> lock(pending->mutex);
    while (!pending->done) {
        const bool stop = cancel && cancel->load();
        if (stop || std::chrono::steady_clock::now() >= deadline) {
            lock.unlock();
            MAIN_THREAD_ASYNC_EM_ASM({ Module.quorvaleFetchCancel($0); }, id);
            response.error = stop ? "cancelled" : OutcomeText(kTimedOut, limits);
            return response;
        }
        pending->finished.wait_for(lock, std::chrono::milliseconds(kCancelCheckMs));
    }
    response.status = pending->status;
    if (pending->outcome != kDone) {
        response.error = OutcomeText(pending->outcome, limits);
        return response;
    }
    response.networkError = false;
    response.body = std::move(pending->body);
    if (response.status >= 400) response.error = "HTTP " + std::to_string(response.status);
    return response;
}

}  // namespace quorvale

// The page's main thread: a request ended. `data` (malloc'd by the page, or null) is taken here.
extern "C" EMSCRIPTEN_KEEPALIVE void quorvale_fetch_done(int id, int status, char* data, int size, int outcome) {
    std::shared_ptr<quorvale::Pending> pending;
    {
        const std::lock_guard<std::mutex> lock(quorvale::g_mutex);
        const auto found = quorvale::g_pending.find(id);
        if (found != quorvale::g_pending.end()) {
            pending = found->second;
            quorvale::g_pending.erase(found);
        }
    }
    if (pending) {
        const std::lock_guard<std::mutex> lock(pending->mutex);
        pending->status = status;
        pending->outcome = outcome;
        if (data && size > 0) pending->body.assign(data, static_cast<std::size_t>(size));
        pending->done = true;
        pending->finished.notify_all();
    }
    std::free(data);
}
