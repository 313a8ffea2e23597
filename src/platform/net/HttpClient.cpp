#include "platform/net/HttpClient.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/MainThreadLink.h"

#include <curl/curl.h>

#include <mutex>

namespace quorvale {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.networkError = true;
        response.error = "the HTTP library could not start a request";
        return response;
    }
    Transfer transfer;
    transfer.cap = limits.maxBodyBytes;
    transfer.cancel = cancel;
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "quorvale");
    curl_slist* headers = nullptr;
    if (request.postBody) {
        headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.postBody->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.postBody->size()));
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        response.networkError = true;
        response.body.clear();
        if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            response.error = "the answer is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        else
            response.error = errorText[0] ? errorText : curl_easy_strerror(code);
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
