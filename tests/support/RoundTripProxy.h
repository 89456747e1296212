// A proxy between PostgreSQL clients and a server on a Unix socket that counts round trips:
// each answer of the server to what a client sent since the server last answered it is one
// (a flight of messages and its answer). Clients reach it by the connection string ConnInfo
// gives; it forwards every byte as it comes, both ways, and changes nothing. Tests assert
// the round trips of the server engine's actions with it; EditBench prints them. Given a
// delay, it holds every chunk that long before forwarding it, each direction in order: a
// network whose round trip takes twice the delay (WanBench).
#pragma once

#include <atomic>
#include <chrono>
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
    // cannot listen. Delay: how long each chunk waits in either direction, from its arrival
    // on; none forwards it at once.
    explicit TRoundTripProxy(const std::string& ConnInfo, std::chrono::milliseconds Delay = {});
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

    std::chrono::milliseconds FDelay;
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
