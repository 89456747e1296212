// A proxy between PostgreSQL clients and a server on a Unix socket that counts round trips:
// each answer of the server to what a client sent since the server last answered it is one
// (a flight of messages and its answer). Clients reach it by the connection string ConnInfo
// gives; it forwards every byte as it comes, both ways, and changes nothing. Tests assert
// the round trips of the server engine's actions with it; EditBench prints them. Given a
// delay, it holds every chunk that long before forwarding it, each direction in order: a
// network whose round trip takes twice the delay (WanBench). Told to, it cuts every
// connection at a client's flight, before the server hears it or after the server answered
// it, as a network that fails does (FailEveryFlightTest).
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
    // Where a cut falls in its flight: before the request reaches the server (the request is
    // lost), or once the server has answered it whole (the server did the work; its answer
    // is lost).
    enum TCutMode : uint8_t { cmBeforeRequest, cmAfterAnswer };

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
    // Flights of every connection since the proxy started: requests that await the server's
    // answer (a connection's startup, a query, a pipeline up to its synchronisation), each
    // one flight until the server is ready for the next request. A client ending its
    // connection, or asking to cancel a statement, waits for no answer: no flight.
    int64_t Flights() const { return FFlights.load(); }
    // Cuts every connection once, at the Flight-th flight since the proxy started (see
    // Flights), where Mode says; connections made after the cut pass as ever. A connection
    // that negotiates encryption is forwarded, but its flights are not counted.
    void CutAtFlight(int64_t Flight, TCutMode Mode);
    // Whether the cut has been made.
    bool HasCut() const { return FHasCut.load(); }

  private:
    struct TLink;
    void Accept();
    void Forward(TLink& Link, bool FromClient);
    // Reads the messages of a chunk from the client; true when the chunk begins the flight to
    // cut before its request.
    bool ReadRequests(TLink& Link, const char* Data, size_t Size);
    // Reads the messages of a chunk from the server; true when the chunk answers the flight to
    // cut after its answer, and so is dropped.
    bool ReadAnswers(TLink& Link, const char* Data, size_t Size);
    void CutEveryConnection();

    std::chrono::milliseconds FDelay;
    std::string FFolder;
    std::string FServerSocket;
    std::string FConnInfo;
    int FListener = -1;
    std::atomic<int64_t> FRoundTrips{0};
    std::atomic<int64_t> FFlights{0};
    std::atomic<int64_t> FCutFlight{0};  // none when 0
    std::atomic<TCutMode> FCutMode{cmBeforeRequest};
    std::atomic<bool> FHasCut{false};
    std::atomic<bool> FStopping{false};
    std::thread FAcceptor;
    std::mutex FLinksLock;
    std::vector<std::unique_ptr<TLink>> FLinks;
};

}  // namespace testing_support
