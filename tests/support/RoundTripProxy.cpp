#include "support/RoundTripProxy.h"

#include <libpq-fe.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

}  // namespace

// A client's connection and the proxy's own to the server, each direction forwarded by a
// thread of its own.
struct TRoundTripProxy::TLink {
    int Client = -1;
    int Server = -1;
    std::atomic<bool> ClientSpoke{false};  // since the server last answered
    std::thread ToServer, ToClient;

    ~TLink() {
        ::shutdown(Client, SHUT_RDWR);
        ::shutdown(Server, SHUT_RDWR);
        if (ToServer.joinable())
            ToServer.join();
        if (ToClient.joinable())
            ToClient.join();
        ::close(Client);
        ::close(Server);
    }
};

TRoundTripProxy::TRoundTripProxy(const std::string& ConnInfo) {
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
    FLinks.clear();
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
        TLink& Started = *Link;
        Started.ToServer = std::thread([this, &Started] { Forward(Started, true); });
        Started.ToClient = std::thread([this, &Started] { Forward(Started, false); });
        std::lock_guard<std::mutex> Guard(FLinksLock);
        FLinks.push_back(std::move(Link));
    }
}

// Copies one direction of a link until either side closes. An answer of the server is
// counted before the client can see it, so a client that has its answer finds it counted.
void TRoundTripProxy::Forward(TLink& Link, bool FromClient) {
    const int From = FromClient ? Link.Client : Link.Server;
    const int To = FromClient ? Link.Server : Link.Client;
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
        if (!WriteAll(To, Buffer, static_cast<size_t>(Read)))
            break;
    }
    ::shutdown(To, SHUT_WR);
}

}  // namespace testing_support
