#include "support/RoundTripProxy.h"

#include <libpq-fe.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

namespace {

// A connection option's value quoted for a connection string.
std::string Quoted(const char* Value) {
    std::string Result = "'";
    for (const char* C = Value; *C != '\0'; ++C) {
        if (*C == '\'' || *C == '\\')
            Result += '\\';
        Result += *C;
    }
    return Result + "'";
}

sockaddr_un SocketAddress(const std::string& Path) {
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    if (Path.size() >= sizeof(Address.sun_path))
        throw std::runtime_error("Socket path too long: " + Path);
    std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
    return Address;
}

bool WriteAll(int Socket, const char* Data, size_t Size) {
    while (Size > 0) {
        ssize_t Written = ::send(Socket, Data, Size, MSG_NOSIGNAL);
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0)
            return false;
        Data += Written;
        Size -= static_cast<size_t>(Written);
    }
    return true;
}

// The bytes on their way in one direction of a delayed link: each chunk waits in the queue
// until its time, behind those that came before it.
class TDelayLine {
  public:
    using TClock = std::chrono::steady_clock;

    void Push(const char* Data, size_t Size, TClock::time_point Due) {
        std::lock_guard<std::mutex> Guard(FLock);
        FChunks.push_back({Due, std::string(Data, Size)});
        FChanged.notify_one();
    }
    // No more chunks come: Deliver ends after the last.
    void End() {
        std::lock_guard<std::mutex> Guard(FLock);
        FEnded = true;
        FChanged.notify_one();
    }
    // Writes each chunk to To when it falls due, until the line has ended and is empty, or
    // a write fails: then the reading end From is shut too, so its reader stops.
    void Deliver(int From, int To) {
        std::unique_lock<std::mutex> Lock(FLock);
        for (;;) {
            FChanged.wait(Lock, [this] { return !FChunks.empty() || FEnded; });
            if (FChunks.empty())
                break;
            if (TClock::now() < FChunks.front().Due) {
                FChanged.wait_until(Lock, FChunks.front().Due);
                continue;
            }
            std::string Bytes = std::move(FChunks.front().Bytes);
            FChunks.pop_front();
            Lock.unlock();
            const bool Written = WriteAll(To, Bytes.data(), Bytes.size());
            Lock.lock();
            if (!Written) {
                ::shutdown(From, SHUT_RD);
                break;
            }
        }
        ::shutdown(To, SHUT_WR);
    }

  private:
    struct TChunk {
        TClock::time_point Due;
        std::string Bytes;
    };
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TChunk> FChunks;
    bool FEnded = false;
};

// The codes that a client's untyped first message (after its length) gives: a connection
// that asks for encryption, or asks to cancel another's statement; anything else starts a
// session.
constexpr uint32_t CancelRequestCode = 80877102;
constexpr uint32_t SslRequestCode = 80877103;
constexpr uint32_t GssRequestCode = 80877104;

uint32_t BigEndian32(const unsigned char* Bytes) {
    return static_cast<uint32_t>(Bytes[0]) << 24 | static_cast<uint32_t>(Bytes[1]) << 16 |
           static_cast<uint32_t>(Bytes[2]) << 8 | Bytes[3];
}

// The messages of one direction of a connection, read as their bytes pass, in chunks of any
// size: a typed message is a type byte and a length that counts itself; the untyped ones
// that a client sends first are a length and a code.
class TMessageReader {
  public:
    explicit TMessageReader(bool Typed) : FTyped(Typed) {}
    void SetTyped() { FTyped = true; }
    // Calls Read(Type, Code) for each message whose header the bytes complete: Type 0 and
    // its code for an untyped message. False for bytes that are no messages.
    template <typename TRead>
    bool Feed(const char* Data, size_t Size, TRead&& Read) {
        while (Size > 0) {
            if (FSkip > 0) {
                const size_t Skipped = static_cast<size_t>(std::min<uint64_t>(FSkip, Size));
                Data += Skipped, Size -= Skipped, FSkip -= Skipped;
                continue;
            }
            const size_t HeaderSize = FTyped ? 5 : 8;
            const size_t Taken = std::min(HeaderSize - FHeaderSize, Size);
            std::memcpy(FHeader + FHeaderSize, Data, Taken);
            FHeaderSize += Taken, Data += Taken, Size -= Taken;
            if (FHeaderSize < HeaderSize)
                break;
            FHeaderSize = 0;
            const uint32_t Length = BigEndian32(FHeader + (FTyped ? 1 : 0));
            if (Length < HeaderSize - (FTyped ? 1 : 0))
                return false;
            FSkip = Length - (HeaderSize - (FTyped ? 1 : 0));
            if (FTyped)
                Read(static_cast<char>(FHeader[0]), 0u);
            else
                Read('\0', BigEndian32(FHeader + 4));
        }
        return true;
    }

  private:
    bool FTyped;
    unsigned char FHeader[8] = {};
    size_t FHeaderSize = 0;
    uint64_t FSkip = 0;  // of the current message's body
};

}  // namespace

// A client's connection and the proxy's own to the server, each direction read by a thread
// of its own, which forwards what it reads at once or, with a delay, through a delay line
// whose own thread writes it.
struct TRoundTripProxy::TLink {
    int Client = -1;
    int Server = -1;
    std::atomic<bool> ClientSpoke{false};  // since the server last answered
    // The requests the server has yet to answer, and the current (or last) flight's number.
    std::atomic<int> Awaited{0};
    std::atomic<int64_t> Flight{0};
    std::atomic<bool> Encrypted{false};  // its messages cannot be read
    TMessageReader Requests{false}, Answers{true};
    std::thread ToServer, ToClient;
    std::unique_ptr<TDelayLine> ServerLine, ClientLine;  // to the server, to the client
    std::thread ServerDeliverer, ClientDeliverer;

    ~TLink() {
        ::shutdown(Client, SHUT_RDWR);
        ::shutdown(Server, SHUT_RDWR);
        for (std::thread* Thread : {&ToServer, &ToClient, &ServerDeliverer, &ClientDeliverer})
            if (Thread->joinable())
                Thread->join();
        ::close(Client);
        ::close(Server);
    }
};

TRoundTripProxy::TRoundTripProxy(const std::string& ConnInfo, std::chrono::milliseconds Delay)
    : FDelay(Delay) {
    char* Error = nullptr;
    PQconninfoOption* Options = PQconninfoParse(ConnInfo.c_str(), &Error);
    if (Options == nullptr) {
        std::string Message = Error ? Error : "out of memory";
        PQfreemem(Error);
        throw std::runtime_error("Connection string: " + Message);
    }
    std::string Host, Port = "5432";
    for (PQconninfoOption* Option = Options; Option->keyword != nullptr; ++Option) {
        if (Option->val == nullptr)
            continue;
        if (std::strcmp(Option->keyword, "host") == 0)
            Host = Option->val;
        else if (std::strcmp(Option->keyword, "port") == 0)
            Port = Option->val;
    }
    if (Host.empty() || Host[0] != '/') {
        PQconninfoFree(Options);
        throw std::runtime_error("The round-trip proxy needs a server on a Unix socket");
    }
    char Template[] = "/tmp/varn-proxy-XXXXXX";
    if (::mkdtemp(Template) == nullptr) {
        PQconninfoFree(Options);
        throw std::runtime_error("Cannot make a folder for the proxy's socket");
    }
    FFolder = Template;
    for (PQconninfoOption* Option = Options; Option->keyword != nullptr; ++Option) {
        const char* Value = std::strcmp(Option->keyword, "host") == 0 ? FFolder.c_str()
                                                                       : Option->val;
        if (Value != nullptr)
            FConnInfo += std::string(FConnInfo.empty() ? "" : " ") + Option->keyword + "=" +
                         Quoted(Value);
    }
    PQconninfoFree(Options);
    FServerSocket = Host + "/.s.PGSQL." + Port;

    sockaddr_un Address = SocketAddress(FFolder + "/.s.PGSQL." + Port);
    FListener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (FListener < 0 ||
        ::bind(FListener, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
        ::listen(FListener, 64) != 0) {
        if (FListener >= 0)
            ::close(FListener);
        std::filesystem::remove_all(FFolder);
        throw std::runtime_error("The round-trip proxy cannot listen: " +
                                 std::string(std::strerror(errno)));
    }
    FAcceptor = std::thread([this] { Accept(); });
}

TRoundTripProxy::~TRoundTripProxy() {
    FStopping = true;
    ::shutdown(FListener, SHUT_RDWR);
    FAcceptor.join();
    ::close(FListener);
    std::vector<std::unique_ptr<TLink>> Links;
    {
        std::lock_guard<std::mutex> Guard(FLinksLock);
        Links.swap(FLinks);
    }
    Links.clear();
    std::error_code Ignored;
    std::filesystem::remove_all(FFolder, Ignored);
}

void TRoundTripProxy::Accept() {
    while (!FStopping) {
        int Client = ::accept(FListener, nullptr, nullptr);
        if (Client < 0) {
            if (errno == EINTR)
                continue;
            return;  // the listener was shut down
        }
        auto Link = std::make_unique<TLink>();
        Link->Client = Client;
        Link->Server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un Address = SocketAddress(FServerSocket);
        if (Link->Server < 0 ||
            ::connect(Link->Server, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0)
            continue;  // the client sees its connection closed
        // The link is listed before its threads start, so that a cut they make reaches it.
        std::lock_guard<std::mutex> Guard(FLinksLock);
        TLink& Started = *Link;
        FLinks.push_back(std::move(Link));
        if (FDelay.count() > 0) {
            Started.ServerLine = std::make_unique<TDelayLine>();
            Started.ClientLine = std::make_unique<TDelayLine>();
            Started.ServerDeliverer = std::thread(
                [&Started] { Started.ServerLine->Deliver(Started.Client, Started.Server); });
            Started.ClientDeliverer = std::thread(
                [&Started] { Started.ClientLine->Deliver(Started.Server, Started.Client); });
        }
        Started.ToServer = std::thread([this, &Started] { Forward(Started, true); });
        Started.ToClient = std::thread([this, &Started] { Forward(Started, false); });
    }
}

void TRoundTripProxy::CutAtFlight(int64_t Flight, TCutMode Mode) {
    FCutMode = Mode;
    FCutFlight = Flight;
}

void TRoundTripProxy::CutEveryConnection() {
    std::lock_guard<std::mutex> Guard(FLinksLock);
    FCutFlight = 0;
    FHasCut = true;
    for (const std::unique_ptr<TLink>& Link : FLinks) {
        ::shutdown(Link->Client, SHUT_RDWR);
        ::shutdown(Link->Server, SHUT_RDWR);
    }
}

bool TRoundTripProxy::ReadRequests(TLink& Link, const char* Data, size_t Size) {
    if (Link.Encrypted)
        return false;
    bool CutNow = false;
    const bool Read = Link.Requests.Feed(Data, Size, [&](char Type, uint32_t Code) {
        if (Type == '\0') {
            if (Code == SslRequestCode || Code == GssRequestCode)
                Link.Encrypted = true;
            if (Code == CancelRequestCode || Link.Encrypted)
                return;
            Link.Requests.SetTyped();  // a session's startup, after which every message is typed
        } else if (Type != 'Q' && Type != 'S' && Type != 'F') {
            return;  // a part of a request, or the end of the session
        }
        if (Link.Awaited.fetch_add(1) > 0)
            return;  // the flight under way goes on
        const int64_t Flight = ++FFlights;
        Link.Flight = Flight;
        CutNow = Flight == FCutFlight && FCutMode == cmBeforeRequest;
    });
    if (!Read)
        Link.Encrypted = true;
    return CutNow;
}

bool TRoundTripProxy::ReadAnswers(TLink& Link, const char* Data, size_t Size) {
    if (Link.Encrypted)
        return false;
    const bool Cutting = FCutMode == cmAfterAnswer && FCutFlight != 0 &&
                         Link.Flight == FCutFlight && Link.Awaited > 0;
    bool Answered = false;
    // The server is ready for the next request once it has answered every one awaited.
    const bool Read = Link.Answers.Feed(Data, Size, [&](char Type, uint32_t) {
        if (Type == 'Z' && Link.Awaited > 0 && --Link.Awaited == 0)
            Answered = true;
    });
    if (!Read)
        Link.Encrypted = true;
    if (Cutting && Answered)
        CutEveryConnection();
    return Cutting;
}

// Copies one direction of a link until either side closes, at once or through the
// direction's delay line. An answer of the server is counted as it arrives, before the
// client can see it, so a client that has its answer finds it counted. The flight to cut
// is cut here: its request, or its answer, is not forwarded.
void TRoundTripProxy::Forward(TLink& Link, bool FromClient) {
    const int From = FromClient ? Link.Client : Link.Server;
    const int To = FromClient ? Link.Server : Link.Client;
    TDelayLine* Line = FromClient ? Link.ServerLine.get() : Link.ClientLine.get();
    char Buffer[65536];
    for (;;) {
        ssize_t Read = ::recv(From, Buffer, sizeof Buffer, 0);
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read <= 0)
            break;
        if (FromClient)
            Link.ClientSpoke = true;
        else if (Link.ClientSpoke.exchange(false))
            ++FRoundTrips;
        if (FromClient && ReadRequests(Link, Buffer, static_cast<size_t>(Read))) {
            CutEveryConnection();
            break;
        }
        if (!FromClient && ReadAnswers(Link, Buffer, static_cast<size_t>(Read)))
            continue;
        if (Line != nullptr)
            Line->Push(Buffer, static_cast<size_t>(Read), TDelayLine::TClock::now() + FDelay);
        else if (!WriteAll(To, Buffer, static_cast<size_t>(Read)))
            break;
    }
    if (Line != nullptr)
        Line->End();
    else
        ::shutdown(To, SHUT_WR);
}

}  // namespace testing_support
