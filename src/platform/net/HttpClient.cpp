#include "platform/net/HttpClient.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/MainThreadLink.h"

#include <curl/curl.h>

#include <mutex>
#include <string>

#include <dlfcn.h>

namespace quorvale {

namespace {

// The HTTP library and the TLS and protocol libraries it brings are loaded on the first request:
// a run that fetches nothing (no ad server, collector or promotion named) never maps them.
struct Curl {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
};

template <typename F>
bool Bind(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// The loaded library, or nullptr (with the reason in `why`) when it cannot be loaded.
const Curl* LoadCurl(std::string& why) {
    static Curl curl;
    static const Curl* loaded = nullptr;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* error = dlerror();
            failure = std::string("the HTTP library cannot be loaded: ") + (error ? error : "libcurl.so.4");
            return;
        }
        if (!Bind(library, "curl_global_init", curl.global_init) || !Bind(library, "curl_easy_init", curl.easy_init) ||
            !Bind(library, "curl_easy_setopt", curl.easy_setopt) ||
            !Bind(library, "curl_easy_perform", curl.easy_perform) ||
            !Bind(library, "curl_easy_getinfo", curl.easy_getinfo) ||
            !Bind(library, "curl_easy_cleanup", curl.easy_cleanup) ||
            !Bind(library, "curl_easy_strerror", curl.easy_strerror) ||
            !Bind(library, "curl_slist_append", curl.slist_append) ||
            !Bind(library, "curl_slist_free_all", curl.slist_free_all)) {
            failure = "the HTTP library lacks a function the game uses";
            return;
        }
        curl.global_init(CURL_GLOBAL_DEFAULT);
        loaded = &curl;
    });
    if (!loaded) why = failure;
    return loaded;
}

struct Transfer {
    std::string body;
    std::size_t cap = 0;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer.body.size() + bytes > transfer.cap) {
        transfer.tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    transfer.body.append(data, bytes);
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    return transfer.cancel && transfer.cancel->load() ? 1 : 0;
}

}  // namespace

bool HttpClient::IsFetchable(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

HttpResponse HttpClient::Perform(const HttpRequest& request, const HttpLimits& limits, const std::atomic<bool>* cancel) {
    HttpResponse response;
    if (!IsFetchable(request.url)) {
        response.networkError = true;
        response.error = "only http and https addresses are fetched";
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
    lib.easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    lib.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    lib.easy_setopt(curl, CURLOPT_USERAGENT, "quorvale");
    curl_slist* headers = nullptr;
    if (request.postBody) {
        headers = lib.slist_append(headers, ("Content-Type: " + request.contentType).c_str());
        lib.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        lib.easy_setopt(curl, CURLOPT_POSTFIELDS, request.postBody->data());
        lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.postBody->size()));
    }
    const CURLcode code = lib.easy_perform(curl);
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    lib.slist_free_all(headers);
    lib.easy_cleanup(curl);
    if (code != CURLE_OK) {
        response.networkError = true;
        response.body.clear();
        if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            response.error = "the answer is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        else
            response.error = errorText[0] ? errorText : lib.easy_strerror(code);
        return response;
    }
    response.body = std::move(transfer.body);
    if (response.status >= 400) response.error = "HTTP/1.1 " + std::to_string(response.status);
    return response;
}

HttpClient::HttpClient(HttpLimits limits, int workers) : _limits(limits) {
    for (int i = 0; i < workers; ++i) _workers.emplace_back([this] { Work(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _jobs.clear();
    }
    _wake.notify_all();
    for (std::thread& worker : _workers) worker.join();
}

AsyncResult<HttpResponse> HttpClient::Get(const std::string& url) { return Send(HttpRequest(url)); }

AsyncResult<HttpResponse> HttpClient::Send(HttpRequest request) {
    AsyncResult<HttpResponse> result;
    Engine* engine = Engine::Current();
    std::shared_ptr<MainThreadLink> link = engine ? MainThreadLink::Of(*engine) : nullptr;
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(Job{std::move(request), [link, result](HttpResponse response) mutable {
                                if (link) link->Post([result, response = std::move(response)]() mutable {
                                    result.Complete(std::move(response));
                                });
                            }});
    }
    _wake.notify_one();
    return result;
}

void HttpClient::Work() {
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
        if (_stopping) return;
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        lock.unlock();
        HttpResponse response = Perform(job.request, _limits, &_stopping);
        if (!_stopping) job.done(std::move(response));
        lock.lock();
    }
}

}  // namespace quorvale
