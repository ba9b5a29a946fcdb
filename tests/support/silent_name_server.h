#pragma once
// A name server on 127.0.0.1 that takes every query and never answers, and a lookup that asks
// it (and only it) through the system's resolver library: what a game meets when its name
// server hangs. The lookup gives up after `patience_seconds`, long after any test's time-out.
//
//   SilentNameServer dns;
//   engine.service<WebRequests>().set_resolver(dns.resolver());

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/io/web_request.h"

class SilentNameServer {
public:
    explicit SilentNameServer(int patience_seconds = 20) : patience_(patience_seconds) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("silent name server: no UDP port on 127.0.0.1");
        address_ = address;
    }
    ~SilentNameServer() { close(fd_); }
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

    // Queries that reached the server so far (they wait unread in its socket).
    int queries() const {
        int count = 0;
        char byte;
        while (recv(fd_, &byte, 1, MSG_DONTWAIT) >= 0) ++count;
        return count;
    }

    // A lookup that asks only this server.
    NameResolver resolver() const {
        const sockaddr_in server = address_;
        const int patience = patience_;
        return [server, patience](const std::string& host, std::string& error) -> std::vector<std::string> {
            auto state = std::make_unique<struct __res_state>();
            if (res_ninit(state.get()) != 0) {
                error = "resolver library unavailable";
                return {};
            }
            state->nscount = 1;
            state->nsaddr_list[0] = server;
            state->retrans = patience;
            state->retry = 1;
            unsigned char answer[NS_PACKETSZ];
            const int length = res_nquery(state.get(), host.c_str(), ns_c_in, ns_t_a, answer, sizeof answer);
            res_nclose(state.get());
            if (length < 0) error = "no answer from the name server";
            return {};  // it never answers
        };
    }

private:
    int fd_ = -1;
    int patience_;
    sockaddr_in address_{};
};
