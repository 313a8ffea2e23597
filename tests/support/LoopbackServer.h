#pragma once
// A real HTTP server on 127.0.0.1 for tests, on a port the system picks, served on its own thread
// until the object goes; and a listener that accepts connections and never answers.
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace quorvale::test {

class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Routes() { return _server; }
    // Starts serving the routes set so far; returns false when no port could be bound.
    bool Start() {
        _port = _server.bind_to_any_port("127.0.0.1");
        if (_port <= 0) return false;
        _thread = std::thread([this] { _server.listen_after_bind(); });
        for (int i = 0; i < 2000 && !_server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return _server.is_running();
    }
    void Stop() {
        _server.stop();
        if (_thread.joinable()) _thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
};

// A listening socket on 127.0.0.1 whose connections are never read or answered.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

private:
    int _socket = -1;
    int _port = 0;
};

}  // namespace quorvale::test
