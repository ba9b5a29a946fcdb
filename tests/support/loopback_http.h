#pragma once
// A small HTTP server on 127.0.0.1 for tests that fetch over the network: it listens on a
// free port from construction, serves the routes a test adds (at any time, from any thread)
// and stops in its destructor. Unknown paths answer 404.
//
//   LoopbackHttp http;
//   http.serve("/doc.txt", "hello");
//   auto request = engine.web().get_text(http.url("/doc.txt"));

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

class LoopbackHttp {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // address: where it listens; another one than 127.0.0.1 only in a network namespace of
    // the test's own that has it (see tests/support/network_namespace.h).
    explicit LoopbackHttp(std::string address = "127.0.0.1") : address_(std::move(address)) {
        // One request per connection: nothing lingers in keep-alive when the server stops.
        server_.set_keep_alive_max_count(1);
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            dispatch(request, response);
        });
        port_ = server_.bind_to_any_port(address_);
        if (port_ <= 0) throw std::runtime_error("loopback server: no free port on " + address_);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The socket already accepts connections; this only makes stop() safe from now on.
        while (!server_.is_running()) std::this_thread::yield();
    }

    ~LoopbackHttp() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();  // stalled handlers answer and end
        server_.stop();
        thread_.join();
    }

    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by path.
    std::string url(const std::string& path) const { return "http://" + address_ + ":" + std::to_string(port_) + path; }

    // Answers GET path with handler (called on a server thread).
    void route(const std::string& path, Handler handler) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(handler);
    }

    // Answers GET path with body, content type and status.
    void serve(const std::string& path, std::string body, std::string content_type = "text/plain", int status = 200) {
        route(path, [body = std::move(body), content_type = std::move(content_type), status](
                        const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, content_type.c_str());
        });
    }

    // Answers GET path with a redirect to location.
    void redirect(const std::string& path, std::string location, int status = 302) {
        route(path, [location = std::move(location), status](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_header("Location", location);
        });
    }

    // Announces declared_length bytes at path, sends only body, then closes the connection.
    void truncated(const std::string& path, std::string body, size_t declared_length) {
        route(path, [body = std::move(body), declared_length](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(declared_length, "application/octet-stream",
                                          [body](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset == 0) sink.write(body.data(), body.size());
                                              return false;  // breaks the connection off
                                          });
        });
    }

    // Holds every request to path unanswered until the server stops.
    void stall(const std::string& path) {
        route(path, [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return stopping_; });
            response.set_content("too late", "text/plain");
        });
    }

    // How many requests for path have arrived.
    int hits(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto it = hits_.find(path);
        return it == hits_.end() ? 0 : it->second;
    }

private:
    void dispatch(const httplib::Request& request, httplib::Response& response) {
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            ++hits_[request.path];
            const auto it = routes_.find(request.path);
            if (it != routes_.end()) handler = it->second;
        }
        if (handler) {
            handler(request, response);
        } else {
            response.status = 404;
            response.set_content("no such page", "text/plain");
        }
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::map<std::string, Handler> routes_;
    std::map<std::string, int> hits_;
    std::string address_;
};
