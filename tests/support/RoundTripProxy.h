// A proxy between PostgreSQL clients and a server on a Unix socket that counts round trips:
// each answer of the server to what a client sent since the server last answered it is one
// (a flight of messages and its answer). Clients reach it by the connection string ConnInfo
// gives; it forwards every byte as it comes, both ways, and changes nothing. Tests assert
// the round trips of the server engine's actions with it; EditBench prints them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class TRoundTripProxy {
  public:
    // Listens in a new temporary folder for the server named by ConnInfo's host (a folder)
    // and port. Throws std::runtime_error when ConnInfo names no socket folder or the proxy
    // cannot listen.
    explicit TRoundTripProxy(const std::string& ConnInfo);
    ~TRoundTripProxy();
    TRoundTripProxy(const TRoundTripProxy&) = delete;
    TRoundTripProxy& operator=(const TRoundTripProxy&) = delete;

    // ConnInfo with its host and port replaced by the proxy's.
    std::string ConnInfo() const { return FConnInfo; }
    // Round trips of every connection since the proxy started.
    int64_t RoundTrips() const { return FRoundTrips.load(); }

  private:
    struct TLink;
    void Accept();
    void Forward(TLink& Link, bool FromClient);

    std::string FFolder;
    std::string FServerSocket;
    std::string FConnInfo;
    int FListener = -1;
    std::atomic<int64_t> FRoundTrips{0};
    std::atomic<bool> FStopping{false};
    std::thread FAcceptor;
    std::mutex FLinksLock;
    std::vector<std::unique_ptr<TLink>> FLinks;
};

}  // namespace testing_support
