/*
 * Fetches http and https addresses with a libcurl opened at run time, and decodes PNG pictures,
 * all on worker threads. Send and GetPicture queue a job that calls the blocking Perform, which
 * sets up one curl handle and has RunTransfer drive it. The job then posts its answer through the
 * MainThreadLink taken when the request was made, and the AsyncResult completes there. With no
 * engine at that moment, or once the stop flag is up, the result is left uncompleted. In an
 * Emscripten build the curl part is left out.
 */
#include "platform/net/HttpClient.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/MainThreadLink.h"

#include <string>

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>

#include <mutex>

#include <dlfcn.h>
#endif

namespace quorvale {

#ifndef __EMSCRIPTEN__
namespace {

// The HTTP library and the TLS and protocol libraries it brings are loaded on the first request:
// a run that fetches nothing (no ad server, collector or promotion named) never maps them.
struct Curl {
    // These types repeat libcurl's own declarations, and Bind casts whatever address it finds to
    // them, so the compiler cannot notice a mismatch. A new entry needs both its exact type here
    // and a Bind in LoadCurl.
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_cleanup)(CURLM*);
};

template <typename F>
bool Bind(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// The loaded library, or nullptr (with the reason in `why`) when it cannot be loaded. The first
// call loads and initialises it; Startup makes that call on the main thread.
const Curl* LoadCurl(std::string& why) {
    static Curl curl;
    static const Curl* loaded = nullptr;
    static std::string failure;
    static std::once_flag once;
    // Other threads wait here while the first one loads, after which loaded and failure no longer
    // change and can be read without a lock. A failed load is remembered, not tried again.
    std::call_once(once, [] {
        // RTLD_NOW resolves the library's symbols at once, so a missing one fails here and not in
        // the middle of a request. The handle is never closed, which keeps the bound pointers
        // valid.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* error = dlerror();
            failure = std::string("the HTTP library cannot be loaded: ") + (error ? error : "libcurl.so.4");
            return;
        }
        if (!Bind(library, "curl_global_init", curl.global_init) || !Bind(library, "curl_easy_init", curl.easy_init) ||
            !Bind(library, "curl_easy_setopt", curl.easy_setopt) ||
            !Bind(library, "curl_easy_getinfo", curl.easy_getinfo) ||
            !Bind(library, "curl_easy_cleanup", curl.easy_cleanup) ||
            !Bind(library, "curl_easy_strerror", curl.easy_strerror) ||
            !Bind(library, "curl_slist_append", curl.slist_append) ||
            !Bind(library, "curl_slist_free_all", curl.slist_free_all) ||
            !Bind(library, "curl_multi_init", curl.multi_init) ||
            !Bind(library, "curl_multi_add_handle", curl.multi_add_handle) ||
            !Bind(library, "curl_multi_perform", curl.multi_perform) ||
            !Bind(library, "curl_multi_info_read", curl.multi_info_read) ||
            !Bind(library, "curl_multi_poll", curl.multi_poll) ||
            !Bind(library, "curl_multi_remove_handle", curl.multi_remove_handle) ||
            !Bind(library, "curl_multi_cleanup", curl.multi_cleanup)) {
            failure = "the HTTP library lacks a function the game uses";
            return;
        }
        curl.global_init(CURL_GLOBAL_DEFAULT);
        loaded = &curl;
    });
    if (!loaded) why = failure;
    return loaded;
}

// Runs the transfer through a multi handle, polled in short steps so that `cancel` is seen within
// kCancelCheckMs even while the server sends nothing at all.
CURLcode RunTransfer(const Curl& lib, CURL* curl, const std::atomic<bool>* cancel, bool& cancelled) {
    CURLM* multi = lib.multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    lib.multi_add_handle(multi, curl);
    CURLcode code = CURLE_OK;
    int running = 1;
    while (true) {
        // Performing comes before the cancel check, so a transfer that finishes in this step
        // reports its own result even if cancel has just risen.
        if (lib.multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            // multi_perform only tells that nothing is running any more; the outcome of the
            // transfer itself comes from its DONE message.
            while (CURLMsg* message = lib.multi_info_read(multi, &left))
                if (message->msg == CURLMSG_DONE) code = message->data.result;
            break;
        }
        if (cancel && cancel->load()) {
            cancelled = true;
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Returns early when the connection has something to do; without this wait the loop would
        // spin.
        lib.multi_poll(multi, nullptr, 0, static_cast<int>(HttpClient::kCancelCheckMs), nullptr);
    }
    // The easy handle has to leave the multi handle before either is cleaned up. It stays the
    // caller's, who still reads the status from it.
    lib.multi_remove_handle(multi, curl);
    lib.multi_cleanup(multi);
    return code;
}

// What the curl callbacks share with Perform, on whose stack it lives until the transfer is over.
struct Transfer {
    std::string body;
    std::size_t cap = 0;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // With a cap of 100 and 90 bytes held, a chunk of 20 is refused whole, while one of 10 still
    // fits. This count also covers answers whose size was not announced, which
    // CURLOPT_MAXFILESIZE_LARGE cannot stop beforehand.
    if (transfer.body.size() + bytes > transfer.cap) {
        transfer.tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    transfer.body.append(data, bytes);
    return bytes;
}

// A non-zero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, so cancel is also
// seen inside a multi_perform call.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    return transfer.cancel && transfer.cancel->load() ? 1 : 0;
}

}  // namespace
#endif

bool HttpClient::IsFetchable(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

#ifndef __EMSCRIPTEN__
// In the page the browser's own fetch carries the requests (HttpClientBrowser.cpp).
void HttpClient::Startup() {
    std::string why;
    // The reason is not lost: LoadCurl keeps it, and Perform reports it with each request.
    LoadCurl(why);
}

// Blocks until the transfer ends. Without a complete answer, networkError is set and the body is
// empty; an answer with status 400 or more keeps its body and gets only an error text.
HttpResponse HttpClient::Perform(const HttpRequest& request, const HttpLimits& limits, const std::atomic<bool>* cancel) {
    HttpResponse response;
    if (!IsFetchable(request.url)) {
        response.networkError = true;
        response.error = "only http and https addresses are fetched";
        return response;
    }
    if (cancel && cancel->load()) {
        response.networkError = true;
        response.error = "cancelled";
        return response;
    }
    std::string why;
    const Curl* library = LoadCurl(why);
    if (!library) {
        response.networkError = true;
        response.error = why;
        return response;
    }
    const Curl& lib = *library;
    CURL* curl = lib.easy_init();
    if (!curl) {
        response.networkError = true;
        response.error = "the HTTP library could not start a request";
        return response;
    }
    Transfer transfer;
    transfer.cap = limits.maxBodyBytes;
    transfer.cancel = cancel;
    char errorText[CURL_ERROR_SIZE] = {0};
    // easy_setopt is variadic, so each value must already have the type curl reads: long for plain
    // numbers, curl_off_t for the _LARGE options.
    lib.easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // IsFetchable saw only the first address; this holds redirects to the same two protocols.
    lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    lib.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    // Keeps curl from using signals for its timeouts, which would not suit transfers on several
    // threads.
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Curl calls the progress function only when NOPROGRESS is switched off.
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    lib.easy_setopt(curl, CURLOPT_USERAGENT, "quorvale");
    curl_slist* headers = nullptr;
    if (request.postBody) {
        headers = lib.slist_append(headers, ("Content-Type: " + request.contentType).c_str());
        lib.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // Curl keeps this pointer without copying the bytes, so request must outlive the transfer.
        // The explicit size lets a body contain zero bytes.
        lib.easy_setopt(curl, CURLOPT_POSTFIELDS, request.postBody->data());
        lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.postBody->size()));
    }
    bool cancelled = false;
    const CURLcode code = RunTransfer(lib, curl, cancel, cancelled);
    // The status has to be read before the handle is cleaned up, and the header list may be freed
    // only now that the transfer no longer uses it.
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    lib.slist_free_all(headers);
    lib.easy_cleanup(curl);
    if (code != CURLE_OK) {
        response.networkError = true;
        response.body.clear();
        // The known causes come first, because a body over the cap would otherwise appear as
        // curl's general write error.
        if (cancelled || code == CURLE_ABORTED_BY_CALLBACK)
            response.error = "cancelled";
        else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            response.error = "the answer is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        else
            response.error = errorText[0] ? errorText : lib.easy_strerror(code);
        return response;
    }
    response.body = std::move(transfer.body);
    if (response.status >= 400) response.error = "HTTP/1.1 " + std::to_string(response.status);
    return response;
}
#endif

HttpClient::HttpClient(HttpLimits limits, int workers) : _limits(limits), _workers(workers) { Startup(); }

// The jobs use this object and its _limits, so they have to end before the members go.
HttpClient::~HttpClient() { _workers.Stop(); }

AsyncResult<HttpResponse> HttpClient::Get(const std::string& url) { return Send(HttpRequest(url)); }

AsyncResult<HttpResponse> HttpClient::Send(HttpRequest request) {
    AsyncResult<HttpResponse> result;
    // The engine is looked up on the calling thread, so the answer goes to the one current at the
    // request, not at its end.
    Engine* engine = Engine::Current();
    std::shared_ptr<MainThreadLink> link = engine ? MainThreadLink::Of(*engine) : nullptr;
    _workers.Post([this, link, result, request = std::move(request)](const std::atomic<bool>& stop) mutable {
        HttpResponse response = Perform(request, _limits, &stop);
        if (stop || !link) return;
        link->Post([result, response = std::move(response)]() mutable { result.Complete(std::move(response)); });
    });
    return result;
}

AsyncResult<PictureResponse> HttpClient::GetPicture(const std::string& url, PngLimits limits) {
    AsyncResult<PictureResponse> result;
    Engine* engine = Engine::Current();
    std::shared_ptr<MainThreadLink> link = engine ? MainThreadLink::Of(*engine) : nullptr;
    _workers.Post([this, link, result, url, limits](const std::atomic<bool>& stop) mutable {
        PictureResponse picture;
        picture.http = Perform(HttpRequest(url), _limits, &stop);
        if (picture.http.networkError || picture.http.HttpError()) {
            picture.error = picture.http.error;
        } else {
            PngLimits caps = limits;
            // Set on the job's own copy, since the stop flag is known only inside the job; it lets
            // a long decode be cancelled as well.
            caps.cancel = &stop;
            picture.image = DecodePng(picture.http.body, picture.error, caps);
        }
        // The encoded bytes are no longer needed after decoding, so only the status, the error and
        // the picture travel to the main thread.
        picture.http.body.clear();
        if (stop || !link) return;
        link->Post([result, picture = std::move(picture)]() mutable { result.Complete(std::move(picture)); });
    });
    return result;
}

}  // namespace quorvale
