/*
 * A loopback TCP relay between the programs under test and the private server's Unix socket. It
 * passes client packets only once they are whole, and it can cut, hold or trickle a connection
 * when a packet matches a rule. The listener opens during static initialisation and puts its port
 * in MYSQL_TCP_PORT. Each accepted client gets its own Unix connection to the server, kept as a
 * Pair. One thread runs State::Run and polls the wake pipe, the listener and every open pair.
 * CutOverdue sets the poll timeout so that watchdog cuts and trickled bytes happen on time. The
 * test thread adds rules and counters under the mutex, and the relay thread reads them as packets
 * arrive.
 */
#include "relay.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace relay {

namespace {

// The relay's port, taken before main so the client library finds it in MYSQL_TCP_PORT.
int OpenListener()
{
    // Binding to port 0 on loopback lets the system pick a free port, which getsockname then reads
    // back.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Any failure here gives -1, which the Relay constructor turns into an exception.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return -1;
    // Set in the environment before main. The client library therefore finds the port at its first
    // use, and child processes inherit it.
    setenv("MYSQL_TCP_PORT", std::to_string(ntohs(address.sin_port)).c_str(), 1);
    return listener;
}

// Initialised at namespace scope, so the port exists before any test code runs.
const int Listener = OpenListener();

int ConnectToServer()
{
    const char *path = std::getenv("MYSQL_UNIX_PORT");
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating zero must fit in sun_path, so a path exactly as long as
    // sun_path is refused as well.
    if (server < 0 || !path || strlen(path) >= sizeof address.sun_path) {
        close(server);
        return -1;
    }
    strcpy(address.sun_path, path);
    if (connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(server);
        return -1;
    }
    return server;
}

// One fault. A packet whose payload begins with packetStart meets act at point, for as many
// packets as times allows; answerBytes counts only at Fetching.
struct Rule {
    std::string packetStart;
    Point point;
    Act act;
    int times;
    size_t answerBytes;
};

// One program's connection and the relay's own to the server.
struct Pair {
    int client = -1;
    int server = -1;
    std::string fromClient; // bytes of a packet not yet whole
    // Copied from the relay's one-shot flag when the connection is accepted.
    bool holdAfterLogin = false;
    // Set each time a packet passes to the server, so the server's first greeting does not count
    // as a login.
    bool loginSent = false;
    bool loggedIn = false;
    // While this is true, nothing from the client passes on, and server bytes are dropped unless
    // the pair is trickling.
    bool holding = false;
    std::chrono::steady_clock::time_point heldUntil{}; // then the watchdog cuts it
    // While it trickles, the answer held back and when its next byte is due.
    bool trickling = false;
    std::string heldBack;
    std::chrono::steady_clock::time_point nextByte{};
    // Both sockets are closed. The pair stays in the list, but poll and CutOverdue skip it.
    bool closed = false;
    // Bytes of the server's answer still to pass, and what then; none while no fault waits.
    bool answerLimited = false;
    size_t answerLeft = 0;
    // Only a default; FromClient sets it whenever it sets answerLimited.
    Act afterAnswer = Act::Cut;
};

// Loops because send may take fewer bytes than asked. MSG_NOSIGNAL turns a closed peer into an
// error instead of SIGPIPE, and EINTR retries.
bool SendAll(int socket, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

} // namespace

// The mutex guards the rules, the counters and the holdAfterLogin flag, which the test thread also
// touches. Only the relay thread works on the pairs while it runs.
struct Relay::State {
    using Clock = std::chrono::steady_clock;
    // Far above any bound a test sets, far below the test runner's own timeout.
    static constexpr std::chrono::seconds Watchdog{15};
    // A trickle sends one byte every 200 ms, five bytes a second.
    static constexpr std::chrono::milliseconds TrickleGap{200};

    mutable std::mutex mutex;
    std::vector<Rule> rules;
    std::vector<std::pair<std::string, int>> seen;
    bool holdAfterLogin = false;
    int wake[2] = {-1, -1};
    std::list<Pair> pairs;
    std::thread thread;

    // Cut closes at once. Hold and Trickle both hold, and Trickle then lets held server bytes out
    // one per TrickleGap, the first one gap from now.
    void Act(Pair &pair, relay::Act act)
    {
        if (act == relay::Act::Cut)
            Close(pair);
        else
            Hold(pair);
        if (act == relay::Act::Trickle) {
            pair.trickling = true;
            pair.nextByte = Clock::now() + TrickleGap;
        }
    }

    void Hold(Pair &pair)
    {
        // A second Hold keeps the first deadline, so the watchdog counts from when the holding
        // began.
        if (pair.holding)
            return;
        pair.holding = true;
        pair.heldUntil = Clock::now() + Watchdog;
    }

    // Cuts the connections held past the watchdog time and passes the trickles' bytes that
    // are due; the milliseconds until the next of either, for poll: -1 for none.
    int CutOverdue()
    {
        const auto now = Clock::now();
        std::optional<Clock::time_point> next;
        // Keeps the earliest of all the deadlines seen.
        const auto due = [&](Clock::time_point at) {
            if (!next || at < *next)
                next = at;
        };
        for (Pair &pair : pairs) {
            if (pair.closed || !pair.holding)
                continue;
            if (pair.heldUntil <= now) {
                Close(pair);
                continue;
            }
            due(pair.heldUntil);
            if (!pair.trickling || pair.heldBack.empty())
                continue;
            if (pair.nextByte <= now) {
                // Sends one byte per due time; a failed send closes the pair.
                if (!SendAll(pair.client, pair.heldBack.data(), 1)) {
                    Close(pair);
                    continue;
                }
                pair.heldBack.erase(0, 1);
                pair.nextByte = now + TrickleGap;
            }
            due(pair.nextByte);
        }
        if (!next)
            return -1;
        // Rounded up, so poll does not wake before the deadline: 12.3 ms left gives 13.
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*next - now).count());
    }

    void Close(Pair &pair)
    {
        // The watchdog, the readers and the destructor can all close the same pair, so a second
        // call does nothing.
        if (pair.closed)
            return;
        close(pair.client);
        close(pair.server);
        pair.closed = true;
    }

    // A whole packet from the program: counted, then passed or met by its fault.
    void FromClient(Pair &pair, const std::string &packet)
    {
        // Drops the 4-byte header (3 length bytes and a sequence number), so rules match from the
        // command byte onwards.
        const std::string payload = packet.substr(4);
        std::optional<Rule> fault;
        {
            std::lock_guard lock(mutex);
            // Every matching counter goes up, whether the packet then passes or meets a fault.
            for (auto &[start, count] : seen) {
                if (payload.compare(0, start.size(), start) == 0)
                    ++count;
            }
            // The first matching rule with times left wins and uses up one time. Rules are tried
            // in the order Break added them.
            for (Rule &rule : rules) {
                if (rule.times > 0 && payload.compare(0, rule.packetStart.size(), rule.packetStart) == 0) {
                    --rule.times;
                    fault = rule;
                    break;
                }
            }
        }
        // After the login, a marked pair starts holding, and this packet is dropped.
        if (pair.loggedIn && pair.holdAfterLogin)
            Hold(pair);
        if (pair.holding)
            return;
        // At Sending, the packet is dropped and never reaches the server.
        if (fault && fault->point == Point::Sending) {
            Act(pair, fault->act);
            return;
        }
        if (!SendAll(pair.server, packet.data(), packet.size())) {
            Close(pair);
            return;
        }
        pair.loginSent = true;
        if (fault) {
            pair.answerLimited = true;
            // Awaiting lets no answer byte through, so the act starts now. Fetching first lets
            // answerBytes through, 2000 by default.
            pair.answerLeft = fault->point == Point::Fetching ? fault->answerBytes : 0;
            pair.afterAnswer = fault->act;
            if (pair.answerLeft == 0)
                Act(pair, fault->act);
        }
    }

    // What one side has sent; nothing, the pair closed, when that side has gone.
    std::string ReadFrom(Pair &pair, int socket)
    {
        char buffer[65536];
        // A read of 0 means the peer closed, and a negative read means an error; either one closes
        // both sides.
        const ssize_t count = read(socket, buffer, sizeof buffer);
        if (count <= 0) {
            Close(pair);
            return {};
        }
        return std::string(buffer, static_cast<size_t>(count));
    }

    void ClientReadable(Pair &pair)
    {
        pair.fromClient += ReadFrom(pair, pair.client);
        if (pair.closed)
            return;
        for (;;) {
            if (pair.fromClient.size() < 4)
                return;
            const auto *header = reinterpret_cast<const unsigned char *>(pair.fromClient.data());
            // The 3-byte little-endian length plus the 4 header bytes: a header of 05 00 00 gives
            // a 9-byte packet.
            const size_t size = 4 + (header[0] | header[1] << 8 | header[2] << 16);
            // An unfinished packet waits in fromClient for more bytes.
            if (pair.fromClient.size() < size)
                return;
            const std::string packet = pair.fromClient.substr(0, size);
            pair.fromClient.erase(0, size);
            FromClient(pair, packet);
            // A fault may close the pair partway through the buffer; the rest of the buffer is
            // then dropped.
            if (pair.closed)
                return;
        }
    }

    void ServerReadable(Pair &pair)
    {
        const std::string answer = ReadFrom(pair, pair.server);
        if (pair.closed)
            return;
        // A held pair drops server bytes. A trickling pair keeps them instead, for CutOverdue to
        // send one at a time.
        if (pair.holding) {
            if (pair.trickling)
                pair.heldBack += answer;
            return;
        }
        // While a fault waits, only answerLeft bytes pass: with 2000 left, a 3000-byte read sends
        // 2000 and leaves 0.
        size_t passing = answer.size();
        if (pair.answerLimited)
            passing = std::min(passing, pair.answerLeft);
        if (!SendAll(pair.client, answer.data(), passing)) {
            Close(pair);
            return;
        }
        if (pair.loginSent)
            pair.loggedIn = true;
        if (pair.answerLimited) {
            pair.answerLeft -= passing;
            // The act starts once the allowance is spent. For a trickle, the bytes of this read
            // beyond the allowance are kept to be sent slowly.
            if (pair.answerLeft == 0) {
                Act(pair, pair.afterAnswer);
                if (pair.trickling)
                    pair.heldBack = answer.substr(passing);
            }
        }
    }

    void Accept()
    {
        // If the server connection then fails, the client is closed at once and sees a lost
        // connection.
        const int client = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int server = ConnectToServer();
        if (server < 0) {
            close(client);
            return;
        }
        std::lock_guard lock(mutex); // for holdAfterLogin; the pairs are the thread's own
        Pair pair;
        pair.client = client;
        pair.server = server;
        // Takes the flag and clears it, so one HoldAfterLogin call affects only this connection.
        pair.holdAfterLogin = std::exchange(holdAfterLogin, false);
        pairs.push_back(std::move(pair));
    }

    void Run()
    {
        for (;;) {
            // Deadlines are handled before the poll set is built, so pairs closed here are left
            // out of it.
            const int untilCut = CutOverdue();
            // Slot 0 is the wake pipe and slot 1 the listener. Each open pair adds its client slot
            // and then its server slot, and owners runs in step with waits.
            std::vector<pollfd> waits{{wake[0], POLLIN, 0}, {Listener, POLLIN, 0}};
            std::vector<Pair *> owners{nullptr, nullptr};
            for (Pair &pair : pairs) {
                if (pair.closed)
                    continue;
                waits.push_back({pair.client, POLLIN, 0});
                owners.push_back(&pair);
                waits.push_back({pair.server, POLLIN, 0});
                owners.push_back(&pair);
            }
            // EINTR starts another round; any other poll failure ends the thread.
            if (poll(waits.data(), waits.size(), untilCut) < 0 && errno != EINTR)
                return;
            // The only way the thread stops: the wake pipe becomes ready when its write end is
            // closed.
            if (waits[0].revents)
                return;
            // Accept appends to pairs, and std::list keeps the Pair pointers in owners valid.
            if (waits[1].revents)
                Accept();
            for (size_t i = 2; i < waits.size(); ++i) {
                Pair &pair = *owners[i];
                // A pair closed earlier in this round can still show a ready slot; it is skipped.
                if (!waits[i].revents || pair.closed)
                    continue;
                if (waits[i].fd == pair.client)
                    ClientReadable(pair);
                else
                    ServerReadable(pair);
            }
        }
    }
};

const std::string Relay::Host = "127.0.0.1";

std::string QueryStarting(const std::string &text)
{
    // 0x03 is the client's query command byte, so this matches statements that begin with text.
    return "\x03" + text;
}

std::string SelectingDatabase(const std::string &name)
{
    // 0x02 is the command byte for selecting a database.
    return "\x02" + name;
}

Relay::Relay() : state_(std::make_unique<State>())
{
    if (Listener < 0 || pipe2(state_->wake, O_CLOEXEC) != 0)
        throw std::runtime_error("the relay has no port");
    // The thread gets the raw State pointer, which stays valid until the destructor has joined the
    // thread.
    state_->thread = std::thread([state = state_.get()] { state->Run(); });
}

Relay::~Relay()
{
    // Closing the write end makes poll see the read end ready, and Run returns.
    close(state_->wake[1]); // the other end wakes the thread, which ends
    state_->thread.join();
    // After the join, no other thread touches the pairs; pairs already closed are skipped by
    // Close.
    for (Pair &pair : state_->pairs)
        state_->Close(pair);
    close(state_->wake[0]);
}

void Relay::Break(const std::string &packetStart, Point point, Act act, int times, size_t answerBytes)
{
    std::lock_guard lock(state_->mutex);
    // Added after the older rules, so an older matching rule with times left still wins first.
    state_->rules.push_back({packetStart, point, act, times, answerBytes});
    // Break also starts a counter, so Seen works for packets that meet a fault.
    state_->seen.emplace_back(packetStart, 0);
}

void Relay::Count(const std::string &packetStart)
{
    std::lock_guard lock(state_->mutex);
    // Counting the same start twice adds two counters; Seen reads only the first of them.
    state_->seen.emplace_back(packetStart, 0);
}

void Relay::HoldAfterLogin()
{
    std::lock_guard lock(state_->mutex);
    state_->holdAfterLogin = true;
}

int Relay::Seen(const std::string &packetStart) const
{
    std::lock_guard lock(state_->mutex);
    for (const auto &[start, count] : state_->seen) {
        if (start == packetStart)
            return count;
    }
    // 0 for a start that was never counted or broken.
    return 0;
}

} // namespace relay
