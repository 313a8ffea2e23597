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

// Runs the transfer through a multi handle, polled in short steps so that `cancel` is seen within
// kCancelCheckMs even while the server sends nothing at all.
CURLcode RunTransfer(CURL* curl, const std::atomic<bool>* cancel, bool& cancelled) {
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, curl);
    CURLcode code = CURLE_OK;
    int running = 1;
    while (true) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left))
                if (message->msg == CURLMSG_DONE) code = message->data.result;
            break;
        }
        if (cancel && cancel->load()) {
            cancelled = true;
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(HttpClient::kCancelCheckMs), nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return code;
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

void HttpClient::Startup() { GlobalInit(); }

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
    bool cancelled = false;
    const CURLcode code = RunTransfer(curl, cancel, cancelled);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        response.networkError = true;
        response.body.clear();
        if (cancelled || code == CURLE_ABORTED_BY_CALLBACK)
            response.error = "cancelled";
        else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            response.error = "the answer is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        else
            response.error = errorText[0] ? errorText : curl_easy_strerror(code);
        return response;
    }
    response.body = std::move(transfer.body);
    if (response.status >= 400) response.error = "HTTP/1.1 " + std::to_string(response.status);
    return response;
}

HttpClient::HttpClient(HttpLimits limits, int workers) : _limits(limits), _workers(workers) { Startup(); }

HttpClient::~HttpClient() { _workers.Stop(); }

AsyncResult<HttpResponse> HttpClient::Get(const std::string& url) { return Send(HttpRequest(url)); }

AsyncResult<HttpResponse> HttpClient::Send(HttpRequest request) {
    AsyncResult<HttpResponse> result;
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
            caps.cancel = &stop;
            picture.image = DecodePng(picture.http.body, picture.error, caps);
        }
        picture.http.body.clear();
        if (stop || !link) return;
        link->Post([result, picture = std::move(picture)]() mutable { result.Complete(std::move(picture)); });
    });
    return result;
}

}  // namespace quorvale
